#!/usr/bin/env bash
# Runs every test suite: installs what is missing, builds both builds and runs
# the native suite, the web stage (the WebAssembly engine in node against the
# native renders), the web page's tests in headless Chromium and the Windows
# suite (the 32-bit DLLs and test programs under wine, including the
# comparison of both builds' outputs; in an emulated PC where this machine's
# kernel cannot run 32-bit programs), then the native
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

# A stage on a build of its own: configures and builds CMake preset $2, runs
# its tests (any failure fails the whole run; further arguments go to ctest)
# and prints its time as $1.
preset_stage() {
  local name=$1 preset=$2 begin
  begin=$(date +%s)
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" "${@:3}" || status=1
  echo "$name: $(( $(date +%s) - begin )) s"
}

# The web page's engine: built with emscripten and run in node, every demo
# patch rendered and compared with the native build's vorla render.
echo "== web stage (WebAssembly engine in node)"
preset_stage "web stage" web -E web_browser

# The web page in headless Chromium: controls, keyboard, panels, bad input,
# and every demo patch rendered in the browser against the native render.
echo "== browser tests (the web page in headless Chromium)"
start=$(date +%s)
ctest --preset web -R web_browser || status=1
echo "browser tests: $(( $(date +%s) - start )) s"

echo "== Windows suite (32-bit, under wine)"
start=$(date +%s)
scripts/windows-tests.sh || status=1
echo "Windows suite: $(( $(date +%s) - start )) s"

# Sanitizers: every native test again; any finding fails the test.
echo "== sanitizer suite (ASan, UBSan)"
preset_stage "sanitizer suite" asan

# Threads: several instances of every LV2 plug-in at once, each on its own
# thread, built with ThreadSanitizer (only the modules, the bundle and that
# test program); any data race fails it.
echo "== ThreadSanitizer stage (LV2 plug-ins on several threads)"
preset_stage "ThreadSanitizer stage" tsan

# Fuzzers: each runs for a bounded time from its seed corpus (fuzz/corpus).
echo "== fuzzers"
preset_stage "fuzzers" fuzz
exit $status
