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
  const mnemonics = [];  // {letter, control, node, run}, in declaration order
  // The holders of a control, from the control itself up to the window ('').
  const holders = (control) => {
    const chain = [];
    for (let c = control, depth = 0; c && depth < 64; c = byName.get(lower(c.parent)), depth++) {
      chain.push(lower(c.name));
      if (!c.parent) break;
    }
    chain.push('');
    return chain;
  };
  // Steps through the window's tree from one control to another.
  const distance = (from, to) => {
    const up = holders(from);
    const other = holders(to);
    for (let i = 0; i < up.length; i++) {
      const j = other.indexOf(up[i]);
      if (j >= 0) return i + j;
    }
    return Infinity;
  };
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
        mnemonics.push({ letter, control: control.name, node, run: () => ctx.press(control.name) });
      } else if (control.kind === 'tab') {
        mnemonics.push({ letter, control: control.name, node, run: () => node.click() });
      }
    },
    labels(prompt, next) {
      const letter = mnemonicOf(prompt.text);
      if (letter && next) {
        mnemonics.push({ letter, control: next.name, run: () => elements.get(lower(next.name))?.focus() });
      }
    },
    holder(control, node) {
      const letter = mnemonicOf(control.text);
      if (letter) {
        mnemonics.push({ letter, control: control.name,
                         run: () => node.querySelector('input, select, textarea, button, [tabindex="0"]')?.focus() });
      }
    },
    // What Alt+`letter` acts on with the focus in the control `from`. A letter that several
    // controls share (the insert, change and delete buttons of each list of a window) goes to
    // the list's own button, else to the one nearest the focus among the window's tabs and
    // groups, else to the first declared.
    mnemonic(letter, from) {
      const offered = mnemonics.filter((m) => m.letter === letter && !(m.node && m.node.disabled));
      const here = byName.get(lower(from));
      if (offered.length < 2 || !here) return offered[0];
      const own = (here.list?.menu ?? []).map(lower);
      const listed = offered.find((m) => own.includes(lower(m.control)));
      if (listed) return listed;
      let best = offered[0];
      let nearest = Infinity;
      for (const m of offered) {
        const d = distance(here, byName.get(lower(m.control)));
        if (d < nearest) { best = m; nearest = d; }
      }
      return best;
    },
    // True while the page replaces the window's elements, which takes their focus away.
    redrawing: () => hooks.redrawing(),
    // The control as the last answer of the session left it, once that answer is drawn.
    latest: (name) => hooks.latest(stack.id, win.id, name),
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

// The stacks whose work was shown at their last drawing: a redrawing while the work goes on
// shows its progress at once, without fading it in again.
const shownWorking = new Set();

// The progress box; work that can be stopped offers "Cancelar" (Esc), which asks the server to
// stop it: the work itself says what became of it.
function progress(stack, hooks) {
  const p = stack.progress;
  const steady = shownWorking.has(stack.id);
  shownWorking.add(stack.id);
  const bar = el('div', { class: 'meter-fill' });
  const meter = el('div', { class: p ? 'meter' : 'meter unknown', role: 'progressbar',
                            'aria-valuemin': '0', 'aria-valuemax': '100',
                            'aria-valuenow': p ? String(p.percent) : false }, bar);
  if (p) bar.style.width = `${p.percent}%`;
  const cancel = p?.cancellable
    ? el('button', { type: 'button', class: 'cancel', disabled: p.cancelling,
                     title: 'Cancelar (Esc)',
                     onclick: () => hooks.send({ kind: 'cancel', stack: stack.id }) },
      p.cancelling ? 'Cancelando…' : 'Cancelar')
    : null;
  const box = el('div', { class: 'dialog progress' },
    el('p', {}, p?.text || 'Procesando…'),
    meter,
    p ? el('p', { class: 'percent' }, `${p.percent} %`) : null,
    cancel ? el('div', { class: 'buttons' }, cancel) : null);
  box.focusFirst = () => cancel?.focus();
  box.cancel = cancel && !p.cancelling ? () => cancel.click() : null;
  const node = el('div', { class: `working${p ? ' shown' : ''}${steady ? ' steady' : ''}`,
                           role: 'status', 'aria-live': 'polite' }, box);
  return { node, box };
}

// The stack drawn; `drawn.ctx` tells the keyboard what the top window offers.
export function drawStack(stack, hooks) {
  if (!stack.working || stack.modal) shownWorking.delete(stack.id);
  const top = stack.windows[stack.windows.length - 1];
  const section = el('section', { class: 'stack', 'data-stack': String(stack.id) });
  if (!top) {
    section.append(el('div', { class: 'window empty' },
      el('p', { class: 'hint' }, stack.working ? 'Abriendo…' : 'Sin ventana.')));
    if (!stack.working) return { node: section, ctx: null };
    const shown = progress(stack, hooks);
    section.append(shown.node);
    return { node: section, ctx: null, dialog: shown.box };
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
    const shown = progress(stack, hooks);
    section.append(shown.node);
    over = shown.box;
  }
  if (over || stack.working) win.inert = true;
  return { node: section, ctx, dialog: over };
}
