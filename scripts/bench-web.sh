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
# BENCH_RUNS (default 3) runs per round and BENCH_ROUNDS (default 5) rounds,
# the two sides taking turns; each side's best time counts.
set -euo pipefail
cd "$(dirname "$0")/.."

record=0
[ "${1:-}" = "--record" ] && record=1
runs=${BENCH_RUNS:-3}
rounds=${BENCH_ROUNDS:-5}

scripts/install-deps.sh native web
cmake --preset native >/dev/null
cmake --build --preset native --target vorla_patch_time ovenda morvet durvane vimbel ruzoduru koptra
cmake --preset web >/dev/null
cmake --build --preset web --target vorla_engine

# node compiles the WebAssembly with its optimizing compiler from the start
# (--no-liftoff): the steady state a page's audio thread reaches within its
# first seconds, where a short timed run would otherwise catch the baseline
# compiler's code or the tier-up competing for the cores.
# The sides take turns, $rounds times, and each keeps its best time per
# module: a burst of load from elsewhere on the machine then spoils a round of
# one side, not the row.
patches=(web/bench/patches/*.json)
native_times=""
web_times=""
for ((round = 0; round < rounds; ++round)); do
  native_times+=$(build/bin/vorla_patch_time --runs "$runs" "${patches[@]}")$'\n'
  web_times+=$(node --no-experimental-fetch --no-liftoff web/bench/patch_time.js build-web/site/vorla_engine.js \
    --runs "$runs" "${patches[@]}")$'\n'
done
best() { awk 'NF == 2 && (!($1 in b) || $2 < b[$1]) { b[$1] = $2 } END { for (m in b) print m, b[m] }' | sort; }
native=$(best <<<"$native_times")
web=$(best <<<"$web_times")

table=$({
  echo "| module | native | WebAssembly (node $(node --version)) | ratio | goal | met |"
  echo "|---|---:|---:|---:|---|---|"
  join <(echo "$native") <(echo "$web") | while read -r module n w; do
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
    echo "and as WebAssembly in node (optimizing compiler from the start, --no-liftoff); each side's best of $((runs * rounds)) runs, the sides taking"
    echo "turns. The machine is shared, so single runs vary by 2x or more; the best is the"
    echo "steadiest figure."
    echo
    echo "$table"
  } > docs/benchmarks.md
  echo "wrote docs/benchmarks.md"
fi
