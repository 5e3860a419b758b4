// The evaluation register in a real `qxev serve` over the demo company, all from its list
// window: a new evaluation whose preparer and valuation table are picked in their selectors,
// then two evaluators (an employee picked in the employee selector, whose job comes from the
// master, and an external person picked in the external persons' list) and one complementary
// template picked in the template list.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, scenario, settled, shot } from './harness.mjs';

const top = 'article.window:last-of-type';
const rows = (page, list) => page.$$eval(`${top} [data-list="${list}"] tbody tr:not(.filler)`, (trs) =>
  trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));
const press = async (page, control) => {
  await page.click(`${top} button[data-control="${control}"]`);
  await settled(page);
};
const fill = async (page, control, text) => {
  await page.fill(`${top} [data-control="${control}"]`, text);
  await page.press(`${top} [data-control="${control}"]`, 'Tab');
  await settled(page);
};
const value = (page, control) => page.$eval(`${top} [data-control="${control}"]`, (e) => e.value.trim());
const waitTitle = (page, t) => page.waitForSelector(`${top} h2:text-is("${t}")`);
const closed = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`, { state: 'detached' });

// Picks the second row of the selector that is open (the first is where it opened) and
// returns its code.
async function pick(page, selector) {
  await waitTitle(page, selector);
  await answered(page);
  await page.click(`${top} [data-list="?BROWSE:1"] tbody tr:nth-child(2)`);
  // The row is highlighted once the server has answered the click, not when it is sent.
  await answered(page);
  const code = (await page.$eval(`${top} [data-list="?BROWSE:1"] tbody tr.selected td`, (td) => td.textContent)).trim();
  await press(page, '?Select');
  await closed(page, selector);
  return code;
}

test('an evaluation with an employee and an external evaluator and one template, from the register', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo']);
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwHEV"]');
    await waitTitle(page, 'Preparacion de Evaluaciones');
    await settled(page);

    await press(page, '?Insert');
    await waitTitle(page, 'Registro de Evaluacion');
    assert.equal(await value(page, '?HEV:TPVALORACION'), 'A');
    await fill(page, '?HEV:CNSHEV', 'E2E-2027');
    await fill(page, '?HEV:DESCRIPCION', 'Evaluación de prueba 2027');
    await fill(page, '?HEV:FIV', '01/03/2027');
    await fill(page, '?HEV:FFV', '31/12/2027');
    // A preparer nobody has: the employee selector opens on it.
    await fill(page, '?HEV:IDPREPARADOR', 'NADIE');
    const preparer = await pick(page, 'Empleados');
    assert.equal(await value(page, '?HEV:IDPREPARADOR'), preparer);
    await press(page, '?CallLookup:4');
    await waitTitle(page, 'Tablas de Valoracion de Evaluaciones');
    const table = (await page.$eval(`${top} [data-list="?BROWSE:1"] tbody tr.selected td`, (td) => td.textContent)).trim();
    await press(page, '?Select:2');
    await closed(page, 'Tablas de Valoracion de Evaluaciones');
    assert.equal(await value(page, '?HEV:CNSHETV'), table);
    await shot(page, 'preparation-header-form');
    await press(page, '?OK');
    await closed(page, 'Registro de Evaluacion');
    await page.waitForFunction(() => [...document.querySelectorAll('[data-list="?BROWSE:1"] tbody tr.selected td')]
      .some((td) => td.textContent.trim() === 'E2E-2027'));
    assert.deepEqual(await rows(page, '?LIST'), [], 'a new evaluation has no evaluators');

    // An employee evaluator, picked in the employee selector: the job comes from the master.
    await press(page, '?Insert:2');
    await waitTitle(page, 'Registro de Evaluadores');
    await fill(page, '?HEVV:EVALUADOR', 'NADIE');
    const employee = await pick(page, 'Empleados');
    assert.equal(await value(page, '?HEVV:EVALUADOR'), employee);
    assert.notEqual(await value(page, '?HEVV:OFICIOEVALUADOR'), '', 'the employee\'s job');
    await press(page, '?OK');
    await closed(page, 'Registro de Evaluadores');

    // An external evaluator, picked in the external persons' list.
    await press(page, '?Insert:2');
    await waitTitle(page, 'Registro de Evaluadores');
    await page.selectOption(`${top} [data-control="?HEVV:TPEVALUADOR"]`, 'T');
    await settled(page);
    await press(page, '?CallLookup');
    const external = await pick(page, 'Terceros');
    assert.equal(await value(page, '?HEVV:EVALUADOR'), external);
    await press(page, '?OK');
    await closed(page, 'Registro de Evaluadores');

    // One complementary template, picked in the template list; its description comes along.
    await press(page, '?Insert:3');
    await waitTitle(page, 'Informacion Complementarias');
    await press(page, '?CallLookup');
    const template = await pick(page, 'Plantillas');
    assert.notEqual(await value(page, '?HEVP:DESCRIPCION'), '');
    await press(page, '?OK');
    await closed(page, 'Informacion Complementarias');

    const evaluators = await rows(page, '?LIST');
    assert.deepEqual(evaluators.map((r) => [r[0], r[2], r[6]]).sort(),
      [[employee, 'E', 'E2E-2027'], [external, 'T', 'E2E-2027']].sort());
    assert.notEqual(evaluators.find((r) => r[0] === employee)[1], '', 'the employee is named');
    const templates = await rows(page, '?LIST:2');
    assert.equal(templates.length, 1);
    assert.deepEqual([templates[0][0], templates[0][2]], [template, 'E2E-2027']);
    await shot(page, 'preparation-register');
  }));
