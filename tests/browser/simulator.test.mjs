// The simulator's page in a real headless Chromium (Debian's, never a
// downloaded one), driven by Playwright: keys clicked on the page reach a
// client of the server, the panel on the page shows exactly the screen the
// server drew, the panel dims and goes dark on the server's countdown (a
// fast clock), and an 11-second hold of the reset key runs the factory
// reset and reboots the terminal. It also takes a picture of the page, into
// build/test-output/simulator.png, or the file UISVR_SIM_PICTURE names
// (./run pictures makes the README's that way).
//
//   node --test tests/browser/     (./run test runs it; UISVR_BUILD=build)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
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

// uisvr-sim on a fresh temporary root and a free port; resolves with its
// root and page once it has printed them.
function startSimulator() {
  const binary = path.join(build, 'sim/uisvr-sim');
  if (!fs.existsSync(binary)) throw new Error(`no ${binary}: build first (./run build)`);
  const child = spawn(binary,
      ['--port', '0', '--quiet', '--clock-speed', String(CLOCK_SPEED)],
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

test('the page drives the terminal and shows what its panel shows', {timeout: 60000}, async (t) => {
  const sim = startSimulator();
  t.after(async () => {
    if (sim.child.exitCode === null) sim.child.kill('SIGTERM');
    await sim.exited;
  });
  const {root, url} = await sim.started;

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'uisvr-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath('chromium'),
    headless: true,
    viewport: {width: 1240, height: 960},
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

  // An application's input prompt, as in the golden frame tests/golden/input.png.
  const client = new Client(path.join(root, 'tmp/uisvr.0'));
  t.after(() => client.sock.destroy());
  await client.ready;
  const framesBefore = await page.evaluate(() => window.uisvrSim.frames);
  client.send('W');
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

  // The reset key held for 11 s of the server's clock (with a second to
  // spare: only whole seconds count), then the factory reset and reboot.
  const reset = page.locator('[data-key="reset"]');
  await reset.hover();
  await page.mouse.down();
  await page.locator('#log .src-kbd', {hasText: 'press 0x03'}).waitFor({timeout: WAIT});
  await page.waitForTimeout(12000 / CLOCK_SPEED);  // the length of the hold
  await page.mouse.up();
  await page.locator('#log .src-svcctl', {hasText: 'received "start reboot"'}).waitFor({timeout: WAIT});
  await client.until(() => client.closed, 'end of the connection when the server restarts');
  await page.locator('#st-server', {hasText: /^running, pid \d+, boot 2$/}).waitFor({timeout: WAIT});

  assert.deepEqual(pageErrors, []);
  await context.close();
  sim.child.kill('SIGTERM');
  const {code} = await sim.exited;
  assert.equal(code, 0, `uisvr-sim stopped cleanly:\n${sim.output()}`);
});
