#!/usr/bin/env bash
# The main job: installs what is missing and builds every module library into
# build/plugins/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native
echo "module libraries:" && ls -1 build/plugins/
