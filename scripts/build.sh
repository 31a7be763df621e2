#!/usr/bin/env bash
# The main job: installs what is missing and builds every module library, as
# 32-bit Windows DLLs (build-win32/plugins/, what the host loads) and as native
# shared objects (build/plugins/, for development and tests).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset win32 >/dev/null
cmake --build --preset win32
echo "module libraries:" && ls -1 build-win32/plugins/ build/plugins/
