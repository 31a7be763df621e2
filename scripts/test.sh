#!/usr/bin/env bash
# Runs every test suite: installs what is missing, builds and runs the tests,
# then the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then a bounded run of every fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native fuzz
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

# Sanitizers: every test again; any finding fails the test.
start=$SECONDS
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan
echo "sanitizer suite: $(( SECONDS - start )) s"

# Fuzzers: each runs for a bounded time from its seed corpus (fuzz/corpus).
start=$SECONDS
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
echo "fuzzers: $(( SECONDS - start )) s"
