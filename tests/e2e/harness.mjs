// What every browser test needs: a server of its own on a free loopback port with a fresh
// database (the password printed at its first start read from its output), Debian's chromium
// driven by playwright-core, screenshots into the build folder, and the steps every scenario
// takes (log in, open a procedure from the menu, read a window).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const out = process.env.QXEV_E2E_OUT ?? join(process.cwd(), 'e2e-out');

function need(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through ctest`);
  return value;
}

// Starts `qxev serve` ('serve') or the tests' server with window procedures ('windows').
export async function startServer(kind = 'serve') {
  const dir = mkdtempSync(join(tmpdir(), 'qxev-e2e-'));
  const db = `sqlite3://db=${join(dir, 'qxev.db')}`;
  const [program, args] = kind === 'serve'
    ? [need('QXEV_PROGRAM'), ['serve', '--db', db, '--listen', '127.0.0.1:0',
                              '--settings', join(dir, 'qxev.ini')]]
    : [need('QXEV_E2E_SERVER'), [db]];
  const child = spawn(program, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  let printed = '';
  let logged = '';
  // The console speaks Spanish: a character must not be split between two chunks.
  child.stdout.setEncoding('utf8');
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (d) => { logged += d; });
  const ready = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no server after 30 s:\n${printed}\n${logged}`)), 30000);
    child.stdout.on('data', (d) => {
      printed += d;
      const m = /sirviendo en (http:\/\/127\.0\.0\.1:\d+)\//.exec(printed);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`server ended (${code}):\n${printed}\n${logged}`)); });
  });
  const password = /contraseña, que no se mostrará de nuevo:\s+(\S+)/.exec(printed)?.[1];
  if (!password) throw new Error(`no password printed:\n${printed}`);
  return {
    url: ready,
    password,
    log: () => logged,
    // Runs a command of the qxev program on the server's database, `input` on its standard
    // input; its standard output.
    qxev: (command, input = '') => execFileSync(need('QXEV_PROGRAM'), [...command, '--db', db],
                                                { cwd: dir, input }).toString(),
    async stop() {
      child.kill('SIGTERM');
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
      .toString().trim();
  } catch {
    throw new Error('chromium is not on PATH (scripts/setup installs it)');
  }
}

export async function launch() {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // This machine's network is closed: nothing of the browser's own may go out.
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, locale: 'es-MX' });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // Refused calls (401 before a login, 409 for a refused event) are answers, not faults.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) problems.push(`console: ${m.text()}`);
  });
  page.setDefaultTimeout(10000);
  return { browser, context, page, problems };
}

export async function shot(page, name) {
  mkdirSync(out, { recursive: true });
  const path = join(out, `${name}.png`);
  await page.screenshot({ path, fullPage: true });
  return path;
}

export async function login(page, server, user = 'admin', password = server.password) {
  await page.goto(server.url + '/');
  await page.fill('#login-user', user);
  await page.fill('#login-password', password);
  await page.press('#login-password', 'Enter');
  await page.waitForSelector('#menu button.item');
}

// Opens a procedure by its menu title and waits for its window.
export async function open(page, title) {
  await page.click(`#menu button.item[data-title="${title}"]`);
  return page.waitForSelector(`article.window h2:text-is("${title}")`);
}

// The window shown and settled: no event on its way to the server, and no dialog or work
// pending over it. A click's answer (a highlighted row, a field filled from a lookup) is drawn
// only once its event has come back, so waiting for the work alone reads the page too early.
export async function settled(page) {
  await page.waitForFunction(() => !document.querySelector('#windows.pending, .working'));
}

// Runs a scenario with a server and a browser of its own; both end whatever happens.
export async function scenario(kind, body) {
  const server = await startServer(kind);
  const b = await launch();
  try {
    await body({ server, ...b });
    if (b.problems.length) throw new Error(b.problems.join('\n'));
  } catch (e) {
    // What the page showed when it failed, for whoever reads the failure.
    const path = await shot(b.page, `failed-${kind}-${Date.now()}`).catch(() => '');
    e.message += `\n(page when it failed: ${path}; server log:\n${server.log()})`;
    throw e;
  } finally {
    await b.browser.close();
    await server.stop();
  }
}

// Every event the page sent has had its answer drawn.
export async function answered(page) {
  await page.waitForFunction(() => !document.querySelector('#windows.pending, .working'));
}

// Lets a test hold the answers to the page's events, as a slow server would. The route is set
// once, before the page sends its first event: the browser may let a request pass that it
// sends right after a route is set or taken away.
export async function answerGate(page) {
  let gate = null;
  const passed = [];
  await page.route('**/api/event', (route) => {
    if (gate) passed.push(gate.then(() => route.continue()));
    else route.continue();
  });
  return {
    // Holds the answers until the function it gives back is called: the page waits for the
    // first one meanwhile.
    hold() {
      let open;
      gate = new Promise((resolve) => { open = resolve; });
      return async () => {
        await page.waitForSelector('#windows.pending', { state: 'attached' });
        gate = null;
        open();
        await Promise.all(passed.splice(0));
        await answered(page);
      };
    },
  };
}
