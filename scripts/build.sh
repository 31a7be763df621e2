#!/usr/bin/env bash
# The main job: installs what is missing, builds every module library as 32-bit
# Windows DLLs (build-win32/plugins/, what the host loads) and as native shared
# objects (build/plugins/, for development and tests) with the command-line host
# build/bin/vorla, builds the web page with its WebAssembly engine into
# out/web/, renders the demo patches of examples/ into out/ and packs the
# release archives into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset win32 >/dev/null
cmake --build --preset win32
echo "module DLLs:" && ls -1 build-win32/plugins/
echo "module libraries:" && ls -1 build/plugins/

# The web page: the WebAssembly engine (emscripten) with the page's files, in
# out/web/.
cmake --preset web >/dev/null
cmake --build --preset web
rm -rf out/web && mkdir -p out/web
cp -R build-web/site/. out/web/
rm -f out/web/.gitkeep
echo "web page:" && ls -1 out/web/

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

# The modules' own pictures for docs/modules.md, drawn by the native build for
# the modules' page (cmake/VorlaRelease.cmake).
for picture in build/docs/out/*.png; do
  cp "$picture" out/
  echo "wrote out/$(basename "$picture")"
done

# The release: the Windows package and, once the native build makes the LV2
# bundle, the LV2 archive.
cmake --build --preset win32 --target release_zip
cmake --build --preset native --target release_lv2
echo "release archives:" && { ls -1 out/vorla-*.zip out/vorla-*.tar.gz 2>/dev/null || true; }
