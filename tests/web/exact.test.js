// Every demo patch rendered by the WebAssembly engine equals `vorla render` of
// the same patch from the native build: the same WAV format, rate and length,
// and the same samples, compared one by one as the Windows comparison
// compares (tests/crossplatform/scenario_table.cpp):
//
// - exact for patches whose modules call no C library function that may round
//   differently (durvane, koptra, morvet, ovenda and vimbel in the demos);
// - within 1e-5 x max(1, |sample|) in sample values for patches with
//   ruzoduru, whose sines, cosines, powers and tangents come from a different
//   libm in WebAssembly (musl's, not glibc's), and whose native build flushes
//   subnormal floats to zero (x86 FTZ/DAZ, which WebAssembly lacks). Measured:
//   at most 4.8e-7 (vimbel-modulation), a few 24-bit steps.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const {loadEngine, readWav, root, nativeVorla} = require('./engine.js');

const kMathTolerance = 1e-5;
const examples = fs.readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.json')).sort();

// A sample of a WAV file in sample values (full scale 1.0).
function sampleValue(wav, i) {
  if (wav.format === 3) return wav.samples[i];
  return wav.samples[i] / (wav.bits === 16 ? 32768 : 8388608);
}

test('the web build renders every demo patch as vorla render does', async (t) => {
  assert.ok(fs.existsSync(nativeVorla), `no native vorla at ${nativeVorla} (cmake --build --preset native)`);
  assert.ok(examples.length >= 6, 'the demo patches are there');
  const engine = await loadEngine();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vorla-web-exact-'));
  t.after(() => fs.rmSync(scratch, {recursive: true, force: true}));

  for (const name of examples) {
    await t.test(name, (st) => {
      const patchPath = path.join(root, 'examples', name);
      const patchText = fs.readFileSync(patchPath, 'utf8');
      const nativePath = path.join(scratch, name.replace(/\.json$/, '.wav'));
      execFileSync(nativeVorla, ['render', patchPath, '-o', nativePath], {stdio: 'pipe'});
      const native = readWav(fs.readFileSync(nativePath));
      const webBytes = engine.renderWav(patchText);
      assert.ok(webBytes, `the engine renders ${name}: ${engine.error()}`);
      const web = readWav(webBytes);

      for (const key of ['format', 'channels', 'rate', 'bits'])
        assert.strictEqual(web[key], native[key], `${name}: the same ${key}`);
      assert.strictEqual(web.samples.length, native.samples.length, `${name}: the same length`);
      const usesLibm = JSON.parse(patchText).modules.some((m) => m.library === 'ruzoduru');
      const tolerance = usesLibm ? kMathTolerance : 0;
      let differing = 0;
      let beyond = 0;
      let first = -1;
      let largest = 0;
      for (let i = 0; i < native.samples.length; ++i) {
        if (Object.is(native.samples[i], web.samples[i])) continue;
        ++differing;
        const a = sampleValue(native, i);
        const gap = Math.abs(a - sampleValue(web, i));
        largest = Math.max(largest, gap);
        if (gap <= tolerance * Math.max(1, Math.abs(a))) continue;
        if (first < 0) first = i;
        ++beyond;
      }
      st.diagnostic(`${name}: ${usesLibm ? `within ${tolerance}` : 'exact'}; ${differing} of ` +
                    `${native.samples.length} samples differ, largest gap ${largest.toExponential(2)}`);
      assert.strictEqual(beyond, 0,
                         `${name}: ${beyond} samples differ beyond ${usesLibm ? tolerance : 'exactness'} (first at ` +
                             `${first}: native ${native.samples[first]}, web ${web.samples[first]})`);
    });
  }
});
