// A company's data in and out of the page: an administrator imports an employee file (a file
// with a bad row is refused with its line, column and reason; a good one is checked, then
// imported), and the factor list, filled by an import, goes out to Excel and to CSV.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, scenario, settled, shot } from './harness.mjs';

const file = (name, text) => ({ name, mimeType: 'text/csv', buffer: Buffer.from(text, 'latin1') });

test('an administrator checks and imports an employee file', () =>
  scenario('serve', async ({ server, page }) => {
    await login(page, server);
    await page.click('#import-open');
    await page.waitForSelector('#import-table:focus');
    await page.selectOption('#import-table', 'EMP');

    // Windows-1252 with semicolons, as a Spanish spreadsheet saves it; line 3 has a bad date.
    await page.setInputFiles('#import-file',
      file('malo.csv', 'EMPLEADO;APELLIDOS;FECHAINGRESO\r\nE1;N\xfa\xf1ez;01/02/2020\r\nE2;Paz;30/02/2020\r\n'));
    await page.click('#import-check');
    await page.waitForSelector('#import-problems li');
    assert.deepEqual(await page.$$eval('#import-problems li', (l) => l.map((x) => x.textContent)),
      ['línea 3, columna FECHAINGRESO: "30/02/2020" no es una fecha válida (dd/mm/aaaa o aaaa-mm-dd)']);
    assert.equal(await page.isDisabled('#import-write'), true, 'a file with errors cannot be imported');
    await shot(page, 'import-refused');

    await page.setInputFiles('#import-file',
      file('bueno.csv', 'EMPLEADO;APELLIDOS;FECHAINGRESO\r\nE1;N\xfa\xf1ez;01/02/2020\r\nE2;Paz;28/02/2020\r\n'));
    assert.equal(await page.isDisabled('#import-write'), true, 'a new file needs a new check');
    await page.click('#import-check');
    await page.waitForSelector('#import-write:not([disabled]):focus');
    assert.equal(await page.textContent('#import-result'),
      'EMP: 2 filas revisadas sin errores (nuevas: 2, actualizadas: 0). Pulse Importar para escribirlas.');
    assert.doesNotMatch(server.log(), /importación de EMP/, 'the check writes nothing');

    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /importadas/.test(document.querySelector('#import-result').textContent));
    assert.equal(await page.textContent('#import-result'), 'EMP: 2 filas importadas (nuevas: 2, actualizadas: 0).');
    assert.match(server.log(), /importación de EMP por ADMIN: 2 filas \(insert\)/);
    await shot(page, 'import-done');

    // The same file again: both keys exist now.
    await page.click('#import-check');
    await page.waitForSelector('#import-problems li');
    assert.equal((await page.$$('#import-problems li')).length, 2);
    await page.keyboard.press('Escape');
    assert.equal(await page.$('#import'), null, 'Esc closes the import');
  }));

// Checks `text` as the page's import does it, then imports it.
async function importFile(page, table, name, text) {
  await page.click('#import-open');
  await page.waitForSelector('#import-table:focus');
  await page.selectOption('#import-table', table);
  await page.setInputFiles('#import-file', file(name, text));
  await page.click('#import-check');
  await page.waitForSelector('#import-write:not([disabled]):focus');
  await page.click('#import-write');
  await page.waitForFunction(() => /importad/.test(document.querySelector('#import-result').textContent));
  await page.click('#import-close');
}

// The document the last export handed to the session, fetched as the browser fetches it.
async function lastDocument(page, before) {
  await page.waitForFunction((b) => {
    const a = document.querySelector('#notice a');
    return a && a.href !== b;
  }, before);
  return page.evaluate(async () => {
    const a = document.querySelector('#notice a');
    const r = await fetch(a.href);
    const bytes = new Uint8Array(await r.arrayBuffer());
    return { href: a.href, name: a.textContent, type: r.headers.get('content-type'),
             disposition: r.headers.get('content-disposition'),
             head: String.fromCharCode(...bytes.slice(0, 2)), text: new TextDecoder().decode(bytes) };
  });
}

test('the factor list exports to Excel from its context menu and to CSV from the keyboard', () =>
  scenario('serve', async ({ server, page }) => {
    await login(page, server);
    await importFile(page, 'FTE', 'factores.csv',
      'CNSFTE;DESCRIPCION;PONDERADOR\r\nF1;Liderazgo;12,5\r\nF2;=SUMA(A1);3\r\nF3;Comunicaci\xf3n;100\r\n');
    await page.click('#menu button.item[data-name="BrwFTE"]');
    await page.waitForSelector('article.window h2:text-is("Factores de Evaluacion")');
    await settled(page);
    const list = '[data-list="?BROWSE:1"]';
    const shown = await page.$$eval(`${list} tbody tr:not(.filler)`, (trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));
    assert.equal(shown.length, 3);
    const headings = await page.$$eval(`${list} thead tr:last-child th`, (th) => th.map((x) => x.textContent.trim()));

    await page.click(`${list} tbody tr:first-child`, { button: 'right' });
    await page.waitForSelector('.popup button[role=menuitem]:focus');
    await page.keyboard.press('e');  // the mnemonic of "Exportar a Excel"
    const book = await lastDocument(page, null);
    assert.match(book.name, /^FTE-\d+\.xlsx$/);
    assert.equal(book.head, 'PK', 'a workbook is a zip file');
    assert.match(book.disposition, /^attachment; /);
    await shot(page, 'export-excel');

    await page.focus(`${list} .list-view`);
    await page.keyboard.press('Control+Shift+S');
    const csv = await lastDocument(page, book.href);
    assert.match(csv.name, /^FTE-\d+\.csv$/);
    const lines = csv.text.replace(/^\uFEFF/, '').split('\r\n').filter((l) => l !== '');
    assert.deepEqual(lines, [headings.join(';'), ...shown.map((r) => r.map((c) => (/^[=+\-@]/.test(c) ? `'${c}` : c)).join(';'))]);
    assert.ok(lines.some((l) => l.includes("'=SUMA(A1)")), 'a formula-looking text is written as a text');
  }));
