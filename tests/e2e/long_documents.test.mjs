// Work and documents too long for one answer, in the browser: the export of a long list shows
// its progress, which moves, and ends in a document of the session; a calculation log longer
// than a tab is shown (the server's 8 MiB) opens as its first part, says that it goes on and
// how big it is, and downloads whole, byte for byte.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { login, open, scenario, settled, shot } from './harness.mjs';

const out = process.env.QXEV_E2E_OUT ?? join(process.cwd(), 'e2e-out');

// What a person sees of a long page: its window, not the whole page.
async function viewShot(page, name) {
  mkdirSync(out, { recursive: true });
  await page.screenshot({ path: join(out, `${name}.png`) });
}

// The log's lines as the tests' server writes them.
function logLine(i) {
  return `Empleado ${String(i).padStart(6, '0')}: competencia C${String(i % 1000).padStart(3, '0')}` +
    ` calificación ${i % 100},50 ñandú\n`;
}
const LOG_LINES = 180000;

function sizeText(bytes) {
  const units = ['KB', 'MB', 'GB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) { value /= 1024; unit++; }
  return `${value.toFixed(1).replace('.', ',')} ${units[unit]}`;
}

test('a long export shows its progress moving, then the document comes', () =>
  scenario('windows', async ({ server, page }) => {
    await login(page, server);
    await open(page, 'Lista Larga de Factores');
    await settled(page);
    const list = '[data-list="?BROWSE:1"]';
    await page.focus(`${list} .list-view`);
    await page.keyboard.press('Control+Shift+E');

    const meter = '.working.shown .meter[aria-valuenow]';
    await page.waitForSelector(meter);
    const first = Number(await page.getAttribute(meter, 'aria-valuenow'));
    assert.ok(first < 100, `the export is under way (${first} %)`);
    await page.waitForFunction((f) => {
      const m = document.querySelector('.working.shown .meter[aria-valuenow]');
      return m && Number(m.getAttribute('aria-valuenow')) > f;
    }, first);
    assert.equal(await page.$eval('.working', (w) => getComputedStyle(w).opacity), '1',
                 'a progress that moves is not faded in again at each answer');
    assert.match(await page.textContent('.working.shown .dialog p'),
                 /^Exportando la lista… \d{1,2}\.\d{3} de 30\.000 filas$/);
    await shot(page, 'export-progress');

    await page.waitForSelector('#notice a');
    await settled(page);
    const book = await page.evaluate(async () => {
      const a = document.querySelector('#notice a');
      const r = await fetch(a.href);
      const bytes = new Uint8Array(await r.arrayBuffer());
      return { name: a.textContent, size: bytes.length, head: String.fromCharCode(...bytes.slice(0, 2)),
               disposition: r.headers.get('content-disposition') };
    });
    assert.match(book.name, /^FTE-\d+\.xlsx$/);
    assert.equal(book.head, 'PK', 'a workbook is a zip file');
    assert.match(book.disposition, /^attachment; /);
    assert.ok(book.size > 300000, `30,000 rows make more than a few bytes (${book.size})`);
    assert.equal(await page.$('.working'), null, 'the progress is gone');
    await shot(page, 'export-done');
  }));

test('a log too long for a tab opens as its first part and downloads whole', () =>
  scenario('windows', async ({ server, context, page }) => {
    await login(page, server);
    const [tab] = await Promise.all([context.waitForEvent('page'),
      page.click('#menu button.item[data-title="Registro Largo"]')]);
    await tab.waitForLoadState();

    const whole = Array.from({ length: LOG_LINES }, (_, i) => logLine(i + 1)).join('');
    const size = Buffer.byteLength(whole);
    assert.ok(size > 8 * 1024 * 1024, 'the log is longer than the server shows');
    const top = await tab.textContent('#cut-top');
    assert.match(top, new RegExp(`^Se muestra la primera parte de qxev-calificacion-ADMIN\\.txt: ` +
      `8,0 MB de ${sizeText(size)}\\. Descargar el archivo entero \\(${sizeText(size)}\\)$`));
    const shown = await tab.textContent('#text');
    assert.ok(Buffer.byteLength(shown) <= 8 * 1024 * 1024, 'no more than the limit is shown');
    assert.ok(whole.startsWith(shown), 'the first part is the log\'s start');
    assert.ok(shown.endsWith('ñandú\n'), 'cut at the end of a line');
    assert.match(await tab.textContent('#cut-end'),
                 /^El archivo continúa: quedan \d+,\d MB sin mostrar de [\d,]+ MB en total\. Descargar/);
    await viewShot(tab, 'log-first-part');

    // The page's notice offers the same download.
    assert.match(await page.textContent('#notice'),
                 new RegExp(`descargar el archivo entero \\(${sizeText(size)}\\)\\.$`));
    await shot(page, 'log-notice');

    const [download] = await Promise.all([tab.waitForEvent('download'), tab.click('#cut-top a.download')]);
    assert.equal(download.suggestedFilename(), 'qxev-calificacion-ADMIN.txt');
    const got = readFileSync(await download.path());
    assert.equal(got.length, size);
    assert.ok(got.equals(Buffer.from(whole)), 'the download is the whole log, byte for byte');

    // The end of the part, as the user reaches it.
    await tab.keyboard.press('End');
    await tab.waitForFunction(() => window.scrollY > 0);
    await tab.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.ok(await tab.isVisible('#cut-end a.download'));
    await tab.waitForTimeout(500);
    await viewShot(tab, 'log-end');
    await tab.close();
  }));
