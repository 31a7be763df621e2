#!/usr/bin/env bash
# Refreshes the pin tables of docs/modules.md from the built module libraries
# (vorla info NAME --markdown). Run after scripts/build.sh; a module whose
# library is not built keeps its table as it stands.
set -euo pipefail
cd "$(dirname "$0")/.."

vorla=build/bin/vorla
doc=docs/modules.md
[ -x "$vorla" ] || { echo "build first: $vorla is missing" >&2; exit 1; }

for name in $(sed -n 's/^<!-- pins:\(.*\) -->$/\1/p' "$doc"); do
  if ! table=$("$vorla" info "$name" --markdown 2>/dev/null); then
    echo "kept the table of $name: its library is not built" >&2
    continue
  fi
  TABLE="$table" awk -v name="$name" '
    $0 == "<!-- pins:" name " -->" { print; print ENVIRON["TABLE"]; skipping = 1; next }
    skipping && $0 == "<!-- end -->" { skipping = 0 }
    !skipping { print }
  ' "$doc" > "$doc.partial"
  mv "$doc.partial" "$doc"
  echo "refreshed the pins of $name"
done
