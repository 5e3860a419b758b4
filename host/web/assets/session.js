// The session's windows on the page. It keeps the last view the server gave, draws the chosen
// thread's stack, sends the user's events one at a time (each answered when the session waits
// for the user again, or with the progress of work, which it then polls), opens documents in
// new tabs, and shows a halt.
import { call } from './api.js';
import { clear, el } from './dom.js';
import { haltBox } from './dialogs.js';
import { windowKeys } from './window_keys.js';
import { drawStack } from './window_view.js';

const state = {
  view: null,
  current: 0,      // the stack shown
  drawn: null,     // what drawStack gave for it
  queue: Promise.resolve(),
  answered: '',    // the control of the event whose answer is being drawn
  polling: false,
  haltShown: false,
  redrawing: false,  // the drawn window is being taken away
  pressing: false,   // a mouse button, or Space on a button or a check box, is held down
  drawLater: null,   // an answer that came meanwhile: {fresh}
};
let parts = null;  // {switcher, empty, area, notice, onLogout}

function stacks() {
  return state.view?.stacks ?? [];
}

function focusedControl() {
  const a = document.activeElement;
  return parts.area.contains(a) ? a.closest('[data-control]')?.dataset.control ?? '' : '';
}

// Values typed while an answer was on its way: kept unless the window changed them.
function typedValues() {
  const typed = new Map();
  for (const node of parts.area.querySelectorAll('[data-model]')) {
    if (node.value !== node.dataset.model) typed.set(node.dataset.control, { value: node.value, model: node.dataset.model });
  }
  return typed;
}

function drawSwitcher() {
  clear(parts.switcher);
  parts.empty.hidden = stacks().length > 0;
  for (const s of stacks()) {
    const top = s.windows[s.windows.length - 1];
    parts.switcher.append(el('li', {}, el('button', {
      type: 'button', class: 'switch', 'data-stack': String(s.id),
      'aria-current': s.id === state.current ? 'true' : false,
      onclick: () => { state.current = s.id; draw(true); },
    }, top?.title || s.name, s.working ? el('span', { class: 'busy', title: 'Trabajando' }, ' ⋯') : null,
       el('span', { class: 'code' }, s.name))));
  }
}

// Where the caret and the selection stand in the focused element, to put them back in the
// element that replaces it.
function caretOf(node) {
  if (!node || typeof node.selectionStart !== 'number') return null;
  return { value: node.value, start: node.selectionStart, end: node.selectionEnd,
           direction: node.selectionDirection };
}

// Where the keyboard starts in a window whose procedure names no control: its first entry that
// takes typing (not the tab above it), else its first list, else its first button.
function firstStop(node) {
  const usable = (x) => !x.disabled && !x.readOnly && !x.closest('[inert]') && x.offsetParent !== null;
  const first = (selector) => [...node.querySelectorAll(selector)].find(usable);
  return first('.window-body input, .window-body select, .window-body textarea') ??
         first('.window-body .list-view') ??
         first('.window-body button:not([role=tab]), .window-foot button') ??
         first('.window-body [tabindex="0"]');
}

function restoreFocus(before, fresh) {
  const { drawn } = state;
  if (drawn.dialog) { drawn.dialog.focusFirst?.(); return; }
  if (!drawn.ctx) return;
  const top = stacks().find((s) => s.id === state.current)?.windows.at(-1);
  const byName = (name) => (name ? drawn.ctx.elements.get(name.toLowerCase()) : null);
  let target = null;
  if (fresh || !before.window || before.window !== top.id) {
    target = byName(top.focus);
  } else if (top.focus !== before.modelFocus && top.focus !== state.answered) {
    target = byName(top.focus);  // the procedure moved the focus
  } else {
    target = byName(before.control) ?? byName(top.focus);
  }
  target ??= firstStop(drawn.node);
  target?.focus();
  // The same control, holding what it held: the user goes on typing where they were.
  const caret = before.caret;
  if (caret && target && target.dataset.control === before.control && target.value === caret.value) {
    target.setSelectionRange(caret.start, caret.end, caret.direction);
  }
}

function draw(fresh = false) {
  if (!parts) return;
  const list = stacks();
  if (!list.some((s) => s.id === state.current)) state.current = list.length ? list[list.length - 1].id : 0;
  const shownStack = list.find((s) => s.id === state.current);
  const old = state.drawn;
  const before = {
    window: old?.ctx?.window, control: focusedControl(), caret: caretOf(document.activeElement),
    modelFocus: old?.modelFocus,
    hadFocus: parts.area.contains(document.activeElement) || document.activeElement === document.body,
  };
  const typed = fresh ? new Map() : typedValues();
  drawSwitcher();
  state.redrawing = true;
  try {
    clear(parts.area);
  } finally {
    state.redrawing = false;
  }
  state.drawn = null;
  if (state.view?.halted) { showHalt(); return; }
  if (!shownStack) {
    // The last window closed: the keyboard goes back to the menu.
    if (before.hadFocus && !fresh) document.querySelector('#menu button.item')?.focus();
    return;
  }
  state.drawn = drawStack(shownStack, hooks);
  state.drawn.modelFocus = shownStack.windows.at(-1)?.focus;
  parts.area.append(state.drawn.node);
  if (state.drawn.ctx && state.drawn.ctx.window === before.window) {
    for (const [name, t] of typed) {
      const node = state.drawn.ctx.elements.get(name.toLowerCase());
      if (node && node.dataset.model === t.model) node.value = t.value;
    }
  }
  if (fresh || before.hadFocus) restoreFocus(before, fresh);
}

// "387,2 MB", as the server writes sizes.
function sizeText(bytes = 0) {
  if (bytes < 1024) return `${bytes} ${bytes === 1 ? 'byte' : 'bytes'}`;
  const units = ['KB', 'MB', 'GB', 'TB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) { value /= 1024; unit++; }
  return `${value.toFixed(1).replace('.', ',')} ${units[unit]}`;
}

// A document shown in a tab can also be taken whole: a long one shows there only in part.
function openDocuments(documents = []) {
  for (const d of documents) {
    const tab = window.open(d.url, '_blank');
    if (tab) tab.opener = null;
    const link = el('a', { href: d.url, target: '_blank', rel: 'noopener' }, d.name);
    const whole = d.shown && d.download
      ? ['; también puede ', el('a', { href: d.download, download: d.name, class: 'download' },
        `descargar el archivo entero (${sizeText(d.size)})`)]
      : [];
    parts.notice.replaceChildren(tab ? 'Se abrió ' : 'El documento ', link,
      tab ? ' en una pestaña nueva' : ' está listo: ábralo con el enlace', ...whole, '.');
  }
}

function showHalt() {
  const dialog = haltBox(state.view, parts.onLogout);
  parts.area.append(el('div', { class: 'overlay page' }, dialog));
  if (!state.haltShown) dialog.focusFirst();
  state.haltShown = true;
}

function take(answer, fresh = false, control = '') {
  if (!answer?.view) return;
  state.view = answer.view;
  state.answered = control;
  // A press is a click only when it ends on the element where it began: an answer drawn in
  // between (that of the entry the press left) would replace that element and lose the click.
  if (state.pressing) state.drawLater = { fresh: fresh || !!state.drawLater?.fresh };
  else draw(fresh);
  openDocuments(answer.documents);
  if (answer.state === 'working') poll();
}

async function poll() {
  if (state.polling) return;
  state.polling = true;
  try {
    for (;;) {
      const { status, data } = await call('GET', '/api/wait');
      if (status !== 200) return;
      take(data);
      if (data.state !== 'working') return;
    }
  } finally {
    state.polling = false;
  }
}

// Events go one after another, each once the answer to the one before has been drawn.
function send(event) {
  const run = async () => {
    // An answer can take up to the server's short wait: the pointer says so meanwhile.
    parts?.area.classList.add('pending');
    const { status, data } = await call('POST', '/api/event', event);
    parts?.area.classList.remove('pending');
    if (status === 200 || status === 409) {
      if (status === 409) parts.notice.textContent = data.message;
      else if (parts.notice.textContent === 'La ventana no admite esa acción ahora.') parts.notice.textContent = '';
      take(data, false, event.control ?? '');
    } else if (status !== 401) {
      parts.notice.textContent = data.message || 'No se pudo enviar la acción.';
    }
  };
  state.queue = state.queue.then(run, run);
  return state.queue;
}

// A value typed in the focused control goes to the window before a key or a button acts.
function flushFocused() {
  const a = document.activeElement;
  if (!a?.dataset || a.dataset.model === undefined || a.value === a.dataset.model) return;
  a.dataset.model = a.value;
  state.drawn?.ctx?.accept(a.dataset.control, a.value);
}

// A control of a window as the session's last view holds it.
function latest(stackId, windowId, name) {
  const win = stacks().find((s) => s.id === stackId)?.windows.find((w) => w.id === windowId);
  return win?.controls.find((c) => c.name.toLowerCase() === name.toLowerCase());
}

const hooks = { send, flushFocused, redrawing: () => state.redrawing, latest };

// Presses in progress hold the drawing of answers until the click they make has fired, which
// is right after the button or the key comes up.
let pressesWatched = false;
function watchPresses() {
  if (pressesWatched) return;
  pressesWatched = true;
  const pressKey = (e) => e.key === ' ' && e.target.matches?.('button, input[type=checkbox], input[type=radio]');
  let presses = 0;
  const begin = () => { state.pressing = true; presses++; };
  const end = () => {
    if (!state.pressing) return;
    const ended = presses;
    setTimeout(() => {
      if (presses !== ended) return;  // a new press began: its own end draws
      state.pressing = false;
      const later = state.drawLater;
      state.drawLater = null;
      if (later) draw(later.fresh);
    });
  };
  document.addEventListener('pointerdown', begin, true);
  document.addEventListener('keydown', (e) => { if (pressKey(e)) begin(); }, true);
  for (const type of ['pointerup', 'pointercancel']) document.addEventListener(type, end, true);
  document.addEventListener('keyup', (e) => { if (e.key === ' ') end(); }, true);
  // A button let go of outside the page sends no pointerup here.
  window.addEventListener('blur', end);
}

export function attach(p) {
  parts = p;
  watchPresses();
  state.view = null;
  state.drawn = null;
  state.haltShown = false;
  windowKeys({
    drawn: () => state.drawn,
    stacks,
    current: () => state.current,
    choose: (id) => { state.current = id; draw(true); },
    flushFocused,
    send,
  });
}

export function detach() {
  parts = null;
}

export async function load() {
  const { status, data } = await call('GET', '/api/windows');
  if (status === 200) take(data, true);
}

export async function start(procedure) {
  parts.notice.textContent = '';
  await state.queue;
  // No texts: a procedure that takes some starts with its documented ones.
  const { status, data } = await call('POST', '/api/start', { procedure: procedure.name });
  if (status === 202) {
    state.current = data.thread;
    take(data, true);
  } else if (status !== 401) {
    parts.notice.textContent = data.message || 'No se pudo abrir el procedimiento.';
  }
}
