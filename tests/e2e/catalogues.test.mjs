// The factor catalogue in a real `qxev serve`, all from its list window: a factor added with
// one question and two allowed values, one value changed and one deleted, the factor's own
// delete refused while it has a question; then the level form of the valuation tables, for its
// picture.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, open, scenario, settled, shot } from './harness.mjs';

const rows = (page, list) => page.$$eval(`[data-list="${list}"] tbody tr:not(.filler)`, (trs) =>
  trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));
const press = async (page, control) => {
  await page.click(`button[data-control="${control}"]`);
  await settled(page);
};
const fill = async (page, control, text) => {
  await page.fill(`[data-control="${control}"]`, text);
  await page.press(`[data-control="${control}"]`, 'Tab');
  await settled(page);
};
const title = (page) => page.textContent('article.window:last-of-type h2');
const waitTitle = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`);
const closed = (page, t) => page.waitForSelector(`article.window h2:text-is("${t}")`, { state: 'detached' });

test('a factor with one question and two values added, one value changed, one deleted', () =>
  scenario('serve', async ({ server, page }) => {
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwFTE"]');
    await waitTitle(page, 'Factores de Evaluacion');
    await settled(page);

    await press(page, '?Insert');
    await waitTitle(page, 'Registro de Factores');
    await fill(page, '?FTE:CNSFTE', 'E2E-F1');
    await fill(page, '?FTE:DESCRIPCION', 'Orientación al logro');
    await fill(page, '?FTE:PONDERADOR', '25');
    await press(page, '?OK');
    await closed(page, 'Registro de Factores');
    await page.waitForFunction(() => [...document.querySelectorAll('[data-list="?BROWSE:1"] tbody tr.selected td')]
      .some((td) => td.textContent.trim() === 'E2E-F1'));

    await press(page, '?Insert:2');
    await waitTitle(page, 'Registro de Preguntas de Evaluacion');
    await fill(page, '?FTEG:PESO', '40');
    await fill(page, '?FTEG:CNSFTEG', 'P1');
    await fill(page, '?FTEG:DESCRIPCION', 'Cumple sus metas');
    await press(page, '?OK');
    await closed(page, 'Registro de Preguntas de Evaluacion');
    assert.deepEqual((await rows(page, '?LIST'))[0], ['P1', 'Cumple sus metas', '40.00']);

    for (const [code, text, value] of [['A', 'Siempre', '1'], ['B', 'Nunca', '0']]) {
      await press(page, '?Insert:3');
      await waitTitle(page, 'Valores Permitidos');
      await fill(page, '?FTEV:COD_VALOR', code);
      await fill(page, '?FTEV:DESCRIPCION', text);
      await fill(page, '?FTEV:FTEVALOR', value);
      await press(page, '?OK');
      await closed(page, 'Valores Permitidos');
    }
    assert.deepEqual(await rows(page, '?LIST:2'), [['A', 'Siempre', '1.000'], ['B', 'Nunca', '0.000']]);

    // B changed: its value becomes 0.5.
    await page.click('[data-list="?LIST:2"] tbody tr:nth-child(2)');
    await settled(page);
    await press(page, '?Change:3');
    await waitTitle(page, 'Valores Permitidos');
    await fill(page, '?FTEV:FTEVALOR', '0.5');
    await press(page, '?OK');
    await closed(page, 'Valores Permitidos');
    assert.deepEqual(await rows(page, '?LIST:2'), [['A', 'Siempre', '1.000'], ['B', 'Nunca', '0.500']]);

    // A deleted. The delete form shows the row read-only and says that it deletes.
    await page.click('[data-list="?LIST:2"] tbody tr:nth-child(1)');
    await settled(page);
    await press(page, '?Delete:3');
    await waitTitle(page, 'Valores Permitidos');
    const form = 'article.window:last-of-type';
    assert.equal((await page.textContent(`${form} footer.status-bar`)).trim(), 'Borrando Registro');
    for (const control of ['?FTEV:COD_VALOR', '?FTEV:DESCRIPCION', '?FTEV:FTEVALOR']) {
      assert.equal(await page.$eval(`${form} [data-control="${control}"]`, (e) => e.readOnly), true, control);
    }
    assert.equal((await page.inputValue(`${form} [data-control="?FTEV:COD_VALOR"]`)).trim(), 'A');
    await shot(page, 'catalogues-delete-form');
    await press(page, '?OK');
    await closed(page, 'Valores Permitidos');
    assert.deepEqual(await rows(page, '?LIST:2'), [['B', 'Nunca', '0.500']]);
    assert.equal(await title(page), 'Factores de Evaluacion');
    await shot(page, 'catalogues-brwfte');

    // The factor cannot go while it has a question: the box names it and says why, the form
    // stays open, and the row is still in the list after Cancelar.
    await page.click('[data-list="?BROWSE:1"] tbody tr.selected');
    await settled(page);
    await press(page, '?Delete');
    await waitTitle(page, 'Registro de Factores');
    await press(page, '?OK');
    await page.waitForSelector('.dialog.message');
    assert.equal(await page.textContent('.dialog.message .lines'),
                 'No se puede borrar el factor E2E-F1: tiene preguntas.');
    await shot(page, 'catalogues-refused-delete');
    await page.click('.dialog.message button[data-button=ok]');
    await page.waitForSelector('.dialog.message', { state: 'detached' });
    assert.equal(await title(page), 'Registro de Factores');
    await press(page, '?Cancel');
    await closed(page, 'Registro de Factores');
    assert.ok((await rows(page, '?BROWSE:1')).some((r) => r[0] === 'E2E-F1'));
  }));

test('the level form of a valuation table offers its action text', () =>
  scenario('serve', async ({ server, page }) => {
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwHETV"]');
    await waitTitle(page, 'Tablas de Valoracion de Evaluaciones');
    await settled(page);
    await press(page, '?Insert:3');
    await waitTitle(page, 'Registro de Tablas de Valoracion de Evaluaciones');
    await fill(page, '?HETV:CNSHETV', 'E2E-V');
    await fill(page, '?HETV:DESCRIPCION', 'Escala de valoración');
    await page.selectOption('[data-control="?HETV:TIPOESCALA"]', 'V');
    await settled(page);
    await press(page, '?OK');
    await closed(page, 'Registro de Tablas de Valoracion de Evaluaciones');
    await press(page, '?Insert');
    await waitTitle(page, 'Registro de Valores Permitidos');
    await fill(page, '?HETP:LIMITE_INF', '0');
    await fill(page, '?HETP:LIMITE_SUP', '60');
    await fill(page, '?HETP:NIVEL', 'Insuficiente');
    await fill(page, '?HETP:NIV_ACT', 'Plan de mejora con su jefe');
    assert.ok(await page.isVisible('[data-control="?HETP:NIV_ACT"]'));
    await shot(page, 'catalogues-frmhetp');
    await press(page, '?OK');
    await closed(page, 'Registro de Valores Permitidos');
    assert.deepEqual((await rows(page, '?LIST'))[0],
                     ['0.00', '60.00', 'Insuficiente', 'Plan de mejora con su jefe', 'E2E-V']);
  }));
