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

# Wine runs 32-bit Windows programs as 32-bit x86 processes. A kernel built
# without 32-bit support refuses them ("Exec format error"): the program cannot
# run on this machine at all, so say so in the line the Windows tests are
# marked skipped by (tests/CMakeLists.txt), and stop.
loader=/usr/lib/wine/wine
if [ -x "$loader" ]; then
  probe=$("$loader" --version 2>&1) || true
  case "$probe" in
    *"Exec format error"*)
      echo "wine-run: SKIPPED: this machine cannot run 32-bit x86 programs (its kernel has no 32-bit support)" >&2
      exit 77 ;;
  esac
fi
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
