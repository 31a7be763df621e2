#!/usr/bin/env bash
# The main job: installs what is missing, builds every module library as 32-bit
# Windows DLLs (build-win32/plugins/, what the host loads) and as native shared
# objects (build/plugins/, for development and tests) with the command-line host
# build/bin/vorla, and renders the demo patches of examples/ into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset win32 >/dev/null
cmake --build --preset win32
echo "module DLLs:" && ls -1 build-win32/plugins/
echo "module libraries:" && ls -1 build/plugins/

# A patch whose module library is not built is skipped with the reason (exit
# code 3 of vorla); any other failure stops the build.
mkdir -p out
echo "rendering examples/ into out/:"
for patch in examples/*.json; do
  set +e
  message=$(build/bin/vorla render "$patch" --out-dir out 2>&1)
  status=$?
  set -e
  if [ $status -eq 0 ]; then
    echo "$message"
  elif [ $status -eq 3 ]; then
    echo "skipped $patch: ${message#vorla: $patch: }"
  else
    echo "$message" >&2
    exit $status
  fi
done

# The modules' own pictures for docs/modules.md: build/tools/<name> draws
# out/<name>.png (tools whose module is not built are missing).
for name in vimbel-contours ruzoduru-spectrum koptra-scope; do
  if [ -x "build/tools/$name" ]; then
    "build/tools/$name" "out/$name.png" >/dev/null
    echo "wrote out/$name.png (by $name)"
  fi
done
