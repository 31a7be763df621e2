#!/bin/sh
# A bounded fuzzer run, as the tests make it:
#   run_fuzzer.sh FUZZER SEED_CORPUS WORK_DIR SECONDS [more libFuzzer flags]
# New inputs go to WORK_DIR/corpus (the seed corpus in the sources stays as it
# is); an input that fails is saved in WORK_DIR/artifacts/ and the run fails.
set -eu
fuzzer=$1 seeds=$2 work=$3 seconds=$4
shift 4
mkdir -p "$work/corpus" "$work/artifacts"
exec "$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=4096 -print_final_stats=1 -len_control=0 \
  -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds"
