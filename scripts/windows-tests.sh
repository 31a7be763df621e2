#!/usr/bin/env bash
# Runs the Windows suite (ctest --preset win32: the 32-bit DLLs and test programs
# under wine, the comparison with the native build's outputs, the release
# package) on a build made by `cmake --build --preset win32` and the native one.
#
# Where this machine's kernel cannot run 32-bit x86 programs, wine cannot start
# them here: the suite then runs inside an emulated PC whose own kernel can
# (scripts/vm-run.sh), with the same programs and the same checks.
#
# Usage: scripts/windows-tests.sh [ctest arguments...]
# VORLA_WINDOWS_TESTS=auto (default: directly where wine can start 32-bit
# programs, in the PC where it cannot), vm (always in the PC) or direct.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${VORLA_WINDOWS_TESTS:-auto}
case "$mode" in
  auto)
    if scripts/wine-run.sh --can-run; then mode=direct; else mode=vm; fi ;;
  vm | direct) ;;
  *) echo "VORLA_WINDOWS_TESTS must be auto, vm or direct, not '$mode'" >&2; exit 2 ;;
esac

status=0
if [ "$mode" = direct ]; then
  echo "running the Windows suite here, under wine"
  ctest --preset win32 "$@" || status=$?
else
  echo "running the Windows suite under wine in an emulated PC (this machine's kernel cannot run 32-bit programs, or VORLA_WINDOWS_TESTS=vm)"
  scripts/install-deps.sh vm
  scripts/vm-run.sh "ctest --preset win32 $(printf '%q ' "$@")" || status=$?
fi

# Each comparison of the Windows build's outputs with the native build's, module
# by module, from the log of the run (CTest shows the output of failures only).
log=build-win32/Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 }
       /^largest difference per module:/ { print "== " test ": Windows against native, " $0; show = 1; next }
       show { print }
       /^(outputs agree|OUTPUTS DISAGREE)/ { show = 0 }' "$log"
fi
exit $status
