// Dialogs over a thread's windows: the message box, and the halt of the whole session. Each
// keeps the keyboard to itself: Tab cycles its buttons, arrows move between them, Enter takes
// the focused one, Esc cancels where the box offers a way out, Alt+letter or the letter alone
// takes a button by its mnemonic.
import { el } from './dom.js';
import { mnemonicOf, withMnemonic } from './text.js';

export const buttonTexts = {
  ok: '&Aceptar', yes: '&Sí', no: '&No', cancel: '&Cancelar',
  retry: '&Reintentar', abort: 'A&nular', ignore: '&Omitir',
};

const iconMarks = { question: '?', information: 'i', exclamation: '!', hand: '×' };
const iconNames = {
  question: 'Pregunta', information: 'Información', exclamation: 'Advertencia', hand: 'Error',
};

// Keeps Tab inside `box` and runs the box's own keys.
export function trapKeys(box, onKey) {
  box.addEventListener('keydown', (e) => {
    if (e.key === 'Tab') {
      const items = [...box.querySelectorAll('button, input, select, textarea, [tabindex="0"]')]
        .filter((x) => !x.disabled && x.offsetParent !== null);
      if (items.length === 0) return;
      const at = items.indexOf(document.activeElement);
      const next = e.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : (at + 1) % items.length;
      items[next].focus();
      e.preventDefault();
    } else if (onKey(e)) {
      e.preventDefault();
    }
    // The window's own keys must not see what the dialog handles.
    e.stopPropagation();
  });
}

export function messageBox(box, answer) {
  const buttons = box.buttons.map((name) => {
    const b = el('button', { type: 'button', class: name === box.default ? 'primary' : 'secondary',
                             'data-button': name, onclick: () => answer(name) },
      withMnemonic(buttonTexts[name] ?? name));
    b.dataset.mnemonic = mnemonicOf(buttonTexts[name] ?? name);
    return b;
  });
  const icon = box.icon !== 'none'
    ? el('span', { class: `box-icon ${box.icon}`, role: 'img', 'aria-label': iconNames[box.icon] },
         iconMarks[box.icon] ?? '')
    : null;
  const caption = box.caption || 'Aviso';
  const dialog = el('div', { class: 'dialog message', role: 'alertdialog', 'aria-modal': 'true',
                             'aria-label': caption },
    el('h3', { class: 'dialog-title' }, caption),
    el('div', { class: 'dialog-body' }, icon,
      el('div', { class: 'lines' }, box.lines.map((line) => el('p', {}, line.trim() === '' ? ' ' : line)))),
    el('div', { class: 'buttons foot' }, buttons));
  trapKeys(dialog, (e) => {
    const at = buttons.indexOf(document.activeElement);
    if (e.key === 'Escape') {
      const out = ['cancel', 'no'].find((b) => box.buttons.includes(b)) ??
                  (box.buttons.length === 1 ? box.buttons[0] : null);
      if (out) answer(out);
      return true;
    }
    if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
      const step = e.key === 'ArrowRight' ? 1 : buttons.length - 1;
      buttons[((at < 0 ? 0 : at) + step) % buttons.length].focus();
      return true;
    }
    if (e.key.length === 1 && !e.ctrlKey && !e.metaKey) {
      const b = buttons.find((x) => x.dataset.mnemonic === e.key.toLocaleUpperCase('es'));
      if (b) { b.click(); return true; }
    }
    return false;
  });
  dialog.focusFirst = () => (buttons.find((b) => b.dataset.button === box.default) ?? buttons[0])?.focus();
  return dialog;
}

// The session halted: the message, the statement the server put on the clipboard (copied to
// the browser's when it lets the page), and the way out.
export function haltBox(view, onLogout) {
  const note = el('p', { class: 'hint', role: 'status' });
  const statement = view.clipboard
    ? el('textarea', { class: 'statement', readonly: true, rows: '3', 'aria-label': 'Sentencia' })
    : null;
  if (statement) statement.value = view.clipboard;
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(view.clipboard);
      note.textContent = 'La sentencia se copió al portapapeles.';
    } catch {
      statement?.select();
      note.textContent = 'Copie la sentencia con Ctrl+C.';
    }
  };
  const logout = el('button', { type: 'button', class: 'primary', onclick: onLogout }, 'Cerrar sesión');
  const dialog = el('div', { class: 'dialog halt', role: 'alertdialog', 'aria-modal': 'true',
                             'aria-label': 'La sesión se detuvo' },
    el('h3', { class: 'dialog-title' }, 'La sesión se detuvo'),
    el('div', { class: 'dialog-body' },
      el('span', { class: 'box-icon hand', role: 'img', 'aria-label': 'Error' }, '×'),
      el('div', { class: 'lines' },
        el('p', {}, view.halt_message || 'La base de datos rechazó una sentencia.'),
        el('p', { class: 'hint' },
          'Se cerraron todas las ventanas de la sesión. Inicie sesión de nuevo para seguir.'),
        statement, note)),
    el('div', { class: 'buttons foot' },
      statement ? el('button', { type: 'button', class: 'secondary', onclick: copy }, 'Copiar la sentencia') : null,
      logout));
  trapKeys(dialog, () => false);
  if (view.clipboard) copy();
  dialog.focusFirst = () => logout.focus();
  return dialog;
}
