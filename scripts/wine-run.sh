#!/usr/bin/env bash
# Runs a Windows program under wine, quietly, in a private wine prefix.
# Usage: scripts/wine-run.sh <prefix directory> <program.exe> [arguments...]
#        scripts/wine-run.sh --can-run   (succeeds where wine can start 32-bit programs)
#
# The prefix is created on first use (once, even when several tests start at the
# same time). No display is used and no dialog can appear: wine's optional .NET
# and HTML components are switched off, and its debug output is silenced.
set -euo pipefail

# Wine runs 32-bit Windows programs as 32-bit x86 processes. A kernel built
# without 32-bit support refuses them ("Exec format error"): there the Windows
# suite runs inside an emulated PC (scripts/windows-tests.sh, which the test
# command uses), and a program started here directly fails, saying so.
loader=/usr/lib/wine/wine
if [ "${1:-}" = "--can-run" ]; then
  # Answers whether this machine can start wine's 32-bit loader.
  [ -x "$loader" ] && "$loader" --version >/dev/null 2>&1
  exit
fi
if [ -x "$loader" ]; then
  probe=$("$loader" --version 2>&1) || true
  case "$probe" in
    *"Exec format error"*)
      echo "wine-run: this machine's kernel cannot run 32-bit x86 programs; run the Windows" \
           "suite in the emulated PC: scripts/windows-tests.sh" >&2
      exit 1 ;;
  esac
fi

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
