// The evaluation report in a real `qxev serve` over the demo company: the demo's evaluation
// closed first, then the report window with that evaluation typed as the range, every
// information item, the preview as the device, and the report's PDF opening in a tab of its own.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, scenario, settled, shot } from './harness.mjs';

const top = 'article.window:last-of-type';
const control = (name) => `${top} [data-control="${name}"]`;
const waitTitle = (page, t) => page.waitForSelector(`${top} h2:text-is("${t}")`);

async function typeAndTab(page, name, text) {
  await page.fill(control(name), text);
  await page.press(control(name), 'Tab');
  await answered(page);
  await settled(page);
}

test('the demo evaluation is closed, then printed to the preview, which opens as a PDF', () =>
  scenario('serve', async ({ server, page, context }) => {
    server.qxev(['demo']);
    await login(page, server);
    // The closing of the evaluation after its review.
    await page.click('#menu button.item[data-name="CierreHEVE"]');
    await waitTitle(page, 'Cierre de Evaluaciones');
    await settled(page);
    await typeAndTab(page, '?GLO:EVALUACION', 'EV2026');
    await typeAndTab(page, '?GLO:EVALUADOR', '000002');
    await page.focus(control('?Button6'));
    await page.keyboard.press('Enter');
    await page.waitForSelector('.dialog.message');
    await page.keyboard.press('s');
    await page.waitForSelector('.dialog.message', { state: 'detached' });
    await answered(page);
    await settled(page);
    await page.keyboard.press('Escape');
    await page.waitForSelector('article.window', { state: 'detached' });

    await page.click('#menu button.item[data-name="WndRptHEV"]');
    await waitTitle(page, 'Informe de Evaluaciones');
    await settled(page);
    // The date range shows only once it is ticked.
    assert.equal(await page.isVisible(control('?GLO:F_I')), false);

    await page.fill(control('?GLO:E_D'), 'EV2026');
    await page.press(control('?GLO:E_D'), 'Tab');
    await answered(page);
    assert.equal((await page.inputValue(control('?GLO:E_H'))).trim(), 'EV2026');
    // With two evaluation formats the items are listed once the evaluation is chosen.
    await page.waitForSelector(`${top} [data-list="?LIST2"] tbody tr:not(.filler)`);
    const items = await page.$$eval(`${top} [data-list="?LIST2"] tbody tr:not(.filler)`, (trs) =>
      trs.map((tr) => tr.querySelectorAll('td')[1].textContent.trim()));
    assert.deepEqual(items, ['Datos generales', 'Evaluación de competencias', 'Plan de desarrollo']);
    await shot(page, 'report-window');

    await page.click(`${top} button[data-control="?Button7"]`);
    await waitTitle(page, 'Destino del Informe');
    await settled(page);
    assert.equal(await page.inputValue(control('?KTB:DESTINO')), 'Pantalla');
    const [tab] = await Promise.all([context.waitForEvent('page'),
      page.click(`${top} button[data-control="?Aceptar"]`)]);
    await tab.waitForLoadState();
    const pdf = await tab.evaluate(async () => {
      const r = await fetch(location.href);
      const bytes = new Uint8Array(await r.arrayBuffer());
      return { type: r.headers.get('content-type'), head: String.fromCharCode(...bytes.slice(0, 5)),
               size: bytes.length };
    });
    assert.match(pdf.type ?? '', /application\/pdf/);
    assert.equal(pdf.head, '%PDF-');
    assert.ok(pdf.size > 10000, `the pages of 50 employees (${pdf.size} bytes)`);
    await waitTitle(page, 'Informe de Evaluaciones');
    await shot(page, 'report-after-preview');
  }));
