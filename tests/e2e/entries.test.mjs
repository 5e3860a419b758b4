// Typing into the entries of a form in a real `qxev serve`: an entry reached by Tab or by a
// click holds its whole text selected, so typing replaces what it shows; the redraw that an
// answer brings keeps the caret where the user left it and loses nothing typed meanwhile.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answerGate, answered, login, scenario, settled, shot } from './harness.mjs';

const field = (name) => `[data-control="${name}"]`;
const CODE = '?FTE:CNSFTE';
const TEXT = '?FTE:DESCRIPCION';
const WEIGHT = '?FTE:PONDERADOR';

// The focused entry, its value and the part of it selected.
const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return { control: a.dataset.control, value: a.value, selected: a.value.slice(a.selectionStart, a.selectionEnd) };
});
const valueOf = (page, name) => page.inputValue(field(name));

async function newFactorForm(page, server) {
  await login(page, server);
  await page.click('#menu button.item[data-name="BrwFTE"]');
  await page.waitForSelector('article.window h2:text-is("Factores de Evaluacion")');
  await settled(page);
  await page.click('button[data-control="?Insert"]');
  await page.waitForSelector('article.window h2:text-is("Registro de Factores")');
  await settled(page);
}

test('an entry reached by Tab or by a click is selected whole, and typing replaces it', () =>
  scenario('serve', async ({ server, page }) => {
    await newFactorForm(page, server);
    await page.focus(field(CODE));
    await page.keyboard.type('E2E-T1');
    await page.keyboard.press('Tab');
    await page.keyboard.type('Trabajo en equipo');
    await page.keyboard.press('Tab');
    await answered(page);  // the description's accept redrew the form
    assert.deepEqual(await focused(page), { control: WEIGHT, value: '0.00', selected: '0.00' });
    await page.keyboard.type('15');
    assert.equal(await valueOf(page, WEIGHT), '15');
    await page.keyboard.press('Tab');
    await answered(page);
    assert.equal(await valueOf(page, WEIGHT), '15.00');

    // Back by a click: the whole value again, whatever the place clicked.
    await page.click(field(WEIGHT), { position: { x: 4, y: 8 } });
    assert.deepEqual(await focused(page), { control: WEIGHT, value: '15.00', selected: '15.00' });
    await page.keyboard.type('20');
    // A second click in the entry that has the focus places the caret, as in any text.
    await page.click(field(WEIGHT), { position: { x: 4, y: 8 } });
    assert.equal((await focused(page)).selected, '');
    await page.keyboard.press('Shift+Tab');
    await answered(page);
    assert.deepEqual(await focused(page), { control: TEXT, value: 'Trabajo en equipo', selected: 'Trabajo en equipo' });
    assert.equal(await valueOf(page, WEIGHT), '20.00');
    await shot(page, 'entries-selected');
  }));

test('an answer drawn while the user types moves no caret and drops nothing', () =>
  scenario('serve', async ({ server, page }) => {
    const answers = await answerGate(page);
    await newFactorForm(page, server);
    await page.fill(field(CODE), 'E2E-T2');
    await page.focus(field(TEXT));
    await answered(page);
    await page.keyboard.type('Iniciativa');

    // The description's answer comes late: the user is in the weight meanwhile, types, goes
    // back to the start of the entry, and types on once the form is drawn again.
    let release = answers.hold();
    await page.keyboard.press('Tab');
    await page.keyboard.type('25');
    await page.keyboard.press('Home');
    await release();
    assert.deepEqual(await focused(page), { control: WEIGHT, value: '25', selected: '' });
    await page.keyboard.type('1');
    assert.equal(await valueOf(page, WEIGHT), '125');
    await page.keyboard.press('Shift+Tab');
    await answered(page);
    assert.equal(await valueOf(page, WEIGHT), '125.00');

    // A value typed before the redraw and left as it is still reaches the window.
    await page.keyboard.type('Iniciativa propia');
    assert.equal(await valueOf(page, TEXT), 'Iniciativa propia');
    release = answers.hold();
    await page.keyboard.press('Tab');
    await page.keyboard.type('40');
    await release();
    assert.equal(await valueOf(page, WEIGHT), '40');
    await page.keyboard.press('Shift+Tab');
    await answered(page);
    assert.equal(await valueOf(page, WEIGHT), '40.00');
    assert.equal(await valueOf(page, TEXT), 'Iniciativa propia');

    await page.click('button[data-control="?OK"]');
    await page.waitForSelector('article.window h2:text-is("Registro de Factores")', { state: 'detached' });
    await settled(page);
    const row = await page.$$eval('[data-list="?BROWSE:1"] tbody tr.selected td', (tds) => tds.map((td) => td.textContent.trim()));
    assert.deepEqual(row.slice(0, 3), ['E2E-T2', 'Iniciativa propia', '40.00']);
  }));
