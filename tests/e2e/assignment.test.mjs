// The employee assignment in a real `qxev serve` over the demo company, by keyboard: the
// window opens with nothing chosen and its buttons hidden; the evaluation and evaluator are
// chosen; an assignment is added in its form, where bad input is refused with a sentence.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { answered, login, scenario, settled, shot } from './harness.mjs';

const WINDOW = 'Asignacion de  Empleados a Evaluar';
const FORM = 'Registro de Empleados ';
const field = (name) => `article.window:last-of-type [data-control="${name}"]`;
const title = (page) => page.textContent('article.window:last-of-type h2');
const waitTitle = (page, t) => page.waitForSelector(`article.window:last-of-type h2:text-is("${t}")`);
const rows = (page, list) => page.$$eval(`[data-list="${list}"] tbody tr:not(.filler)`, (trs) =>
  trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));
const visible = (page, control) => page.isVisible(field(control));

// Types into the focused entry and leaves it by Tab.
async function typeAndTab(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Tab');
  await answered(page);
  await settled(page);
}
async function message(page) {
  await page.waitForSelector('.dialog.message');
  return (await page.textContent('.dialog.message .lines')).trim();
}
async function dismiss(page) {
  await page.keyboard.press('Enter');
  await page.waitForSelector('.dialog.message', { state: 'detached' });
  await settled(page);
}

test('the assignment window and form by keyboard, with bad input', () =>
  scenario('serve', async ({ server, page }) => {
    server.qxev(['demo']);
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwHEVE"]');
    await waitTitle(page, WINDOW);
    await settled(page);
    for (const b of ['?Insert', '?Change', '?Delete', '?GenEmpleados', '?GenCompetencias']) {
      assert.equal(await visible(page, b), false, `${b} hidden while no evaluator is chosen`);
    }
    await shot(page, 'assignment-empty');

    // The evaluator first, then the evaluation: the evaluator row exists, no register opens.
    await page.focus(field('?GLO:EVALUADOR'));
    await typeAndTab(page, '000002');
    await page.focus(field('?GLO:EVALUACION'));
    await typeAndTab(page, 'EV2026');
    assert.equal(await title(page), WINDOW);
    assert.equal((await page.textContent(field('?LOC:DSCEVALUADOR'))).trim(), 'Villalba Sierra Claudia');
    const listed = await rows(page, '?BROWSE:1');
    assert.ok(listed.length > 0);
    await shot(page, 'assignment-chosen');

    // A code of 300 characters is not an evaluation: the register opens, Esc closes it, and
    // nothing is chosen.
    await page.focus(field('?GLO:EVALUACION'));
    await page.keyboard.press('Control+a');
    await typeAndTab(page, 'X'.repeat(300));
    await waitTitle(page, 'Preparacion de Evaluaciones');
    await settled(page);
    await shot(page, 'assignment-register');
    await page.keyboard.press('Escape');
    await waitTitle(page, WINDOW);
    await settled(page);
    assert.equal(await visible(page, '?Insert'), false);
    assert.deepEqual(await rows(page, '?BROWSE:1'), []);
    await shot(page, 'assignment-not-found');

    // Chosen again in the register: the evaluator row highlighted there becomes the evaluator.
    await page.focus(field('?GLO:EVALUACION'));
    await page.keyboard.press('Control+a');
    await typeAndTab(page, 'EV2026');
    await waitTitle(page, 'Preparacion de Evaluaciones');
    await settled(page);
    await page.click('[data-list="?LIST"] tbody tr:nth-child(2)');
    await settled(page);
    await page.click('button[data-control="?Select:2"]');
    await waitTitle(page, WINDOW);
    await settled(page);
    const evaluator = (await page.inputValue(field('?GLO:EVALUADOR'))).trim();
    assert.notEqual(evaluator, '');
    assert.equal(await visible(page, '?Insert'), true);

    // A new assignment by Alt+I, with bad input on the way.
    await page.focus('[data-list="?BROWSE:1"] .list-view');
    await page.keyboard.press('Alt+i');
    await waitTitle(page, FORM);
    await settled(page);
    assert.equal((await page.textContent(field('?HEVE:EVALUADOR'))).trim(), evaluator);
    await page.focus(field('?HEVE:TIEMPOCONC'));
    await page.keyboard.press('Control+a');
    await page.keyboard.type('dos');
    await page.keyboard.press('Tab');
    assert.equal(await message(page), 'Número no válido: dos');
    await shot(page, 'assignment-form-bad-number');
    await dismiss(page);
    await page.focus(field('?HEVE:TIEMPOCONC'));
    await page.keyboard.press('Control+a');
    await typeAndTab(page, '2,5');
    assert.equal(await page.inputValue(field('?HEVE:TIEMPOCONC')), '2.50', 'a decimal comma is read');
    await page.focus(field('?HEVE:FPROGRAMADA'));
    await page.keyboard.press('Control+a');
    await page.keyboard.type('31/02/2026');
    await page.keyboard.press('Tab');
    assert.equal(await message(page), 'Fecha no válida: 31/02/2026');
    await dismiss(page);
    // An employee code not in the master opens the employee selector; Esc leaves the code.
    await page.focus(field('?HEVE:EMPLEADO'));
    await page.keyboard.type('NOEXISTE');
    await page.keyboard.press('Tab');
    await waitTitle(page, 'Empleados');
    await settled(page);
    await shot(page, 'assignment-employee-selector');
    await page.keyboard.press('Escape');
    await waitTitle(page, FORM);
    await settled(page);
    // Already in the evaluation under another evaluator: refused with a sentence.
    await page.focus(field('?HEVE:EMPLEADO'));
    await page.keyboard.press('Control+a');
    await typeAndTab(page, '000009');
    assert.equal((await page.textContent(field('?LOC:DSCEMPLEADO'))).trim(), 'Quintero Sierra Héctor');
    await shot(page, 'assignment-form');
    await page.click(field('?OK'));
    assert.equal(await message(page), 'Ya existe el empleado a evaluar EV2026 / 000009.');
    await shot(page, 'assignment-form-duplicate');
    await dismiss(page);
    assert.equal(await title(page), FORM);
    await page.keyboard.press('Escape');
    await waitTitle(page, WINDOW);
  }));

// A semicolon-separated export read back: its rows as arrays of fields, the header first.
function csv(text) {
  const out = [];
  let row = [], cell = '', quoted = false;
  for (let i = text.charCodeAt(0) === 0xfeff ? 1 : 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') { cell += '"'; i++; } else if (ch === '"') quoted = false; else cell += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ';') { row.push(cell); cell = ''; }
    else if (ch === '\n' || ch === '\r') {
      if (ch === '\r' && text[i + 1] === '\n') i++;
      row.push(cell); out.push(row); row = []; cell = '';
    } else cell += ch;
  }
  if (cell || row.length) { row.push(cell); out.push(row); }
  return out;
}

test('the employees of one area assigned by classification, then their result lines generated', (t) =>
  scenario('serve', async ({ server, page }) => {
    // The demo company at a size where the generation takes long enough to watch.
    server.qxev(['demo', '--employees', '50000', '--evaluation']);
    const exports = mkdtempSync(join(tmpdir(), 'qxev-e2e-export-'));
    t.after(() => rmSync(exports, { recursive: true, force: true }));
    const table = (code) => {
      const path = join(exports, `${code}.csv`);
      server.qxev(['export', code, '--out', path]);
      return csv(readFileSync(path, 'utf8'));
    };
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwHEVE"]');
    await waitTitle(page, WINDOW);
    await settled(page);
    await page.focus(field('?GLO:EVALUADOR'));
    await typeAndTab(page, '000002');
    await page.focus(field('?GLO:EVALUACION'));
    await typeAndTab(page, 'EV2026');
    assert.notEqual((await page.textContent(field('?LOC:DSCEVALUADOR'))).trim(), '');

    // The operations area, with the previous selection deleted.
    await page.click(field('?GenEmpleados'));
    await waitTitle(page, 'Seleccion de Campos de Clasificacion');
    await settled(page);
    const names = await page.$$eval('[data-list="?List"] tbody tr:not(.filler)', (trs) =>
      trs.map((tr) => tr.querySelectorAll('td')[1].textContent.trim()));
    await page.click(`[data-list="?List"] tbody tr:nth-child(${names.indexOf('Area') + 1})`);
    await settled(page);
    await page.click(field('?Indicar'));
    await settled(page);
    await page.fill(field('?QCL:CNS'), '1');
    await page.press(field('?QCL:CNS'), 'Tab');
    await answered(page);
    await page.focus(field('?QCL:DESDE'));
    await typeAndTab(page, 'OPE');
    await page.focus(field('?QCL:HASTA'));
    await page.keyboard.press('Control+a');
    await typeAndTab(page, 'OPE');
    await shot(page, 'assignment-criterion');
    await page.click(field('?OK'));
    await waitTitle(page, 'Seleccion de Campos de Clasificacion');
    await settled(page);
    await page.check(field('?GLO:BORRACLA'));
    await answered(page);
    await shot(page, 'assignment-classification');
    await page.click(field('?Continuar'));
    await waitTitle(page, WINDOW);
    await settled(page);
    await shot(page, 'assignment-assigned');

    const heve = table('HEVE').slice(1).filter((r) => r.length > 14);
    const area = heve.map((r) => r[1]).sort();
    assert.ok(area.length > 1000, `${area.length} employees assigned`);
    assert.ok(heve.every((r) => r[0] === 'EV2026' && r[2] === '000002' && r[13] === 'OPE' && r[12] === ''));
    assert.deepEqual((await rows(page, '?BROWSE:1')).map((r) => r[0]), area.slice(0, 7),
                     'the list shows the evaluator\'s new employees from the first');

    // Their result lines, after deleting the evaluation's previous ones: the progress shows.
    await page.click('[data-list="?BROWSE:1"] tbody tr:nth-child(1)');
    await settled(page);
    await page.click(field('?GenCompetencias'));
    await waitTitle(page, 'Generacion Global de Competencias');
    await settled(page);
    await page.check(field('?GLO:BORRACLA'));
    await answered(page);
    await page.click(field('?BUTTON3'));
    await page.waitForSelector('.working.shown .meter[aria-valuenow]', { timeout: 20000 });
    const text = (await page.textContent('.working.shown .dialog.progress')).trim();
    await shot(page, 'assignment-lines-progress');
    await page.waitForSelector('.working', { state: 'detached', timeout: 60000 });
    await waitTitle(page, WINDOW);
    await settled(page);
    assert.ok(text.length > 0, text);

    const questions = new Map();
    for (const r of table('OHAV').slice(1)) if (r.length > 1) questions.set(r[0], (questions.get(r[0]) ?? 0) + 1);
    const expected = heve.reduce((n, r) => n + (questions.get(r[14]) ?? 0), 0);
    const lines = table('HEVM').slice(1).filter((r) => r.length > 3);
    assert.equal(lines.length, expected);
    assert.deepEqual([...new Set(lines.map((r) => r[1]))].sort(), area.filter((e) => questions.has(heve.find((r) => r[1] === e)[14])));
  }));
