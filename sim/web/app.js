// The simulator's page: the live panel, the keypad and the device log.
//
// Everything arrives on one server-sent event stream (/events): "hello" when
// the stream (re)starts, "state" (panel look, backlight, server), "frame"
// (the 61440 panel bytes, base64) and "log" (an array of lines). Keys go out
// as POST /key?code=N, the press code on button down and the code | 0x80 on
// button up, one request after the other so they arrive in order. Keys
// pressed by any means (this page, the automation routes, a test) show on
// the keypad: the state's keysDown holds them down, each press in the log
// flashes its key, and the state's resetHold runs the reset key's countdown.
'use strict';

const W = 160, H = 128, SCALE = 3;
const RELEASE = 0x80;

// The keypad. code: the scan code of the key's press; ch: the key character
// the server gives for it; fcn: the character with the Fcn modifier; tap: the
// multi-tap letters; kb: keyboard keys (KeyboardEvent.key) that press it, and
// name: the key in the legend of those. The digits, '*' and '#' are their own
// keyboard keys.
const KEYS = {
  softL: {code: 0x61, ch: 'W', label: '', cls: 'soft', kb: ['F1', '['], title: 'left soft key', name: 'left soft key'},
  softR: {code: 0x62, ch: 'w', label: '', cls: 'soft', kb: ['F2', ']'], title: 'right soft key', name: 'right soft key'},
  yes:   {code: 0x02, ch: 'Y', label: 'Y', cls: 'yes', kb: ['y', 'Y'], title: 'confirm', name: 'Y key'},
  left:  {code: 0x72, ch: 'l', label: '◀', cls: 'nav', kb: ['ArrowLeft'], title: 'left', name: '◀ (l)'},
  sel:   {code: 0x11, ch: 'S', label: 'OK', cls: 'nav ok', kb: ['Enter'], title: 'select', name: 'OK (select)'},
  right: {code: 0x71, ch: 'r', label: '▶', cls: 'nav', kb: ['ArrowRight'], title: 'right', name: '▶ (r)'},
  clear: {code: 0x12, ch: 'C', label: 'Clear', cls: 'clear', kb: ['Backspace'], title: 'clear', name: 'Clear'},
  b:     {code: 0x01, ch: 'B', label: 'B', cls: 'fn', kb: ['b', 'B'], name: 'B key'},
  v:     {code: 0x13, ch: 'V', label: 'V', cls: 'fn', kb: ['v', 'V'], name: 'V key'},
  fcn:   {code: 0x73, ch: 'z', label: 'Fcn', cls: 'fn fcn', kb: ['f', 'F'], title: 'Fcn: a second meaning for the digit keys, 1.5 s', name: 'Fcn'},
  reset: {code: 0x03, ch: 'h', label: 'Reset', cls: 'reset', kb: ['Delete'], title: 'hold 11 s, then release: factory reset', name: 'Reset'},
  d1: {code: 0x53, ch: '1', fcn: 'G', tap: ''},
  d2: {code: 0x52, ch: '2', fcn: 'g', tap: 'abc'},
  d3: {code: 0x51, ch: '3', fcn: 's', tap: 'def'},
  d4: {code: 0x43, ch: '4', fcn: 'M', tap: 'ghi'},
  d5: {code: 0x42, ch: '5', fcn: 'L', tap: 'jkl'},
  d6: {code: 0x41, ch: '6', fcn: 'E', tap: 'mno'},
  d7: {code: 0x33, ch: '7', fcn: 'q', tap: 'pqrs'},
  d8: {code: 0x32, ch: '8', fcn: 'a', tap: 'tuv'},
  d9: {code: 0x31, ch: '9', fcn: 'p', tap: 'wxyz'},
  star: {code: 0x23, ch: '*', fcn: '*', tap: '.,!?:'},
  d0: {code: 0x22, ch: '0', fcn: 'y', tap: '+ -'},
  hash: {code: 0x21, ch: '#', fcn: 'R', tap: '@%&'},
};
// Rows as on the terminal: the soft keys under the panel, the navigation
// cluster, the function row, then the digit pad.
const LAYOUT = [
  ['softL', null, 'softR'],
  ['yes', 'left', 'sel', 'right', 'clear'],
  ['b', 'v', null, 'fcn', 'reset'],
];
const PAD = [['d1', 'd2', 'd3'], ['d4', 'd5', 'd6'], ['d7', 'd8', 'd9'], ['star', 'd0', 'hash']];
// The server starts the factory reset when the reset key is released after
// 11 whole seconds of its clock. The page says "release now" a little later
// than that (on the real clock): the press and the release each take a
// moment to reach it.
const RESET_HOLD_S = 11;
const RESET_MARGIN_MS = 100;

const byCode = new Map();
for (const [id, k] of Object.entries(KEYS)) {
  k.id = id;
  byCode.set(k.code, k);
}

const $ = (id) => document.getElementById(id);
const canvas = $('panel');
const ctx = canvas.getContext('2d');
const image = ctx.createImageData(W, H);
const state = {clockSpeed: 1, frame: null, drawn: 0};
// For tests and the console: the state, the latest frame's bytes, and how
// many frames this page has drawn.
window.uisvrSim = state;

// ------------------------------------------------------------------ panel

// A 6-bit panel component as 8 bits.
const expand = (v) => ((v & 63) << 2) | ((v & 63) >> 4);

function drawFrame(bytes) {
  const px = image.data;
  for (let i = 0, o = 0; i < W * H * 3; i += 3, o += 4) {
    px[o] = expand(bytes[i]);
    px[o + 1] = expand(bytes[i + 1]);
    px[o + 2] = expand(bytes[i + 2]);
    px[o + 3] = 255;
  }
  ctx.putImageData(image, 0, 0);
}

function decodeBase64(text) {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

function savePng() {
  if (!state.frame) return;
  const big = document.createElement('canvas');
  big.width = W * SCALE;
  big.height = H * SCALE;
  const g = big.getContext('2d');
  g.imageSmoothingEnabled = false;
  g.drawImage(canvas, 0, 0, big.width, big.height);
  big.toBlob((blob) => {
    const a = document.createElement('a');
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
    a.href = URL.createObjectURL(blob);
    a.download = `uisvr-panel-${stamp}.png`;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }, 'image/png');
}

// ----------------------------------------------------------------- status

function showState(s) {
  Object.assign(state, s);
  canvas.dataset.look = s.panel;
  $('phone').dataset.backlight = s.backlight === 1 ? 'on' : 'off';
  const levels = s.levels ? ` (dot current ${s.levels.join(' ')})` : '';
  $('st-panel').textContent = {lit: 'lit', dim: 'dimmed', off: 'off'}[s.panel] + levels;
  $('st-backlight').textContent = s.backlight === 1 ? 'on' : s.backlight === 0 ? 'off' : 'not set';
  $('st-server').textContent = s.server + (s.pid ? `, pid ${s.pid}` : '') + `, boot ${s.boots}`;
  $('st-server').dataset.server = s.server;
  const volume = s.volumeBox ?? null;
  $('st-volume').textContent = volume === null ? 'no box' : `box at level ${volume}`;
  $('st-volume').dataset.volume = volume === null ? 'none' : String(volume);
  $('st-frames').textContent = String(s.frames);
  $('st-clock').textContent = s.clockSpeed > 1 ? `${s.clockSpeed}× real time` : 'real time';
  showHeldKeys(s.keysDown);
  showResetHold(s.resetHold);
  showDown();
}

// The terminal greyed, with a note, while the simulator or its server is not
// there: link is 'live', 'lost' (the event stream failed) or 'refused'.
let link = 'connecting';
const DOWN_NOTES = {
  sim: ['Simulator stopped', 'The page comes back when uisvr-sim runs again.'],
  refused: ['Too many pages', 'This simulator serves a few pages at a time; retrying…'],
  server: ['Server stopped', 'Restart terminal starts it again.'],
};
function showDown() {
  const down = link === 'lost' ? 'sim' : link === 'refused' ? 'refused' :
               link === 'live' && state.server === 'stopped' ? 'server' : '';
  const phone = $('phone');
  if (down) phone.dataset.down = down;
  else delete phone.dataset.down;
  const [title, detail] = DOWN_NOTES[down] || ['', ''];
  $('down-title').textContent = title;
  $('down-detail').textContent = detail;
  if (down === 'sim' || down === 'refused') {
    $('st-server').textContent = 'unknown while the simulator is away';
    $('st-server').dataset.server = 'unknown';
  }
  if (down) for (const id of [...held]) release(KEYS[id]);
  if (down === 'sim' || down === 'refused') {
    showHeldKeys([]);
    endResetHold();
  }
}

// -------------------------------------------------------------------- log

const logBox = $('log');
// Lines kept of each of the two kinds, the server's debug lines and the
// others, so that a flood of debug lines never pushes the others out.
const MAX_LOG = 1500;
const rows = {debug: 0, other: 0};

// A key of a "press 0x52" / "release 0xd2" line, and which it is.
function keyOfLine(text) {
  const m = /^(press|release) 0x([0-9a-f]{2})$/.exec(text);
  const k = m && byCode.get(parseInt(m[2], 16) & ~RELEASE);
  return k ? {k, press: m[1] === 'press'} : null;
}
// "OK (select) 'S'", "'2'": the key by its label or title and its character.
function keyTitle(k) {
  const name = k.label || k.title || '';  // digits have neither
  return `${name ? name + ' ' : ''}'${k.ch}'`;
}
function keyName(text) {
  const key = keyOfLine(text);
  return key ? `${text}  ${keyTitle(key.k)}` : text;
}
// A server line's level: L1 to L4 for its debug log, "trace" for a trace
// printed without one, nothing for a plain message.
function levelLabel(l) {
  if (/^[1-4]$/.test(l.level || '')) return `L${l.level}`;
  return l.level === 'trace' ? 'trace' : '';
}

// live: the lines happen now (not the history a new stream starts with), so
// their keys flash.
function addLog(lines, live) {
  const atBottom = logBox.scrollTop + logBox.clientHeight >= logBox.scrollHeight - 4;
  const frag = document.createDocumentFragment();
  for (const l of lines) {
    const kind = l.kind || 'info';
    const row = document.createElement('div');
    row.className = `line src-${l.src} kind-${kind}`;
    const cells = [['t', (l.ms / 1000).toFixed(3)], ['src', l.src], ['lvl', levelLabel(l)],
                   ['text', l.src === 'kbd' ? keyName(l.text) : l.text]];
    for (const [cls, content] of cells)
      row.append(Object.assign(document.createElement('span'), {className: cls, textContent: content}));
    frag.append(row);
    rows[kind === 'debug' ? 'debug' : 'other']++;
    if (live && l.src === 'kbd') keyPressLine(l.text);
  }
  logBox.append(frag);
  for (const [which, selector] of [['debug', '.kind-debug'], ['other', '.line:not(.kind-debug)']]) {
    for (; rows[which] > MAX_LOG; rows[which]--) logBox.querySelector(selector).remove();
  }
  if (atBottom) logBox.scrollTop = logBox.scrollHeight;
}
function clearLog() {
  logBox.replaceChildren();
  rows.debug = rows.other = 0;
}

// A source's box shows its lines (hide-SRC on the log); the "server debug"
// box, off at first, the server's debug lines (hide-debug).
for (const box of document.querySelectorAll('#filters input')) {
  const hide = `hide-${box.dataset.src || box.dataset.kind}`;
  const apply = () => logBox.classList.toggle(hide, !box.checked);
  box.addEventListener('change', apply);
  apply();
}
$('clear-log').addEventListener('click', clearLog);

// ----------------------------------------------------------------- keypad

// One request after the other: a release never overtakes its press.
let sending = Promise.resolve();
function sendCode(code) {
  sending = sending
      .then(() => fetch(`/key?code=${code}`, {method: 'POST'}))
      .catch(() => {});
  return sending;
}

const held = new Set();  // ids of keys held down now
function press(k) {
  if (held.has(k.id)) return;
  held.add(k.id);
  k.el.classList.add('down');
  sendCode(k.code);
}
function release(k) {
  if (!held.has(k.id)) return;
  held.delete(k.id);
  k.el.classList.remove('down');
  sendCode(k.code | RELEASE);
  if (k.id === 'reset') {
    // The states still on their way tell of the hold let go here.
    if (hold) releasedPress = hold.press;
    endResetHold();
  }
}

function keyElement(k) {
  const el = document.createElement('button');
  el.type = 'button';
  el.className = `key ${k.cls || 'digit'}`;
  el.dataset.key = k.id;
  el.dataset.code = k.code.toString(16).padStart(2, '0');
  el.title = `${k.title ? k.title + ': ' : ''}key '${k.ch}', scan code 0x${el.dataset.code}`;
  if (k.tap !== undefined) {
    el.innerHTML = '<span class="main"></span><span class="tap"></span><span class="alt"></span>';
    el.querySelector('.main').textContent = k.ch;
    el.querySelector('.tap').textContent = k.tap;
    el.querySelector('.alt').textContent = k.fcn;
  } else {
    el.innerHTML = '<span class="main"></span><span class="ch"></span>';
    el.querySelector('.main').textContent = k.label;
    el.querySelector('.ch').textContent = k.ch;
  }
  if (k.cls === 'soft') el.style.gridColumn = 'span 2';
  if (k.id === 'reset') el.insertAdjacentHTML('beforeend', '<span class="hold"></span>');
  el.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    el.setPointerCapture(e.pointerId);
    press(k);
    e.preventDefault();
  });
  const up = () => release(k);
  el.addEventListener('pointerup', up);
  el.addEventListener('pointercancel', up);
  el.addEventListener('lostpointercapture', up);
  el.addEventListener('contextmenu', (e) => e.preventDefault());
  k.el = el;
  return el;
}

function buildKeypad() {
  const pad = $('keypad');
  const top = document.createElement('div');
  top.className = 'cluster';
  for (const row of LAYOUT)
    for (const id of row) top.append(id ? keyElement(KEYS[id]) : Object.assign(document.createElement('span'), {className: 'gap'}));
  const digits = document.createElement('div');
  digits.className = 'digits';
  for (const row of PAD) for (const id of row) digits.append(keyElement(KEYS[id]));
  pad.append(top, digits);
}

// Keyboard: a key is held as long as it is down. The release is looked up
// by the physical key, so Shift let go first does not lose a '*' or '#'.
// Keys are taken wherever the focus is (a filter, a button, the log), except
// in a field that takes text; taken keys do nothing else (no button click).
const byKeyboard = new Map();
for (const k of Object.values(KEYS)) {
  for (const name of k.kb || []) byKeyboard.set(name, k);
  if (k.tap !== undefined) byKeyboard.set(k.ch, k);
}
const NOT_TEXT = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file', 'image']);
function takesText(el) {
  if (!(el instanceof Element)) return false;
  if (el.isContentEditable || el.closest('textarea, select')) return true;
  return el instanceof HTMLInputElement && !NOT_TEXT.has(el.type);
}
const heldByCode = new Map();
document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.metaKey || e.altKey || takesText(e.target)) return;
  const k = byKeyboard.get(e.key);
  if (!k) return;
  e.preventDefault();
  if (e.repeat || heldByCode.has(e.code)) return;
  heldByCode.set(e.code, k);
  press(k);
}, true);
document.addEventListener('keyup', (e) => {
  const k = heldByCode.get(e.code);
  if (!k) return;
  e.preventDefault();
  heldByCode.delete(e.code);
  release(k);
}, true);
// A click on a control leaves no focus behind on it, so that Space or Enter
// afterwards does not toggle a filter or press a button again.
document.addEventListener('click', (e) => {
  if (e.detail === 0) return;  // from the keyboard: keep the focus there
  const control = e.target instanceof Element && e.target.closest('button, label, input');
  if (control && !takesText(control)) setTimeout(() => {
    if (!takesText(document.activeElement)) document.activeElement?.blur();
  });
});
window.addEventListener('blur', () => {
  for (const k of heldByCode.values()) release(k);
  heldByCode.clear();
});
// A page closed while a key is down must not leave it held on the terminal.
window.addEventListener('pagehide', () => {
  for (const id of held) navigator.sendBeacon(`/key?code=${KEYS[id].code | RELEASE}`);
  held.clear();
});

// The keyboard's keys beside the terminal's, from the table above.
const KB_NAMES = {ArrowLeft: '←', ArrowRight: '→', Backspace: 'Backspace', Delete: 'Del'};
function buildLegend() {
  const legend = $('legend');
  const entry = (keys, what) => {
    const item = document.createElement('li');
    for (const name of keys) item.append(Object.assign(document.createElement('kbd'), {textContent: name}));
    item.append(` ${what}`);
    legend.append(item);
  };
  entry(['0–9', '*', '#'], 'the digit pad');
  for (const k of Object.values(KEYS)) {
    if (!k.kb) continue;
    entry([...new Set(k.kb.map((n) => KB_NAMES[n] || (n.length === 1 ? n.toUpperCase() : n)))], k.name);
  }
}

// ----------------------------------------------------------------- stream

function connect() {
  const events = new EventSource('/events');
  let history = true;  // the first lines of a stream are the recent history
  events.addEventListener('hello', () => {
    clearLog();  // the stream starts with the recent history
    history = true;
    $('st-link').textContent = 'live';
    $('st-link').dataset.link = 'live';
    link = 'live';
    showDown();
  });
  events.addEventListener('state', (e) => showState(JSON.parse(e.data)));
  events.addEventListener('frame', (e) => {
    state.frame = decodeBase64(e.data);
    drawFrame(state.frame);
    state.drawn++;
  });
  events.addEventListener('log', (e) => {
    addLog(JSON.parse(e.data), !history);
    history = false;
  });
  events.addEventListener('error', () => {
    $('st-link').dataset.link = 'lost';
    if (events.readyState !== EventSource.CLOSED) {
      $('st-link').textContent = 'simulator stopped, retrying…';
      link = 'lost';
      showDown();
      return;
    }
    // Refused, not gone: too many pages hold a stream. Try again later.
    $('st-link').textContent = 'refused: too many pages open on this simulator; retrying…';
    link = 'refused';
    showDown();
    setTimeout(connect, 5000);
  });
}

buildKeypad();
buildLegend();
ctx.fillStyle = '#000';
ctx.fillRect(0, 0, W, H);
$('save').addEventListener('click', savePng);
$('restart').addEventListener('click', () => fetch('/restart', {method: 'POST'}));
connect();
