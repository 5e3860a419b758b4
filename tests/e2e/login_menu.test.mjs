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
    const focused = () => page.evaluate(() => document.activeElement.dataset.label);
    const titles = await page.$$eval('#menu button.item', (b) => b.map((x) => x.dataset.label));
    assert.equal(await focused(), titles[0]);
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), titles[1]);
    await page.keyboard.press('End');
    assert.equal(await focused(), titles.at(-1));
    await page.keyboard.press('Home');
    assert.equal(await focused(), titles[0]);
    // A letter goes to the next label that starts with it.
    const letter = titles.find((t, i) => i > 0 && t[0] !== titles[0][0])[0];
    await page.keyboard.press(letter.toLowerCase());
    assert.equal((await focused())[0].toLowerCase(), letter.toLowerCase());
    await shot(page, 'menu-keyboard');
  }));

// The menu holds the list windows, the processes and the reports under the host's own labels;
// the forms and selectors open from their lists. An entry the user has no right to says so,
// and choosing it says why nothing opens.
test('the menu offers what the host calls, in its own words, and says what a user may not open', () =>
  scenario('serve', async ({ server, page, context }) => {
    server.qxev(['user', 'add', 'luis', '--name', 'Luis Gómez']);
    server.qxev(['user', 'passwd', 'luis'], 'clave-de-luis-2026\n');
    server.qxev(['user', 'grant', 'luis', 'Qxev:BrwHETV', '--view-only']);

    const entries = (p) => p.$$eval('#menu button.item', (b) => b.map((x) =>
      [x.dataset.name, x.dataset.label, x.querySelector('.note')?.textContent ?? '']));
    await login(page, server);
    assert.deepEqual(await entries(page), [
      ['BrwFTE', 'Factores de Evaluación', ''],
      ['BrwHETV', 'Tablas de Valoración y Calificación', ''],
      ['BrwHEV', 'Preparación de Evaluaciones', ''],
      ['BrwHEVE', 'Asignación de Empleados a Evaluar', ''],
      ['SlcHEVE', 'Empleados a Evaluar', ''],
      ['ValorizaHEVE', 'Valoración de Evaluaciones', ''],
      ['BrwHEPA', 'Planes de Acción', ''],
      ['CierreHEVE', 'Cierre de Evaluaciones', ''],
      ['WndRptHEV', 'Informe de Evaluaciones', ''],
      ['SlcHEVEc', 'Consulta de Evaluaciones', ''],
    ]);
    // The window keeps the title its documents give it.
    await page.click('#menu button.item[data-name="BrwFTE"]');
    await page.waitForSelector('article.window h2:text-is("Factores de Evaluacion")');
    await page.click('#logout');
    await page.waitForSelector('#login-form');

    await login(page, { ...server, password: 'clave-de-luis-2026' }, 'luis');
    assert.deepEqual((await entries(page)).slice(0, 2), [
      ['BrwFTE', 'Factores de Evaluación', 'sin acceso'],
      ['BrwHETV', 'Tablas de Valoración y Calificación', ''],
    ]);
    assert.equal(await page.getAttribute('#menu button.item[data-name="BrwFTE"]', 'aria-disabled'), 'true');
    await shot(page, 'menu-without-access');
    await page.focus('#menu button.item[data-name="BrwFTE"]');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#notice:text-is("El usuario LUIS no tiene acceso a «Factores de Evaluación».")');
    assert.equal(await page.$('article.window'), null, 'nothing opened');
    await page.click('#menu button.item[data-name="BrwHETV"]');
    await page.waitForSelector('article.window h2:text-is("Tablas de Valoracion de Evaluaciones")');
    assert.equal(await page.textContent('#notice'), '');

    // A selector that takes a table code starts, called by name, with its documented empty one.
    const csrf = (await context.request.post(`${server.url}/api/login`,
      { data: { user: 'admin', password: server.password } }).then((r) => r.json())).csrf;
    const started = await context.request.post(`${server.url}/api/start`,
      { data: { procedure: 'SlcHETVv' }, headers: { 'X-CSRF-Token': csrf } });
    assert.equal(started.status(), 202, await started.text());
    await page.reload();
    await page.waitForSelector('article.window h2:text-is("Tablas de Valoracion de Evaluaciones")');
    assert.deepEqual(await page.$$eval('.open-list .switch .code', (c) => c.map((x) => x.textContent)), ['SlcHETVv']);
  }));
