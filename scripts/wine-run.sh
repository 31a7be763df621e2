#!/usr/bin/env bash
# Runs a Windows program under wine, quietly, in a private wine prefix.
# Usage: scripts/wine-run.sh <prefix directory> <program.exe> [arguments...]
#
# The prefix is created on first use (once, even when several tests start at the
# same time). No display is used and no dialog can appear: wine's optional .NET
# and HTML components are switched off, and its debug output is silenced.
set -euo pipefail

prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      if ! wineboot -i >"$prefix.log" 2>&1; then
        echo "wine-run: cannot initialise the wine prefix $prefix:" >&2
        cat "$prefix.log" >&2
        exit 1
      fi
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi

exec wine "$@"
