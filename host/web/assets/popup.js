// A small context menu at a point of the page: arrow keys move, Enter or a click chooses,
// Esc or a click elsewhere closes it, and the focus goes back where it was.
import { el } from './dom.js';
import { withMnemonic, mnemonicOf } from './text.js';

export function menu(items, x, y) {
  const back = document.activeElement;
  const buttons = [];
  const box = el('div', { class: 'popup', role: 'menu' });
  const close = () => {
    box.remove();
    document.removeEventListener('mousedown', outside, true);
    if (back && back.isConnected) back.focus();
  };
  const outside = (e) => { if (!box.contains(e.target)) close(); };
  for (const item of items) {
    const b = el('button', { type: 'button', role: 'menuitem', disabled: item.disabled,
                             onclick: () => { close(); item.run(); } }, withMnemonic(item.text));
    b.dataset.mnemonic = mnemonicOf(item.text);
    buttons.push(b);
    box.append(b);
  }
  box.addEventListener('keydown', (e) => {
    const live = buttons.filter((b) => !b.disabled);
    const at = live.indexOf(document.activeElement);
    if (e.key === 'Escape') close();
    else if (e.key === 'ArrowDown') live[(at + 1) % live.length]?.focus();
    else if (e.key === 'ArrowUp') live[(at - 1 + live.length) % live.length]?.focus();
    else if (e.key.length === 1) {
      live.find((b) => b.dataset.mnemonic === e.key.toLocaleUpperCase('es'))?.click();
    } else return;
    e.preventDefault();
    e.stopPropagation();
  });
  document.body.append(box);
  const width = box.offsetWidth, height = box.offsetHeight;
  box.style.left = `${Math.max(4, Math.min(x, window.innerWidth - width - 4))}px`;
  box.style.top = `${Math.max(4, Math.min(y, window.innerHeight - height - 4))}px`;
  document.addEventListener('mousedown', outside, true);
  buttons.find((b) => !b.disabled)?.focus();
}
