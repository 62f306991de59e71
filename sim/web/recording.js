// The page's recordings (docs/recording.md): the Record button, which starts
// a recording through POST /record/start (the terminal restarts and is
// recorded from its start) and, pressed again, ends it through POST
// /record/stop and downloads the file; the clock's steps, shown on the
// manual clock that a recording needs; and the viewer, which opens a
// recording file and steps through its frames one by one, with each step's
// input (a key, a client's bytes, a clock step) and outputs (packets, FIFO
// bytes, device requests) beside the panel.
//
// Loaded after app.js: it takes the keys' names from app.js's byCode.
'use strict';

const pageRecording = (() => {
  const PANEL_BYTES = 160 * 128 * 3;
  const SHOWN_BYTES = 60;  // of a client's bytes in a step's line
  const CLOCK_STEPS = [1000, 30000];
  const el = (id) => document.getElementById(id);

  // ------------------------------------------------------------ the file

  const INPUTS = {1: 'boot', 2: 'key', 3: 'connect', 4: 'send', 5: 'close', 6: 'clock'};
  const OUTPUTS = {16: 'frame', 17: 'device', 18: 'packet', 19: 'fifo', 20: 'hangup'};

  const CRC_TABLE = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // An event's fields after its kind and clock.
  function eventFields(e, v, at, end) {
    const u32 = () => { const x = v.getUint32(at, true); at += 4; return x; };
    const i32 = () => { const x = v.getInt32(at, true); at += 4; return x; };
    const rest = () => new Uint8Array(v.buffer, v.byteOffset + at, end - at);
    switch (e.kind) {
      case 1: break;
      case 2: e.code = v.getUint8(at); break;
      case 3: case 5: case 20: e.conn = u32(); break;
      case 4: case 18: e.conn = u32(); e.bytes = rest(); break;
      case 6: e.ms = Number(v.getBigInt64(at, true)); break;
      case 16: Object.assign(e, {blob: u32(), op: u32(), request: u32(), result: i32(), err: i32()}); break;
      case 17:
        e.device = v.getUint8(at++);
        Object.assign(e, {op: u32(), request: u32(), result: i32(), err: i32()});
        e.bytes = rest();
        break;
      case 19: e.bytes = rest(); break;
      default: throw new Error(`an event of unknown kind ${e.kind}`);
    }
    return e;
  }

  // The recording in `buffer`: {notes, blobs, events}; throws an Error
  // naming the byte offset of what is wrong, as the server's reader does.
  async function parse(buffer) {
    const bytes = new Uint8Array(buffer);
    const v = new DataView(buffer);
    const magic = 'UISVREC\n';
    if (bytes.length < 12 || [...magic].some((c, i) => bytes[i] !== c.charCodeAt(0)))
      throw new Error('offset 0: not a recording');
    const version = v.getUint32(8, true);
    if (version !== 1) throw new Error(`offset 8: format version ${version} is newer than this page's (1)`);
    const r = {notes: [], blobs: [], events: []};
    for (let at = 12; ;) {
      if (at + 5 > bytes.length) throw new Error(`offset ${at}: truncated: no record where one must be`);
      const type = String.fromCharCode(bytes[at]);
      const n = v.getUint32(at + 1, true);
      if (at + 9 + n > bytes.length)
        throw new Error(`offset ${at}: truncated: a record of ${n} bytes and its checksum, ${bytes.length - at - 5} bytes left`);
      if (crc32(bytes.subarray(at, at + 5 + n)) !== v.getUint32(at + 5 + n, true))
        throw new Error(`offset ${at}: the record's checksum does not match: the file was altered`);
      const p = at + 5;
      try {
        if (type === 'Z') return r;
        if (type === 'M') {
          const text = new TextDecoder().decode(bytes.subarray(p, p + n));
          const zero = text.indexOf('\0');
          r.notes.push([text.slice(0, zero), text.slice(zero + 1)]);
        } else if (type === 'B') {
          r.blobs.push(await inflate(bytes.subarray(p + 4, p + n)));
        } else if (type === 'E') {
          r.events.push(eventFields({kind: v.getUint8(p), clock: Number(v.getBigInt64(p + 1, true))}, v, p + 9, p + n));
        }
      } catch (e) {
        throw new Error(`offset ${at}: ${e.message}`);
      }
      at += 9 + n;
    }
  }

  // Steps: an input and the outputs that follow it; the frames, each with
  // its step.
  function stepsOf(r) {
    const steps = [], frames = [];
    for (const e of r.events) {
      if (INPUTS[e.kind]) steps.push({input: e, outputs: [], frames: []});
      else if (steps.length) {
        const s = steps[steps.length - 1];
        s.outputs.push(e);
        if (e.kind === 16 && r.blobs[e.blob]?.length === PANEL_BYTES) {
          s.frames.push(frames.length);
          frames.push({step: steps.length - 1, bytes: r.blobs[e.blob]});
        }
      }
    }
    return {steps, frames};
  }

  // ---------------------------------------------------------- their text

  // Bytes with the non-printing ones as \xHH.
  function printable(bytes, max = SHOWN_BYTES) {
    let out = '';
    for (const b of bytes.subarray(0, max)) {
      out += b === 10 ? '\\n' : b >= 32 && b < 127 ? String.fromCharCode(b) : `\\x${b.toString(16).padStart(2, '0')}`;
    }
    return bytes.length > max ? `${out}… (${bytes.length} bytes)` : out;
  }

  function keyText(code) {
    const k = byCode.get(code & ~RELEASE);
    const name = k ? ` ${k.label || k.title || ''} '${k.ch}'`.replace('  ', ' ') : '';
    return `key ${code & RELEASE ? 'release' : 'press'} 0x${code.toString(16).padStart(2, '0')}${name}`;
  }

  function inputText(e) {
    switch (e.kind) {
      case 1: return 'the server starts';
      case 2: return keyText(e.code);
      case 3: return `client ${e.conn} connects`;
      case 4: return `client ${e.conn} sends "${printable(e.bytes)}"`;
      case 5: return `client ${e.conn} closes`;
      default: return `the clock moves on ${e.ms} ms`;
    }
  }

  // The outputs of a step that a person follows: packets, the FIFO, the
  // closed clients, and how many frames and other requests.
  function outputLines(s) {
    const lines = [];
    let requests = 0;
    for (const e of s.outputs) {
      if (e.kind === 18) lines.push(['packet', `client ${e.conn} receives "${printable(e.bytes)}"`]);
      else if (e.kind === 19) lines.push(['fifo', `the FIFO receives "${printable(e.bytes)}"`]);
      else if (e.kind === 20) lines.push(['hangup', `the server closes client ${e.conn}`]);
      else if (e.kind === 17) requests++;
    }
    if (s.frames.length) lines.unshift(['frames', `${s.frames.length} frame${s.frames.length > 1 ? 's' : ''}`]);
    if (requests) lines.push(['device', `${requests} other device request${requests > 1 ? 's' : ''}`]);
    return lines;
  }

  // ---------------------------------------------------------- the viewer

  const view = {steps: [], frames: [], at: -1, name: ''};
  // For tests and the console.
  window.uisvrViewer = view;
  let dialog, canvas, image, list;

  function build() {
    dialog = document.createElement('dialog');
    dialog.id = 'viewer';
    dialog.innerHTML = `
      <div class="viewer-head"><h2 id="v-title"></h2><button id="v-close" type="button" class="small">Close</button></div>
      <div class="viewer-body">
        <div class="viewer-left">
          <canvas id="v-panel" width="160" height="128" aria-label="The recorded panel"></canvas>
          <div class="viewer-nav">
            <button id="v-first" type="button" title="First frame (Home)">◀◀</button>
            <button id="v-prev" type="button" title="Previous frame (Page Up)">◀ frame</button>
            <span id="v-pos"></span>
            <button id="v-next" type="button" title="Next frame (Page Down)">frame ▶</button>
            <button id="v-last" type="button" title="Last frame (End)">▶▶</button>
          </div>
          <div id="v-step" class="viewer-step" aria-live="polite"></div>
        </div>
        <ol id="v-steps" class="viewer-steps" aria-label="The recording's steps"></ol>
      </div>`;
    document.body.append(dialog);
    canvas = el('v-panel');
    image = canvas.getContext('2d').createImageData(160, 128);
    list = el('v-steps');
    el('v-close').addEventListener('click', () => dialog.close());
    el('v-first').addEventListener('click', () => show(0));
    el('v-prev').addEventListener('click', () => show(view.at - 1));
    el('v-next').addEventListener('click', () => show(view.at + 1));
    el('v-last').addEventListener('click', () => show(view.frames.length - 1));
    // While the viewer is open, keys are its own, not the terminal's: taken
    // before app.js's (which listens on the document). A release goes on,
    // so that a key held before it opened is let go.
    window.addEventListener('keydown', (e) => {
      if (!dialog.open) return;
      e.stopPropagation();
      const to = {PageUp: view.at - 1, PageDown: view.at + 1, Home: 0, End: view.frames.length - 1}[e.key];
      if (to === undefined) return;
      e.preventDefault();
      show(to);
    }, true);
  }

  function stepItem(s, n) {
    const li = document.createElement('li');
    li.dataset.step = String(n + 1);
    const head = document.createElement('div');
    head.className = `v-input v-kind-${INPUTS[s.input.kind]}`;
    head.textContent = `${s.input.clock} ms  ${inputText(s.input)}`;
    li.append(head);
    for (const [kind, text] of outputLines(s))
      li.append(Object.assign(document.createElement('div'), {className: `v-out v-out-${kind}`, textContent: text}));
    // The step's first frame, or the last one before it.
    li.addEventListener('click', () => {
      let f = s.frames.length ? s.frames[0] : 0;
      if (!s.frames.length) for (let i = 0; i < view.frames.length && view.frames[i].step < n; i++) f = i;
      show(f);
    });
    return li;
  }

  // Shows frame `i` (held within the recording's frames) and its step.
  function show(i) {
    if (!view.frames.length) return;
    view.at = Math.min(Math.max(i, 0), view.frames.length - 1);
    const f = view.frames[view.at];
    const px = image.data;
    for (let s = 0, o = 0; s < PANEL_BYTES; s += 3, o += 4) {
      px[o] = expand(f.bytes[s]);
      px[o + 1] = expand(f.bytes[s + 1]);
      px[o + 2] = expand(f.bytes[s + 2]);
      px[o + 3] = 255;
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
    const s = view.steps[f.step];
    el('v-pos').textContent = `frame ${view.at + 1} of ${view.frames.length}, step ${f.step + 1} of ${view.steps.length}`;
    const box = el('v-step');
    box.replaceChildren(Object.assign(document.createElement('div'), {
      className: 'v-input', textContent: `step ${f.step + 1}, at ${s.input.clock} ms: ${inputText(s.input)}`}));
    for (const [kind, text] of outputLines(s))
      box.append(Object.assign(document.createElement('div'), {className: `v-out v-out-${kind}`, textContent: text}));
    for (const li of list.querySelectorAll('[aria-current]')) li.removeAttribute('aria-current');
    const li = list.children[f.step];
    li.setAttribute('aria-current', 'step');
    li.scrollIntoView({block: 'nearest'});
  }

  async function open(file) {
    try {
      const r = await parse(await file.arrayBuffer());
      Object.assign(view, stepsOf(r), {name: file.name, notes: r.notes});
    } catch (e) {
      say(`${file.name}: ${e.message}`, 'error');
      return;
    }
    if (!dialog) build();
    const noted = (key) => (view.notes.find(([k]) => k === key) || [])[1];
    const made = [noted('made-by'), noted('test'), noted('recorded-at')].filter(Boolean).join(', ');
    el('v-title').textContent = `${file.name}: ${view.steps.length} steps, ${view.frames.length} frames` +
                                (made ? ` (${made})` : '');
    list.replaceChildren(...view.steps.map(stepItem));
    dialog.showModal();
    view.at = -1;
    show(0);
    if (!view.frames.length) el('v-pos').textContent = 'no frames';
  }

  // ------------------------------------------------- recording and clock

  let recordingNow = false;
  function say(text, kind = '') {
    const note = el('record-note');
    note.textContent = text;
    note.dataset.kind = kind;
  }
  function showRecording(on) {
    recordingNow = on;
    const button = el('record');
    button.dataset.recording = on ? 'on' : 'off';
    button.textContent = on ? 'Stop and download' : 'Record';
  }

  function download(blob) {
    const a = document.createElement('a');
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
    a.href = URL.createObjectURL(blob);
    a.download = `uisvr-session-${stamp}.uirec`;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  async function toggle() {
    const button = el('record');
    button.disabled = true;
    try {
      if (!recordingNow) {
        say('restarting the terminal to record from its start…');
        const res = await fetch('/record/start', {method: 'POST'});
        const text = (await res.text()).trim();
        if (res.ok) {
          showRecording(true);
          say('recording: keys, clock steps and clients from the server\'s start', 'on');
        } else {
          // One that runs already (uisvr-sim --record FILE, a script) is
          // stopped here.
          if (res.status === 409 && /runs already/.test(text)) {
            showRecording(true);
            say('a recording runs already (uisvr-sim --record, or another page): Stop and download ends it', 'on');
          } else {
            say(text, 'error');
          }
        }
      } else {
        const res = await fetch('/record/stop', {method: 'POST'});
        if (res.ok) {
          const blob = await res.blob();
          download(blob);
          say(`recording downloaded (${blob.size} bytes): uisvr-replay FILE replays it`);
        } else {
          say((await res.text()).trim(), 'error');
        }
        showRecording(false);
      }
    } catch (e) {
      say(`the simulator did not answer: ${e.message}`, 'error');
    } finally {
      button.disabled = false;
    }
  }

  async function advance(ms) {
    try {
      const res = await fetch(`/clock/advance?ms=${ms}`, {method: 'POST'});
      if (!res.ok) return say((await res.text()).trim(), 'error');
      el('clock-now').textContent = `${(await res.json()).clockMs} ms`;
    } catch (e) {
      say(`the simulator did not answer: ${e.message}`, 'error');
    }
  }

  // The clock's steps on the manual clock only: the state says which, on
  // each state event (app.js writes the status then).
  function watchClock() {
    const steps = el('clock-steps');
    const apply = () => { steps.hidden = !window.uisvrSim.manualClock; };
    new MutationObserver(apply).observe(el('st-clock'), {childList: true, characterData: true, subtree: true});
    apply();
  }

  function init() {
    el('record').addEventListener('click', toggle);
    const file = el('recording-file');
    el('open-recording').addEventListener('click', () => file.click());
    file.addEventListener('change', () => {
      if (file.files.length) open(file.files[0]);
      file.value = '';
    });
    const steps = el('clock-steps');
    for (const ms of CLOCK_STEPS) {
      const b = Object.assign(document.createElement('button'), {type: 'button', className: 'small',
        textContent: `+${ms / 1000} s`, title: `Move the server's clock on ${ms / 1000} s`});
      b.dataset.ms = String(ms);
      b.addEventListener('click', () => advance(ms));
      steps.insertBefore(b, el('clock-now'));
    }
    watchClock();
    showRecording(false);
  }

  init();
  return {parse, stepsOf, open};
})();
