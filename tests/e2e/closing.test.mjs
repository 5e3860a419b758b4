// The closing of the demo's evaluation in a real `qxev serve`, by keyboard: the review of one
// evaluator's employees, a confirmation declined and one given, and the closed evaluation
// found again in the consultation of closed evaluations.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, scenario, settled, shot } from './harness.mjs';

const CLOSING = 'Cierre de Evaluaciones';
const field = (name) => `article.window:last-of-type [data-control="${name}"]`;
const waitTitle = (page, t) => page.waitForSelector(`article.window:last-of-type h2:text-is("${t}")`);
const rows = (page, list) => page.$$eval(`article.window:last-of-type [data-list="${list}"] tbody tr:not(.filler)`,
  (trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) =>
    td.querySelector('.mark')?.getAttribute('aria-label') ?? td.textContent.trim())));
const visible = (page, control) => page.isVisible(field(control));

async function typeAndTab(page, control, text) {
  await page.focus(field(control));
  await page.keyboard.type(text);
  await page.keyboard.press('Tab');
  await answered(page);
  await settled(page);
}
async function pressByKeyboard(page, control) {
  await page.focus(field(control));
  await page.keyboard.press('Enter');
  await answered(page);
}
async function message(page) {
  await page.waitForSelector('.dialog.message');
  return (await page.textContent('.dialog.message .lines')).trim();
}
// Answers the box shown; `next` is the text of the box that follows it, if one does.
async function answer(page, key, next = null) {
  await page.keyboard.press(key);
  if (next) {
    await page.waitForSelector(`.dialog.message .lines p:text-is("${next}")`);
    return;
  }
  await page.waitForSelector('.dialog.message', { state: 'detached' });
  await answered(page);
  await settled(page);
}

test('the demo evaluation is reviewed, closed and consulted among the closed ones', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo']);
    await login(page, server);
    await page.click('#menu button.item[data-name="CierreHEVE"]');
    await waitTitle(page, CLOSING);
    await settled(page);
    assert.equal(await visible(page, '?Button6'), false, 'nothing to close yet');

    await typeAndTab(page, '?GLO:EVALUACION', 'EV2026');
    await typeAndTab(page, '?GLO:EVALUADOR', '000002');
    assert.equal((await page.textContent(field('?LOC:DSCEVALUADOR'))).trim(), 'Villalba Sierra Claudia');
    const reviewed = await rows(page, '?BROWSE:1');
    assert.ok(reviewed.length > 0);
    assert.ok(reviewed.every((r) => r[8] === 'No'), 'nobody closed yet');
    assert.equal(await visible(page, '?Button6'), true);
    await shot(page, 'closing-review');

    // Enter takes the default answer, Cancelar: nothing is closed.
    await pressByKeyboard(page, '?Button6');
    assert.equal(await message(page), 'Va a realizar el Proceso de Cierre - Esta Seguro ?');
    await shot(page, 'closing-confirm');
    await answer(page, 'Enter', 'Proceso de Cierre No realizado');
    assert.equal((await page.textContent('.dialog.message h3')).trim(), 'Indico Cancelar');
    await answer(page, 'Enter');
    assert.ok((await rows(page, '?BROWSE:1')).every((r) => r[8] === 'No'));

    await pressByKeyboard(page, '?Button6');
    await message(page);
    await answer(page, 's');
    const closed = await rows(page, '?BROWSE:1');
    assert.equal(closed.length, reviewed.length);
    assert.ok(closed.every((r) => r[8] === 'Sí'), 'every employee closed');
    // The state and plan columns, scrolled into view as a clerk would.
    await page.$eval('article.window:last-of-type [data-control="?BROWSE:1"] .table-box', (b) => { b.scrollLeft = b.scrollWidth; });
    await shot(page, 'closing-closed');
    await page.keyboard.press('Escape');
    await page.waitForSelector('article.window', { state: 'detached' });

    await page.click('#menu button.item[data-name="SlcHEVEc"]');
    await waitTitle(page, 'Consulta de Evaluaciones Abiertas');
    await settled(page);
    await page.focus(field('?LOC:TIPOCONSULTA'));
    await page.selectOption(field('?LOC:TIPOCONSULTA'), 'Cerradas');
    await answered(page);
    await waitTitle(page, 'Consulta de Evaluaciones Cerradas');
    await pressByKeyboard(page, '?CallLookup');
    await waitTitle(page, 'Procesos de Evaluaciones Generales');
    await settled(page);
    assert.deepEqual((await rows(page, '?BROWSE:1')).map((r) => r[0]), ['EV2026']);
    await shot(page, 'consultation-closed-selector');
    await pressByKeyboard(page, '?Select:2');
    await waitTitle(page, 'Consulta de Evaluaciones Cerradas');
    await settled(page);
    assert.equal((await page.inputValue(field('?GLO:EVALUACION'))).trim(), 'EV2026');
    assert.ok((await rows(page, '?BROWSE:1')).length > 0);
    await shot(page, 'consultation-closed');
  }));
