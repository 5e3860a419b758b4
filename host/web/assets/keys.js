// Key codes as the window model counts them: a base code (a virtual-key code) plus the bits
// of the modifiers held with it. A window's alert keys are given in these codes.
export const SHIFT = 0x100;
export const CTRL = 0x200;
export const ALT = 0x400;
export const MOUSE_LEFT = 0x01;
export const DITTO = CTRL + 0xde;  // Ctrl+' : the history key, 734

const named = {
  Backspace: 0x08, Tab: 0x09, Enter: 0x0d, Escape: 0x1b, ' ': 0x20,
  PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24,
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
  Insert: 0x2d, Delete: 0x2e, "'": 0xde,
};

// The base code of a key event; 0 for a key the model has no code for.
function baseCode(event) {
  const key = event.key;
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(key)) return 0x6f + Number(key.slice(1));
  if (key in named) return named[key];
  // Letters and digits by their place on the keyboard, whatever the layout makes of them.
  let m;
  if ((m = /^Key([A-Z])$/.exec(event.code))) return m[1].charCodeAt(0);
  if ((m = /^Digit([0-9])$/.exec(event.code))) return m[1].charCodeAt(0);
  if (event.code === 'Quote') return 0xde;
  return 0;
}

// The model's code of a key event, modifiers included; 0 when it has none.
export function keyCode(event) {
  const base = baseCode(event);
  if (!base) return 0;
  return base + (event.shiftKey ? SHIFT : 0) + (event.ctrlKey ? CTRL : 0) +
         (event.altKey ? ALT : 0);
}

// The letter of an Alt+letter press, upper-cased, or ''.
export function altLetter(event) {
  if (!event.altKey || event.ctrlKey || event.metaKey) return '';
  const m = /^Key([A-Z])$/.exec(event.code) ?? /^Digit([0-9])$/.exec(event.code);
  if (m) return m[1];
  return event.key.length === 1 ? event.key.toLocaleUpperCase('es') : '';
}

// The click key of a header click: the left button with Shift or Ctrl when held.
export function clickKey(event) {
  if (event.ctrlKey) return MOUSE_LEFT + CTRL;
  if (event.shiftKey) return MOUSE_LEFT + SHIFT;
  return MOUSE_LEFT;
}
