#!/usr/bin/env bash
# Runs the browser tests with node's test runner. puppeteer-core comes from
# the committed lock file (npm ci), installed again whenever the lock file is
# newer than the installed packages.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node --test --test-concurrency=1 ./*.test.js
