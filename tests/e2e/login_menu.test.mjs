// A real `qxev serve` on a fresh database: the printed password logs in, the menu shows the
// module's groups, the keyboard works on the login and the menu, and logging out ends it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { login, scenario, shot } from './harness.mjs';

const groups = ['Catálogos', 'Preparación', 'Calificación', 'Planes de Acción', 'Informes'];

test('the printed password logs in, the menu shows the groups, logout ends the session', () =>
  scenario('serve', async ({ server, page }) => {
    await page.goto(server.url + '/');
    await page.waitForSelector('#login-form');
    assert.equal(await page.textContent('#login-form h1'), 'Evaluación del Desempeño');
    await page.fill('#login-user', 'admin');
    await page.fill('#login-password', 'no-es-la-clave');
    await page.click('#login-form button[type=submit]');
    await page.waitForFunction(() => document.querySelector('#login-error').textContent !== '');
    assert.equal(await page.textContent('#login-error'), 'Usuario o contraseña incorrectos.');
    await shot(page, 'login-failed');

    await login(page, server);
    assert.deepEqual(await page.$$eval('#menu h2', (h) => h.map((x) => x.textContent)), groups);
    assert.match(await page.textContent('#who'), /Administrador/);
    assert.ok((await page.$$('#menu button.item')).length > 5);
    await shot(page, 'menu');

    await page.click('#logout');
    await page.waitForSelector('#login-form');
    assert.equal(await page.textContent('#login-error'), 'Sesión cerrada.');
    const after = await page.evaluate(async () => (await fetch('/api/menu')).status);
    assert.equal(after, 401, 'the session ended on the server too');
  }));

test('the keyboard alone logs in and moves through the menu', () =>
  scenario('serve', async ({ server, page }) => {
    await page.goto(server.url + '/');
    await page.waitForSelector('#login-user:focus');
    await page.keyboard.type('admin');
    await page.keyboard.press('Tab');
    await page.keyboard.type(server.password);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#menu button.item:focus');
    const focused = () => page.evaluate(() => document.activeElement.dataset.title);
    const titles = await page.$$eval('#menu button.item', (b) => b.map((x) => x.dataset.title));
    assert.equal(await focused(), titles[0]);
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), titles[1]);
    await page.keyboard.press('End');
    assert.equal(await focused(), titles.at(-1));
    await page.keyboard.press('Home');
    assert.equal(await focused(), titles[0]);
    // A letter goes to the next title that starts with it.
    const letter = titles.find((t, i) => i > 0 && t[0] !== titles[0][0])[0];
    await page.keyboard.press(letter.toLowerCase());
    assert.equal((await focused())[0].toLowerCase(), letter.toLowerCase());
    await shot(page, 'menu-keyboard');
  }));
