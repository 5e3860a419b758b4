// One thread's stack as the page draws it: the titles of the windows beneath, the top window
// (the only one that takes input) with its controls, foot buttons and status bar, and over it
// what the thread waits on (a message box, the calendar, the file dialog) or the progress of
// its work.
import { el } from './dom.js';
import { calendar } from './calendar.js';
import { messageBox } from './dialogs.js';
import { fileDialog } from './file_dialog.js';
import { layout } from './form.js';
import { mnemonicOf, plain } from './text.js';

const lower = (s) => (s ?? '').toLowerCase();

// What the controls of one drawn window need: the window's data, and the way to the session.
function context(stack, win, hooks) {
  const byName = new Map(win.controls.map((c) => [lower(c.name), c]));
  const elements = new Map();
  const mnemonics = [];  // {letter, run}, in declaration order
  const ctx = {
    stack: stack.id,
    window: win.id,
    elements,
    mnemonics,
    control: (name) => byName.get(lower(name)),
    children: (holder) => win.controls.filter((c) => lower(c.parent) === lower(holder)),
    disabled(control) {
      for (let c = control, depth = 0; c && depth < 64; c = byName.get(lower(c.parent)), depth++) {
        if (c.disabled) return true;
        if (!c.parent) break;
      }
      return false;
    },
    shown(control) {
      for (let c = control, depth = 0; c && depth < 64; c = byName.get(lower(c.parent)), depth++) {
        if (c.hidden) return false;
        if (!c.parent) break;
      }
      return true;
    },
    focusable(control, node) {
      elements.set(lower(control.name), node);
      const letter = mnemonicOf(control.text);
      if (!letter) return;
      if (control.kind === 'button' || control.kind === 'check') {
        mnemonics.push({ letter, node, run: () => ctx.press(control.name) });
      } else if (control.kind === 'tab') {
        mnemonics.push({ letter, node, run: () => node.click() });
      }
    },
    labels(prompt, next) {
      const letter = mnemonicOf(prompt.text);
      if (letter && next) mnemonics.push({ letter, run: () => elements.get(lower(next.name))?.focus() });
    },
    holder(control, node) {
      const letter = mnemonicOf(control.text);
      if (letter) {
        mnemonics.push({ letter, run: () => node.querySelector('input, select, textarea, button, [tabindex="0"]')?.focus() });
      }
    },
    // True while the page replaces the window's elements, which takes their focus away.
    redrawing: () => hooks.redrawing(),
    send: (event) => hooks.send({ ...event, stack: stack.id, window: win.id }),
    accept(name, text) {
      const c = byName.get(lower(name));
      if (c && c.value === text) return Promise.resolve();
      return ctx.send({ kind: 'accept', control: name, text });
    },
    press(name) {
      hooks.flushFocused();
      return ctx.send({ kind: 'press', control: name });
    },
  };
  return ctx;
}

function modal(stack, hooks) {
  const m = stack.modal;
  const answer = (event) => hooks.send({ ...event, stack: stack.id });
  if (m.kind === 'message') return messageBox(m, (button) => answer({ kind: 'answer', button }));
  if (m.kind === 'calendar') {
    return calendar(m, (day) => answer({ kind: 'date_picked', day }),
                    () => answer({ kind: 'date_picked', cancelled: true }));
  }
  return fileDialog(stack.id, m, (text) => answer({ kind: 'file_chosen', text }),
                    () => answer({ kind: 'file_chosen', cancelled: true }));
}

function progress(stack) {
  const p = stack.progress;
  const bar = el('div', { class: 'meter-fill' });
  const meter = el('div', { class: p ? 'meter' : 'meter unknown', role: 'progressbar',
                            'aria-valuemin': '0', 'aria-valuemax': '100',
                            'aria-valuenow': p ? String(p.percent) : false }, bar);
  if (p) bar.style.width = `${p.percent}%`;
  return el('div', { class: p ? 'working shown' : 'working', role: 'status', 'aria-live': 'polite' },
    el('div', { class: 'dialog progress' },
      el('p', {}, p?.text || 'Procesando…'),
      meter,
      p ? el('p', { class: 'percent' }, `${p.percent} %`) : null));
}

// The stack drawn; `drawn.ctx` tells the keyboard what the top window offers.
export function drawStack(stack, hooks) {
  const top = stack.windows[stack.windows.length - 1];
  const section = el('section', { class: 'stack', 'data-stack': String(stack.id) });
  if (!top) {
    section.append(el('div', { class: 'window empty' },
      el('p', { class: 'hint' }, stack.working ? 'Abriendo…' : 'Sin ventana.')));
    if (stack.working) section.append(progress(stack));
    return { node: section, ctx: null };
  }
  if (stack.windows.length > 1) {
    section.append(el('nav', { class: 'trail', 'aria-label': 'Ventanas de este proceso' },
      stack.windows.map((w, i) => el('span', { class: i === stack.windows.length - 1 ? 'here' : '' },
        w.title || stack.name))));
  }
  const ctx = context(stack, top, hooks);
  const titleId = `title-${top.id}`;
  const foot = el('div', { class: 'window-foot' });
  const body = el('div', { class: 'window-body' }, layout(ctx.children(''), ctx, foot));
  const win = el('article', { class: 'window', 'aria-labelledby': titleId,
                              'data-window': String(top.id) },
    el('header', { class: 'title-bar' },
      el('h2', { id: titleId }, plain(top.title) || stack.name),
      el('button', { type: 'button', class: 'close', title: 'Cerrar (Esc)', 'aria-label': 'Cerrar',
                     tabindex: '-1', onclick: () => hooks.send({ kind: 'close', stack: stack.id, window: top.id }) },
        '×')),
    body,
    foot.childNodes.length ? foot : null,
    top.status_bar !== null ? el('footer', { class: 'status-bar' }, top.status_bar || ' ') : null);
  section.append(win);
  let over = null;
  if (stack.modal) {
    over = modal(stack, hooks);
    section.append(el('div', { class: 'overlay' }, over));
  } else if (stack.working) {
    section.append(progress(stack));
  }
  if (over || stack.working) win.inert = true;
  return { node: section, ctx, dialog: over };
}
