// The valuation in a real `qxev serve` over the demo company, by keyboard: the evaluation and
// evaluator chosen, bad input refused without anything valued, the whole evaluation valued
// and the chart of its levels drawn from the server's numbers.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, scenario, settled, shot } from './harness.mjs';

const WINDOW = 'Valoracion de Evaluaciones';
const SELECTOR = 'Procesos de Evaluaciones Abiertas';
const field = (name) => `article.window:last-of-type [data-control="${name}"]`;
const title = (page) => page.textContent('article.window:last-of-type h2');
const waitTitle = (page, t) => page.waitForSelector(`article.window:last-of-type h2:text-is("${t}")`);
const rows = (page, list) => page.$$eval(`[data-list="${list}"] tbody tr:not(.filler)`, (trs) =>
  trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));
// The chart as drawn: [label, note] per bar, and whether it is set apart.
const chart = (page) => page.$$eval(`${field('?CHART')} .chart-row`, (gs) => gs.map((g) =>
  [g.dataset.label, g.querySelector('.chart-note').textContent, g.classList.contains('apart')]));

async function typeAndTab(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Tab');
  await answered(page);
  await settled(page);
}

test('the valuation window by keyboard: bad input, the whole evaluation valued, its chart', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo']);
    await login(page, server);
    await page.click('#menu button.item[data-name="ValorizaHEVE"]');
    await waitTitle(page, WINDOW);
    await settled(page);
    assert.equal(await page.isVisible(field('?BUTTON6')), false, 'no evaluator chosen yet');
    assert.deepEqual(await chart(page), [], 'nothing chosen, nothing charted');

    // 300 characters are no evaluation: the open evaluations are offered, Esc leaves them and
    // nothing is chosen.
    await page.focus(field('?GLO:EVALUACION'));
    await typeAndTab(page, 'X'.repeat(300));
    await waitTitle(page, SELECTOR);
    await page.keyboard.press('Escape');
    await waitTitle(page, WINDOW);
    await settled(page);
    assert.deepEqual(await rows(page, '?BROWSE:1'), []);
    assert.equal(await page.isVisible(field('?BUTTON6')), false);

    // The evaluator, then the evaluation: the evaluator's employees are listed.
    await page.focus(field('?GLO:EVALUADOR'));
    await typeAndTab(page, '000002');
    await page.focus(field('?GLO:EVALUACION'));
    await typeAndTab(page, 'EV2026');
    assert.equal(await title(page), WINDOW);
    assert.equal((await page.textContent(field('?LOC:DSCEVALUADOR'))).trim(), 'Villalba Sierra Claudia');
    const listed = await rows(page, '?BROWSE:1');
    assert.ok(listed.length > 0);
    const before = await chart(page);
    assert.ok(before.length >= 2, 'a bar per level and the employees not valued');
    assert.equal(before.at(-1)[0], 'Sin valorar');
    assert.equal(before.at(-1)[2], true);

    // "Valoracion" by keyboard values every employee of the evaluation.
    await page.focus(field('?BUTTON6'));
    await page.keyboard.press('Enter');
    await answered(page);
    await settled(page);
    assert.equal(await title(page), WINDOW);
    const after = await chart(page);
    assert.deepEqual(after.map((b) => b[0]), before.map((b) => b[0]), 'the same levels');
    const count = (note) => Number(note.split(' ')[0]);
    const total = (bars) => bars.reduce((n, b) => n + count(b[1]), 0);
    assert.equal(total(after), total(before), 'nobody lost');
    assert.equal(count(after.at(-1)[1]), 0, 'every total of the demo lies on a level');
    for (const [, note] of after) assert.match(note, /^\d+( \(\d+\.\d %\))?$/);
    // Each row shows the level its valuation names.
    const levels = (await rows(page, '?BROWSE:1')).map((r) => r[6]);
    assert.ok(levels.every((l) => l !== ''), `levels shown: ${levels}`);
    await shot(page, 'valuation-valued');
  }));
