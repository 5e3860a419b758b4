// Lists and tree lists. The window holds only the rows in view; the procedure pages them, so
// scrolling, paging keys, the scroll bar and typing to locate are events for it. Header clicks
// carry Shift and Ctrl as the model's click keys; sort marks ("[+]", "[-2]") show as arrows.
import { el } from './dom.js';
import { clickKey } from './keys.js';
import { menu as contextMenu } from './popup.js';
import { pictureOf, plain } from './text.js';

const locators = new Map();  // typed text per list, kept across redraws
const wheels = new Map();    // wheel steps not sent yet, per list

function visibleColumns(list) {
  return list.columns.map((col, index) => ({ col, index })).filter((c) => c.col.width !== 0);
}

// "[+]", "[-2]": the direction and the place of the column in the order.
function markOf(mark = '') {
  const m = /^\[([+-])(\d*)\]$/.exec(mark.trim());
  if (!m) return mark.trim() ? { text: mark.trim() } : null;
  return { up: m[1] === '+', place: m[2] };
}

// What a click does on a header that sorts, as the list's header sorter does it.
const sortHelp = 'Clic: ordenar por esta columna (otro clic invierte el orden) · ' +
  'Ctrl+clic: añadirla al orden · Mayús+clic: volver al orden propio de la lista';

function headerCell(col, index, control, ctx) {
  const mark = markOf(col.mark);
  const kind = col.icon ? 'icon-col' : pictureOf(col.picture).kind === 'number' ? 'num' : '';
  const th = el('th', {
    scope: 'col', class: col.sorts ? `${kind} sorts`.trim() : kind,
    'aria-sort': mark && 'up' in mark ? (mark.up ? 'ascending' : 'descending') : false,
    title: col.sorts ? sortHelp : false,
  }, el('span', { class: 'heading' }, col.heading.trimEnd()));
  if (mark) {
    th.append(el('span', { class: 'sort-mark', 'aria-hidden': 'true' },
      'up' in mark ? (mark.up ? '▲' : '▼') : mark.text,
      mark.place ? el('sub', {}, mark.place) : null));
  }
  th.addEventListener('mousedown', (e) => { if (e.shiftKey) e.preventDefault(); });
  th.addEventListener('click', (e) => {
    ctx.send({ kind: 'header_click', control: control.name, column: index, key: clickKey(e) });
  });
  return th;
}

function groupRow(columns) {
  if (!columns.some((c) => c.col.group)) return null;
  const tr = el('tr', { class: 'groups' });
  for (let i = 0; i < columns.length;) {
    const group = columns[i].col.group;
    let span = 1;
    while (group && i + span < columns.length && columns[i + span].col.group === group) span++;
    tr.append(el('th', { colspan: String(span), scope: 'colgroup', class: group ? '' : 'none' },
      group));
    i += span;
  }
  return tr;
}

function iconMark(icon) {
  if (!icon) return null;
  const name = icon.toLowerCase();
  if (name === '~check.ico') return el('span', { class: 'mark yes', role: 'img', 'aria-label': 'Sí' }, '✓');
  if (name === '~uncheck.ico') return el('span', { class: 'mark no', role: 'img', 'aria-label': 'No' }, '✗');
  return el('span', { class: 'mark other', role: 'img', 'aria-label': icon, title: icon }, '▪');
}

function bodyRow(row, r, columns, control, ctx, tree) {
  const list = control.list;
  const selected = r === list.selected;
  const tr = el('tr', { class: selected ? 'selected' : '', role: 'row',
                        'aria-selected': selected ? 'true' : 'false', 'data-row': String(r) });
  if (row.colour && !selected) tr.style.color = row.colour;
  columns.forEach(({ col, index }, k) => {
    const cell = row.cells[index] ?? { text: '', icon: '' };
    const td = el('td', { class: col.icon ? 'icon-col' : pictureOf(col.picture).kind === 'number' ? 'num' : '' });
    if (tree && k === 0) {
      td.classList.add('tree-cell');
      td.style.paddingLeft = `${0.5 + row.level * 1.25}rem`;
      if (row.children) {
        td.append(el('button', {
          type: 'button', class: 'fold', tabindex: '-1',
          'aria-label': row.expanded ? 'Contraer' : 'Expandir',
          onclick: (e) => {
            e.stopPropagation();
            ctx.send({ kind: row.expanded ? 'contract' : 'expand', control: control.name, row: r });
          },
        }, row.expanded ? '▾' : '▸'));
      } else {
        td.append(el('span', { class: 'fold-space' }));
      }
    }
    const mark = iconMark(cell.icon);
    if (mark) td.append(mark);
    if (cell.text) td.append(el('span', { class: 'cell-text' }, cell.text));
    tr.append(td);
  });
  tr.addEventListener('click', (e) => {
    // The second click of a double click may land on a redrawn row: its count tells.
    if (e.detail >= 2) ctx.send({ kind: 'activate_row', control: control.name, row: r });
    else if (!selected) ctx.send({ kind: 'select_row', control: control.name, row: r });
  });
  return tr;
}

function scrollBar(control, ctx) {
  const list = control.list;
  const scroll = (how, amount = 0) => ctx.send({ kind: 'scroll', control: control.name, scroll: how, amount });
  const thumb = el('div', { class: 'thumb' });
  const track = el('div', { class: 'track' }, thumb);
  if (list.total > 0 && list.first >= 0) {
    const shown = Math.max(list.rows.length, 1);
    thumb.style.height = `${Math.max(8, Math.min(100, (100 * shown) / list.total))}%`;
    thumb.style.top = `${Math.min(100 - Math.min(100, (100 * shown) / list.total), (100 * list.first) / list.total)}%`;
    track.addEventListener('click', (e) => {
      if (e.target === thumb) return;
      const box = track.getBoundingClientRect();
      const at = Math.floor(((e.clientY - box.top) / box.height) * list.total - list.page / 2);
      scroll('position', Math.max(0, Math.min(list.total - 1, at)));
    });
  } else {
    thumb.hidden = !(list.more_above || list.more_below);
    thumb.classList.add('unknown');
  }
  return el('div', { class: 'scrollbar', 'aria-hidden': 'true' },
    el('button', { type: 'button', tabindex: '-1', disabled: !list.more_above,
                   onclick: () => scroll('lines', -1) }, '▴'),
    track,
    el('button', { type: 'button', tabindex: '-1', disabled: !list.more_below,
                   onclick: () => scroll('lines', 1) }, '▾'));
}

// Home, End, PageUp and PageDown move the selection, whether or not the list has rows out of
// view: to the first or the last row, or to the edge of the view and then a view further. A
// list that pages is scrolled first, and the row chosen in the rows that come back.
// Scrolls a list that pages, then selects the row that `pick` chooses (given the last row's
// index) among the rows that come back, unless it is selected already.
function scrollAndSelect(control, ctx, how, amount, pick) {
  ctx.send({ kind: 'scroll', control: control.name, scroll: how, amount }).then(() => {
    const now = ctx.latest(control.name)?.list;
    if (!now || now.rows.length === 0) return;
    const row = pick(now.rows.length - 1);
    if (row !== now.selected) ctx.send({ kind: 'select_row', control: control.name, row });
  });
}

function jump(control, ctx, key) {
  const list = control.list;
  const last = list.rows.length - 1;
  const select = (row) => ctx.send({ kind: 'select_row', control: control.name, row });
  const scrolled = (how, amount, pick) => scrollAndSelect(control, ctx, how, amount, pick);
  const first = () => 0;
  const end = (lastRow) => lastRow;
  if (key === 'Home') {
    if (list.more_above) scrolled('top', 0, first);
    else if (last >= 0 && list.selected !== 0) select(0);
  } else if (key === 'End') {
    if (list.more_below) scrolled('bottom', 0, end);
    else if (last >= 0 && list.selected !== last) select(last);
  } else if (key === 'PageDown') {
    if (last >= 0 && list.selected < last) select(last);
    else if (list.more_below) scrolled('lines', Math.max(list.page, 1), end);
  } else if (key === 'PageUp') {
    if (last >= 0 && list.selected > 0) select(0);
    else if (list.more_above) scrolled('lines', -Math.max(list.page, 1), first);
  }
}

// Moves the selection by `delta` rows, paging the list when it leaves the view; the selection
// goes with it onto the row that came into view.
function move(control, ctx, delta) {
  const list = control.list;
  const from = list.selected < 0 ? (delta > 0 ? -1 : list.rows.length) : list.selected;
  const to = from + delta;
  if (to >= 0 && to < list.rows.length) {
    ctx.send({ kind: 'select_row', control: control.name, row: to });
  } else if (to >= list.rows.length && list.more_below) {
    scrollAndSelect(control, ctx, 'lines', to - list.rows.length + 1, (last) => last);
  } else if (to < 0 && list.more_above) {
    scrollAndSelect(control, ctx, 'lines', to, () => 0);
  }
}

function locate(control, ctx, key) {
  const id = `${ctx.stack}:${control.name}`;
  const now = Date.now();
  const held = locators.get(id);
  let text = held && now - held.time < 1500 ? held.text : '';
  text = key === 'Backspace' ? text.slice(0, -1) : text + key;
  const entry = { text, time: now };
  locators.set(id, entry);
  // Only the last of a quick run of keys is sent.
  setTimeout(() => {
    if (locators.get(id) === entry) ctx.send({ kind: 'locate', control: control.name, text });
  }, 180);
}

function wheel(control, ctx, e) {
  e.preventDefault();
  const id = `${ctx.stack}:${control.name}`;
  const steps = Math.sign(e.deltaY) * Math.max(1, Math.round(Math.abs(e.deltaY) / 60));
  const pending = wheels.get(id);
  if (pending) { pending.amount += steps; return; }
  const held = { amount: steps };
  wheels.set(id, held);
  // Steps that come while one scroll is on its way go with the next.
  const flush = () => {
    const amount = held.amount;
    held.amount = 0;
    if (!amount) { wheels.delete(id); return; }
    ctx.send({ kind: 'scroll', control: control.name, scroll: 'lines', amount }).then(flush, flush);
  };
  flush();
}

// Every row of a list (not only those in view) to a file the session opens for the user.
function exportList(control, ctx, format) {
  ctx.send({ kind: 'export_list', control: control.name, text: format });
}

function openMenu(control, ctx, x, y) {
  const items = (control.list.menu ?? []).map((name) => ctx.control(name)).filter((b) => b && !b.hidden);
  const entries = items.map((b) => ({
    text: b.text, disabled: b.disabled || ctx.disabled(b),
    run: () => ctx.press(b.name),
  }));
  if (control.kind === 'list') {
    const off = control.disabled || ctx.disabled(control);
    entries.push({ text: 'Exportar a &Excel', disabled: off, run: () => exportList(control, ctx, 'xlsx') },
      { text: 'Exportar a CS&V', disabled: off, run: () => exportList(control, ctx, 'csv') });
  }
  if (entries.length === 0) return false;
  contextMenu(entries, x, y);
  return true;
}

export function list(control, ctx) {
  const data = control.list;
  const tree = control.kind === 'tree';
  const columns = visibleColumns(data);
  const colgroup = el('colgroup', {}, columns.map(({ col }) => {
    const c = el('col');
    c.style.width = `${Math.max(col.width, 3) + 2}ch`;
    return c;
  }));
  const head = el('thead', {}, groupRow(columns),
    el('tr', {}, columns.map(({ col, index }) => headerCell(col, index, control, ctx))));
  const body = el('tbody');
  data.rows.forEach((row, r) => body.append(bodyRow(row, r, columns, control, ctx, tree)));
  for (let r = data.rows.length; r < Math.max(data.page, 1); r++) {
    body.append(el('tr', { class: 'filler', 'aria-hidden': 'true' },
      columns.map(() => el('td', {}, ' '))));
  }
  const label = plain(control.text) || 'Lista';
  const table = el('table', { class: 'grid', role: 'grid', 'aria-label': label,
                              'aria-rowcount': data.total >= 0 ? String(data.total) : false },
    colgroup, head, body);
  const view = el('div', {
    class: 'list-view', tabindex: '0', 'data-control': control.name,
    'aria-label': label, role: 'group',
  }, el('div', { class: 'table-box' }, table), scrollBar(control, ctx));
  if (control.disabled || ctx.disabled(control)) view.setAttribute('aria-disabled', 'true');

  view.addEventListener('wheel', (e) => wheel(control, ctx, e), { passive: false });
  view.addEventListener('contextmenu', (e) => {
    if (openMenu(control, ctx, e.clientX, e.clientY)) e.preventDefault();
  });
  view.addEventListener('keydown', (e) => {
    if (e.altKey || e.metaKey) return;
    const row = data.selected;
    let handled = true;
    if ((e.key === 'F10' && e.shiftKey) || e.key === 'ContextMenu') {
      const box = view.getBoundingClientRect();
      handled = openMenu(control, ctx, box.left + 24, box.top + 40);
    } else if (e.ctrlKey && e.shiftKey && !tree && (e.key === 'E' || e.key === 'e')) {
      exportList(control, ctx, 'xlsx');
    } else if (e.ctrlKey && e.shiftKey && !tree && (e.key === 'S' || e.key === 's')) {
      exportList(control, ctx, 'csv');
    } else if (!e.shiftKey && (e.key === 'Home' || e.key === 'End' ||
                               (!e.ctrlKey && (e.key === 'PageDown' || e.key === 'PageUp')))) {
      jump(control, ctx, e.key);  // Ctrl+Home and Ctrl+End as Home and End
    } else if (e.ctrlKey) {
      handled = false;
    } else if (e.key === 'ArrowDown') move(control, ctx, 1);
    else if (e.key === 'ArrowUp') move(control, ctx, -1);
    else if (e.key === 'Enter' && row >= 0) ctx.send({ kind: 'activate_row', control: control.name, row });
    else if (tree && e.key === 'ArrowRight' && row >= 0 && data.rows[row].children && !data.rows[row].expanded) {
      ctx.send({ kind: 'expand', control: control.name, row });
    } else if (tree && e.key === 'ArrowLeft' && row >= 0 && data.rows[row].expanded) {
      ctx.send({ kind: 'contract', control: control.name, row });
    } else if (e.key === 'Backspace' || (e.key.length === 1 && !e.ctrlKey && e.key !== ' ')) {
      locate(control, ctx, e.key);
    } else handled = false;
    if (handled) e.preventDefault();
  });
  ctx.focusable(control, view);

  const caption = el('div', { class: 'list-caption' },
    control.text ? el('span', { class: 'list-title' }, plain(control.text)) : null,
    data.locator ? el('span', { class: 'locator' }, 'Buscar: ', el('strong', {}, data.locator)) : null,
    data.total >= 0 && data.first >= 0 && data.rows.length > 0
      ? el('span', { class: 'position' },
           `${data.first + 1}–${data.first + data.rows.length} de ${data.total}`)
      : null);
  return el('div', { class: tree ? 'list tree' : 'list', 'data-list': control.name }, caption, view);
}
