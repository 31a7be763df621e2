#!/usr/bin/env bash
# The plug-ins in a full DAW: Ardour's headless Lua session tool (ardour7-lua)
# with its dummy audio backend and factory settings (a configuration folder of
# its own), a new session per scenario (session.lua), the exports read back
# with libsndfile (check_exports.py):
#   every plug-in of the bundle loads on a stereo audio track with strict I/O,
#   takes the track's audio only on the inputs it works on, and exports finite
#   samples; koptra keeps the track's sound; vimbel's output moves;
#   every plug-in the DAW offers as an instrument (ruzoduru must be one) plays
#   the test notes on a MIDI track: silence before the first note, sound while
#   a note plays, below full scale.
# ardour7-lua itself dies of heap corruption now and then, with or without our
# plug-ins: a run that aborts or faults before the session script reported is
# run again (up to VORLA_DAW_ATTEMPTS times; a plug-in that crashes the DAW
# every time fails); a wrong result fails at once.
# Usage: daw_session.sh LV2_DIR WORK_DIR   (LV2_DIR holds the bundle vorla.lv2/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
lv2_dir=$(cd "$1" && pwd) || exit 1
work=$2
attempts=${VORLA_DAW_ATTEMPTS:-5}
required_instruments=(ruzoduru)
# The export settings: 32-bit float WAV at the session rate (float_wav.preset),
# in the format the DAW ships as "BWAV 32float Export", under the id the preset
# names.
preset=0b9e3c4a-7d25-4f1e-8a6b-5c3d2e1f0a97
format_id=6d1f7a52-3c0e-4b8a-9f61-2a7e4c5d8b10
factory_format="/usr/share/ardour7/export/BWAV 32float Export.format"

command -v ardour7-lua >/dev/null || { echo "FAIL: ardour7-lua is not installed (scripts/install-deps.sh daw)"; exit 1; }
[ -f "$factory_format" ] || { echo "FAIL: no export format $factory_format (package ardour-data)"; exit 1; }
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c "import soundfile, numpy" 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || { echo "FAIL: no python3 with soundfile and numpy (scripts/install-deps.sh daw)"; exit 1; }

rm -rf "$work" && mkdir -p "$work/out"
work=$(cd "$work" && pwd)
# Factory settings: a configuration folder of the run's own, holding only the
# test's Lua scripts and export format.
config=$work/config
mkdir -p "$config/ardour7/scripts" "$config/ardour7/export" "$work/home"
cp "$here/test_tone.lua" "$here/test_notes.lua" "$config/ardour7/scripts/"
cp "$here/float_wav.preset" "$config/ardour7/export/"
sed -E "0,/ id=\"[0-9a-f-]+\"/s// id=\"$format_id\"/" "$factory_format" >"$config/ardour7/export/float_wav.format"
grep -q "id=\"$format_id\"" "$config/ardour7/export/float_wav.format" || { echo "FAIL: cannot make the export format"; exit 1; }
export HOME=$work/home XDG_CONFIG_HOME=$config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
# The bundle, and the distribution's LV2 folder: it holds the LV2 core
# descriptions, which tell the DAW what the plug-in classes are.
export LV2_PATH=$lv2_dir:/usr/lib/lv2

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run SCENARIO: one session; its report in $work/<scenario>.log. Status 0 when
# the session script completed (its failures counted), 1 when every attempt
# crashed or the run went wrong otherwise.
run() {
  local scenario=$1 log="$work/${1// /_}.log" attempt status
  for ((attempt = 1; attempt <= attempts; attempt++)); do
    rm -rf "$work/session"
    # (In a subshell whose own messages go nowhere: the shell's note on a
    # crashed tool.)
    (VORLA_DAW_SCENARIO=$scenario VORLA_DAW_OUT=$work/out VORLA_DAW_SESSION=$work/session VORLA_DAW_PRESET=$preset \
      timeout -k 5 120 ardour7-lua "$here/session.lua" >"$log" 2>&1 </dev/null
     exit $?) 2>/dev/null
    status=$?
    if grep -q "^VORLA-DAW-DONE" "$log"; then
      while IFS= read -r line; do fail "$scenario: ${line#VORLA-DAW-FAIL }"; done < <(grep "^VORLA-DAW-FAIL" "$log")
      return 0
    fi
    # Ended by an abort, a bus error or a segmentation fault (128 + 6, 7, 11)
    # before the script reported: the tool crashed. (A run that hangs ends by
    # timeout's status 124 or 137 and fails.)
    if [ "$status" -eq 134 ] || [ "$status" -eq 135 ] || [ "$status" -eq 139 ]; then
      echo "   ($scenario: ardour7-lua crashed with status $status in attempt $attempt)"
      continue
    fi
    fail "$scenario: the session ended with status $status: $(grep -v 'buffer of size' "$log" | tail -5)"
    return 1
  done
  fail "$scenario: ardour7-lua crashed in all $attempts attempts: $(tail -3 "$log")"
  return 1
}

echo "== the plug-ins the DAW finds"
run list || { echo "$failures check(s) failed"; exit 1; }
plugins=() instruments=()
while read -r _ module kind; do
  plugins+=("$module")
  [ "$kind" = instrument ] && instruments+=("$module")
done < <(grep "^VORLA-DAW-PLUGIN " "$work/list.log")
echo "   plug-ins: ${plugins[*]:-none}; instruments: ${instruments[*]:-none}"
[ ${#plugins[@]} -gt 0 ] || fail "the DAW finds no plug-in of the bundle"
for module in "${required_instruments[@]}"; do
  [[ " ${instruments[*]} " == *" $module "* ]] || fail "the DAW does not offer $module as an instrument"
done

scenarios=()
for module in "${plugins[@]}"; do
  echo "== $module on a stereo audio track"
  run "audio $module" && scenarios+=("audio $module")
done
for module in "${instruments[@]}"; do
  echo "== $module on a MIDI track"
  run "midi $module" && scenarios+=("midi $module")
done

echo "== the exports"
if [ ${#scenarios[@]} -gt 0 ]; then
  "$python" "$here/check_exports.py" "$work/out" "$here/test_notes.lua" "${scenarios[@]}" || failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all DAW checks passed"
