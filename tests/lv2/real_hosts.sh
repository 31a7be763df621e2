#!/usr/bin/env bash
# The LV2 bundle in LV2 hosts that nobody here wrote:
#   lv2ls     lists the six plug-ins and the ruzoduru voice;
#   lv2info   describes each without a word on stderr;
#   lv2apply  renders audio files through five of them with control values from
#             the command line, sample for sample what `vorla render` makes of
#             the same settings (the patches in patches/ write the input file in
#             the plug-in's signal-port order and the reference; sndfile-cmp
#             compares the data);
#             An envelope played at its LV2 defaults (a gate held, no knob set)
#             peaks below full scale (sox reads the peak); koptra's through
#             outputs give back its two inputs unchanged (sox writes a
#             two-channel tone);
#   presets   every patch file in PRESET_DIR is a preset lilv finds for its
#             plug-in, and the plug-in with the preset restored through lilv's
#             state API (vorla-lv2-preset-render) writes sample for sample what
#             `vorla render` writes of the patch file;
#   lv2bench  runs every plug-in;
#   jalv      runs every plug-in for a few seconds on a private JACK server with
#             the dummy backend, MIDI notes from jack_midiseq into the
#             instruments: no crash, no error output.
# Usage: real_hosts.sh VORLA PLUGIN_DIR LV2_DIR PATCH_DIR WORK_DIR PRESET_RENDER PRESET_DIR
# (LV2_DIR holds the bundle vorla.lv2/). Installs nothing: scripts/install-deps.sh does.
# A sanitized build names its sanitizer runtime in VORLA_LV2_HOST_PRELOAD: the
# hosts that load the plug-in then run with it preloaded (their own leaks are
# not looked for).
set -u
# shellcheck source=../support/jack_dummy.sh
. "$(dirname "$0")/../support/jack_dummy.sh"
vorla=$1 plugins=$2 patches=$4 work=$5 preset_render=$6 preset_dir=$7
lv2_dir=$(cd "$3" && pwd) || exit 1
export LV2_PATH=$lv2_dir
modules=(ovenda morvet durvane vimbel ruzoduru koptra)
# The ready-made voices: URI suffix and name.
voices=(ruzoduru-voice)
voice_names=("ruzoduru voice")
every_plugin=("${modules[@]}" "${voices[@]}")
instruments=(ovenda morvet ruzoduru ruzoduru-voice)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in lv2ls lv2info lv2apply lv2bench sndfile-cmp sox jalv jackd jack_wait jack_lsp jack_connect jack_midiseq; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh native)"; exit 1; }
done
rm -rf "$work" && mkdir -p "$work"
# How the hosts that load the plug-in are started.
host=()
if [ -n "${VORLA_LV2_HOST_PRELOAD:-}" ]; then
  host=(env LD_PRELOAD="$VORLA_LV2_HOST_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0")
fi

echo "== lv2ls"
listed=$(timeout 60 lv2ls 2>"$work/lv2ls.err")
for m in "${every_plugin[@]}"; do
  grep -qx "urn:vorla:lv2:$m" <<<"$listed" || fail "lv2ls does not list urn:vorla:lv2:$m"
done
[ "$(grep -c '^urn:vorla:lv2:' <<<"$listed")" -eq ${#every_plugin[@]} ] || fail "lv2ls lists other plug-ins of ours: $listed"
[ -s "$work/lv2ls.err" ] && fail "lv2ls wrote to stderr: $(cat "$work/lv2ls.err")"

echo "== lv2info"
for m in "${modules[@]}"; do
  timeout 60 lv2info "urn:vorla:lv2:$m" >"$work/info-$m.txt" 2>"$work/info-$m.err" || fail "lv2info $m failed"
  [ -s "$work/info-$m.err" ] && fail "lv2info $m warned: $(cat "$work/info-$m.err")"
  grep -q "Name: *$m\$" "$work/info-$m.txt" || fail "lv2info $m names no plug-in $m"
done
for i in "${!voices[@]}"; do
  m=${voices[i]}
  timeout 60 lv2info "urn:vorla:lv2:$m" >"$work/info-$m.txt" 2>"$work/info-$m.err" || fail "lv2info $m failed"
  [ -s "$work/info-$m.err" ] && fail "lv2info $m warned: $(cat "$work/info-$m.err")"
  grep -q "Name: *${voice_names[i]}\$" "$work/info-$m.txt" || fail "lv2info $m names no plug-in ${voice_names[i]}"
  # With the LV2 core's class tree in the path, as hosts have it.
  LV2_PATH=$lv2_dir:/usr/lib/lv2 timeout 60 lv2info "urn:vorla:lv2:$m" | grep -q "Class: *Instrument Plugin\$" ||
    fail "lv2info does not class $m as an instrument"
done

echo "== lv2apply against vorla render"
# module | control values (symbol value ...); the same settings as patches/<module>.json
# (amp at the module's default 10: the plug-ins' own default is 9)
applies=(
  "ovenda|a 3 d 5 s 5 r 6 amp 10"
  "morvet|a 3 d 5 s 5 r 6 curve_a -5 curve_d 5 mode 1 amp 10"
  "durvane|pitch_mode 2 time_mode 1"
  "vimbel|rate -3 mod 2 contour 3"
  "ruzoduru|pitch 6 m_index 3 m_amt 5 f 4 q 2 filter 3 partials 128 voices 2"
)
for entry in "${applies[@]}"; do
  m=${entry%%|*}
  read -ra values <<<"${entry#*|}"
  controls=()
  for ((i = 0; i < ${#values[@]}; i += 2)); do controls+=(-c "${values[i]}" "${values[i + 1]}"); done
  dir="$work/apply-$m" && mkdir -p "$dir"
  if ! timeout 120 "$vorla" render "$patches/$m.json" --plugins "$plugins" --out-dir "$dir" >/dev/null; then
    fail "vorla render $m.json failed"; continue
  fi
  if ! "${host[@]}" timeout 120 lv2apply -i "$dir/in.wav" -o "$dir/lv2.wav" "${controls[@]}" "urn:vorla:lv2:$m" 2>"$dir/lv2apply.err"; then
    fail "lv2apply $m failed: $(cat "$dir/lv2apply.err")"; continue
  fi
  [ -s "$dir/lv2apply.err" ] && fail "lv2apply $m wrote to stderr: $(cat "$dir/lv2apply.err")"
  sndfile-cmp "$dir/ref.wav" "$dir/lv2.wav" || fail "lv2apply $m differs from vorla render"
done

echo "== the envelopes at their LV2 defaults peak below full scale"
# The gate of patches/<module>.json (held for 0.4 s), every knob at its default:
# the loudest note (velocity 127 leaves the amplitude as it is) must stay
# below 0 dBFS, and sound.
for m in ovenda morvet; do
  dir="$work/apply-$m"
  [ -f "$dir/in.wav" ] || { fail "no input file for $m's defaults"; continue; }
  if ! "${host[@]}" timeout 120 lv2apply -i "$dir/in.wav" -o "$dir/defaults.wav" "urn:vorla:lv2:$m" 2>"$dir/defaults.err"; then
    fail "lv2apply $m at its defaults failed: $(cat "$dir/defaults.err")"; continue
  fi
  peak=$(sox "$dir/defaults.wav" -n stat 2>&1 |
         awk '/^Maximum amplitude/ {hi = $3} /^Minimum amplitude/ {lo = -$3} END {print (hi > lo ? hi : lo)}')
  echo "$m at its defaults: peak $peak"
  awk -v p="$peak" 'BEGIN {exit !(p > 0.5 && p < 1.0)}' || fail "$m at its defaults peaks at '$peak', not below full scale (or silent)"
done

echo "== lv2apply: koptra passes its inputs on"
# The scope makes no sound of its own: its outputs are its X and Y signals.
dir="$work/apply-koptra" && mkdir -p "$dir"
if ! sox -n -r 44100 -c 2 -e floating-point -b 32 "$dir/xy.wav" synth 1 sine 300 sine 500 vol 0.7; then
  fail "sox could not write the two-channel tone"
elif ! "${host[@]}" timeout 120 lv2apply -i "$dir/xy.wav" -o "$dir/through.wav" urn:vorla:lv2:koptra 2>"$dir/lv2apply.err"; then
  fail "lv2apply koptra failed: $(cat "$dir/lv2apply.err")"
else
  [ -s "$dir/lv2apply.err" ] && fail "lv2apply koptra wrote to stderr: $(cat "$dir/lv2apply.err")"
  sndfile-cmp "$dir/xy.wav" "$dir/through.wav" || fail "koptra's outputs differ from its inputs"
fi

echo "== presets restored through lilv against vorla render"
# A preset's patch file is <module>-<name>.json; its preset <plug-in>#preset-<name>.
expected=$(for p in "$preset_dir"/*.json; do
  n=$(basename "$p" .json)
  echo "urn:vorla:lv2:${n%%-*}#preset-${n#*-}"
done | sort)
found=$(timeout 60 "$preset_render" --list "${modules[@]}" | sort)
[ -n "$expected" ] || fail "no preset patch files in $preset_dir"
[ "$expected" = "$found" ] || fail "the presets lilv finds are not those of the patch files:
$(diff <(echo "$expected") <(echo "$found"))"
for p in "$preset_dir"/*.json; do
  n=$(basename "$p" .json)
  dir="$work/preset-$n" && mkdir -p "$dir"
  if ! timeout 120 "$vorla" render "$p" --plugins "$plugins" -o "$dir/ref.wav" >/dev/null; then
    fail "vorla render $n.json failed"; continue
  fi
  if ! timeout 120 "$preset_render" --plugins "$plugins" "$p" "$dir/lv2.wav" 2>"$dir/render.err"; then
    fail "the preset of $n.json did not play: $(cat "$dir/render.err")"; continue
  fi
  sndfile-cmp "$dir/ref.wav" "$dir/lv2.wav" || fail "the preset of $n.json differs from vorla render"
done

echo "== lv2bench"
for m in "${every_plugin[@]}"; do
  out=$("${host[@]}" timeout 120 lv2bench -n 65536 -b 512 "urn:vorla:lv2:$m" 2>"$work/bench-$m.err") || fail "lv2bench $m failed"
  grep -q "urn:vorla:lv2:$m" <<<"$out" || fail "lv2bench did not run $m: $out"
  [ -s "$work/bench-$m.err" ] && fail "lv2bench $m wrote to stderr: $(cat "$work/bench-$m.err")"
done

echo "== jalv on a JACK dummy server"
pids=()
trap 'stop_processes "${pids[@]}"' EXIT
if ! start_jack_dummy vorla-lv2-test 256 "$work/jackd.log"; then
  fail "the JACK dummy server did not start: $(tr -cd '[:print:]\n' <"$work/jackd.log" | tail -5)"
  echo "$failures check(s) failed"; exit 1
fi
# Two notes a second, one of them held over the next.
jack_midiseq notes 22050 0 60 15000 11025 67 15000 >"$work/midiseq.log" 2>&1 </dev/null &
pids+=($!)
for _ in $(seq 50); do timeout 5 jack_lsp 2>/dev/null | grep -q "^notes:out" && break; sleep 0.1; done
# One plug-in after the other, each under its own client name, for as long as
# jalv's input stays open; the instruments get the notes.
for m in "${every_plugin[@]}"; do
  (sleep 4 | "${host[@]}" timeout -k 5 40 jalv -x -n "test_$m" "urn:vorla:lv2:$m" >"$work/jalv-$m.out" 2>"$work/jalv-$m.err"
   echo $? >"$work/jalv-$m.status") &
  jalv_pid=$!
  for _ in $(seq 100); do timeout 5 jack_lsp 2>/dev/null | grep -q "^test_$m:" && break; sleep 0.1; done
  if [[ " ${instruments[*]} " == *" $m "* ]]; then
    timeout 10 jack_connect notes:out "test_$m:midi_in" || fail "cannot connect MIDI notes to $m"
  fi
  wait "$jalv_pid" 2>/dev/null
  status=$(cat "$work/jalv-$m.status" 2>/dev/null || echo none)
  [ "$status" = 0 ] || fail "jalv $m ended with status $status: $(cat "$work/jalv-$m.err")"
  grep -q "^JACK Name: *test_$m\$" "$work/jalv-$m.out" || fail "jalv did not run $m as a JACK client"
  if grep -qiE "error|fail|warn|assert|abort|denormal|nan" "$work/jalv-$m.out" "$work/jalv-$m.err"; then
    fail "jalv $m reported: $(grep -hiE "error|fail|warn|assert|abort|denormal|nan" "$work/jalv-$m.out" "$work/jalv-$m.err")"
  fi
done

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all real-host checks passed"
