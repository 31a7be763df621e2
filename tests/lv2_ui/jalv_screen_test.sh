#!/usr/bin/env bash
# koptra's screen in a real LV2 host: jalv.gtk3 runs the koptra plug-in and
# opens its UI on the X display (a virtual one: run this under xvfb-run), on a
# private JACK server with the dummy driver; vorla-sine-feeder plays two sines
# into the scope's signal inputs. After a few seconds ImageMagick takes a
# screenshot of the display, and the UI's area must hold the panel's drawing:
# 3 × 3 squares only (the panel's pixels enlarged), a figure spanning most of
# the area, and the many shades of a moving trail.
#
# Usage: jalv_screen_test.sh LV2_DIR FEEDER OUTPUT.png
#   LV2_DIR: the folder holding vorla.lv2 (the hosts' LV2_PATH)
#   FEEDER:  the vorla-sine-feeder program
#   OUTPUT:  where the screenshot of the display goes
set -euo pipefail
# shellcheck source=../support/jack_dummy.sh
. "$(dirname "$0")/../support/jack_dummy.sh"

lv2_dir=$1
feeder=$2
output=$3
work=$(mktemp -d)
pids=()
trap 'stop_processes "${pids[@]}"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; tail -20 "$log" >&2; done
  exit 1
}

for tool in jalv.gtk3 jackd jack_wait jack_lsp xwininfo import convert compare identify; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps.sh native installs it)"
done

# A JACK server of this test's own: nothing else connects to it.
start_jack_dummy vorla-screen-test 512 "$work/jackd.log" || fail "the JACK server did not start"

LV2_PATH="$lv2_dir" jalv.gtk3 -n scope urn:vorla:lv2:koptra >"$work/jalv.log" 2>&1 </dev/null &
pids+=($!)
for _ in $(seq 100); do
  timeout 5 jack_lsp 2>/dev/null | grep -qx "scope:signal_b_signal" && break
  sleep 0.1
done
timeout 5 jack_lsp 2>/dev/null | grep -qx "scope:signal_b_signal" || fail "jalv did not start the plug-in"

"$feeder" scope:signal_a_signal scope:signal_b_signal >"$work/feeder.log" 2>&1 </dev/null &
pids+=($!)

# The UI's window: the innermost 300 × 300 window (its parents, jalv's
# widgets, have the same size and place). xwininfo lists it with its absolute
# position last, "+X+Y".
window=""
for _ in $(seq 100); do
  window=$(timeout 5 xwininfo -root -tree | grep -E ' 300x300\+' | tail -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no 300 x 300 window on the display"
read -r x y < <(echo "$window" | awk '{print $NF}' | tr '+' ' ')

# Time for a full trail: the UI shows about 30 windows a second.
sleep 3
timeout 20 import -window root "$work/display.png"
mkdir -p "$(dirname "$output")"
cp "$work/display.png" "$output"
convert "$work/display.png" -crop "300x300+$x+$y" +repage "$work/screen.png"

# The panel's pixels, each a 3 × 3 square: the picture equals itself shrunk to
# 100 × 100 and enlarged again.
convert "$work/screen.png" -sample 100x100 -sample 300x300 "$work/squares.png"
differing=$(compare -metric AE "$work/screen.png" "$work/squares.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "the UI's area is not the panel's drawing enlarged ($differing pixels differ)"

# A figure, not a dot: the lit pixels span most of the area both ways (both
# inputs reached the scope).
read -r width height < <(convert "$work/screen.png" -colorspace Gray -threshold 4% -trim -format "%w %h\n" info:)
[ "$width" -ge 150 ] && [ "$height" -ge 150 ] || fail "the figure spans only ${width} x ${height} pixels"
lit=$(convert "$work/screen.png" -colorspace Gray -threshold 4% -format "%[fx:round(mean*w*h)]" info:)
[ "$lit" -ge 2000 ] || fail "only $lit lit pixels"

# A moving trail: older traces redrawn dimmer give many shades.
colours=$(identify -format "%k" "$work/screen.png")
[ "$colours" -ge 12 ] || fail "only $colours colours: no trail"

echo "koptra's screen in jalv: ${width} x ${height} figure, $lit lit pixels, $colours colours; $output"
