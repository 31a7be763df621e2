// Every demo patch rendered by the WebAssembly engine equals `vorla render` of
// the same patch from the native build: the same WAV format, rate and length,
// and the same samples, compared one by one.
//
// Exact, except where the two builds' arithmetic may differ: the native
// ruzoduru flushes subnormal floats to zero while it runs (x86's FTZ/DAZ;
// WebAssembly has no such mode), so a filter ringing out towards silence may
// end differently there. Those differences lie below 1e-30 in sample value
// (far below a 24-bit PCM step); float files are compared with that bound,
// PCM files exactly.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const {loadEngine, readWav, root, nativeVorla} = require('./engine.js');

const kSubnormalBound = 1e-30;
const examples = fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.json')).sort();

test('the web build renders every demo patch as vorla render does', async (t) => {
  assert.ok(fs.existsSync(nativeVorla), `no native vorla at ${nativeVorla} (cmake --build --preset native)`);
  assert.ok(examples.length >= 6, 'the demo patches are there');
  const engine = await loadEngine();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vorla-web-exact-'));
  t.after(() => fs.rmSync(scratch, {recursive: true, force: true}));

  for (const name of examples) {
    await t.test(name, () => {
      const patchPath = path.join(root, 'examples', name);
      const nativePath = path.join(scratch, name.replace(/\.json$/, '.wav'));
      execFileSync(nativeVorla, ['render', patchPath, '-o', nativePath], {stdio: 'pipe'});
      const native = readWav(fs.readFileSync(nativePath));
      const webBytes = engine.renderWav(fs.readFileSync(patchPath, 'utf8'));
      assert.ok(webBytes, `the engine renders ${name}: ${engine.error()}`);
      const web = readWav(webBytes);

      for (const key of ['format', 'channels', 'rate', 'bits'])
        assert.strictEqual(web[key], native[key], `${name}: the same ${key}`);
      assert.strictEqual(web.samples.length, native.samples.length, `${name}: the same length`);
      const bound = native.format === 3 ? kSubnormalBound : 0;
      let differing = 0;
      let first = -1;
      let largest = 0;
      for (let i = 0; i < native.samples.length; ++i) {
        const a = native.samples[i];
        const b = web.samples[i];
        if (Object.is(a, b)) continue;
        const gap = Math.abs(a - b);
        if (gap <= bound) continue;
        if (first < 0) first = i;
        ++differing;
        largest = Math.max(largest, gap);
      }
      assert.strictEqual(differing, 0,
                         `${name}: ${differing} samples differ beyond ${bound} (first at ${first}: native ` +
                             `${native.samples[first]}, web ${web.samples[first]}; largest gap ${largest})`);
    });
  }
});
