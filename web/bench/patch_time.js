// The WebAssembly side of the benchmark rows: runs each patch file given
// through the engine in node (in the file's own blocks, from its start to its
// end, several times) and prints the best time per sample, as
// vorla_patch_time does natively.
//
//   node --no-experimental-fetch patch_time.js ENGINE.js [--runs N] PATCH...
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const {performance} = require('node:perf_hooks');

(async () => {
  const args = process.argv.slice(2);
  const M = await require(path.resolve(args.shift()))();
  let runs = 5;
  const patches = [];
  while (args.length > 0) {
    const argument = args.shift();
    if (argument === '--runs') runs = Math.max(1, Number(args.shift()));
    else patches.push(argument);
  }
  for (const patch of patches) {
    const text = fs.readFileSync(patch, 'utf8');
    const size = M.lengthBytesUTF8(text) + 1;
    const pointer = M._malloc(size);
    M.stringToUTF8(text, pointer, size);
    let best = Infinity;
    for (let run = 0; run < runs; ++run) {
      const engine = M._vorla_web_engine_open(pointer, 0);
      if (engine === 0) throw new Error(`${patch}: ${M.UTF8ToString(M._vorla_web_error())}`);
      const info = JSON.parse(M.UTF8ToString(M._vorla_web_engine_info(engine)));
      const begin = performance.now();
      for (let done = 0; done < info.total_frames; done += info.block_size) {
        const status = M._vorla_web_engine_run(engine, Math.min(info.block_size, info.total_frames - done));
        if (status !== 0) throw new Error(`${patch}: ${M.UTF8ToString(M._vorla_web_error())}`);
      }
      best = Math.min(best, ((performance.now() - begin) * 1e6) / info.total_frames);
      M._vorla_web_engine_close(engine);
    }
    M._free(pointer);
    console.log(`${path.basename(patch, '.json')} ${best.toFixed(4)}`);
  }
})().catch((error) => {
  console.error(`patch_time.js: ${error.message}`);
  process.exit(1);
});
