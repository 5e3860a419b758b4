// Lists and list windows in the browser: the paging keys move the selection whether or not
// every row fits, the header tooltip says what a click does and only where headers sort, the
// keyboard starts on a form's first entry, and a window of three lists fits the screen with
// its buttons in view.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answered, login, open, scenario, settled, shot } from './harness.mjs';

const LIST = 'Factores de Evaluacion';
const selectedCode = (page, list) =>
  page.textContent(`${list} tbody tr.selected td:first-child`).then((t) => t?.trim() ?? null);

// Presses each key in the focused list and gives the code of the row selected after each.
async function walk(page, list, keys) {
  const seen = [];
  for (const key of keys) {
    await page.keyboard.press(key);
    await answered(page);
    assert.ok(await page.evaluate((l) => document.querySelector(l).contains(document.activeElement), `${list} .list-view`),
              `the list keeps the focus after ${key}`);
    seen.push(await selectedCode(page, list));
  }
  return seen;
}

async function addFactor(page, code) {
  await page.click('button[data-control="?Insert"]');
  await page.waitForSelector('article.window h2:text-is("Registro de Factores")');
  await settled(page);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.control), '?FTE:CNSFTE',
               'the form starts on its first entry, not on its tab');
  await page.keyboard.type(code);
  await page.keyboard.press('Tab');
  await page.keyboard.type(`Factor ${code}`);
  await page.keyboard.press('Tab');
  await answered(page);
  await page.click('button[data-control="?OK"]');
  await page.waitForSelector(`article.window h2:text-is("${LIST}")`);
  await settled(page);
}

test('a list whose rows all fit: the paging keys move the selection; sorting headers say how', () =>
  scenario('serve', async ({ server, page }) => {
    await login(page, server);
    await page.click('#menu button.item[data-name="BrwFTE"]');
    await page.waitForSelector(`article.window h2:text-is("${LIST}")`);
    await settled(page);
    for (const code of ['F1', 'F2', 'F3']) await addFactor(page, code);

    const factors = '[data-list="?BROWSE:1"]';
    await page.click(`${factors} tbody tr[data-row="1"]`);
    await answered(page);
    assert.equal(await selectedCode(page, factors), 'F2');
    await page.focus(`${factors} .list-view`);
    assert.deepEqual(
      await walk(page, factors, ['End', 'Home', 'PageDown', 'PageUp', 'Control+End', 'Control+Home', 'ArrowDown']),
      ['F3', 'F1', 'F3', 'F1', 'F3', 'F1', 'F2']);

    // The factor list has no header sorter; the question list has one.
    const tips = (list) => page.$$eval(`[data-list="${list}"] thead th`, (th) => th.map((x) => x.title));
    assert.deepEqual(await tips('?BROWSE:1'), ['', '', '', '']);
    const questions = await tips('?LIST');
    assert.equal(questions.length, 3);
    for (const tip of questions) {
      assert.match(tip, /Mayús\+clic: volver al orden propio de la lista/);
      assert.doesNotMatch(tip, /descendente/);
    }
  }));

test('a list that pages: the paging keys move the selection to the edges and beyond', () =>
  scenario('windows', async ({ server, page }) => {
    await login(page, server);
    await open(page, 'Ventana de Prueba');
    await settled(page);
    await page.focus('.list-view');
    // Eight people in a view of five.
    assert.deepEqual(
      await walk(page, '[data-list="?List"]', ['PageDown', 'PageDown', 'PageUp', 'PageUp', 'End', 'Home', 'Control+End', 'Control+Home']),
      ['E05', 'E08', 'E04', 'E01', 'E08', 'E01', 'E08', 'E01']);
    // The arrows take the selection past the view's edges, one row at a time.
    const arrows = [...Array(5).fill('ArrowDown'), ...Array(5).fill('ArrowUp')];
    assert.deepEqual(
      await walk(page, '[data-list="?List"]', arrows),
      ['E02', 'E03', 'E04', 'E05', 'E06', 'E05', 'E04', 'E03', 'E02', 'E01']);
  }));

test('a window of three lists fits the screen, its buttons in view, and scrolls inside', () =>
  scenario('serve', async ({ server, page }) => {
    for (const [width, height] of [[1280, 860], [1366, 768], [1280, 720]]) {
      await page.setViewportSize({ width, height });
      await login(page, server);
      await page.click('#menu button.item[data-name="BrwFTE"]');
      await page.waitForSelector(`article.window h2:text-is("${LIST}")`);
      await settled(page);
      const box = await page.evaluate(() => {
        const r = (s) => document.querySelector(s).getBoundingClientRect();
        return { window: r('article.window').bottom, close: r('button[data-control="?Close"]').bottom,
                 title: r('article.window h2').top, page: document.documentElement.scrollHeight };
      });
      const at = `at ${width}×${height}`;
      assert.ok(box.window <= height, `the window ends on the screen ${at}: ${box.window}`);
      assert.ok(box.close <= height && box.title >= 0, `title and Salir in view ${at}`);
      assert.ok(box.page <= height, `the page itself does not scroll ${at}: ${box.page}`);
      // The last list's buttons, reached by the keyboard, come into view inside the window.
      await page.focus('button[data-control="?Delete:3"]');
      const last = await page.evaluate(() => document.querySelector('button[data-control="?Delete:3"]').getBoundingClientRect().bottom);
      assert.ok(last <= height, `the values' Borrar in view when focused ${at}: ${last}`);
      await shot(page, `lists-brwfte-${width}x${height}`);
      await page.click('button[data-control="?Close"]');
      await page.waitForSelector('article.window', { state: 'detached' });
      await page.click('#logout');
      await page.waitForSelector('#login-form');
    }
  }));
