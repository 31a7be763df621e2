#!/usr/bin/env bash
# Runs every test suite: installs what is missing, builds both builds and runs
# the native suite and the Windows suite (the 32-bit DLLs and test programs
# under wine, including the comparison of both builds' outputs; in an emulated
# PC where this machine's kernel cannot run 32-bit programs), then the native
# suite again built with AddressSanitizer and UndefinedBehaviorSanitizer, then
# several instances of every LV2 plug-in on several threads under
# ThreadSanitizer, then a bounded run of every fuzzer. Fails when any suite
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset win32 >/dev/null
cmake --build --preset win32
# The release archives, which both suites check as users unpack them.
cmake --build --preset win32 --target release_zip
cmake --build --preset native --target release_lv2

status=0
echo "== native suite"
ctest --preset native || status=1
echo "== Windows suite (32-bit, under wine)"
start=$(date +%s)
scripts/windows-tests.sh || status=1
echo "Windows suite: $(( $(date +%s) - start )) s"

# Sanitizers: every native test again; any finding fails the test.
echo "== sanitizer suite (ASan, UBSan)"
start=$(date +%s)
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan || status=1
echo "sanitizer suite: $(( $(date +%s) - start )) s"

# Threads: several instances of every LV2 plug-in at once, each on its own
# thread, built with ThreadSanitizer (only the modules, the bundle and that
# test program); any data race fails it.
echo "== ThreadSanitizer stage (LV2 plug-ins on several threads)"
start=$(date +%s)
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan || status=1
echo "ThreadSanitizer stage: $(( $(date +%s) - start )) s"

# Fuzzers: each runs for a bounded time from its seed corpus (fuzz/corpus).
echo "== fuzzers"
start=$(date +%s)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz || status=1
echo "fuzzers: $(( $(date +%s) - start )) s"
exit $status
