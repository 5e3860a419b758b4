// An administrator imports an employee file from the page: a file with a bad row is refused
// with its line, column and reason; a good one is checked, then imported.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, scenario, shot } from './harness.mjs';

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
