#!/usr/bin/env bash
# The preset generator refuses patch files that a preset cannot reproduce, each
# with a message that says why: every case below must fail with its message.
# Usage: preset_refusals.sh GENERATOR WORK_DIR LIBRARY...
set -u
generator=$1 work=$2
shift 2
libraries=("$@")
failures=0
rm -rf "$work" && mkdir -p "$work/bundle"

# file name | message fragment | the patch's modules and wires (JSON)
cases=(
  'ovenda-two.json|exactly one module|"modules": [{"name": "a", "library": "ovenda"}, {"name": "b", "library": "ovenda"}]'
  'vimbel-wired.json|no wires|"modules": [{"name": "m", "library": "vimbel"}], "wires": [["m.out", "m.sync"]]'
  'morvet-steps.json|changes during the patch|"modules": [{"name": "m", "library": "morvet", "inputs": {"mode": {"step": [[0, 1], [0.5, 2]]}}}]'
  'vimbel-rate.json|default is not 0|"modules": [{"name": "m", "library": "vimbel", "inputs": {"rate": {"ramp": [[0, -5], [1, 0]]}}}]'
  'ovenda-exact.json|close by does (1.19)|"modules": [{"name": "m", "library": "ovenda", "inputs": {"a": 1.2}}]'
  'envelope.json|called ovenda-NAME.json|"modules": [{"name": "m", "library": "ovenda", "inputs": {"a": 1}}]'
  'ovenda-bad-pin.json|unknown pin|"modules": [{"name": "m", "library": "ovenda", "inputs": {"attack": 1}}]'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name expected body <<<"$entry"
  printf '{"title": "T", "duration": 1, %s}\n' "$body" >"$work/$name"
  if "$generator" --bundle "$work/bundle" --binary x.so --version 1.0.0 --preset "$work/$name" "${libraries[@]}" 2>"$work/$name.err"; then
    echo "FAIL: $name was made a preset"; failures=$((failures + 1))
  elif ! grep -qF -- "$expected" "$work/$name.err"; then
    echo "FAIL: $name: expected '$expected', got: $(cat "$work/$name.err")"; failures=$((failures + 1))
  fi
done
# The title is the preset's label: a patch without one is refused too.
printf '{"duration": 1, "modules": [{"name": "m", "library": "ovenda"}]}\n' >"$work/ovenda-untitled.json"
if "$generator" --bundle "$work/bundle" --binary x.so --version 1.0.0 --preset "$work/ovenda-untitled.json" "${libraries[@]}" 2>"$work/untitled.err" ||
  ! grep -qF 'no "title"' "$work/untitled.err"; then
  echo "FAIL: a patch without a title: $(cat "$work/untitled.err")"; failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then echo "$failures case(s) failed"; exit 1; fi
echo "every refusal holds"
