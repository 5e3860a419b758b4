// One element per control kind of the window model. Each builder gets the control's JSON and
// the window's context (ctx: send events, register focusable inputs) and gives back the
// element that stands for it. Values a user edits are sent as "accept" when the user leaves
// the control (or presses Enter), and only when they differ from what the window holds.
import { el } from './dom.js';
import { pictureOf, plain, withMnemonic } from './text.js';

let serial = 0;
export function domId(control) {
  return `c${++serial}-${control.name.replace(/[^A-Za-z0-9]/g, '_')}`;
}

function common(node, control, ctx) {
  node.dataset.control = control.name;
  if (control.disabled || ctx.disabled(control)) node.disabled = true;
  if (control.required) node.setAttribute('aria-required', 'true');
  return node;
}

// Accepts the element's value when it differs from the window's: on a change, and on leaving
// it, since a value carried over a redraw into a new element is no change of that element.
function acceptOnChange(node, control, ctx, read = () => node.value) {
  node.dataset.model = control.value;
  let sent = null;  // what this visit of the element accepted already
  const send = () => {
    if (ctx.redrawing()) return;  // a redraw takes it away; its successor gets the value
    const value = read();
    if (value === sent || value === node.dataset.model) return;
    sent = value;
    ctx.accept(control.name, value);
  };
  node.addEventListener('focus', () => { sent = null; });
  node.addEventListener('change', send);
  if (node.matches('input[type=text], textarea')) node.addEventListener('blur', send);
}

// An entry reached by Tab, by a click or by a move of the focus holds its whole text selected,
// so that typing replaces the value. A click in an entry that has the focus already places the
// caret as usual.
function selectOnEntry(input) {
  input.addEventListener('focus', () => input.select());
  input.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || document.activeElement === input || input.disabled) return;
    e.preventDefault();
    input.focus();
  });
}

function sizeTo(node, width) {
  // Widths come from the picture, as numbers; CSSOM keeps them out of any markup.
  if (width > 0) node.style.width = `${Math.min(width, 60) + 2}ch`;
}

export function entry(control, ctx) {
  const pic = pictureOf(control.picture);
  const input = common(el('input', { type: 'text', id: domId(control), class: `entry ${pic.kind}`,
                                     autocomplete: 'off', spellcheck: 'false' }), control, ctx);
  input.value = control.value;
  if (control.read_only) input.readOnly = true;
  if (pic.width > 0) input.maxLength = pic.kind === 'number' ? pic.width + 1 : pic.width;
  if (pic.kind === 'number') input.inputMode = 'decimal';
  if (pic.kind === 'date') input.placeholder = 'dd/mm/aaaa';
  if (pic.kind === 'time') input.placeholder = 'hh:mm:ss';
  sizeTo(input, pic.width || 20);
  acceptOnChange(input, control, ctx);
  selectOnEntry(input);
  ctx.focusable(control, input);
  return input;
}

export function text(control, ctx) {
  const area = common(el('textarea', { id: domId(control), class: 'entry', rows: '4',
                                       spellcheck: 'true' }), control, ctx);
  area.value = control.value;
  if (control.read_only) area.readOnly = true;
  acceptOnChange(area, control, ctx);
  ctx.focusable(control, area);
  return area;
}

export function drop(control, ctx) {
  const select = common(el('select', { id: domId(control), class: 'entry' }), control, ctx);
  let found = false;
  for (const c of control.choices ?? []) {
    const option = el('option', { value: c.value }, c.text);
    if (c.value === control.value) { option.selected = true; found = true; }
    select.append(option);
  }
  if (!found) select.selectedIndex = -1;
  if (control.read_only) select.disabled = true;
  acceptOnChange(select, control, ctx);
  ctx.focusable(control, select);
  return select;
}

export function check(control, ctx) {
  const id = domId(control);
  const box = common(el('input', { type: 'checkbox', id }), control, ctx);
  box.checked = control.value === control.on_value;
  if (control.read_only) box.disabled = true;
  // The window toggles the value itself on a press.
  box.addEventListener('click', () => ctx.press(control.name));
  ctx.focusable(control, box);
  return el('label', { class: 'check', for: id }, box, el('span', {}, withMnemonic(control.text)));
}

export function spin(control, ctx) {
  const input = common(el('input', { type: 'text', id: domId(control), class: 'entry number',
                                     inputmode: 'decimal', role: 'spinbutton',
                                     autocomplete: 'off' }), control, ctx);
  input.value = control.value;
  input.setAttribute('aria-valuemin', String(control.low));
  input.setAttribute('aria-valuemax', String(control.high));
  if (control.read_only) input.readOnly = true;
  sizeTo(input, Math.max(String(control.high).length, String(control.low).length, 3) + 2);
  acceptOnChange(input, control, ctx);
  selectOnEntry(input);
  const step = (by) => {
    if (input.disabled || input.readOnly) return;
    const now = Number(String(input.value).replace(/,/g, '')) || 0;
    let next = now + by * (control.step || 1);
    if (control.high > control.low) next = Math.min(control.high, Math.max(control.low, next));
    input.value = String(Math.round(next * 1e6) / 1e6);
    ctx.accept(control.name, input.value);
  };
  input.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowUp') { e.preventDefault(); step(1); }
    if (e.key === 'ArrowDown') { e.preventDefault(); step(-1); }
  });
  ctx.focusable(control, input);
  const arrows = el('span', { class: 'spin-arrows' },
    el('button', { type: 'button', tabindex: '-1', 'aria-label': 'Aumentar',
                   disabled: input.disabled, onclick: () => step(1) }, '▴'),
    el('button', { type: 'button', tabindex: '-1', 'aria-label': 'Disminuir',
                   disabled: input.disabled, onclick: () => step(-1) }, '▾'));
  return el('span', { class: 'spin' }, input, arrows);
}

export function button(control, ctx) {
  const b = common(el('button', { type: 'button', id: domId(control),
                                  class: control.default ? 'primary' : 'secondary' },
                      withMnemonic(control.text)), control, ctx);
  if (control.read_only) b.disabled = true;
  b.addEventListener('click', () => ctx.press(control.name));
  ctx.focusable(control, b);
  return b;
}

// A prompt labels the control after it; a required one is marked.
export function prompt(control, forId, required = false) {
  return el('label', { class: 'prompt', for: forId ?? false, 'data-control': control.name },
    withMnemonic(control.text),
    required ? el('span', { class: 'req', title: 'Obligatorio' }, '*') : null);
}

export function string(control) {
  const shown = control.value !== '' ? control.value : plain(control.text);
  return el('output', { class: 'string', 'data-control': control.name }, shown);
}

// Built-in images ("~name.ico") have marks of their own; any other image is named in a frame,
// since the browser cannot read the server's files.
export function image(control) {
  const name = control.value || control.text;
  return el('figure', { class: 'image', 'data-control': control.name },
    el('span', { class: 'image-mark', 'aria-hidden': 'true' }, '▣'),
    el('figcaption', {}, name));
}
