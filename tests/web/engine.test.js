// The engine's C interface as the page uses it: bad patches, knobs, the
// keyboard, koptra's panel, and a patch changed in the engine and saved,
// rendered by the native vorla to the samples the engine played.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const {loadEngine, readWav, root, nativeVorla} = require('./engine.js');

const kBlock = 128;
const enginePromise = loadEngine();

// A small patch: an ovenda envelope, its gate and attack set, its output as
// the one audio channel.
const envelopePatch = JSON.stringify({
  sample_rate: 44100,
  block_size: 256,
  duration: 1.0,
  modules: [{name: 'env', library: 'ovenda', inputs: {gate: 0, a: 1}}],
  audio: {file: 'env.wav', channels: ['env.out']},
});

test('a broken patch or change names its place and changes nothing', async () => {
  const e = await enginePromise;
  const engine = e.open(envelopePatch, kBlock);
  assert.ok(engine > 0, e.error());
  assert.strictEqual(e.M._vorla_web_engine_run(engine, kBlock), 0);
  const before = e.patch(engine);

  const broken = [
    ['{\n  "duration": 1,\n  "modules": [ }', /patch\.json: line 3, column 16: not valid JSON/],
    [envelopePatch.replace('"a":1', '"attack":1'), /modules\[0\].*unknown pin; the inputs of "ovenda" are/],
    [envelopePatch.replace('"ovenda"', '"nothing"'), /nothing/],
    [envelopePatch.replace('"duration":1', '"duration":-1'), /duration/],
  ];
  for (const [text, message] of broken) {
    assert.strictEqual(e.open(text, kBlock), 0, `refused: ${text}`);
    assert.match(e.error(), message);
  }
  const refusedChanges = [
    () => e.withStrings(['env.out', 'env.nothing'], (f, t) => e.M._vorla_web_engine_connect(engine, f, t, 1)),
    () => e.withStrings(['env.out', 'env.a'], (f, t) => e.M._vorla_web_engine_disconnect(engine, f, t)),
    () => e.withStrings(['nobody'], (n) => e.M._vorla_web_engine_remove_module(engine, n)),
    () => e.withStrings(['env', 'ovenda'], (n, l) => e.M._vorla_web_engine_add_module(engine, n, l)),
    () => e.M._vorla_web_engine_set_value(engine, 0, 6, 1),  // an output
    () => e.M._vorla_web_engine_run(engine, kBlock + 1),
  ];
  for (const change of refusedChanges) {
    assert.ok(change() < 0, `refused: ${change}`);
    assert.strictEqual(e.patch(engine), before);
  }
  assert.strictEqual(e.M._vorla_web_engine_run(engine, kBlock), 0, 'the engine still runs');
  e.M._vorla_web_engine_close(engine);
  assert.strictEqual(e.M._vorla_web_engine_run(engine, kBlock), -2, 'a closed engine is gone');
});

test('a knob reaches the input as the patch reader reads it; NaN and infinities pass through', async () => {
  const e = await enginePromise;
  const engine = e.open(envelopePatch, kBlock);
  const a = 1;
  const cases = [[2.5, Math.fround(0.25)], [-7, Math.fround(-0.7)], [NaN, NaN], [Infinity, Infinity],
                 [-Infinity, -Infinity], [1e30, Math.fround(1e29)]];
  for (const [tenths, sample] of cases) {
    assert.strictEqual(e.M._vorla_web_engine_set_value(engine, 0, a, tenths), 0, e.error());
    assert.strictEqual(e.M._vorla_web_engine_run(engine, kBlock), 0, e.error());
    const input = e.pin(engine, 0, a, kBlock);
    assert.ok(input.every((v) => Object.is(v, sample)), `${tenths} tenths give ${sample}, not ${input[0]}`);
  }
  // The saved patch holds the last finite value.
  assert.strictEqual(JSON.parse(e.patch(engine)).modules[0].inputs.a, 1e30);
  // An input the patch does not set takes the knob by a rebuild.
  assert.strictEqual(e.M._vorla_web_engine_set_value(engine, 0, 2, 3), 0, e.error());
  assert.strictEqual(JSON.parse(e.patch(engine)).modules[0].inputs.d, 3);
  assert.strictEqual(e.M._vorla_web_engine_run(engine, kBlock), 0);
  assert.ok(e.pin(engine, 0, 2, kBlock).every((v) => v === Math.fround(0.3)));
  e.M._vorla_web_engine_close(engine);
});

test('the keyboard plays gate, pitch and amp by the last-note rule', async () => {
  const e = await enginePromise;
  const patch = JSON.stringify({
    sample_rate: 44100, block_size: 128, duration: 10,
    modules: [{name: 'env', library: 'ovenda', inputs: {a: 0, d: 2, s: 5, r: 2}},
              {name: 'voice', library: 'ruzoduru', inputs: {pitch: 5}}],
    audio: {file: 'x.wav', channels: ['env.out']},
  });
  const engine = e.open(patch, kBlock);
  assert.ok(engine > 0, e.error());
  const [gate, amp, out, pitch] = [0, 5, 6, 1];
  const key = (module, note, velocity) => {
    assert.strictEqual(e.M._vorla_web_engine_note(engine, module, note, velocity), 0, e.error());
    assert.strictEqual(e.M._vorla_web_engine_run(engine, kBlock), 0, e.error());
  };
  const gateIs = (first, rest) => {
    const g = e.pin(engine, 0, gate, kBlock);
    assert.strictEqual(g[0], first);
    assert.ok(g.subarray(1).every((v) => v === rest), `gate ${g.subarray(0, 4)}`);
  };

  key(0, 60, 127);          // the first key: the gate rises (the env's inputs got settings by a rebuild)
  gateIs(1, 1);
  assert.ok(e.pin(engine, 0, amp, kBlock).every((v) => v === 1));
  key(0, 62, 64);           // a second key while the first is held: retrigger, one sample down
  gateIs(0, 1);
  assert.ok(e.pin(engine, 0, amp, kBlock).every((v) => v === Math.fround(64 / 127)));
  key(0, 62, 0);            // releasing it returns to the held key, no retrigger
  gateIs(1, 1);
  key(0, 60, 0);            // the last key released: the gate closes, the envelope ends
  gateIs(0, 0);
  for (let i = 0; i < 44100 * 3 / kBlock; ++i) e.M._vorla_web_engine_run(engine, kBlock);
  assert.ok(e.pin(engine, 0, out, kBlock).every((v) => Math.abs(v) < 1e-4), 'the envelope has ended');

  // Note 69 plays the pitch knob (0.5: 440 Hz); note 81 an octave (0.1) above.
  for (const [note, expected] of [[69, Math.fround(0.5)], [81, Math.fround(Math.fround(0.5) + Math.fround(12 / 120))]]) {
    key(1, note, 100);
    assert.ok(e.pin(engine, 1, pitch, kBlock).every((v) => v === expected), `note ${note}`);
    key(1, note, 0);
  }
  for (const bad of [[0, 128, 1], [0, 60, 128], [0, -1, 1]])
    assert.ok(e.M._vorla_web_engine_note(engine, ...bad) < 0, `refused: ${bad}`);
  e.M._vorla_web_engine_close(engine);
});

test("koptra's panel draws the trail from its module's messages", async () => {
  const e = await enginePromise;
  const engine = e.open(fs.readFileSync(path.join(root, 'examples', 'koptra-scope.json'), 'utf8'), kBlock);
  assert.ok(engine > 0, e.error());
  const scope = e.info(engine).modules.findIndex((m) => m.name === 'scope');
  const panel = e.withStrings(['koptra'], (name) => e.M._vorla_web_panel_open(name, 0, 0));
  assert.ok(panel > 0, e.error());
  const [width, height] = [e.M._vorla_web_panel_width(panel), e.M._vorla_web_panel_height(panel)];
  assert.deepStrictEqual([width, height], [100, 100], 'the size the panel asks for');
  let messages = 0;
  for (let i = 0; i < 44100 / kBlock; ++i) {
    assert.strictEqual(e.M._vorla_web_engine_run(engine, kBlock), 0, e.error());
    const bytes = e.panelMessages(engine, scope);
    messages += bytes.length > 0 ? 1 : 0;
    assert.strictEqual(e.withBytes(bytes, (p, n) => e.M._vorla_web_panel_deliver(panel, p, n)), 0, e.error());
    // What the panel says goes back to the module.
    const back = e.M._vorla_web_panel_messages_size(panel);
    const reply = e.bytes(e.M._vorla_web_panel_messages(panel), back);
    assert.strictEqual(e.withBytes(reply, (p, n) => e.M._vorla_web_engine_panel_post(engine, scope, p, n)), 0);
    if (i % 16 === 0) e.M._vorla_web_panel_paint(panel, 1);
  }
  assert.ok(messages > 0, 'the module sent its panel messages');
  e.M._vorla_web_panel_paint(panel, 1);
  const pixels = e.bytes(e.M._vorla_web_panel_pixels(panel), width * height * 4);
  let lit = 0;
  for (let i = 0; i < pixels.length; i += 4) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0 ? 1 : 0;
  assert.ok(lit > 100, `the trail is drawn (${lit} lit pixels)`);
  assert.ok(e.withBytes(new Uint8Array([1, 0, 0, 0, 99, 0, 0, 0]), (p, n) => e.M._vorla_web_panel_deliver(panel, p, n)) < 0,
            'a message longer than its bytes is refused');
  e.M._vorla_web_panel_close(panel);
  e.M._vorla_web_engine_close(engine);
});

test('a patch changed in the engine and saved renders natively to the samples the engine played', async (t) => {
  const e = await enginePromise;
  const engine = e.open(fs.readFileSync(path.join(root, 'examples', 'envelopes.json'), 'utf8'), kBlock);
  assert.ok(engine > 0, e.error());
  assert.strictEqual(e.withStrings(['ovenda.out', 'morvet.amp'], (f, to) => e.M._vorla_web_engine_connect(engine, f, to, 0.5)), 0, e.error());
  assert.strictEqual(e.M._vorla_web_engine_set_value(engine, 1, 1, 1.5), 0, e.error());  // morvet's a
  const info = e.info(engine);
  const played = info.channels.map(() => new Float32Array(info.total_frames));
  for (let done = 0; done < info.total_frames; done += kBlock) {
    const count = Math.min(kBlock, info.total_frames - done);
    assert.strictEqual(e.M._vorla_web_engine_run(engine, count), 0, e.error());
    played.forEach((channel, c) => channel.set(e.channel(engine, c, count), done));
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vorla-web-saved-'));
  t.after(() => fs.rmSync(scratch, {recursive: true, force: true}));
  const saved = JSON.parse(e.patch(engine));
  assert.strictEqual(saved.block_size, kBlock);
  saved.plots = [];
  fs.writeFileSync(path.join(scratch, 'saved.json'), JSON.stringify(saved));
  execFileSync(nativeVorla, ['render', path.join(scratch, 'saved.json'), '-o', path.join(scratch, 'saved.wav')]);
  const native = readWav(fs.readFileSync(path.join(scratch, 'saved.wav')));
  assert.strictEqual(native.format, 3);
  let differing = 0;
  for (let i = 0; i < native.samples.length; ++i)
    if (!Object.is(native.samples[i], played[i % played.length][Math.floor(i / played.length)])) ++differing;
  assert.strictEqual(native.samples.length, info.total_frames * played.length);
  assert.strictEqual(differing, 0);
  e.M._vorla_web_engine_close(engine);
});
