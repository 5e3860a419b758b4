// Long work cancelled in the browser: the progress box of a long list's export offers
// "Cancelar", which the keyboard lands on and Esc presses as well; the export stops, says so,
// and delivers no document.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, open, scenario, settled, shot } from './harness.mjs';

const BOX = '.working.shown .dialog.progress';
const CANCELLED = 'Se canceló la exportación de la lista; no se entregó ningún archivo.';

// Starts the export of the long list and waits for its progress box with its button.
async function exportUnderWay(page) {
  await page.focus('[data-list="?BROWSE:1"] .list-view');
  await page.keyboard.press('Control+Shift+E');
  await page.waitForSelector(`${BOX} button.cancel:not([disabled])`);
  const percent = Number(await page.getAttribute(`${BOX} .meter`, 'aria-valuenow'));
  assert.ok(percent < 100, `the export is under way (${percent} %)`);
}

async function cancelledMessage(page) {
  await page.waitForSelector('.dialog.message', { timeout: 20000 });
  const text = (await page.textContent('.dialog.message .lines')).trim();
  await page.keyboard.press('Enter');
  await page.waitForSelector('.dialog.message', { state: 'detached' });
  await settled(page);
  return text;
}

test('the export of a long list is cancelled from its progress box, by Esc and by its button', () =>
  scenario('windows', async ({ server, page }) => {
    await login(page, server);
    await open(page, 'Lista Larga de Factores');
    await settled(page);

    await exportUnderWay(page);
    assert.equal((await page.textContent(`${BOX} button.cancel`)).trim(), 'Cancelar');
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('cancel')), true,
                 'the keyboard is on the button');
    await shot(page, 'cancel-progress');
    await page.keyboard.press('Escape');
    assert.equal(await cancelledMessage(page), CANCELLED);
    assert.equal(await page.$('#notice a'), null, 'no document was delivered');
    assert.equal((await page.textContent('article.window h2')).trim(), 'Lista Larga de Factores');

    // The next export is not cancelled by the last one's request: it goes on until pressed.
    await exportUnderWay(page);
    await page.waitForFunction(() => {
      const m = document.querySelector('.working.shown .meter[aria-valuenow]');
      return m && Number(m.getAttribute('aria-valuenow')) >= 20;
    });
    await page.keyboard.press('Enter');
    assert.equal(await cancelledMessage(page), CANCELLED);
    assert.equal(await page.$('#notice a'), null, 'no document was delivered');
  }));
