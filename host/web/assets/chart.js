// A chart control: one horizontal bar per label of the server's data, each with its count and
// its share of the whole. The server sends only numbers and labels; the drawing is the page's.
// Everything is built as SVG nodes, so that no text from the server is read as markup.
import { el } from './dom.js';
import { plain } from './text.js';

const NS = 'http://www.w3.org/2000/svg';

function svg(tag, attributes = {}, text = null) {
  const node = document.createElementNS(NS, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
  if (text !== null) node.textContent = text;
  return node;
}

// Numbers as the windows' pictures show them: a point before the decimals, no grouping.
const count = { format: (v) => String(Math.round(v * 100) / 100) };
const percent = { format: (v) => v.toFixed(1) };

// "12 (40.0 %)"; a share of nothing is left out.
export function barNote(value, total) {
  const share = total > 0 ? ` (${percent.format((value * 100) / total)} %)` : '';
  return `${count.format(value)}${share}`;
}

const ROW = 26;       // height of one bar's row
const LABEL = 260;    // room for the labels, left of the bars
const LENGTH = 330;   // the longest bar
const NOTE = 120;     // room for the count and share, right of the bars
const TOP = 6;

export function chart(control) {
  const bars = control.bars ?? [];
  const total = bars.reduce((sum, b) => sum + Math.max(0, Number(b.value) || 0), 0);
  const most = bars.reduce((m, b) => Math.max(m, Number(b.value) || 0), 0);
  const width = LABEL + LENGTH + NOTE;
  const height = TOP * 2 + Math.max(1, bars.length) * ROW;
  const title = plain(control.text);
  const summary = bars.map((b) => `${b.label}: ${barNote(b.value, total)}`).join('; ');
  const picture = svg('svg', { class: 'chart-bars', width, height, viewBox: `0 0 ${width} ${height}`,
                               role: 'img', 'aria-label': `${title}. ${summary}` });
  bars.forEach((b, i) => {
    const value = Math.max(0, Number(b.value) || 0);
    const y = TOP + i * ROW;
    const length = most > 0 ? Math.round((value / most) * LENGTH) : 0;
    const row = svg('g', { class: b.apart ? 'chart-row apart' : 'chart-row', 'data-label': b.label });
    row.append(svg('title', {}, `${b.label}: ${barNote(value, total)}`));
    row.append(svg('text', { class: 'chart-label', x: LABEL - 8, y: y + ROW / 2, 'text-anchor': 'end',
                             'dominant-baseline': 'middle' }, b.label));
    row.append(svg('rect', { class: 'chart-track', x: LABEL, y: y + 4, width: LENGTH, height: ROW - 8, rx: 2 }));
    if (length > 0) {
      row.append(svg('rect', { class: 'chart-fill', x: LABEL, y: y + 4, width: length, height: ROW - 8, rx: 2 }));
    }
    row.append(svg('text', { class: 'chart-note', x: LABEL + LENGTH + 8, y: y + ROW / 2,
                             'dominant-baseline': 'middle' }, barNote(value, total)));
    picture.append(row);
  });
  if (!bars.length) {
    return el('figure', { class: 'chart empty', 'data-control': control.name },
      title ? el('figcaption', {}, title) : null, el('p', { class: 'chart-total' }, 'Sin datos'));
  }
  return el('figure', { class: 'chart', 'data-control': control.name },
    title ? el('figcaption', {}, title) : null,
    picture,
    el('p', { class: 'chart-total' }, `Total: ${count.format(total)}`));
}
