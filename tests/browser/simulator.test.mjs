// The simulator's page in a real headless Chromium (Debian's, never a
// downloaded one), driven by Playwright, at 1280 x 800 (all of it fits):
// keys clicked on the page reach a client of the server, the panel on the
// page shows exactly the screen the server drew, the panel dims and goes dark
// on the server's countdown (a fast clock), and an 11-second hold of the reset
// key, released when the key says so, runs the factory reset and reboots the
// terminal. The keyboard reaches the terminal for every key wherever the
// focus is, but not from a text field; the status shows the volume box; the
// page greys the terminal while the server or the simulator is stopped.
// Keys pressed through the automation routes show on the page's keypad (held,
// or flashed for a tap), and so does the reset key's countdown; the server's
// debug lines wait behind a filter of their own, off at first, each with its
// level, and only real errors are in the error colour. It
// also takes a picture of the page, into build/test-output/simulator.png, or
// the file UISVR_SIM_PICTURE names (./run pictures makes the README's that
// way).
//
//   node --test tests/browser/     (./run test runs it; UISVR_BUILD=build)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const build = path.resolve(repo, process.env.UISVR_BUILD || 'build');
const CLOCK_SPEED = 10;      // the server's 30-second steps take 3 s
const WAIT = 15000;          // safety bound of every wait
const PROMPT = 'notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n';
const VIEWPORT = {width: 1280, height: 800};
const ERROR_COLOUR = 'rgb(255, 123, 114)';  // the log's red for errors, #ff7b72 in style.css

// The first executable `name` on PATH.
function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {}
  }
  throw new Error(`${name} is not on PATH (Debian's package chromium)`);
}

// uisvr-sim on a fresh temporary root and a free port (or the one given);
// resolves with its root and page once it has printed them.
function startSimulator(port = 0) {
  const binary = path.join(build, 'sim/uisvr-sim');
  if (!fs.existsSync(binary)) throw new Error(`no ${binary}: build first (./run build)`);
  const child = spawn(binary,
      ['--port', String(port), '--quiet', '--clock-speed', String(CLOCK_SPEED)],
      {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({code, signal})));
  const started = new Promise((resolve, reject) => {
    const onData = (chunk) => {
      output += chunk;
      const root = /device root (\S+)/.exec(output);
      const page = /page (http:\/\/127\.0\.0\.1:\d+\/)/.exec(output);
      if (root && page) resolve({root: root[1], url: page[1]});
    };
    child.stdout.setEncoding('utf8').on('data', onData);
    child.stderr.setEncoding('utf8').on('data', onData);
    child.on('exit', () => reject(new Error(`uisvr-sim ended at start:\n${output}`)));
  });
  return {child, started, exited, output: () => output};
}

// A client of the server speaking the socket: frames out, packets in.
class Client {
  constructor(socketPath) {
    this.packets = [];
    this.waiters = [];
    this.closed = false;
    this.buf = Buffer.alloc(0);
    this.sock = net.createConnection(socketPath);
    this.sock.on('data', (d) => {
      this.buf = Buffer.concat([this.buf, d]);
      while (this.buf.length >= 5) {
        const n = Number(this.buf.subarray(1, 5).toString('latin1'));
        if (this.buf.length < 5 + n) break;
        this.packets.push(String.fromCharCode(this.buf[0]) + this.buf.subarray(5, 5 + n).toString('latin1'));
        this.buf = this.buf.subarray(5 + n);
      }
      this.wake();
    });
    this.sock.on('close', () => {
      this.closed = true;
      this.wake();
    });
    this.ready = new Promise((resolve, reject) => {
      this.sock.once('connect', resolve);
      this.sock.once('error', reject);
    });
  }
  send(letter, payload = '') {
    const len = String(Buffer.byteLength(payload, 'latin1')).padStart(4, '0');
    this.sock.write(Buffer.from(letter + len + payload, 'latin1'));
  }
  wake() {
    for (const w of this.waiters.splice(0)) w();
  }
  // Resolves when pred() holds, re-checked on each packet and the close.
  until(pred, what) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${what}; packets: ${JSON.stringify(this.packets)}`)), WAIT);
      const check = () => {
        if (pred()) {
          clearTimeout(timer);
          resolve();
        } else {
          this.waiters.push(check);
        }
      };
      check();
    });
  }
}

// Pixels of the page's panel canvas that differ from a PNG, after the
// browser decoded it; -1 when the sizes differ.
async function pixelsDifferingFrom(page, pngFile) {
  const b64 = fs.readFileSync(pngFile).toString('base64');
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const want = g.getImageData(0, 0, c.width, c.height).data;
    const panel = document.getElementById('panel');
    if (panel.width !== c.width || panel.height !== c.height) return -1;
    const have = panel.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < want.length; i += 4)
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) n++;
    return n;
  }, b64);
}

// Ends the simulator after the test, if it still runs.
function stopAfter(t, sim) {
  t.after(async () => {
    if (sim.child.exitCode === null && sim.child.signalCode === null) sim.child.kill('SIGTERM');
    await sim.exited;
  });
}

// Headless Chromium on a profile of its own, with the page open on url once
// the server runs; pageErrors collects what the page's script throws.
async function openPage(t, url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'uisvr-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath('chromium'),
    headless: true,
    viewport: VIEWPORT,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  t.after(async () => {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = context.pages()[0] ?? await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e));
  await page.goto(url);
  await page.locator('#st-server', {hasText: /^running/}).waitFor({timeout: WAIT});
  return {context, page, pageErrors};
}

// A client on the server's socket, in the foreground with the wallpaper.
async function connectClient(t, root) {
  const client = new Client(path.join(root, 'tmp/uisvr.0'));
  t.after(() => client.sock.destroy());
  await client.ready;
  client.send('W');
  return client;
}

// A POST to the simulator as a program sends it (no Origin unless given);
// resolves with the status.
function postTo(url, route, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(new URL(route, url), {method: 'POST', headers}, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end();
  });
}

// Packets that arrive from now on.
function packetsFromNow(client) {
  const from = client.packets.length;
  return () => client.packets.slice(from);
}

test('the page drives the terminal and shows what its panel shows', {timeout: 60000}, async (t) => {
  const sim = startSimulator();
  stopAfter(t, sim);
  const {root, url} = await sim.started;
  const {context, page, pageErrors} = await openPage(t, url);

  // All of the page fits the window: nothing to scroll to.
  const size = await page.evaluate(() => ({
    width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight}));
  assert.ok(size.width <= VIEWPORT.width && size.height <= VIEWPORT.height,
            `the page is ${size.width} x ${size.height}, more than the window`);

  // An application's input prompt, as in the golden frame tests/golden/input.png.
  const framesBefore = await page.evaluate(() => window.uisvrSim.frames);
  const client = await connectClient(t, root);
  client.send('i', PROMPT);
  await page.waitForFunction((n) => window.uisvrSim.frames > n, framesBefore, {timeout: WAIT});

  // Typed with the mouse on the page's keypad: press on down, release on up.
  for (const key of ['d2', 'd0', 'd0', 'd1']) await page.click(`[data-key="${key}"]`);
  await client.until(() => client.packets.join(' ') === 'K2 K0 K0 K1', 'K packets for 2001');
  // The frame reaches the page on its own stream: wait for it to match.
  const golden = path.join(repo, 'tests/golden/input.png');
  const deadline = Date.now() + WAIT;
  let differing;
  for (;;) {
    const drawn = await page.evaluate(() => window.uisvrSim.drawn);
    differing = await pixelsDifferingFrom(page, golden);
    if (differing === 0 || Date.now() >= deadline) break;
    await page.waitForFunction((n) => window.uisvrSim.drawn > n, drawn, {timeout: deadline - Date.now()})
        .catch(() => {});
  }
  assert.equal(differing, 0, 'the panel on the page shows the input prompt with 2001, pixel for pixel');

  const picture = path.resolve(process.env.UISVR_SIM_PICTURE || path.join(build, 'test-output/simulator.png'));
  fs.mkdirSync(path.dirname(picture), {recursive: true});
  await page.screenshot({path: picture});

  // The keyboard: '#' sends the typed text.
  await page.keyboard.press('#');
  await client.until(() => client.packets.includes('I2001'), 'I packet with 2001');

  // The countdown: dimmed after 30 s of the server's clock, off after 60.
  const panel = page.locator('#panel');
  await page.locator('#panel[data-look="dim"]').waitFor({state: 'attached', timeout: WAIT});
  await page.waitForFunction(
      () => /brightness\(0\.\d+\)/.test(getComputedStyle(document.querySelector('#panel')).filter), null,
      {timeout: WAIT});
  assert.match(await panel.evaluate((el) => getComputedStyle(el).filter), /brightness\(0\.\d+\)/);
  await page.locator('#panel[data-look="off"]').waitFor({state: 'attached', timeout: WAIT});
  // The panel fades out: wait for the end of the transition.
  await page.waitForFunction(
      () => parseFloat(getComputedStyle(document.querySelector('#panel')).opacity) < 0.01, null,
      {timeout: WAIT});
  // A key wakes it: the bright levels and a frame, as the driver has it.
  await page.click('[data-key="v"]');
  await page.locator('#panel[data-look="lit"]').waitFor({state: 'attached', timeout: WAIT});

  // The reset key held until it says "release now", which is 11 s of the
  // server's clock: 1.1 s at 10 times. A page that counted in real seconds
  // would not say it within four times that; one that said it too early
  // would not get the factory reset.
  const reset = page.locator('[data-key="reset"]');
  await reset.hover();
  await page.mouse.down();
  await page.locator('#log .src-kbd', {hasText: 'press 0x03'}).waitFor({timeout: WAIT});
  await page.locator('[data-key="reset"][data-hold]', {hasText: /^hold \d+ s/}).waitFor({timeout: WAIT});
  await page.locator('[data-key="reset"][data-hold="ready"]', {hasText: 'release now'})
      .waitFor({timeout: 4 * 11000 / CLOCK_SPEED});
  await page.mouse.up();
  await page.locator('#log .src-svcctl', {hasText: 'received "start reboot"'}).waitFor({timeout: WAIT});
  await client.until(() => client.closed, 'end of the connection when the server restarts');
  await page.locator('#st-server', {hasText: /^running, pid \d+, boot 2$/}).waitFor({timeout: WAIT});
  assert.equal(await reset.getAttribute('data-hold'), null, 'the released key shows no hold');
  assert.equal(await reset.locator('.main').textContent(), 'Reset');

  assert.deepEqual(pageErrors, []);
  await context.close();
  sim.child.kill('SIGTERM');
  const {code} = await sim.exited;
  assert.equal(code, 0, `uisvr-sim stopped cleanly:\n${sim.output()}`);
});

// Each key of the terminal that has no digit, by its keyboard key: the packet
// the client gets for its press, and the key's name in the page's legend.
const KEYBOARD = [
  {key: 'F1', packet: 'KW', legend: 'F1'},
  {key: '[', packet: 'KW', legend: '['},
  {key: 'F2', packet: 'Kw', legend: 'F2'},
  {key: ']', packet: 'Kw', legend: ']'},
  {key: 'y', packet: 'KY', legend: 'Y'},
  {key: 'b', packet: 'KB', legend: 'B'},
  {key: 'v', packet: 'KV', legend: 'V'},
  {key: 'Delete', packet: 'Kh', legend: 'Del'},  // a short press: no reset
  {key: 'Enter', packet: 'KS', legend: 'Enter'},
  {key: 'ArrowLeft', packet: 'Kl', legend: '←'},
  {key: 'ArrowRight', packet: 'Kr', legend: '→'},
  {key: 'Backspace', packet: 'KC', legend: 'Backspace'},
  {key: 'f', packet: 'Kz', legend: 'F'},  // last: Fcn changes the digits
];

test('the keyboard reaches every key of the terminal wherever the focus is', {timeout: 60000}, async (t) => {
  const sim = startSimulator();
  stopAfter(t, sim);
  const {root, url} = await sim.started;
  const {page, pageErrors} = await openPage(t, url);
  const client = await connectClient(t, root);

  // A click on a filter, a button or the log leaves the keys working; so
  // does a button that has the focus: Enter is select, not a click.
  const clicks = [
    {click: '#filters input[data-src="glcd"]', key: '5', packet: 'K5'},
    {click: '#filters label:has([data-src="gpio"])', key: '6', packet: 'K6'},
    {click: '#clear-log', key: '7', packet: 'K7'},
    {click: '#log', key: '8', packet: 'K8'},
    {focus: '#restart', key: 'Enter', packet: 'KS'},
  ];
  for (const c of clicks) {
    if (c.click) await page.click(c.click);
    else await page.focus(c.focus);
    const since = packetsFromNow(client);
    await page.keyboard.press(c.key);
    await client.until(() => since().includes(c.packet), `${c.packet} after ${c.click || c.focus}`);
  }
  assert.match(await page.locator('#st-server').textContent(), /boot 1$/, 'Enter on the focused button restarted nothing');

  // A text field takes its keys for itself: a digit typed there reaches no
  // client, while the next one typed outside it does.
  await page.evaluate(() => {
    const field = Object.assign(document.createElement('input'), {type: 'text', id: 'probe'});
    document.querySelector('.side').append(field);
  });
  const since = packetsFromNow(client);
  await page.click('#probe');
  await page.keyboard.type('3');
  await page.click('#log');
  await page.keyboard.press('4');
  await client.until(() => since().includes('K4'), 'K4 after the text field');
  assert.equal(await page.locator('#probe').inputValue(), '3');
  assert.ok(!since().includes('K3'), `the 3 typed into the field reached the terminal: ${since()}`);

  // Every other key, each listed in the legend.
  const legend = await page.locator('#legend kbd').allTextContents();
  for (const k of KEYBOARD) {
    assert.ok(legend.includes(k.legend), `the legend lists ${k.legend}: ${legend}`);
    const since = packetsFromNow(client);
    await page.keyboard.press(k.key);
    await client.until(() => since().includes(k.packet), `${k.packet} for the keyboard's ${k.key}`);
  }

  // The volume box as the server reports it, and gone at a negative level.
  client.send('B', '\x03\x05');
  await page.locator('#st-volume[data-volume="5"]', {hasText: 'box at level 5'}).waitFor({timeout: WAIT});
  client.send('B', '\x03\xff');
  await page.locator('#st-volume[data-volume="none"]', {hasText: 'no box'}).waitFor({timeout: WAIT});

  assert.deepEqual(pageErrors, []);
});

test('the page greys the terminal while the server or the simulator is stopped', {timeout: 60000}, async (t) => {
  const sim = startSimulator();
  stopAfter(t, sim);
  const {url} = await sim.started;
  const port = Number(new URL(url).port);
  const {page, pageErrors} = await openPage(t, url);
  const note = page.locator('#down-title');
  const greyed = () => page.locator('.bezel').evaluate((el) => getComputedStyle(el).filter);

  // The server ends on its own: the page says so until it is restarted.
  process.kill(await page.evaluate(() => window.uisvrSim.pid), 'SIGKILL');
  await page.locator('#phone[data-down="server"]').waitFor({state: 'attached', timeout: WAIT});
  assert.equal(await note.textContent(), 'Server stopped');
  assert.match(await greyed(), /grayscale\(1\)/);
  await page.click('#restart');
  await page.locator('#st-server', {hasText: /^running, pid \d+, boot 2$/}).waitFor({timeout: WAIT});
  await page.locator('#phone:not([data-down])').waitFor({state: 'attached', timeout: WAIT});
  assert.equal(await greyed(), 'none');

  // The simulator stops: the page says so, and comes back with the next one
  // on the same port.
  sim.child.kill('SIGTERM');
  assert.equal((await sim.exited).code, 0, `uisvr-sim stopped cleanly:\n${sim.output()}`);
  await page.locator('#phone[data-down="sim"]').waitFor({state: 'attached', timeout: WAIT});
  assert.equal(await note.textContent(), 'Simulator stopped');
  assert.match(await greyed(), /grayscale\(1\)/);
  const next = startSimulator(port);
  stopAfter(t, next);
  await next.started;
  await page.locator('#st-server', {hasText: /^running, pid \d+, boot 1$/}).waitFor({timeout: WAIT});
  await page.locator('#phone:not([data-down])').waitFor({state: 'attached', timeout: WAIT});
  assert.equal(await page.locator('#st-link').textContent(), 'live');

  assert.deepEqual(pageErrors, []);
});

test('the page shows keys pressed elsewhere, and the server\'s debug lines only when asked', {timeout: 60000}, async (t) => {
  const sim = startSimulator();
  stopAfter(t, sim);
  const {root, url} = await sim.started;
  const {page, pageErrors} = await openPage(t, url);
  const client = await connectClient(t, root);
  const route = async (path) => assert.equal(await postTo(url, path), 204, path);

  // The server's debug lines are there (a screen's frame trace), hidden
  // behind their own box, which is off at first; shown, each says its level.
  client.send('i', PROMPT);
  const debugBox = page.locator('#filters input[data-kind="debug"]');
  const trace = page.locator('#log .kind-debug', {hasText: ': sync fb'}).first();
  await trace.waitFor({state: 'attached', timeout: WAIT});
  assert.equal(await debugBox.isChecked(), false);
  assert.equal(await trace.isVisible(), false, 'a debug line shown with the box off');
  await debugBox.check();
  await trace.waitFor({state: 'visible', timeout: WAIT});
  assert.equal(await trace.locator('.lvl').textContent(), 'trace');
  // The dim step (3 s at ten times) brings the panel's lock notice, level 4.
  const notice = page.locator('#log .kind-debug', {hasText: 'lock=0'}).first();
  await notice.waitFor({state: 'visible', timeout: WAIT});
  assert.equal(await notice.locator('.lvl').textContent(), 'L4');
  await debugBox.uncheck();
  await notice.waitFor({state: 'hidden', timeout: WAIT});

  // Only real errors are red: the simulator's own lines are not, a refused request is.
  const colour = (line) => line.locator('.text').evaluate((el) => getComputedStyle(el).color);
  assert.equal(await postTo(url, '/key/tap?key=2', {Origin: 'https://elsewhere.example'}), 403);
  const refused = page.locator('#log .src-sim', {hasText: 'refused POST /key/tap'}).first();
  await refused.waitFor({timeout: WAIT});
  assert.equal(await colour(refused), ERROR_COLOUR);
  const started = page.locator('#log .src-sim', {hasText: 'server started'}).first();
  assert.notEqual(await colour(started), ERROR_COLOUR, 'the simulator\'s start in the error colour');

  // A key pressed through the routes is down on the page until released.
  await route('/key/press?key=2');
  await page.locator('[data-key="d2"][data-held]').waitFor({state: 'attached', timeout: WAIT});
  assert.match(await page.locator('#st-keys').textContent(), /^holding '2'/);
  await route('/key/release?key=2');
  await page.locator('[data-key="d2"]:not([data-held])').waitFor({state: 'attached', timeout: WAIT});
  // A tap: its press in the log flashes the key, and the status names it.
  const presses = Number(await page.locator('[data-key="d5"]').getAttribute('data-presses') ?? 0);
  await route('/key/tap?key=5');
  await page.locator(`[data-key="d5"][data-presses="${presses + 1}"]`).waitFor({state: 'attached', timeout: WAIT});
  assert.equal(await page.locator('#st-keys').textContent(), 'none held · last \'5\'');
  await client.until(() => client.packets.includes('K5'), 'K5 from the tap');

  // The reset key held through the routes: the page counts down the 11 s of
  // the server's clock and says "release now"; released then, the terminal
  // resets and reboots.
  const reset = page.locator('[data-key="reset"]');
  await route('/key/press?key=reset');
  await page.locator('[data-key="reset"][data-hold="holding"]', {hasText: /^hold \d+ s/}).waitFor({timeout: WAIT});
  await page.locator('[data-key="reset"][data-hold="ready"]', {hasText: 'release now'})
      .waitFor({timeout: 4 * 11000 / CLOCK_SPEED});
  await route('/key/release?key=reset');
  await page.locator('#log .src-svcctl', {hasText: 'received "start reboot"'}).waitFor({timeout: WAIT});
  await page.locator('#st-server', {hasText: /^running, pid \d+, boot 2$/}).waitFor({timeout: WAIT});
  assert.equal(await reset.getAttribute('data-hold'), null, 'the released key shows no hold');
  assert.equal(await reset.locator('.main').textContent(), 'Reset');

  assert.deepEqual(pageErrors, []);
});
