// The import of a company's CSV file, for administrators: choose the table, the file and the
// mode; "Revisar" checks the whole file and shows its errors or what it would write; only
// after a check without errors does "Importar" write it, checked again by the server.
import { call } from './api.js';
import { clear, el } from './dom.js';

const modeTexts = {
  insert: 'Solo filas nuevas',
  upsert: 'Actualizar por la llave e insertar las demás',
  replace: 'Vaciar la tabla antes',
};

function base64Of(buffer) {
  const bytes = new Uint8Array(buffer);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

function counts(data) {
  let text = `nuevas: ${data.inserted}, actualizadas: ${data.updated}`;
  if (data.deleted > 0) text += `, borradas antes: ${data.deleted}`;
  return text;
}

function outcome(data) {
  const rows = data.rows === 1 ? '1 fila' : `${data.rows} filas`;
  if (!data.ok) {
    const items = data.problems.map((p) => el('li', {}, p.text));
    if (data.more_problems > 0) items.push(el('li', {}, `... y ${data.more_problems} errores más`));
    return [el('p', { class: 'error' }, `${data.table}: el archivo tiene errores; no se importó nada:`),
      el('ul', { class: 'import-problems', id: 'import-problems' }, items)];
  }
  if (data.dry_run) {
    return [el('p', {}, `${data.table}: ${rows} ${data.rows === 1 ? 'revisada' : 'revisadas'} sin errores (${counts(data)}). Pulse Importar para escribirlas.`)];
  }
  return [el('p', {}, `${data.table}: ${rows} ${data.rows === 1 ? 'importada' : 'importadas'} (${counts(data)}).`)];
}

// Shows the import card in `area`, replacing what it held.
export async function showImport(area) {
  const result = el('div', { class: 'import-result', id: 'import-result', role: 'status', 'aria-live': 'polite' });
  const card = el('section', { class: 'card import', id: 'import', 'aria-label': 'Importar datos' },
    el('h2', {}, 'Importar datos'), el('p', { class: 'hint' }, 'Cargando las tablas…'));
  clear(area).append(card);
  const { status, data } = await call('GET', '/api/import');
  if (status !== 200) {
    clear(card).append(el('h2', {}, 'Importar datos'),
      el('p', { class: 'error' }, data.message || 'No se pueden importar datos.'));
    return;
  }
  const table = el('select', { id: 'import-table' },
    data.tables.map((t) => el('option', { value: t.code }, `${t.code}: ${t.description}`)));
  const file = el('input', { type: 'file', id: 'import-file', accept: '.csv,text/csv' });
  const mode = el('select', { id: 'import-mode' },
    data.modes.map((m) => el('option', { value: m }, modeTexts[m] ?? m)));
  const check = el('button', { type: 'button', class: 'secondary', id: 'import-check' }, 'Revisar');
  const write = el('button', { type: 'button', class: 'primary', id: 'import-write', disabled: true }, 'Importar');
  let checked = null;  // what the last check without errors was of
  const changed = () => {
    checked = null;
    write.disabled = true;
  };
  for (const input of [table, file, mode]) input.addEventListener('change', changed);

  async function send(dryRun) {
    const chosen = file.files[0];
    if (!chosen) {
      clear(result).append(el('p', { class: 'error' }, 'Elija el archivo CSV que va a importar.'));
      return;
    }
    if (chosen.size > data.max_bytes) {
      clear(result).append(el('p', { class: 'error' },
        `El archivo tiene ${chosen.size} bytes y se admiten como máximo ${data.max_bytes}.`));
      return;
    }
    check.disabled = write.disabled = true;
    clear(result).append(el('p', { class: 'hint' }, dryRun ? 'Revisando el archivo…' : 'Importando…'));
    const request = { table: table.value, mode: mode.value, dry_run: dryRun,
                      file: base64Of(await chosen.arrayBuffer()) };
    const answer = await call('POST', '/api/import', request);
    check.disabled = false;
    if (answer.status !== 200) {
      clear(result).append(el('p', { class: 'error' }, answer.data.message || 'No se pudo importar el archivo.'));
      return;
    }
    clear(result).append(...outcome(answer.data));
    checked = dryRun && answer.data.ok ? `${request.table} ${request.mode}` : null;
    write.disabled = checked === null;
    (checked ? write : check).focus();
  }
  check.addEventListener('click', () => send(true));
  write.addEventListener('click', () => {
    if (checked === `${table.value} ${mode.value}`) send(false);
  });

  clear(card).append(el('h2', {}, 'Importar datos'),
    el('p', { class: 'hint' }, 'Un archivo CSV cuya primera línea nombra las columnas de la tabla. Si una fila tiene errores no se importa nada.'),
    el('div', { class: 'import-fields' },
      el('label', { for: 'import-table' }, 'Tabla'), table,
      el('label', { for: 'import-file' }, 'Archivo'), file,
      el('label', { for: 'import-mode' }, 'Modo'), mode),
    el('div', { class: 'buttons' }, check, write,
      el('button', { type: 'button', class: 'quiet', id: 'import-close', onclick: () => clear(area) }, 'Cerrar')),
    result);
  card.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      clear(area);
    }
  });
  table.focus();
}
