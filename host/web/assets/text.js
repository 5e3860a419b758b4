// Texts of the window model as the page shows them: "&" marks a mnemonic letter, "&&" is an
// ampersand. Everything is built as text nodes, never as markup.
import { el } from './dom.js';

// The text without its marks.
export function plain(text = '') {
  return text.replace(/&(&?)/g, '$1');
}

// The upper-cased mnemonic letter of a text, or '' when it has none.
export function mnemonicOf(text = '') {
  for (let i = 0; i + 1 < text.length; i++) {
    if (text[i] !== '&') continue;
    if (text[i + 1] === '&') { i++; continue; }
    return text[i + 1].toLocaleUpperCase('es');
  }
  return '';
}

// The text as nodes, its mnemonic letter underlined.
export function withMnemonic(text = '') {
  const nodes = [];
  let run = '';
  let marked = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch !== '&') { run += ch; continue; }
    if (text[i + 1] === '&') { run += '&'; i++; continue; }
    if (marked || i + 1 >= text.length) continue;
    if (run) nodes.push(run);
    run = '';
    nodes.push(el('span', { class: 'mn' }, text[i + 1]));
    marked = true;
    i++;
  }
  if (run) nodes.push(run);
  return nodes;
}

// What a picture says about the input it formats: its kind and width in characters.
export function pictureOf(picture = '') {
  const p = picture.trim().toLowerCase();
  let m;
  if ((m = /^@s(\d+)/.exec(p))) return { kind: 'text', width: Number(m[1]) };
  if ((m = /^@n(-?)(\d+)(?:\.(\d+))?/.exec(p))) {
    return { kind: 'number', width: Number(m[2]), decimals: Number(m[3] ?? 0) };
  }
  if (/^@d/.test(p)) return { kind: 'date', width: 10 };
  if (/^@t/.test(p)) return { kind: 'time', width: 8 };
  return { kind: 'text', width: 0 };
}
