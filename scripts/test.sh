#!/usr/bin/env bash
# Runs every test suite: installs what is missing, builds and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
