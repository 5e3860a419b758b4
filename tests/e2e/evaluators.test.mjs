// The evaluators of the demo evaluation as a clerk adds them in a real `qxev serve`, by
// keyboard: an employee whose job and superior the form fills from the master, shown beside
// their codes; an unknown code that opens the employee list and is kept on Escape; a third
// party whose job and superior are typed; both rows then in the register's evaluator list.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, scenario, settled, shot } from './harness.mjs';

const focused = (page) => page.evaluate(() => document.activeElement?.dataset?.control ?? '');
const top = (page) => page.textContent('article.window:last-of-type h2');
const waitTitle = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`);
const closed = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`, { state: 'detached' });
const form = 'Registro de Evaluadores';
const highlighted = (page) => page.$$eval('[data-list="?LIST"] tbody tr.selected td',
  (tds) => tds.map((td) => td.textContent.trim()));
const shown = (page, control) => page.$eval(`article.window:last-of-type [data-control="${control}"]`,
  (e) => (e.value ?? e.textContent).trim());
const type = async (page, control, text) => {
  await page.focus(`[data-control="${control}"]`);
  await page.keyboard.type(text);
  await page.keyboard.press('Tab');
  await settled(page);
};
// The controls that share the grid row of `control`.
const row = (page, control) => page.$eval(`article.window:last-of-type [data-control="${control}"]`,
  (e) => [...e.closest('.cell').querySelectorAll('[data-control]')].map((x) => x.dataset.control));

test('an employee and a third party added as evaluators by keyboard', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo', '--employees', '20']);
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwHEV"]');
    await waitTitle(page, 'Preparacion de Evaluaciones');
    await settled(page);
    await page.focus('button[data-control="?Insert:2"]');
    await page.keyboard.press('Enter');
    await waitTitle(page, form);
    await settled(page);
    assert.equal(await focused(page), '?HEVV:EVALUADOR');
    assert.deepEqual(await row(page, '?HEVV:EVALUADOR'),
      ['?HEVV:EVALUADOR', '?CallLookup', '?LOC:DSCEVALUADOR'], 'the button and the name beside the code');

    // Not an employee: the employee list opens; Escape keeps the code and the form.
    await page.keyboard.type('999999');
    await page.keyboard.press('Tab');
    await waitTitle(page, 'Empleados');
    await settled(page);
    await page.keyboard.press('Escape');
    await closed(page, 'Empleados');
    await settled(page);
    assert.equal(await focused(page), '?HEVV:EVALUADOR');
    assert.equal(await shown(page, '?HEVV:EVALUADOR'), '999999');

    // An employee of the demo not yet an evaluator: job and superior from the master.
    await page.keyboard.press('Control+A');
    await page.keyboard.type('000020');
    await page.keyboard.press('Tab');
    await settled(page);
    assert.equal(await top(page), form);
    const derived = await Promise.all(['?HEVV:OFICIOEVALUADOR', '?LOC:DESCOFIEVALUADOR',
      '?HEVV:SUPEVALUADOR', '?LOC:DSCEMPLEADO'].map((c) => shown(page, c)));
    assert.ok(derived.every((v) => v !== ''), `job and superior derived: ${derived}`);
    assert.equal(await page.isDisabled('[data-control="?HEVV:SUPEVALUADOR"]'), true);
    await shot(page, 'evaluator-employee');
    await page.click('button[data-control="?OK"]');
    await closed(page, form);
    await settled(page);
    const first = await highlighted(page);
    assert.deepEqual([first[0], first[2], first[3], first[4]], ['000020', 'E', derived[2], derived[0]]);

    await page.click('button[data-control="?Insert:2"]');
    await waitTitle(page, form);
    await settled(page);
    await page.selectOption('[data-control="?HEVV:TPEVALUADOR"]', 'T');
    await page.press('[data-control="?HEVV:TPEVALUADOR"]', 'Tab');
    await settled(page);
    assert.equal(await page.isDisabled('[data-control="?HEVV:SUPEVALUADOR"]'), false);
    await type(page, '?HEVV:EVALUADOR', 'T003');
    await type(page, '?HEVV:OFICIOEVALUADOR', '02');
    await type(page, '?HEVV:SUPEVALUADOR', 'T002');
    assert.equal(await top(page), form, 'every code found');
    assert.deepEqual(await Promise.all(['?LOC:DSCEVALUADOR', '?LOC:DESCOFIEVALUADOR', '?LOC:DSCEMPLEADO']
      .map((c) => shown(page, c))), ['Gabriel Galindo Moreno', 'Consultor externo', 'Auditoría Externa de Calidad Ltda.']);
    await shot(page, 'evaluator-third-party');
    await page.click('button[data-control="?OK"]');
    await closed(page, form);
    await settled(page);

    const second = await highlighted(page);
    assert.deepEqual([second[0], second[2], second[3], second[4]], ['T003', 'T', 'T002', '02']);
  }));
