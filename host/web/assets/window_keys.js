// The keyboard of the windows, as users of the desktop program expect it:
//   Tab / Shift+Tab   move between controls; leaving a changed control accepts it
//   Enter             accepts the control and moves to the next (on a button: presses it;
//                     in a list: changes the selected row; the last field presses the default)
//   Ctrl+Enter        presses the default button
//   Esc               closes the window (its close box: the procedure decides what it means)
//   Alt+letter        the control whose "&" mnemonic is that letter; of several, the one of
//                     the list or tab that holds the focus
//   alert keys        Alt+F11, Alt+F12, Ctrl+' (the ditto key, 734) and any other key the
//                     window asks for reach the procedure with the control that has the focus
//   Alt+PageDown/Up   the next or previous open window
import { altLetter, keyCode } from './keys.js';

let installed = false;

function tabbables(root) {
  return [...root.querySelectorAll('input, select, textarea, button, [tabindex="0"]')]
    .filter((x) => !x.disabled && x.tabIndex >= 0 && x.offsetParent !== null && !x.closest('[inert]'));
}

export function windowKeys(session) {
  if (installed) return;
  installed = true;
  document.addEventListener('keydown', (e) => {
    const drawn = session.drawn();
    if (e.altKey && !e.ctrlKey && (e.key === 'PageDown' || e.key === 'PageUp')) {
      const list = session.stacks();
      if (list.length < 2) return;
      const at = list.findIndex((s) => s.id === session.current());
      const step = e.key === 'PageDown' ? 1 : list.length - 1;
      session.choose(list[(at + step) % list.length].id);
      e.preventDefault();
      return;
    }
    // Esc over the progress of work that can be stopped: its Cancelar button.
    if (e.key === 'Escape' && !e.ctrlKey && !e.altKey && drawn?.dialog?.cancel) {
      e.preventDefault();
      drawn.dialog.cancel();
      return;
    }
    const ctx = drawn?.ctx;
    if (!ctx || drawn.dialog || drawn.node.querySelector('.working')) return;
    const win = drawn.node.querySelector('article.window');
    const target = e.target;
    // Keys outside the window (the menu, the bar) are theirs, unless nothing has the focus.
    if (target !== document.body && !win.contains(target)) return;
    if (document.querySelector('.popup')) return;
    const top = session.stacks().find((s) => s.id === session.current())?.windows.at(-1);
    if (!top) return;

    const code = keyCode(e);
    if (code && top.alert_keys.includes(code)) {
      e.preventDefault();
      session.flushFocused();
      const control = target.closest?.('[data-control]')?.dataset.control ?? '';
      session.send({ kind: 'alert_key', key: code, control, stack: ctx.stack, window: ctx.window });
      return;
    }
    const letter = altLetter(e);
    if (letter) {
      const from = target.closest?.('[data-control]')?.dataset.control ?? '';
      const m = ctx.mnemonic(letter, from);
      if (m) { e.preventDefault(); m.run(); }
      return;
    }
    if (e.key === 'Escape' && !e.ctrlKey && !e.altKey) {
      e.preventDefault();
      session.send({ kind: 'close', stack: ctx.stack, window: ctx.window });
      return;
    }
    if (e.key !== 'Enter' || e.altKey || e.shiftKey) return;
    const defaultButton = win.querySelector('button.primary:not([disabled])');
    if (e.ctrlKey) {
      if (defaultButton) { e.preventDefault(); session.flushFocused(); defaultButton.click(); }
      return;
    }
    const field = target.matches?.('input, select');
    if (!field) return;  // buttons press themselves, lists and text areas keep their Enter
    e.preventDefault();
    if (target.type === 'checkbox') {
      // Enter on a check box moves on, as in the other fields; Space changes it.
    } else {
      session.flushFocused();
    }
    const order = tabbables(win);
    const next = order[order.indexOf(target) + 1];
    if ((!next || next.matches('.buttons.foot button')) && defaultButton) defaultButton.click();
    else next?.focus();
  });
}
