// The layout of a window's controls. The model has no coordinates, only an order, so controls
// are set in the order declared on a two-column grid: a prompt and the control after it share
// a row (prompt on the left, aligned), lists and boxes take the whole width, a run of buttons
// makes a bar, and the buttons that end the window go to its foot.
import { el } from './dom.js';
import * as c from './controls.js';
import { chart } from './chart.js';
import { list } from './list.js';
import { sheet } from './sheet.js';
import { withMnemonic } from './text.js';

const fields = new Set(['entry', 'text', 'drop', 'check', 'spin', 'string', 'image']);

function field(control, ctx) {
  switch (control.kind) {
    case 'entry': return c.entry(control, ctx);
    case 'text': return c.text(control, ctx);
    case 'drop': return c.drop(control, ctx);
    case 'check': return c.check(control, ctx);
    case 'spin': return c.spin(control, ctx);
    case 'string': return c.string(control);
    case 'image': return c.image(control);
    default: return null;
  }
}

// A button that serves the field before it: "..." opens its lookup, "C" the calendar on its
// date, "IM" the file dialog for the document it names.
function lookupButton(control) {
  return control.kind === 'button' && (control.text === '...' || control.text === 'C' || control.text === 'IM');
}

function group(control, ctx) {
  const box = el('fieldset', { class: 'groupbox', 'data-control': control.name },
    el('legend', {}, withMnemonic(control.text)));
  if (control.disabled) box.disabled = true;
  box.append(layout(ctx.children(control.name), ctx));
  ctx.holder(control, box);
  return box;
}

function block(control, ctx) {
  switch (control.kind) {
    case 'list':
    case 'tree': return list(control, ctx);
    case 'group': return group(control, ctx);
    case 'sheet': return sheet(control, ctx, layout);
    case 'chart': return chart(control);
    default: return null;
  }
}

function buttonBar(buttons, ctx, foot) {
  return el('div', { class: foot ? 'buttons foot' : 'buttons' },
    buttons.map((b) => c.button(b, ctx)));
}

// The grid for the controls `shown` (children of one holder, in order). `foot` receives the
// trailing buttons of the window itself.
export function layout(shown, ctx, foot = null) {
  const grid = el('div', { class: 'form' });
  const visible = shown.filter((x) => !x.hidden);
  let end = visible.length;
  if (foot) while (end > 0 && visible[end - 1].kind === 'button') end--;
  for (let i = 0; i < end; i++) {
    const x = visible[i];
    if (x.kind === 'prompt') {
      const next = visible[i + 1];
      if (next && i + 1 < end && fields.has(next.kind)) {
        const input = field(next, ctx);
        const target = input.matches('input, select, textarea, output') ? input
          : input.querySelector('input, select, textarea');
        const label = c.prompt(x, target?.id || null, next.required);
        if (next.kind === 'text') label.classList.add('top');
        ctx.labels(x, next);
        const cell = el('div', { class: 'cell' }, input);
        i++;
        // What belongs to the field sits beside it: its lookup buttons, then the text that
        // the code stands for (a name, a description) when no prompt of its own comes first.
        const beside = [];
        while (i + 1 < end && lookupButton(visible[i + 1])) beside.push(c.button(visible[++i], ctx));
        while (i + 1 < end && visible[i + 1].kind === 'string') beside.push(c.string(visible[++i]));
        if (beside.length) cell.classList.add('beside');
        cell.append(...beside);
        grid.append(el('div', { class: 'row' }, label, cell));
      } else {
        ctx.labels(x, next);
        grid.append(el('div', { class: 'row wide' }, c.prompt(x)));
      }
    } else if (x.kind === 'button') {
      const run = [];
      while (i < end && visible[i].kind === 'button') run.push(visible[i++]);
      i--;
      grid.append(el('div', { class: 'row wide' }, buttonBar(run, ctx, false)));
    } else if (fields.has(x.kind)) {
      const spanning = x.kind === 'string' && x.value === '';
      grid.append(el('div', { class: spanning ? 'row wide' : 'row' },
        spanning ? null : el('span', { class: 'prompt' }),
        el('div', { class: 'cell' }, field(x, ctx))));
    } else {
      const b = block(x, ctx);
      if (b) grid.append(el('div', { class: 'row wide' }, b));
    }
  }
  if (foot && end < visible.length) foot.append(buttonBar(visible.slice(end), ctx, true));
  return grid;
}
