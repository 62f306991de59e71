// A recording made on the simulator's page, in a real headless Chromium
// (Debian's): the Record button restarts the terminal and records; keys
// clicked on the page and the clock's steps go into it; pressed again, the
// button downloads the file, which uisvr-replay replays with every frame and
// packet equal. The page's viewer opens the same file and steps through its
// frames, with each step's key and packets beside the panel.
//
//   node --test tests/browser/     (./run test runs it; UISVR_BUILD=build)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const build = path.resolve(here, '../..', process.env.UISVR_BUILD || 'build');
const WAIT = 15000;  // safety bound of every wait

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir, name);
    if (fs.existsSync(file)) return file;
  }
  throw new Error(`${name} is not on PATH (Debian's package chromium)`);
}

// uisvr-sim with the demo and `args`, on a free port; resolves with its
// page's address once it has printed it.
function startSimulator(t, args) {
  const child = spawn(path.join(build, 'sim/uisvr-sim'),
      ['--port', '0', '--quiet', '--demo', path.join(build, 'examples/uisvr-demo'), ...args],
      {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  t.after(async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    await exited;
  });
  return new Promise((resolve, reject) => {
    const onData = (chunk) => {
      output += chunk;
      const page = /page (http:\/\/127\.0\.0\.1:\d+\/)/.exec(output);
      if (page) resolve(page[1]);
    };
    child.stdout.setEncoding('utf8').on('data', onData);
    child.stderr.setEncoding('utf8').on('data', onData);
    child.on('exit', () => reject(new Error(`uisvr-sim ended at start:\n${output}`)));
  });
}

async function openPage(t, url, downloads) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'uisvr-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath('chromium'),
    headless: true,
    acceptDownloads: true,
    downloadsPath: downloads,
    viewport: {width: 1280, height: 800},
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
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
  return {page, pageErrors};
}

// A key of the page's keypad, clicked; returns once the page's key requests
// (app.js's chain, `sending`) are answered: on the manual clock, once the
// server has done with them.
async function clickKey(page, key) {
  await page.click(`[data-key="${key}"]`);
  await page.evaluate(() => sending);
}

// Waits until the page's panel shows the demo's idle screen
// (examples/golden/idle.png) but for its time of day (rows 59 to 72), in a
// frame drawn after the page had drawn `drawn`.
async function waitForIdle(page, drawn) {
  const png = fs.readFileSync(path.join(here, '../../examples/golden/idle.png')).toString('base64');
  await page.evaluate(async (data) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const c = Object.assign(document.createElement('canvas'), {width: img.width, height: img.height});
    c.getContext('2d').drawImage(img, 0, 0);
    window.idleWanted = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  }, png);
  await page.waitForFunction((before) => {
    if (window.uisvrSim.drawn <= before) return false;
    const panel = document.getElementById('panel');
    const have = panel.getContext('2d').getImageData(0, 0, panel.width, panel.height).data;
    for (let i = 0; i < have.length; i += 4) {
      const row = Math.floor(i / 4 / panel.width);
      const same = [0, 1, 2].every((c) => have[i + c] === window.idleWanted[i + c]);
      if ((row < 59 || row > 72) && !same) return false;
    }
    return true;
  }, drawn, {timeout: WAIT, polling: 50});
}

// Stop and download: the file saved as `file`; its name as the page gave it.
async function stopAndDownload(page, file) {
  const downloaded = page.waitForEvent('download', {timeout: WAIT});
  await page.click('#record');
  const download = await downloaded;
  await download.saveAs(file);
  await page.locator('#record[data-recording="off"]').waitFor({timeout: WAIT});
  return download.suggestedFilename();
}

// uisvr-replay FILE: its exit status, and its output.
function replay(file) {
  const r = spawnSync(path.join(build, 'replay/uisvr-replay'), [file], {encoding: 'utf8', timeout: 60000});
  return {status: r.status, output: r.stdout + r.stderr};
}

// The panel canvas's pixels, as [r, g, b, ...].
const pixels = (page, selector) => page.locator(selector).evaluate((c) =>
  Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data).filter((_, i) => i % 4 !== 3));

test('a recording made on the page replays with uisvr-replay and steps through in its viewer', {timeout: 90000},
     async (t) => {
  const url = await startSimulator(t, ['--manual-clock']);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'uisvr-page-rec-'));
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, pageErrors} = await openPage(t, url, dir);
  await page.locator('#clock-steps:not([hidden])').waitFor({timeout: WAIT});

  // Record: the terminal restarts (boot 2) and the demo connects again.
  const drawn = await page.evaluate(() => window.uisvrSim.drawn);
  await page.click('#record');
  await page.locator('#record[data-recording="on"]').waitFor({timeout: WAIT});
  await page.locator('#st-server', {hasText: /boot 2$/}).waitFor({timeout: WAIT});
  await page.locator('#log .src-sim', {hasText: 'recording from the server\'s start'}).waitFor({timeout: WAIT});
  await waitForIdle(page, drawn);

  // The menu, its name entry, "b" by multi-tap (2 twice, committed after
  // a second), then the panel's dim step.
  for (const key of ['sel', 'right', 'sel', 'd2', 'd2']) await clickKey(page, key);
  await page.click('#clock-steps [data-ms="1000"]');
  await page.locator('#clock-now', {hasText: /^1000 ms$/}).waitFor({timeout: WAIT});
  await page.click('#clock-steps [data-ms="30000"]');
  await page.locator('#clock-now', {hasText: /^31000 ms$/}).waitFor({timeout: WAIT});
  await page.locator('#panel[data-look="dim"]').waitFor({state: 'attached', timeout: WAIT});

  const file = path.join(dir, 'page-session.uirec');
  assert.match(await stopAndDownload(page, file), /^uisvr-session-\d{8}-\d{6}\.uirec$/);
  const replayed = replay(file);
  assert.equal(replayed.status, 0, `uisvr-replay:\n${replayed.output}`);
  assert.match(replayed.output, /every frame and packet equal/);
  const listing = spawnSync(path.join(build, 'replay/uisvr-replay'), ['--list', file], {encoding: 'utf8'}).stdout;
  const steps = (listing.match(/^step \d+ /gm) || []).length;
  const frames = (listing.match(/^ +a panel frame$/gm) || []).length;
  assert.ok(steps > 10 && frames > 4, listing);

  // The viewer: as many steps and frames as the replay's reader finds; the
  // last frame is the one the live panel shows; a key's step names the key
  // and the packet the demo received for it.
  await page.setInputFiles('#recording-file', file);
  await page.locator('#viewer[open]').waitFor({timeout: WAIT}).catch(async (e) => {
    throw new Error(`${e.message}\nthe page says: ${await page.locator('#record-note').textContent()}`);
  });
  assert.deepEqual(await page.evaluate(() => [window.uisvrViewer.steps.length, window.uisvrViewer.frames.length]),
                   [steps, frames]);
  assert.match(await page.locator('#v-title').textContent(),
               new RegExp(`^page-session\\.uirec: ${steps} steps, ${frames} frames \\(uisvr-sim, `));
  await page.keyboard.press('End');
  await page.locator('#v-pos', {hasText: `frame ${frames} of ${frames}`}).waitFor({timeout: WAIT});
  assert.deepEqual(await pixels(page, '#v-panel'), await pixels(page, '#panel'));
  await page.click('#v-steps li:has-text("key press 0x11")');
  const step = await page.locator('#v-step').textContent();
  assert.match(step, /key press 0x11 OK 'S'/);
  assert.match(step, /client 1 receives "K0001S"/);
  await page.click('#v-prev');
  const before = await page.evaluate(() => window.uisvrViewer.at);
  await page.click('#v-next');
  assert.equal(await page.evaluate(() => window.uisvrViewer.at), before + 1);

  // Keys typed in the viewer are not the terminal's: the 5 reaches no
  // client, the 6 typed after it is closed does.
  await page.keyboard.press('5');
  await page.click('#v-close');
  await page.keyboard.press('6');
  await page.locator('#log .src-kbd', {hasText: 'press 0x41'}).waitFor({timeout: WAIT});
  assert.equal(await page.locator('#log .src-kbd', {hasText: 'press 0x42'}).count(), 0);

  // A file cut short is refused with its offset, as the replay's reader does.
  const bytes = fs.readFileSync(file);
  await page.setInputFiles('#recording-file', {name: 'cut.uirec', mimeType: 'application/octet-stream',
                                               buffer: bytes.subarray(0, bytes.length - 3)});
  await page.locator('#record-note[data-kind="error"]', {hasText: /^cut\.uirec: offset \d+: truncated/})
      .waitFor({timeout: WAIT});

  assert.deepEqual(pageErrors, []);
});

// On the real clock with --record FILE, a recording runs from the start:
// the page's Record button takes it over, and the file it downloads
// replays equal, as does FILE, which the stop writes too.
test('a recording on the real clock is stopped from the page', {timeout: 90000}, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'uisvr-page-rec-'));
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const url = await startSimulator(t, ['--record', path.join(dir, 'from-start.uirec')]);
  const {page, pageErrors} = await openPage(t, url, dir);
  assert.equal(await page.locator('#clock-steps').isHidden(), true, 'no clock steps on the real clock');

  await page.click('#record');
  await page.locator('#record[data-recording="on"]').waitFor({timeout: WAIT});
  assert.match(await page.locator('#record-note').textContent(), /runs already/);
  for (const key of ['sel', 'right']) await clickKey(page, key);
  await stopAndDownload(page, path.join(dir, 'downloaded.uirec'));

  const replayed = replay(path.join(dir, 'downloaded.uirec'));
  assert.equal(replayed.status, 0, `uisvr-replay:\n${replayed.output}`);
  assert.ok(fs.readFileSync(path.join(dir, 'from-start.uirec')).equals(fs.readFileSync(path.join(dir, 'downloaded.uirec'))),
            'FILE is not the recording the page downloaded');
  assert.deepEqual(pageErrors, []);
});
