// An evaluator's day in a real `qxev serve` over the demo company, by keyboard: the employees
// to evaluate of the demo evaluation, the evaluation entry of one of them, every question of
// the employee answered, a template filled, the rating recalculated and the score seen, and
// the employee's total and completeness back in the list.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, scenario, settled, shot } from './harness.mjs';

const LIST = 'Empleados a Evaluar';
const ENTRY = 'Evaluacion';
const RESULTS = 'Evaluaciones';
const LINE = 'Factores Evaluados por Empleado';
const LEVELS = 'Tablas de Calificacion de Evaluaciones';
const TEMPLATE = 'Registro de Compromisos y metas del período';
const top = 'article.window:last-of-type';
const field = (name) => `${top} [data-control="${name}"]`;
const listView = (name) => `${top} [data-list="${name}"] .list-view`;
const title = (page) => page.textContent(`${top} h2`);
const waitTitle = (page, t) => page.waitForSelector(`${top} h2:text-is("${t}")`);
const rows = (page, list) => page.$$eval(`${top} [data-list="${list}"] tbody tr:not(.filler)`, (trs) =>
  trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));
async function press(page, key) {
  await page.keyboard.press(key);
  await answered(page);
  await settled(page);
}
async function typeAndTab(page, text) {
  await page.keyboard.type(text);
  await press(page, 'Tab');
}
// Moves a list's selection to row `n` by keyboard.
async function toRow(page, list, n) {
  await page.focus(listView(list));
  await press(page, 'Home');
  for (let i = 0; i < n; i++) await press(page, 'ArrowDown');
}

const selectedRow = (page, list) => page.$eval(`${top} [data-list="${list}"] tbody tr.selected`, (tr) =>
  [...tr.querySelectorAll('td')].map((td) => td.textContent.trim()));
// Walks a list from its first row to its last by keyboard, handing each row to `visit`
// (which may open it and come back, answering true); the rows seen, by their last column. At
// the bottom of the view one Down scrolls the list and takes the selection onto the row that
// came into view.
async function walk(page, list, visit = async () => false) {
  const seen = new Map();
  await page.focus(listView(list));
  await press(page, 'Home');
  let row = await selectedRow(page, list);
  for (;;) {
    if (await visit(row)) {
      await page.focus(listView(list));
      row = await selectedRow(page, list);
    }
    seen.set(row.at(-1), row);
    await press(page, 'ArrowDown');
    const next = await selectedRow(page, list);
    if (seen.has(next.at(-1))) return seen;
    row = next;
  }
}

// The columns of the employee's results list this scenario reads.
const RATING_TABLE = 9;
const SCORE = 3;

test('an evaluator answers an employee of the demo evaluation by keyboard and sees the score', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo']);
    server.qxev(['user', 'passwd', 'EVALUADOR'], 'clave-del-evaluador-2026\n');
    await login(page, { ...server, password: 'clave-del-evaluador-2026' }, 'EVALUADOR');
    await page.focus('#menu button.item[data-name="SlcHEVE"]');
    await page.keyboard.press('Enter');
    await waitTitle(page, LIST);
    await settled(page);
    assert.equal(await page.isVisible(field('?Evaluacion')), false, 'no evaluator chosen yet');

    // The evaluator first, then the evaluation: the evaluator row exists and is taken.
    await page.focus(field('?GLO:EVALUADOR'));
    await typeAndTab(page, '000002');
    await page.focus(field('?GLO:EVALUACION'));
    await typeAndTab(page, 'EV2026');
    assert.equal(await title(page), LIST);
    assert.equal((await page.textContent(field('?LOC:DSCEVALUADOR'))).trim(), 'Villalba Sierra Claudia');
    const before = await rows(page, '?BROWSE:1');
    assert.ok(before.length > 0);
    assert.ok(before.every((r) => r[12] === '000002'), 'a plain evaluator sees only the employees of the evaluator chosen');
    const employee = before[0][0];
    await shot(page, 'employees-to-evaluate');

    // Enter on the employee opens the evaluation entry.
    await toRow(page, '?BROWSE:1', 0);
    await press(page, 'Enter');
    await waitTitle(page, ENTRY);
    await settled(page);
    assert.equal((await page.textContent(field('?GLO:E_D'))).trim(), employee);
    await shot(page, 'evaluation-entry');
    const tree = await page.$$eval(`${field('?Tree')} tbody tr:not(.filler)`, (trs) => trs.map((tr) => tr.textContent.trim()));
    const resultsItem = tree.indexOf('Resultados por competencia');
    const templateItem = tree.indexOf('Compromisos y metas');
    assert.ok(resultsItem > 0 && templateItem > 0, tree.join(' | '));

    // The results: every line without a rating is answered in its form, its level picked in
    // the rating tables.
    await page.focus(field('?Tree'));
    await press(page, 'Home');
    for (let i = 0; i < resultsItem; i++) await press(page, 'ArrowDown');
    await press(page, 'Enter');
    await waitTitle(page, RESULTS);
    await settled(page);
    let answeredNow = 0;
    let lines = await walk(page, '?BROWSE:1', async (line) => {
      if (line[RATING_TABLE] !== '') return false;
      await press(page, 'Enter');
      await waitTitle(page, LINE);
      await settled(page);
      await page.focus(field('?HEVM:LIMITE_INF'));
      await typeAndTab(page, '4');
      await waitTitle(page, LEVELS);
      await settled(page);
      await toRow(page, '?LIST', 3);
      await page.focus(field('?Select:2'));
      await press(page, 'Enter');
      await waitTitle(page, LINE);
      await settled(page);
      assert.equal((await page.inputValue(field('?HEVM:NIVEL'))).trim(), 'Bueno');
      if (answeredNow++ === 0) await shot(page, 'evaluation-line');
      await page.focus(field('?OK'));
      await press(page, 'Enter');
      await waitTitle(page, RESULTS);
      await settled(page);
      return true;
    });
    assert.ok(answeredNow > 0, 'the demo leaves some questions unanswered');
    assert.ok([...lines.values()].every((l) => l[RATING_TABLE] !== ''), 'every question answered');

    // The recalculation rates the employee: the scores are there to see.
    await page.focus(field('?BUTTON7'));
    await press(page, 'Enter');
    lines = await walk(page, '?BROWSE:1');
    const score = [...lines.values()].reduce((sum, l) => sum + Number(l[SCORE]), 0);
    assert.ok(score > 0, 'the employee is rated');
    await toRow(page, '?BROWSE:1', 0);
    await shot(page, 'evaluation-results-rated');
    await press(page, 'Escape');
    await waitTitle(page, ENTRY);
    await settled(page);

    // One template, filled and accepted.
    await page.focus(field('?Tree'));
    await press(page, 'Home');
    for (let i = 0; i < templateItem; i++) await press(page, 'ArrowDown');
    await press(page, 'Enter');
    await waitTitle(page, TEMPLATE);
    await settled(page);
    await page.focus(field('?PLX:1'));
    await typeAndTab(page, 'Reducir los reclamos abiertos a la mitad');
    await page.focus(field('?PLX:3'));
    await page.keyboard.press('Control+a');
    await typeAndTab(page, '35,5');
    await shot(page, 'evaluation-template');
    await page.focus(field('?OK'));
    await press(page, 'Enter');
    await waitTitle(page, ENTRY);
    await settled(page);

    // Leaving the entry stores the employee's total: the list shows it, and the evaluation
    // is complete.
    await page.focus(field('?BUTTON1'));
    await press(page, 'Enter');
    await waitTitle(page, LIST);
    await settled(page);
    const after = await rows(page, '?BROWSE:1');
    const row = after.find((r) => r[0] === employee);
    assert.equal(Number(row[7]).toFixed(2), score.toFixed(2), 'the total is the sum of the scores');
    assert.equal(row[8], '✓');
    // The list scrolled sideways to its total and completeness.
    await page.$eval(`${top} [data-list="?BROWSE:1"] .table-box`, (box) => { box.scrollLeft = 420; });
    await shot(page, 'employees-to-evaluate-scored');
  }));
