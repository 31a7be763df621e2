// Loads the WebAssembly engine in node and wraps the C interface the tests
// use (web/engine/engine_api.h). The engine's path comes from VORLA_WEB_ENGINE
// (the build's site/vorla_engine.js); a missing engine fails the tests.
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const enginePath = process.env.VORLA_WEB_ENGINE || path.join(root, 'build-web', 'site', 'vorla_engine.js');
const nativeVorla = process.env.VORLA_NATIVE_BIN || path.join(root, 'build', 'bin', 'vorla');

async function loadEngine() {
  assert.ok(fs.existsSync(enginePath), `no WebAssembly engine at ${enginePath} (cmake --build --preset web)`);
  const M = await require(enginePath)();
  const text = (pointer) => (pointer ? M.UTF8ToString(pointer) : null);
  // Runs `body` with `strings` copied into the module's memory.
  const withStrings = (strings, body) => {
    const pointers = strings.map((s) => {
      const size = M.lengthBytesUTF8(s) + 1;
      const p = M._malloc(size);
      M.stringToUTF8(s, p, size);
      return p;
    });
    try {
      return body(...pointers);
    } finally {
      pointers.forEach((p) => M._free(p));
    }
  };
  const bytes = (pointer, size) => new Uint8Array(M.HEAPU8.buffer, pointer, size).slice();
  const floats = (pointer, count) => new Float32Array(M.HEAPF32.buffer, pointer, count).slice();
  return {
    M,
    error: () => text(M._vorla_web_error()),
    modules: () => JSON.parse(text(M._vorla_web_modules())),
    open: (patch, block) => withStrings([patch], (p) => M._vorla_web_engine_open(p, block)),
    info: (engine) => JSON.parse(text(M._vorla_web_engine_info(engine))),
    patch: (engine) => text(M._vorla_web_engine_patch(engine)),
    renderWav: (patch, output = 0) =>
      withStrings([patch], (p) => {
        const size = M._vorla_web_render_wav(p, output);
        return size > 0 ? Buffer.from(bytes(M._vorla_web_wav_bytes(), size)) : null;
      }),
    channel: (engine, c, frames) => floats(M._vorla_web_engine_channel(engine, c), frames),
    pin: (engine, module, pin, frames) => floats(M._vorla_web_engine_pin_samples(engine, module, pin), frames),
    panelMessages: (engine, module) =>
      bytes(M._vorla_web_engine_panel_bytes(engine, module), M._vorla_web_engine_panel_size(engine, module)),
    withBytes: (data, body) => {
      const p = M._malloc(Math.max(1, data.length));
      M.HEAPU8.set(data, p);
      try {
        return body(p, data.length);
      } finally {
        M._free(p);
      }
    },
    bytes,
    withStrings,
  };
}

// The format and samples of a WAV file: {format: 1 (PCM) or 3 (float),
// channels, rate, bits, samples: one number per sample, interleaved}.
function readWav(buffer) {
  assert.strictEqual(buffer.toString('latin1', 0, 4), 'RIFF');
  assert.strictEqual(buffer.toString('latin1', 8, 12), 'WAVE');
  let fmt = null;
  let data = null;
  for (let at = 12; at + 8 <= buffer.length; ) {
    const id = buffer.toString('latin1', at, at + 4);
    const size = buffer.readUInt32LE(at + 4);
    if (id === 'fmt ') fmt = buffer.subarray(at + 8, at + 8 + size);
    if (id === 'data') data = buffer.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  assert.ok(fmt && data, 'a WAV file with fmt and data chunks');
  let format = fmt.readUInt16LE(0);
  if (format === 0xfffe) format = fmt.readUInt16LE(24);  // WAVE_FORMAT_EXTENSIBLE: the sub-format's tag
  const wav = {format, channels: fmt.readUInt16LE(2), rate: fmt.readUInt32LE(4), bits: fmt.readUInt16LE(14)};
  const width = wav.bits / 8;
  const count = Math.floor(data.length / width);
  const samples = new Float64Array(count);
  for (let i = 0; i < count; ++i) {
    const at = i * width;
    if (format === 3) samples[i] = data.readFloatLE(at);
    else if (width === 2) samples[i] = data.readInt16LE(at);
    else samples[i] = data.readIntLE(at, 3);
  }
  wav.samples = samples;
  return wav;
}

module.exports = {loadEngine, readWav, root, nativeVorla};
