// The page: the login form until there is a session, then the menu.
import { call, onSessionLost, setCsrf } from './api.js';
import { showLogin } from './login.js';
import { showMenu } from './menu.js';
import { detach } from './session.js';
import { showImport } from './import.js';

const main = document.getElementById('main');
const bar = document.getElementById('bar');
const who = document.getElementById('who');
const importOpen = document.getElementById('import-open');

function loggedIn(session) {
  bar.hidden = false;
  who.textContent = session.name ? `${session.name} (${session.user})` : session.user;
  // The company's own data, for those who administer it.
  importOpen.hidden = session.admin !== true;
  showMenu(main, { onLogout: logout });
}

function loggedOut(message = '') {
  detach();
  bar.hidden = true;
  who.textContent = '';
  importOpen.hidden = true;
  showLogin(main, { message, onLoggedIn: loggedIn });
}

onSessionLost((data) => {
  if (bar.hidden) return;  // not logged in: the caller shows the form itself
  loggedOut(data.error === 'session_expired' ? data.message : 'La sesión terminó.');
});

async function logout() {
  await call('POST', '/api/logout');
  setCsrf(null);
  loggedOut('Sesión cerrada.');
}

document.getElementById('logout').addEventListener('click', logout);
importOpen.addEventListener('click', () => {
  const tools = document.getElementById('tools');
  if (tools) showImport(tools);
});

const { status, data } = await call('GET', '/api/session');
if (status === 200) {
  setCsrf(data.csrf);
  loggedIn(data);
} else {
  loggedOut();
}
