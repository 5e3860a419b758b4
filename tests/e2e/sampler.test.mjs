// Every control kind of the window model drawn by the page ("Muestra de Controles" of the test
// server), and every request a procedure makes of the page: tabs and a tree, the calendar,
// the file dialog, long work with its progress, a document in a new tab, and the halt.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, open, scenario, settled, shot } from './harness.mjs';

test('every control kind, tabs, a tree, the calendar, the file dialog, progress, a document, a halt', () =>
  scenario('windows', async ({ server, context, page }) => {
    await login(page, server);
    await open(page, 'Muestra de Controles');
    const control = (name) => page.locator(`[data-control="${name}"]`).first();
    assert.equal(await control('?EMP:NOMBRE').inputValue(), 'Ana Belén Ruiz');
    assert.equal(await control('?EMP:SUELDO').getAttribute('readonly'), '');
    assert.equal(await control('?EMP:ANTERIOR').isDisabled(), true);
    assert.equal(await page.locator('[data-control="?EMP:OCULTO"]').count(), 0, 'hidden');
    assert.equal(await control('?EMP:DEPTO').textContent(), 'Recursos Humanos');
    assert.equal(await page.textContent('.groupbox legend'), 'Datos del empleado');
    await shot(page, 'sampler-general');

    // Spin box by its arrows and keys; the tab strip; the tree folds.
    await control('?EMP:NIVEL').focus();
    await page.keyboard.press('ArrowUp');
    await page.waitForFunction(() => document.querySelector('[data-control="?EMP:NIVEL"]').dataset.model === '4');
    await page.keyboard.press('Alt+e');
    await page.waitForSelector('.tab[aria-selected=true][data-control="?Tab:Estructura"]');
    assert.equal(await page.locator('.tree tbody tr:not(.filler)').count(), 3);
    await page.click('.tree button.fold[aria-label=Expandir]');
    await page.waitForFunction(() => document.querySelectorAll('.tree tbody tr:not(.filler)').length === 5);
    await shot(page, 'sampler-tree');
    await page.click('.tab[data-control="?Tab:General"]');
    await page.waitForSelector('[data-control="?EMP:NOMBRE"]');

    // The calendar: arrows move the day, Enter picks it.
    await page.click('button:has-text("Calendario")');
    await page.waitForSelector('.dialog.calendar');
    assert.equal(await page.textContent('.month'), 'Marzo de 2024');
    await shot(page, 'sampler-calendar');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.dialog.calendar', { state: 'detached' });
    assert.equal(await control('?EMP:INGRESO').inputValue(), '23/03/2024');

    // The file dialog lists the folder the procedure named and goes into its subfolders.
    await page.click('button:has-text("Archivo")');
    await page.waitForSelector('.files li.folder');
    await shot(page, 'sampler-file');
    await page.dblclick('.files li.folder');
    await page.waitForSelector('.files li.file:has-text("2023.txt")');
    await page.dblclick('.files li.file');
    await page.waitForSelector('.status-bar:text-is("Archivo: 2023.txt")');

    // Long work shows its progress and then the window again.
    await page.click('button:has-text("Proceso")');
    await page.waitForSelector('.working.shown .meter[aria-valuenow]');
    await shot(page, 'sampler-progress');
    await page.waitForSelector('.status-bar:text-is("Cálculo terminado")', { timeout: 20000 });
    await settled(page);

    // A document the procedure opens comes in a new tab, as plain text.
    const [tab] = await Promise.all([context.waitForEvent('page'),
                                     page.click('button:has-text("Documento")')]);
    await tab.waitForLoadState();
    assert.match(await tab.textContent('body'), /Registro del cálculo de calificaciones/);
    await tab.close();

    // A halt: its message, the statement on the clipboard, every window gone.
    await page.click('button:has-text("Detener")');
    await page.waitForSelector('.dialog.halt');
    assert.match(await page.textContent('.dialog.halt'), /no such column: X/);
    assert.equal(await page.inputValue('.dialog.halt textarea'), 'UPDATE HEV SET ESTHEV = ? WHERE X = ?');
    await shot(page, 'sampler-halt');
    await page.click('.dialog.halt button.primary');
    await page.waitForSelector('#login-form');
  }));
