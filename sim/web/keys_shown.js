// The simulator's page: keys pressed by any means (this page, another page,
// the automation routes, a test) shown on the keypad, and the reset key's
// countdown. Loaded before app.js, whose tables (KEYS, state) and helpers
// these functions use when its event stream calls them.
'use strict';

// The keys the keypad holds now, from the state (data-held), whoever pressed them.
function showHeldKeys(codes) {
  const down = new Set(codes || []);
  for (const k of Object.values(KEYS)) {
    if (down.has(k.code)) k.el.dataset.held = '';
    else delete k.el.dataset.held;
  }
  showKeyStatus();
}
// A press in the log flashes its key, so that a tap shows too; data-presses
// counts the presses shown.
const FLASH_MS = 150;
let lastKey = null;
function keyPressLine(text) {
  const key = keyOfLine(text);
  if (!key || !key.press) return;
  const el = key.k.el;
  el.dataset.presses = String(Number(el.dataset.presses || 0) + 1);
  el.classList.add('flash');
  clearTimeout(key.k.flashTimer);
  key.k.flashTimer = setTimeout(() => el.classList.remove('flash'), FLASH_MS);
  lastKey = key.k;
  showKeyStatus();
}
function showKeyStatus() {
  const down = Object.values(KEYS).filter((k) => k.el && 'held' in k.el.dataset);
  const now = down.length ? `holding ${down.map(keyTitle).join(', ')}` : 'none held';
  $('st-keys').textContent = now + (lastKey ? ` · last ${keyTitle(lastKey)}` : '');
  $('st-keys').dataset.held = down.map((k) => k.id).join(' ');
}

// The reset key's hold, from the state's resetHold (whatever pressed the
// key): {press, heldMs}, its number and how long it has been held in the
// terminal's clock. The key counts down its seconds and its bar fills; at
// the end it turns green and says "release now" (data-hold: "holding", then
// "ready"). Between states the hold goes on at the clock's speed, except on
// the manual clock, where it moves only with the clock.
let hold = null;        // {press, heldMs, at}: the hold shown, heldMs as of `at`
let releasedPress = 0;  // the hold this page let go
let holdTick = 0;
function showResetHold(h) {
  if (!h || h.press <= releasedPress) return endResetHold();
  const fresh = !hold || hold.press !== h.press;
  hold = {press: h.press, heldMs: h.heldMs, at: performance.now()};
  if (fresh) {
    clearInterval(holdTick);
    holdTick = setInterval(tickResetHold, 50);
  }
  tickResetHold();
}
function tickResetHold() {
  if (!hold) return;
  const el = KEYS.reset.el;
  const speed = state.manualClock ? 0 : (state.clockSpeed || 1);
  const heldMs = hold.heldMs + (performance.now() - hold.at) * speed;
  const needMs = RESET_HOLD_S * 1000 + RESET_MARGIN_MS * speed;
  const bar = el.querySelector('.hold');
  if (heldMs >= needMs) {
    clearInterval(holdTick);
    el.dataset.hold = 'ready';
    el.querySelector('.main').textContent = 'release now';
    bar.style.width = '100%';
    return;
  }
  el.dataset.hold = 'holding';
  const seconds = Math.max(1, Math.ceil((RESET_HOLD_S * 1000 - heldMs) / 1000));
  el.querySelector('.main').textContent = `hold ${seconds} s`;
  bar.style.width = `${(100 * heldMs / needMs).toFixed(1)}%`;
}
function endResetHold() {
  hold = null;
  clearInterval(holdTick);
  const el = KEYS.reset.el;
  if (!el) return;
  delete el.dataset.hold;
  el.querySelector('.main').textContent = KEYS.reset.label;
  el.querySelector('.hold').style.width = '';
}
