#!/usr/bin/env bash
# Runs the benchmark suite and prints the table of ratios (not part of the tests).
# Usage: scripts/bench.sh [--record] [benchmark flags...]
#   --record   also rewrites docs/benchmarks.md with the table and this machine
# Other flags go to the benchmark program, e.g. --benchmark_filter=vimbel.
# BENCH_REPETITIONS (default 5) sets the repetitions whose medians are compared.
set -euo pipefail
cd "$(dirname "$0")/.."

record=0
args=()
for arg in "$@"; do
  case "$arg" in
    --record) record=1 ;;
    *) args+=("$arg") ;;
  esac
done

scripts/install-deps.sh native
scripts/install-deps.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench

table=$(mktemp)
trap 'rm -f "$table"' EXIT
# Repetitions are interleaved at random, so that a change in the machine's load
# falls on every row alike; the table compares medians.
build-bench/bench/vorla_bench \
  --benchmark_repetitions="${BENCH_REPETITIONS:-5}" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.05 \
  --table="$table" "${args[@]}"

if [ "$record" -eq 1 ]; then
  # The WebAssembly rows (scripts/bench-web.sh) stay at the end.
  web_rows=$(sed -n '/^## WebAssembly against native/,$p' docs/benchmarks.md)
  {
    echo "# Benchmarks"
    echo
    echo "The last full run of \`scripts/bench.sh --record\`. Every module runs through the"
    echo "substitute host's process path in blocks of 1024 samples at 44100 Hz; each row"
    echo "compares medians taken in the same run. See bench/README.md for what each row"
    echo "measures and why."
    echo
    echo "Run on $(date -u +%Y-%m-%d), commit $(git rev-parse --short HEAD)."
    echo
    echo '```'
    lscpu | grep -E '^(Architecture|Model name|CPU\(s\)|Thread|Core|Socket|CPU max MHz|L1d|L2|L3|Hypervisor)' || true
    echo '```'
    echo
    cat "$table"
    if [ -n "$web_rows" ]; then echo; echo "$web_rows"; fi
  } > docs/benchmarks.md
  echo "wrote docs/benchmarks.md"
fi
