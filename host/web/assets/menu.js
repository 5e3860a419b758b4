// The menu page: the module's procedures under their subsystems, and the session's open
// windows, between which the user switches.
import { call } from './api.js';
import { clear, el } from './dom.js';
import * as windows from './session.js';

function moveFocus(items, from, to) {
  if (items.length === 0) return;
  const index = (to + items.length) % items.length;
  items[index].focus();
}

// Arrow keys, Home and End move through the whole menu; a letter goes to the next entry whose
// label starts with it.
function menuKeys(nav) {
  nav.addEventListener('keydown', (event) => {
    const items = [...nav.querySelectorAll('button.item')];
    const at = items.indexOf(document.activeElement);
    if (at < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
    let handled = true;
    if (event.key === 'ArrowDown') moveFocus(items, at, at + 1);
    else if (event.key === 'ArrowUp') moveFocus(items, at, at - 1);
    else if (event.key === 'Home') moveFocus(items, at, 0);
    else if (event.key === 'End') moveFocus(items, at, items.length - 1);
    else if (event.key.length === 1 && /\S/.test(event.key)) {
      const letter = event.key.toLocaleLowerCase('es');
      const order = [...items.slice(at + 1), ...items.slice(0, at + 1)];
      const next = order.find((b) => b.dataset.label.toLocaleLowerCase('es').startsWith(letter));
      if (next) next.focus();
    } else handled = false;
    if (handled) event.preventDefault();
  });
}

export async function showMenu(main, { onLogout }) {
  const notice = el('p', { class: 'notice', id: 'notice', role: 'status' });
  const nav = el('nav', { class: 'menu', id: 'menu', 'aria-label': 'Menú de procedimientos' },
    el('p', { class: 'hint' }, 'Cargando el menú…'));
  const list = el('ul', { class: 'open-list', id: 'open-windows' });
  const empty = el('p', { class: 'hint' }, 'No hay ventanas abiertas.');
  const desk = el('div', { class: 'desk' },
    nav,
    el('section', { class: 'work', 'aria-label': 'Área de trabajo' },
      el('div', { class: 'card switcher' }, el('h2', {}, 'Ventanas abiertas'), list, empty),
      notice,
      el('div', { class: 'tools', id: 'tools' }),
      el('div', { class: 'windows', id: 'windows' })));
  clear(main).append(desk);
  menuKeys(nav);
  windows.attach({ switcher: list, empty, area: desk.querySelector('#windows'), notice, onLogout });

  const { status, data } = await call('GET', '/api/menu');
  if (status !== 200) {
    clear(nav).append(el('p', { class: 'error' }, data.message || 'No se pudo leer el menú.'));
    return;
  }

  const start = (p) => windows.start(p);

  clear(nav);
  data.groups.forEach((group, g) => {
    const heading = el('h2', { id: `menu-group-${g}` }, group.title);
    const items = el('ul', { 'aria-labelledby': `menu-group-${g}` });
    for (const p of group.procedures) {
      const label = p.label ?? p.title;
      // What the entry says besides its label: not built yet, or not for this user. Either
      // still takes a click, whose answer says why nothing opens.
      const note = !p.available ? 'aún no disponible' : !p.allowed ? 'sin acceso' : '';
      const button = el('button', {
        type: 'button', class: !p.available ? 'item pending' : !p.allowed ? 'item denied' : 'item',
        'data-name': p.name, 'data-title': p.title, 'data-label': label,
        'aria-disabled': note ? 'true' : false,
        title: note ? `${label}: ${note}` : p.title,
        onclick: () => start(p),
      }, label, note ? el('span', { class: 'note' }, note) : null);
      items.append(el('li', {}, button));
    }
    nav.append(el('section', { class: 'group' }, heading, items));
  });
  await windows.load();
  if (!main.querySelector('#windows').contains(document.activeElement)) {
    nav.querySelector('button.item')?.focus();
  }
}
