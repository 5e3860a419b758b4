// The output device window in the browser, keyboard only: the preview offered first, the
// printer chosen with its copies, letters for copies refused with the reason, Ctrl+Enter to
// accept and Esc to cancel.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, open, scenario, settled, shot } from './harness.mjs';

const TITLE = 'Destino del Informe';
const control = (name) => `[data-control="${name}"]`;

test('the device window is used from the keyboard and refuses bad copies', () =>
  scenario('windows', async ({ server, page }) => {
    await login(page, server);
    await open(page, TITLE);
    await settled(page);
    assert.equal(await page.inputValue(control('?KTB:DESTINO')), 'Pantalla');
    assert.equal(await page.isDisabled(control('?KTB:NCOPIAS')), true);
    await shot(page, 'o_getdev-vista-previa');

    // The printer, by the keyboard: the destination list, then Tab to the printer's name.
    await page.focus(control('?KTB:DESTINO'));
    await page.selectOption(control('?KTB:DESTINO'), 'Impresora');
    await page.keyboard.press('Tab');
    await answered(page);
    assert.equal(await page.isDisabled(control('?KTB:NCOPIAS')), false);
    await page.focus(control('?KTB:GENPRINT'));
    await page.keyboard.type('Oficina_2');
    await page.keyboard.press('Tab');
    await answered(page);
    await page.keyboard.press('Control+a');
    await page.keyboard.type('abc');
    await page.keyboard.press('Tab');
    await page.waitForSelector('.dialog.message');
    assert.match(await page.textContent('.dialog.message .lines'),
      /El número de copias debe ser un número entero entre 1 y 999; "abc" no lo es\./);
    await shot(page, 'o_getdev-copias-con-letras');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.dialog.message', { state: 'detached' });
    await settled(page);

    await page.fill(control('?KTB:NCOPIAS'), '2');
    await page.keyboard.press('Tab');
    await answered(page);
    await shot(page, 'o_getdev-impresora');
    await page.keyboard.press('Control+Enter');
    await page.waitForSelector('.dialog.message >> text=Impresora, Oficina_2, 2 copias,');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.dialog.message', { state: 'detached' });

    // Esc cancels: nothing is told.
    await open(page, TITLE);
    await settled(page);
    assert.equal(await page.inputValue(control('?KTB:DESTINO')), 'Impresora', 'the last choice is offered');
    await page.focus(control('?KTB:DESTINO'));
    await page.keyboard.press('Escape');
    await page.waitForSelector(`article.window h2:text-is("${TITLE}")`, { state: 'detached' });
    assert.equal(await page.$('.dialog.message'), null);
  }));
