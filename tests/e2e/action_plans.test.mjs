// The action plans in a real `qxev serve` over the demo company: the plans of the demo's
// evaluation in BrwHEPA, one plan's observations changed from the keyboard in its form, and
// one aspect's follow-up recorded in the aspect form.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, scenario, settled, shot } from './harness.mjs';

const top = 'article.window:last-of-type';
const rows = (page, list) => page.$$eval(`${top} [data-list="${list}"] tbody tr:not(.filler)`, (trs) =>
  trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));
const value = (page, control) => page.$eval(`${top} [data-control="${control}"]`, (e) => e.value.trim());
const waitTitle = (page, t) => page.waitForSelector(`${top} h2:text-is("${t}")`);
const closed = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`, { state: 'detached' });
// Types into a control from the keyboard and leaves it with Tab, as a clerk does.
const typeIn = async (page, control, text) => {
  await page.focus(`${top} [data-control="${control}"]`);
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text);
  await page.keyboard.press('Tab');
  await settled(page);
};
const pressKey = async (page, control) => {
  await page.focus(`${top} button[data-control="${control}"]`);
  await page.keyboard.press('Enter');
  await settled(page);
};

test('the demo evaluation\'s plans, one plan\'s observations and one aspect\'s follow-up', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo']);
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwHEPA"]');
    await waitTitle(page, 'Planes de Accion');
    await settled(page);
    assert.deepEqual(await rows(page, '?BROWSE:1'), [], 'nothing until an evaluation is chosen');

    await typeIn(page, '?GLO:EVALUACION', 'EV2026');
    const plans = await rows(page, '?BROWSE:1');
    assert.equal(plans.length, 3);
    for (const p of plans) {
      assert.notEqual(p[1], '', 'each plan names its employee');
      assert.equal(p[12], 'EV2026');
    }
    const aspects = await rows(page, '?LIST:2');
    assert.equal(aspects.length, 2);
    assert.equal(aspects[0][1], 'Competencias');
    await shot(page, 'action-plans-list');

    await pressKey(page, '?Change:3');
    await waitTitle(page, 'Registro de Plan de Accion');
    assert.equal(await value(page, '?HEPA:EMPLEADO'), plans[0][0]);
    await typeIn(page, '?HEPA:OBSERVACIONESJ', 'Asistir al taller de comunicación');
    await shot(page, 'action-plan-form');
    await pressKey(page, '?OK');
    await closed(page, 'Registro de Plan de Accion');
    assert.equal((await rows(page, '?BROWSE:1'))[0][10], 'Asistir al taller de comunicación');

    await pressKey(page, '?Change:2');
    await waitTitle(page, 'Registro de Aspectos a Mejorar');
    assert.notEqual(await value(page, '?HEVM:CODPREGUNTA'), '', 'the aspect shows its question');
    await typeIn(page, '?HEPD:RESULTADOV', '3.5');
    await typeIn(page, '?HEPD:RESULTADOD', 'Participa más en las reuniones');
    await shot(page, 'action-plan-aspect-form');
    await pressKey(page, '?OK');
    await closed(page, 'Registro de Aspectos a Mejorar');
    const followed = await rows(page, '?LIST:2');
    assert.equal(followed[0][14], '3.500');
    assert.equal(followed[0][15], 'Participa más en las reuniones');
  }));
