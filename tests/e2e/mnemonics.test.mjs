// Alt+letter in the factor list window of a real `qxev serve`, whose three lists each have
// buttons "&Insertar", "&Cambiar" and "&Borrar": the letter presses the button of the list, or
// of the tab, that holds the focus.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, scenario, settled, shot } from './harness.mjs';

const LIST = 'Factores de Evaluacion';
const title = (page) => page.textContent('article.window h2');
const list = (name) => `[data-list="${name}"] .list-view`;
const tab = (name) => `button.tab[data-control="${name}"]`;

async function fill(page, control, text) {
  await page.fill(`[data-control="${control}"]`, text);
  await page.press(`[data-control="${control}"]`, 'Tab');
  await answered(page);
}

// Focus on `where`, Alt+`letter`: the window that opens, closed again by its Cancelar.
async function mnemonicOpens(page, where, letter) {
  await page.focus(where);
  await page.keyboard.press(`Alt+${letter}`);
  await page.waitForFunction((t) => document.querySelector('article.window h2')?.textContent !== t, LIST);
  await settled(page);
  const opened = await title(page);
  await page.click('button[data-control="?Cancel"]');
  await page.waitForSelector(`article.window h2:text-is("${LIST}")`);
  await settled(page);
  return opened;
}

test('a mnemonic shared by the buttons of several lists presses those of the focused list', () =>
  scenario('serve', async ({ server, page }) => {
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwFTE"]');
    await page.waitForSelector(`article.window h2:text-is("${LIST}")`);
    await settled(page);

    // One factor with one question and one allowed value, each added by Alt+I from its list.
    const added = [
      [list('?BROWSE:1'), 'Registro de Factores', [['?FTE:CNSFTE', 'E2E-M'], ['?FTE:DESCRIPCION', 'Liderazgo']]],
      [list('?LIST'), 'Registro de Preguntas de Evaluacion', [['?FTEG:CNSFTEG', 'P1'], ['?FTEG:DESCRIPCION', 'Guía al equipo']]],
      [list('?LIST:2'), 'Valores Permitidos', [['?FTEV:COD_VALOR', 'A'], ['?FTEV:DESCRIPCION', 'Siempre'], ['?FTEV:FTEVALOR', '1']]],
    ];
    for (const [where, form, fields] of added) {
      await page.focus(where);
      await page.keyboard.press('Alt+i');
      await page.waitForSelector(`article.window h2:text-is("${form}")`);
      await settled(page);
      for (const [control, text] of fields) await fill(page, control, text);
      await page.click('button[data-control="?OK"]');
      await page.waitForSelector(`article.window h2:text-is("${LIST}")`);
      await settled(page);
    }
    for (const name of ['?BROWSE:1', '?LIST', '?LIST:2']) {
      assert.equal(await page.$$eval(`[data-list="${name}"] tbody tr:not(.filler)`, (r) => r.length), 1, name);
    }

    const cases = [
      // [focus, letter, the window that opens, its request]
      [list('?BROWSE:1'), 'c', 'Registro de Factores'],
      [list('?LIST'), 'c', 'Registro de Preguntas de Evaluacion'],
      [list('?LIST:2'), 'b', 'Valores Permitidos'],
      [list('?LIST'), 'b', 'Registro de Preguntas de Evaluacion'],
      [list('?LIST:2'), 'c', 'Valores Permitidos'],
      [tab('?Tab:4'), 'c', 'Valores Permitidos'],
      [tab('?Tab:3'), 'b', 'Registro de Preguntas de Evaluacion'],
      ['[data-control="?FTE:CNSFTE"]', 'b', 'Registro de Factores'],
    ];
    for (const [where, letter, form] of cases) {
      assert.equal(await mnemonicOpens(page, where, letter), form, `Alt+${letter} in ${where}`);
    }
    // Nothing was deleted on the way: each delete form was cancelled.
    assert.equal(await page.$$eval(`[data-list="?LIST:2"] tbody tr:not(.filler)`, (r) => r.length), 1);
    await shot(page, 'mnemonics-brwfte');
  }));
