// The file dialog: the folders and files the server lists inside the folder the procedure
// named (the page only moves within it), and the name to open or save. Double click or Enter
// opens a folder or takes a file; Backspace goes up; Esc cancels.
import { call } from './api.js';
import { el } from './dom.js';
import { trapKeys } from './dialogs.js';

export function fileDialog(stack, request, choose, cancel) {
  let folder = '';
  const saving = request.mode === 'save';
  const name = el('input', { type: 'text', class: 'entry', id: `file-name-${stack}`,
                             autocomplete: 'off', spellcheck: 'false' });
  name.value = request.name || '';
  const where = el('p', { class: 'where' });
  const list = el('ul', { class: 'files', role: 'listbox', tabindex: '0',
                          'aria-label': 'Carpetas y archivos' });
  const error = el('p', { class: 'error', role: 'alert' });
  const path = (entry) => (folder ? `${folder}/${entry}` : entry);

  const enter = async (sub) => {
    const { status, data } = await call('POST', '/api/files', { stack, folder: sub });
    if (status !== 200) { error.textContent = data.message || 'No se pudo leer la carpeta.'; return; }
    folder = sub;
    error.textContent = '';
    where.textContent = `${request.folder || 'Carpeta de trabajo'}${folder ? `/${folder}` : ''}`;
    while (list.firstChild) list.firstChild.remove();
    if (folder) data.entries.unshift({ name: '..', folder: true, up: true });
    if (data.entries.length === 0) list.append(el('li', { class: 'empty' }, 'La carpeta está vacía.'));
    for (const entry of data.entries) {
      const item = el('li', { role: 'option', class: entry.folder ? 'folder' : 'file',
                              tabindex: '-1', 'aria-selected': 'false' },
        el('span', { class: 'kind', 'aria-hidden': 'true' }, entry.folder ? '▸' : '·'),
        entry.up ? 'Subir un nivel' : entry.name);
      const open = () => {
        if (entry.up) enter(folder.split('/').slice(0, -1).join('/'));
        else if (entry.folder) enter(path(entry.name));
        else choose(path(entry.name));
      };
      item.addEventListener('click', (e) => {
        for (const x of list.children) x.setAttribute('aria-selected', 'false');
        item.setAttribute('aria-selected', 'true');
        if (!entry.folder) name.value = entry.name;
        if (e.detail >= 2) open();
      });
      item.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') { e.preventDefault(); e.stopPropagation(); open(); }
      });
      list.append(item);
    }
  };

  const accept = () => {
    if (!name.value.trim()) { error.textContent = 'Falta el nombre del archivo.'; name.focus(); return; }
    choose(path(name.value.trim()));
  };
  const dialog = el('div', { class: 'dialog files-dialog', role: 'dialog', 'aria-modal': 'true',
                             'aria-label': request.title || (saving ? 'Guardar' : 'Abrir') },
    el('h3', { class: 'dialog-title' }, request.title || (saving ? 'Guardar como' : 'Abrir')),
    where, list,
    el('div', { class: 'form' },
      el('div', { class: 'row' }, el('label', { class: 'prompt', for: name.id }, 'Nombre:'),
        el('div', { class: 'cell' }, name)),
      request.pattern ? el('div', { class: 'row' }, el('span', { class: 'prompt' }, 'Tipo:'),
        el('div', { class: 'cell' }, el('output', { class: 'string' }, request.pattern))) : null),
    error,
    el('div', { class: 'buttons foot' },
      el('button', { type: 'button', class: 'secondary', onclick: cancel }, 'Cancelar'),
      el('button', { type: 'button', class: 'primary', onclick: accept }, saving ? 'Guardar' : 'Abrir')));
  trapKeys(dialog, (e) => {
    if (e.key === 'Escape') { cancel(); return true; }
    if (e.key === 'Enter' && document.activeElement === name) { accept(); return true; }
    if (e.key === 'Backspace' && list.contains(document.activeElement) && folder) {
      enter(folder.split('/').slice(0, -1).join('/'));
      return true;
    }
    if ((e.key === 'ArrowDown' || e.key === 'ArrowUp') && list.contains(document.activeElement)) {
      const items = [...list.querySelectorAll('li[role="option"]')];
      const at = items.indexOf(document.activeElement);
      const next = items[Math.max(0, Math.min(items.length - 1, at + (e.key === 'ArrowDown' ? 1 : -1)))];
      next?.focus();
      next?.click();
      return true;
    }
    return false;
  });
  enter('');
  dialog.focusFirst = () => name.focus();
  return dialog;
}
