// The calendar: a month of days with the asked day chosen. Arrows move by a day or a week,
// PageUp/PageDown by a month (with Shift by a year), Enter picks, Esc cancels. Days are the
// model's day numbers: day 1 is 1 January 1801.
import { el } from './dom.js';
import { trapKeys } from './dialogs.js';

const DAY = 86400000;
const EPOCH = Date.UTC(1801, 0, 1);
const months = ['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio', 'julio', 'agosto',
                'septiembre', 'octubre', 'noviembre', 'diciembre'];
const weekdays = ['lu', 'ma', 'mi', 'ju', 'vi', 'sá', 'do'];

export const toDate = (day) => new Date(EPOCH + (day - 1) * DAY);
export const toDay = (date) => Math.round((date.getTime() - EPOCH) / DAY) + 1;
const utc = (y, m, d) => new Date(Date.UTC(y, m, d));

function today() {
  const now = new Date();
  return toDay(utc(now.getFullYear(), now.getMonth(), now.getDate()));
}

function addMonths(day, n) {
  const d = toDate(day);
  const y = d.getUTCFullYear(), m = d.getUTCMonth() + n;
  const last = utc(y, m + 1, 0).getUTCDate();
  return toDay(utc(y, m, Math.min(d.getUTCDate(), last)));
}

export function calendar(request, pick, cancel) {
  let day = request.day > 0 ? request.day : today();
  const heading = el('h4', { class: 'month', 'aria-live': 'polite' });
  const grid = el('table', { class: 'days', role: 'grid' });
  const draw = () => {
    const d = toDate(day);
    const y = d.getUTCFullYear(), m = d.getUTCMonth();
    heading.textContent = `${months[m][0].toLocaleUpperCase('es')}${months[m].slice(1)} de ${y}`;
    while (grid.firstChild) grid.firstChild.remove();
    grid.append(el('thead', {}, el('tr', {}, weekdays.map((w) => el('th', { scope: 'col' }, w)))));
    const first = utc(y, m, 1);
    const lead = (first.getUTCDay() + 6) % 7;  // Monday first
    const days = utc(y, m + 1, 0).getUTCDate();
    const body = el('tbody');
    let tr = el('tr');
    for (let i = 0; i < lead; i++) tr.append(el('td'));
    for (let n = 1; n <= days; n++) {
      const dn = toDay(utc(y, m, n));
      const chosen = dn === day;
      tr.append(el('td', {},
        el('button', { type: 'button', class: `day${chosen ? ' chosen' : ''}${dn === today() ? ' today' : ''}`,
                       tabindex: chosen ? '0' : '-1', 'aria-selected': chosen ? 'true' : 'false',
                       'aria-label': `${n} de ${months[m]} de ${y}`,
                       onclick: () => { day = dn; pick(day); } }, String(n))));
      if ((lead + n) % 7 === 0) { body.append(tr); tr = el('tr'); }
    }
    if (tr.childNodes.length) body.append(tr);
    grid.append(body);
    grid.querySelector('button.chosen')?.focus();
  };
  const move = (to) => { day = to; draw(); };
  const nav = (label, text, fn) => el('button', { type: 'button', class: 'nav', 'aria-label': label,
                                                  onclick: fn }, text);
  const dialog = el('div', { class: 'dialog calendar', role: 'dialog', 'aria-modal': 'true',
                             'aria-label': request.title || 'Calendario' },
    el('h3', { class: 'dialog-title' }, request.title || 'Seleccione una fecha'),
    el('div', { class: 'month-bar' },
      nav('Año anterior', '«', () => move(addMonths(day, -12))),
      nav('Mes anterior', '‹', () => move(addMonths(day, -1))),
      heading,
      nav('Mes siguiente', '›', () => move(addMonths(day, 1))),
      nav('Año siguiente', '»', () => move(addMonths(day, 12)))),
    grid,
    el('div', { class: 'buttons foot' },
      el('button', { type: 'button', class: 'secondary', onclick: () => move(today()) }, 'Hoy'),
      el('button', { type: 'button', class: 'secondary', onclick: cancel }, 'Cancelar'),
      el('button', { type: 'button', class: 'primary', onclick: () => pick(day) }, 'Aceptar')));
  trapKeys(dialog, (e) => {
    const steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };
    if (e.key in steps) { move(day + steps[e.key]); return true; }
    if (e.key === 'PageUp') { move(addMonths(day, e.shiftKey ? -12 : -1)); return true; }
    if (e.key === 'PageDown') { move(addMonths(day, e.shiftKey ? 12 : 1)); return true; }
    if (e.key === 'Escape') { cancel(); return true; }
    if (e.key === 'Enter' && !(document.activeElement?.matches('button') && !document.activeElement.classList.contains('day'))) {
      pick(day);
      return true;
    }
    return false;
  });
  draw();
  dialog.focusFirst = () => grid.querySelector('button.chosen')?.focus();
  return dialog;
}
