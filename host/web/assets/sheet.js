// A sheet of tabs: the strip of its tabs, and the chosen tab's controls below it. The sheet's
// value names the chosen tab; choosing another is an event for the procedure, which may
// refuse it or change what the tab holds.
import { el } from './dom.js';
import { withMnemonic } from './text.js';

function same(a, b) {
  return a.toLowerCase() === b.toLowerCase();
}

export function sheet(control, ctx, layout) {
  const tabs = ctx.children(control.name).filter((t) => t.kind === 'tab' && !t.hidden);
  const chosen = tabs.find((t) => same(t.name, control.value)) ?? tabs[0];
  const strip = el('div', { class: 'tabs', role: 'tablist' });
  const panel = el('div', { class: 'tab-panel', role: 'tabpanel' });
  const buttons = [];
  tabs.forEach((t) => {
    const isChosen = t === chosen;
    const b = el('button', {
      type: 'button', role: 'tab', class: 'tab', 'data-control': t.name,
      'aria-selected': isChosen ? 'true' : 'false', tabindex: isChosen ? '0' : '-1',
      disabled: t.disabled || ctx.disabled(t),
      onclick: () => { if (!isChosen) ctx.send({ kind: 'choose_tab', control: t.name }); },
    }, withMnemonic(t.text));
    buttons.push(b);
    strip.append(b);
    ctx.focusable(t, b);
  });
  // Arrow keys move along the strip and choose, as tab strips do.
  strip.addEventListener('keydown', (e) => {
    const at = buttons.indexOf(document.activeElement);
    if (at < 0 || (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft')) return;
    e.preventDefault();
    const step = e.key === 'ArrowRight' ? 1 : -1;
    for (let i = 1; i <= buttons.length; i++) {
      const b = buttons[(at + step * i + buttons.length * i) % buttons.length];
      if (!b.disabled) { b.click(); b.focus(); break; }
    }
  });
  if (chosen) {
    panel.setAttribute('aria-label', chosen.text.replace(/&(&?)/g, '$1'));
    if (chosen.disabled) panel.inert = true;
    panel.append(layout(ctx.children(chosen.name), ctx));
  }
  const box = el('div', { class: 'sheet', 'data-control': control.name }, strip, panel);
  ctx.holder(control, box);
  return box;
}
