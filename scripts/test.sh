#!/usr/bin/env bash
# Runs every test suite: installs what is missing, builds both builds and runs
# the native suite and the Windows suite (the 32-bit DLLs and test programs
# under wine, including the comparison of both builds' outputs). Fails when
# either suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset win32 >/dev/null
cmake --build --preset win32

status=0
echo "== native suite"
ctest --preset native || status=1
echo "== Windows suite (32-bit, under wine)"
start=$(date +%s)
ctest --preset win32 || status=1
echo "Windows suite: $(( $(date +%s) - start )) s"
exit $status
