// The page's calls to the server. The session cookie travels by itself; the CSRF token,
// which the server gives at login, goes with every POST in a header.
let csrf = null;
const listeners = new Set();

export function setCsrf(token) {
  csrf = token;
}

// Called whenever the server says the session is gone (logout elsewhere, timeout).
export function onSessionLost(listener) {
  listeners.add(listener);
}

export async function call(method, path, body) {
  const options = { method, headers: {}, credentials: 'same-origin', cache: 'no-store' };
  if (method === 'POST') {
    options.headers['Content-Type'] = 'application/json';
    if (csrf) options.headers['X-CSRF-Token'] = csrf;
    options.body = JSON.stringify(body ?? {});
  }
  let response;
  try {
    response = await fetch(path, options);
  } catch {
    return { status: 0, data: { error: 'network', message: 'No hay conexión con el servidor.' } };
  }
  let data = {};
  try {
    data = await response.json();
  } catch {
    data = {};
  }
  if (response.status === 401 && path !== '/api/login') {
    csrf = null;
    for (const l of listeners) l(data);
  }
  return { status: response.status, data };
}
