// The login form.
import { call, setCsrf } from './api.js';
import { clear, el } from './dom.js';

export function showLogin(main, { message = '', onLoggedIn }) {
  const user = el('input', { id: 'login-user', name: 'user', autocomplete: 'username',
                             required: true, maxlength: '20', spellcheck: 'false' });
  const password = el('input', { id: 'login-password', name: 'password', type: 'password',
                                 autocomplete: 'current-password', required: true });
  const error = el('p', { class: 'error', id: 'login-error', role: 'alert' }, message);
  const button = el('button', { type: 'submit', class: 'primary' }, 'Entrar');
  const form = el('form', { class: 'card login', id: 'login-form', novalidate: true },
    el('h1', {}, 'Evaluación del Desempeño'),
    el('p', { class: 'hint' }, 'Inicie sesión con su usuario del sistema.'),
    el('label', { for: 'login-user' }, 'Usuario'), user,
    el('label', { for: 'login-password' }, 'Contraseña'), password,
    error,
    el('div', { class: 'actions' }, button));

  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (!user.value.trim() || !password.value) {
      error.textContent = 'Indique el usuario y la contraseña.';
      (user.value.trim() ? password : user).focus();
      return;
    }
    button.disabled = true;
    error.textContent = '';
    const { status, data } = await call('POST', '/api/login',
                                        { user: user.value, password: password.value });
    button.disabled = false;
    password.value = '';
    if (status === 200) {
      setCsrf(data.csrf);
      onLoggedIn(data);
      return;
    }
    error.textContent = data.message || 'No se pudo iniciar la sesión.';
    password.focus();
  });

  clear(main).append(el('div', { class: 'center' }, form));
  user.focus();
}
