#!/usr/bin/env bash
# The bundle's descriptions against the LV2 schemas, by the LV2 project's own
# validator (lv2_validate runs sord_validate over the installed LV2 schemas
# and the given files). Fails on any error.
#   validate.sh <lv2_validate> <bundle folder>
set -uo pipefail
validator=$1
bundle=$2
shopt -s nullglob
files=("$bundle"/*.ttl)
if [ ${#files[@]} -eq 0 ]; then
  echo "no descriptions in $bundle" >&2
  exit 1
fi
out=$("$validator" "${files[@]}" 2>&1)
status=$?
# The validator names each schema file it passes over; the rest is the verdict.
printf '%s\n' "$out" | grep -v '^Skipping file'
[ $status -eq 0 ] && printf '%s\n' "$out" | grep -q '^Found 0 errors'
