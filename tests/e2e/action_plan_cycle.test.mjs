// One employee's way from the valuation to the follow-up of the action plan in a real
// `qxev serve` over the demo company, as the administrator and by keyboard: the ratings of
// the demo evaluation recalculated, the evaluation chosen in the open-evaluations selector and
// valued, its chart read, two of one employee's result lines taken to the plan, the plan
// generated and found in the plan list with an aspect for each of the two lines.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, scenario, settled, shot } from './harness.mjs';

const EMPLOYEES = 'Empleados a Evaluar';
const VALUATION = 'Valoracion de Evaluaciones';
const SELECTOR = 'Procesos de Evaluaciones Abiertas';
const TAGGING = 'Llevar al Plan de Accion';
const GENERATION = 'Generacion al Plan de Accion';
const PLANS = 'Planes de Accion';
const EVALUATION = 'EV2026';
const EVALUATOR = '000002';
// The column of the tagging list that shows whether a line is taken to the plan.
const PLAN_MARK = 9;

const top = 'article.window:last-of-type';
const field = (name) => `${top} [data-control="${name}"]`;
const listView = (name) => `${top} [data-list="${name}"] .list-view`;
const waitTitle = (page, t) => page.waitForSelector(`${top} h2:text-is("${t}")`);
const closed = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`, { state: 'detached' });
const cells = (tr) => [...tr.querySelectorAll('td')].map((td) =>
  td.querySelector('.mark')?.getAttribute('aria-label') ?? td.textContent.trim());
const rows = (page, list) => page.$$eval(`${top} [data-list="${list}"] tbody tr:not(.filler)`,
  (trs, f) => trs.map((tr) => new Function(`return (${f})`)()(tr)), cells.toString());
const selectedRow = (page, list) => page.$eval(`${top} [data-list="${list}"] tbody tr.selected`,
  (tr, f) => new Function(`return (${f})`)()(tr), cells.toString());
// The chart as drawn: [label, count] per bar.
const chart = (page) => page.$$eval(`${field('?CHART')} .chart-row`, (gs) => gs.map((g) =>
  [g.dataset.label, Number(g.querySelector('.chart-note').textContent.split(' ')[0])]));

async function press(page, key) {
  await page.keyboard.press(key);
  await answered(page);
  await settled(page);
}
async function typeIn(page, control, text) {
  await page.focus(field(control));
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text);
  await press(page, 'Tab');
}
async function pressButton(page, control) {
  await page.focus(field(control));
  await press(page, 'Enter');
}
async function openByKeyboard(page, name, title) {
  await page.focus(`#menu button.item[data-name="${name}"]`);
  await page.keyboard.press('Enter');
  await waitTitle(page, title);
  await settled(page);
}
async function toRow(page, list, n) {
  await page.focus(listView(list));
  await press(page, 'Home');
  for (let i = 0; i < n; i++) await press(page, 'ArrowDown');
}
// Every row of a list, keyed by `key` of each row: a list draws only the rows in view, so
// it is paged through by keyboard from the top until the highlight moves no further.
async function allRows(page, list, key) {
  const seen = new Map();
  await page.focus(listView(list));
  await press(page, 'Home');
  for (;;) {
    for (const row of await rows(page, list)) seen.set(key(row), row);
    const at = key(await selectedRow(page, list));
    await press(page, 'PageDown');
    if (key(await selectedRow(page, list)) === at) return [...seen.values()];
  }
}

test('an employee\'s result lines go from the valuation to a plan followed up in the plan list', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo']);
    await login(page, server);

    // The general recalculation, from the employees to evaluate.
    await openByKeyboard(page, 'SlcHEVE', EMPLOYEES);
    await typeIn(page, '?GLO:EVALUADOR', EVALUATOR);
    await typeIn(page, '?GLO:EVALUACION', EVALUATION);
    assert.ok((await rows(page, '?BROWSE:1')).length > 0, 'the evaluator has employees to evaluate');
    await pressButton(page, '?Recalculo');
    assert.equal(await page.isVisible('.dialog.message'), false, 'the recalculation ends without a word');
    await pressButton(page, '?Close');
    await closed(page, EMPLOYEES);

    // The evaluation chosen in the selector of open evaluations, then valued.
    await openByKeyboard(page, 'ValorizaHEVE', VALUATION);
    await typeIn(page, '?GLO:EVALUADOR', EVALUATOR);
    await pressButton(page, '?CALLLOOKUP');
    await waitTitle(page, SELECTOR);
    await settled(page);
    const open = await rows(page, '?BROWSE:1');
    const at = open.findIndex((r) => r[0] === EVALUATION);
    assert.ok(at >= 0, `the demo evaluation is open: ${open.map((r) => r[0])}`);
    await toRow(page, '?BROWSE:1', at);
    await pressButton(page, '?Select:2');
    await waitTitle(page, VALUATION);
    await settled(page);
    assert.equal((await page.inputValue(field('?GLO:EVALUACION'))).trim(), EVALUATION);

    await pressButton(page, '?BUTTON6');
    const bars = await chart(page);
    const employees = await allRows(page, '?BROWSE:1', (r) => r[0]);
    assert.ok(employees.length > 1, 'the evaluator has several employees');
    assert.equal(bars.reduce((n, [, count]) => n + count, 0), employees.length,
                 `bars ${JSON.stringify(bars)} for ${employees.length} employees`);
    assert.equal(bars.at(-1)[0], 'Sin valorar');
    assert.equal(bars.at(-1)[1], 0, 'every employee valued');
    await page.$eval(field('?CHART'), (e) => e.scrollIntoView({ block: 'end' }));
    await shot(page, 'cycle-chart');

    // Lines are marked by hand in a manual valuation: the window opened again in that mode,
    // the evaluation typed this time, and the last employee's lines taken to the plan.
    server.qxev(['var', 'set', 'HEV:TPValoracion', 'M']);
    await pressButton(page, '?CLOSE');
    await closed(page, VALUATION);
    await openByKeyboard(page, 'ValorizaHEVE', VALUATION);
    await typeIn(page, '?GLO:EVALUADOR', EVALUATOR);
    await typeIn(page, '?GLO:EVALUACION', EVALUATION);
    assert.equal((await page.textContent(field('?LOC:TPVALORACION'))).trim(), 'M');
    const employee = employees.at(-1)[0];
    await toRow(page, '?BROWSE:1', 0);
    await press(page, 'End');
    assert.equal((await selectedRow(page, '?BROWSE:1'))[0], employee);
    await pressButton(page, '?BUTTON7');
    await waitTitle(page, TAGGING);
    assert.equal((await page.textContent(field('?HEVE:EMPLEADO'))).trim(), employee);
    const lines = await rows(page, '?BROWSE:1');
    assert.ok(lines.length >= 2, 'the employee has result lines');
    assert.ok(lines.every((l) => l[PLAN_MARK] === 'No'), 'nothing of the employee is in a plan yet');

    // "Llevar " on the first two lines.
    for (const n of [0, 1]) {
      await toRow(page, '?BROWSE:1', n);
      await pressButton(page, '?Button4');
    }
    const tagged = await rows(page, '?BROWSE:1');
    assert.deepEqual(tagged.map((l) => l[PLAN_MARK]), lines.map((_, n) => (n < 2 ? 'Sí' : 'No')));
    await shot(page, 'cycle-tagged');
    await pressButton(page, '?Button5');
    await waitTitle(page, GENERATION);
    await settled(page);
    await shot(page, 'cycle-generation');
    await pressButton(page, '?Button3');
    await waitTitle(page, PLANS);
    await settled(page);
    const plans = await rows(page, '?BROWSE:1');
    assert.deepEqual(plans.map((p) => [p[0], p[12]]), [[employee, EVALUATION]], 'the employee\'s new plan');
    // One aspect per line taken, of the same plan, with the line's question and rating.
    const aspects = await rows(page, '?LIST:2');
    assert.deepEqual(aspects.map((a) => [a[3], a[5], a[7], a[9]]),
                     lines.slice(0, 2).map((l) => [l[2], l[4], l[6], l[8]]));
    assert.equal(new Set(aspects.map((a) => a[18])).size, 1, 'both aspects belong to one plan');
    await page.focus(listView('?LIST:2'));
    await shot(page, 'cycle-plans');
  }));
