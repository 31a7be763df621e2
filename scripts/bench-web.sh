#!/usr/bin/env bash
# The WebAssembly benchmark rows (not part of the tests): every module's
# benchmark patch (web/bench/patches/: the module alone with settings like its
# demo patch's, five seconds in 128-frame blocks) run by the native build
# (build/bin/vorla_patch_time) and by the WebAssembly engine in node
# (web/bench/patch_time.js), the same patch reader and host code on both
# sides; prints the table of time per sample.
# Usage: scripts/bench-web.sh [--record]
#   --record   also writes the table into docs/benchmarks.md, as its section
#              "WebAssembly against native" (scripts/bench.sh keeps it)
# BENCH_RUNS (default 5) sets the runs of which each side's best counts.
set -euo pipefail
cd "$(dirname "$0")/.."

record=0
[ "${1:-}" = "--record" ] && record=1
runs=${BENCH_RUNS:-5}

scripts/install-deps.sh native web
cmake --preset native >/dev/null
cmake --build --preset native --target vorla_patch_time ovenda morvet durvane vimbel ruzoduru koptra
cmake --preset web >/dev/null
cmake --build --preset web --target vorla_engine

patches=(web/bench/patches/*.json)
native=$(build/bin/vorla_patch_time --runs "$runs" "${patches[@]}")
web=$(node --no-experimental-fetch web/bench/patch_time.js build-web/web/vorla_engine.js --runs "$runs" "${patches[@]}")

table=$({
  echo "| module | native | WebAssembly (node $(node --version)) | ratio | goal | met |"
  echo "|---|---:|---:|---:|---|---|"
  join <(sort <<<"$native") <(sort <<<"$web") | while read -r module n w; do
    awk -v m="$module" -v n="$n" -v w="$w" 'BEGIN {
      r = w / n; printf "| %s | %.3g ns | %.3g ns | %.2fx | <= 2x | %s |\n", m, n, w, r, (r <= 2 ? "yes" : "NO") }'
  done
})
echo "$table"

if [ "$record" -eq 1 ]; then
  kept=$(sed '/^## WebAssembly against native/,$d' docs/benchmarks.md)
  {
    echo "$kept"
    echo
    echo "## WebAssembly against native"
    echo
    echo "The last run of \`scripts/bench-web.sh --record\` ($(date -u +%Y-%m-%d), commit"
    echo "$(git rev-parse --short HEAD)): time per sample of each module's benchmark patch"
    echo "(web/bench/patches/), read and run by the same patch reader and host code, natively"
    echo "and as WebAssembly in node; the best of $runs runs on each side."
    echo
    echo "$table"
  } > docs/benchmarks.md
  echo "wrote docs/benchmarks.md"
fi
