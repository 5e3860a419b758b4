// A window procedure through the browser (the test server's "Ventana de Prueba"): opened from
// the menu, its form filled and accepted, its message boxes answered, its list sorted by a
// header and paged, and one whole task done with the keyboard alone.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, open, scenario, settled, shot } from './harness.mjs';

const rows = (page) => page.$$eval('.list-view tbody tr:not(.filler)', (trs) =>
  trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));
const focusedControl = (page) =>
  page.evaluate(() => document.activeElement.closest('[data-control]')?.dataset.control ?? '');

test('a form filled and accepted, a message box answered, a list sorted by its header', () =>
  scenario('windows', async ({ server, page }) => {
    await login(page, server);
    await open(page, 'Ventana de Prueba');
    assert.deepEqual(await page.$$eval('.form .prompt', (p) => p.map((x) => x.textContent)).then((t) => t.slice(0, 3)),
                     ['Código:*', 'Nombre:', 'Tipo:']);
    assert.equal((await rows(page)).length, 5);
    assert.deepEqual((await rows(page))[0], ['E01', 'Ana Belén Ruiz', '✓']);
    assert.equal((await rows(page))[1][2], '✗');
    assert.equal(await page.textContent('.status-bar'), 'Listo');
    await shot(page, 'window-form');

    // Aceptar without the required code: the message box says so.
    await page.getByRole('button', { name: 'Aceptar', exact: true }).click();
    await page.waitForSelector('.dialog.message');
    assert.equal(await page.textContent('.dialog.message .lines'), 'Falta el código.Escríbalo antes de aceptar.');
    await shot(page, 'window-message');
    await page.click('.dialog.message button[data-button=ok]');
    await page.waitForSelector('.dialog.message', { state: 'detached' });
    assert.equal(await focusedControl(page), '?TST:CODIGO', 'the procedure put the focus back');

    // Headers sort: a click sorts up, a Shift+click down; the marks show it.
    await page.click('.grid th:has-text("Nombre")');
    await page.waitForSelector('.grid th[aria-sort=ascending]');
    await page.click('.grid th:has-text("Código")', { modifiers: ['Shift'] });
    await page.waitForSelector('.grid th[aria-sort=descending]');
    assert.equal((await rows(page))[0][0], 'E08');
    await shot(page, 'window-sorted');
    // The wheel pages the list.
    await page.hover('.list-view tbody tr');
    await page.mouse.wheel(0, 300);
    await page.waitForFunction(() => document.querySelector('.list-caption .position')?.textContent.startsWith('4'));

    // The form filled in and accepted; "¿Guardar?" answered yes ends the window.
    await page.fill('[data-control="?TST:CODIGO"]', 'A-07');
    await page.fill('[data-control="?TST:NOMBRE"]', 'Julia Pérez');
    await page.selectOption('[data-control="?TST:TIPO"]', 'H');
    await settled(page);
    await page.getByRole('button', { name: 'Aceptar', exact: true }).click();
    await page.waitForSelector('.dialog.message >> text=¿Guardar el registro A-07?');
    await shot(page, 'window-question');
    await page.click('.dialog.message button[data-button=yes]');
    await page.waitForSelector('article.window', { state: 'detached' });
    assert.equal(await page.textContent('.switcher .hint'), 'No hay ventanas abiertas.');
  }));

test('one whole task with the keyboard alone', () =>
  scenario('windows', async ({ server, page }) => {
    await login(page, server);
    const key = (k) => page.keyboard.press(k);
    // The menu: down to the procedure, Enter opens it with the focus on its first field.
    await page.focus('#menu button.item[data-title="Ventana de Prueba"]');
    await key('Enter');
    await page.waitForSelector('article.window');
    await page.waitForFunction(() => document.activeElement.dataset.control === '?TST:CODIGO');
    await page.keyboard.type('K-1');
    await key('Enter');  // accepts and moves on
    await page.waitForFunction(() => document.activeElement.dataset.control === '?TST:NOMBRE');
    // Ctrl+' , the ditto key, is an alert key of the window: the code comes into the name.
    await key("Control+'");
    await page.waitForFunction(() => document.activeElement.value === 'K-1');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('Karla Ortiz');
    await key('Tab');
    await page.waitForFunction(() => document.activeElement.dataset.control === '?TST:TIPO');
    await key('ArrowDown');  // Eventual
    await key('Tab');
    await key('Space');      // the check box: no longer active
    await page.waitForFunction(() => !document.querySelector('[data-control="?TST:ACTIVO"]').checked);
    await key('Tab');
    await page.waitForFunction(() => document.activeElement.classList.contains('list-view'));
    // In the list: arrows select, typing locates, Enter takes the row into the form.
    await key('ArrowDown');
    await page.waitForSelector('tr.selected[data-row="1"]');
    await page.keyboard.type('E0');
    await page.keyboard.type('4');
    await page.waitForSelector('.locator strong:text-is("E04")');
    await shot(page, 'keyboard-locate');
    await key('Enter');
    await page.waitForFunction(() => document.querySelector('[data-control="?TST:CODIGO"]').value === 'E04');
    // Alt+letter presses the button of that mnemonic; the message box takes its letters.
    await key('Alt+a');
    await page.waitForSelector('.dialog.message');
    await key('n');  // "No": the window stays
    await page.waitForSelector('.dialog.message', { state: 'detached' });
    await key('Alt+a');
    await page.waitForSelector('.dialog.message button[data-button=yes]:focus');
    await shot(page, 'keyboard-question');
    await key('Enter');
    await page.waitForSelector('article.window', { state: 'detached' });

    // Esc closes a window; Alt+PageDown switches between open ones.
    await page.focus('#menu button.item[data-title="Ventana de Prueba"]');
    await key('Enter');
    await page.waitForSelector('article.window');
    await page.focus('#menu button.item[data-title="Ventana de Prueba"]');
    await key('Enter');
    await page.waitForFunction(() => document.querySelectorAll('.open-list li').length === 2);
    const current = () => page.getAttribute('.switch[aria-current=true]', 'data-stack');
    const second = await current();
    await page.focus('[data-control="?TST:CODIGO"]');
    await key('Alt+PageDown');
    await page.waitForFunction((s) => document.querySelector('.switch[aria-current=true]').dataset.stack !== s, second);
    await page.focus('[data-control="?TST:CODIGO"]');
    await key('Escape');
    await page.waitForFunction(() => document.querySelectorAll('.open-list li').length === 1);
    assert.equal(await current(), second);
  }));

// A person holds a button down for a tenth of a second or so. The entry that the press leaves
// sends its value, and the answer comes before the button is let go: the press still counts.
test('a button held down as a person does, right after an entry or a choice, is pressed', () =>
  scenario('windows', async ({ server, page }) => {
    await login(page, server);
    await open(page, 'Ventana de Prueba');
    await page.fill('[data-control="?TST:CODIGO"]', 'A-08');
    await page.focus('[data-control="?TST:NOMBRE"]');
    await settled(page);

    // Space on the check box, just after the type was changed with the keyboard.
    await page.focus('[data-control="?TST:TIPO"]');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    await page.keyboard.down(' ');
    await page.waitForTimeout(150);
    await page.keyboard.up(' ');
    await settled(page);
    assert.equal(await page.isChecked('[data-control="?TST:ACTIVO"]'), false);

    // The mouse on Aceptar, just after a name was typed.
    await page.focus('[data-control="?TST:NOMBRE"]');
    await page.keyboard.type('Julia');
    const box = await page.getByRole('button', { name: 'Aceptar', exact: true }).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.waitForTimeout(150);
    await page.mouse.up();
    await page.waitForSelector('.dialog.message >> text=¿Guardar el registro A-08?');
  }));
