#!/bin/sh
# Runs a program on a virtual X display of its own (24-bit true colour).
# Exits with 77, which CTest counts as skipped, when xvfb-run is missing.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found: skipped (scripts/install-deps.sh native installs xvfb)"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 640x480x24" "$@"
