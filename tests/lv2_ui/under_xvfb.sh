#!/bin/sh
# Runs a program on a virtual X display of its own (24-bit true colour). The
# server does not reset when its last client leaves (-noreset): a test that
# closes its display and opens the next at once would otherwise meet a server
# in the middle of its reset and fail to connect.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found (scripts/install-deps.sh native installs xvfb)" >&2
  exit 1
fi
exec xvfb-run -a -s "-screen 0 640x480x24 -noreset" "$@"
