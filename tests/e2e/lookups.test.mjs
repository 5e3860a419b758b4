// The employee lookup as a clerk meets it in a real `qxev serve` with the demo company, by
// keyboard only: a preparer code that is not there opens the employee list on the nearest one;
// Escape leaves the code typed; typing in the locator finds an employee and Enter on the list
// takes it into the form.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, scenario, settled, shot } from './harness.mjs';

const focused = (page) => page.evaluate(() => document.activeElement?.dataset?.control ?? '');
const highlighted = (page) => page.$$eval('[data-list="?BROWSE:1"] tbody tr.selected td',
  (tds) => tds.map((td) => td.textContent.trim()));
const waitTitle = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`);
const closed = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`, { state: 'detached' });
const preparer = '[data-control="?HEV:IDPREPARADOR"]';

test('a preparer picked from the employee list by keyboard', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo', '--employees', '40', '--no-evaluation']);
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwHEV"]');
    await waitTitle(page, 'Preparacion de Evaluaciones');
    await settled(page);
    await page.click('button[data-control="?Insert"]');
    await waitTitle(page, 'Registro de Evaluacion');
    await settled(page);

    // A code after every employee's: the list opens on the last one, the locator has the focus.
    await page.focus(preparer);
    await page.keyboard.type('ZZ');
    await page.keyboard.press('Tab');
    await waitTitle(page, 'Empleados');
    await settled(page);
    assert.equal(await focused(page), '?EMP:EMPLEADO');
    assert.equal((await highlighted(page))[0], '000040');
    assert.deepEqual(await page.$$eval('[data-list="?BROWSE:1"] thead th',
      (ths) => ths.map((th) => th.textContent.trim())),
    ['Código', 'Apellidos', 'Nombres', 'Oficio', 'Área', 'Departamento']);
    await shot(page, 'lookups-slcemp');

    await page.keyboard.press('Escape');
    await closed(page, 'Empleados');
    await settled(page);
    assert.equal(await page.inputValue(preparer), 'ZZ', 'the code typed stays for the clerk');
    assert.equal(await focused(page), '?HEV:IDPREPARADOR');

    await page.keyboard.press('Control+A');
    await page.keyboard.type('0000');
    await page.keyboard.press('Tab');
    await waitTitle(page, 'Empleados');
    await settled(page);
    assert.equal((await highlighted(page))[0], '000001', 'the nearest code after the one typed');
    await page.keyboard.type('000020');
    await page.keyboard.press('Enter');
    await settled(page);
    assert.equal(await focused(page), '?BROWSE:1');
    assert.equal((await highlighted(page))[0], '000020');
    await page.keyboard.press('Enter');
    await closed(page, 'Empleados');
    await settled(page);
    assert.equal(await page.inputValue(preparer), '000020');
  }));
