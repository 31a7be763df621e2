#!/usr/bin/env bash
# Installs the distribution packages the build and the tests need, when missing.
# Usage: scripts/install-deps.sh [native|win32|vm|fuzz|bench|daw|web|all]...   (default: all)
set -euo pipefail

native=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libpng-dev libsndfile1-dev lv2-dev
        nlohmann-json3-dev libcli11-dev libgif-dev
        # pandoc converts the modules' page for the Windows package.
        pandoc
        # LV2 hosts and tools for the bundle's tests: lilv (library and command-line
        # tools), jalv, a JACK server with its example clients, libsndfile's tools,
        # a virtual X server.
        liblilv-dev lilv-utils jalv jackd2 sndfile-programs xvfb
        # sord_validate, which the LV2 validator (lv2_validate, in lv2-dev) runs
        # and the bundle's check runs itself; sox reads the plug-ins' peaks and
        # writes test tones.
        sordi sox
        # koptra's LV2 screen: Xlib; for its tests xauth (for xvfb-run), suil's
        # X11-in-GTK wrapper, JACK's library, ImageMagick and xwininfo.
        libx11-dev xauth libsuil-0-0 libjack-jackd2-dev imagemagick x11-utils
        # ThreadSanitizer's runtime, for the plug-ins' threads stage (g++ pulls it in too).
        libtsan2)
# The cross compiler, GoogleTest's sources (built for the target), wine with
# its 32-bit loader to run the Windows test programs (needs the i386 architecture,
# added below when missing), and zip and unzip for the Windows package.
win32=(cmake ninja-build g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest wine wine32:i386 zip unzip)
# The emulated PC that runs the Windows suite where this machine's kernel
# refuses 32-bit programs (scripts/vm-run.sh): qemu, the distribution's kernel
# with its modules, a static busybox for the PC's first program.
vm=(qemu-system-x86 linux-image-amd64 busybox-static cpio)
# The fuzzers: clang with libFuzzer and the sanitizer runtimes.
fuzz=(clang libclang-rt-14-dev)
bench=(libbenchmark-dev libfftw3-dev)
# The plug-ins in a full DAW (tests/daw): Ardour, whose ardour7-lua runs a
# session without a screen, and libsndfile's Python binding (with numpy) to read
# its exports.
daw=(ardour python3-soundfile python3-numpy)
# The web page's engine: the distribution's emscripten (its optimizer runs on
# the distribution's node, which also runs the engine's tests). The page's
# browser tests: headless Chromium, driven by puppeteer-core from npm.
web=(emscripten nodejs chromium npm)

wanted=()
for what in "${@:-all}"; do
  case "$what" in
    native) wanted+=("${native[@]}") ;;
    win32) wanted+=("${win32[@]}") ;;
    vm) wanted+=("${vm[@]}") ;;
    fuzz) wanted+=("${fuzz[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    daw) wanted+=("${daw[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    all) wanted+=("${native[@]}" "${win32[@]}" "${fuzz[@]}" "${daw[@]}" "${web[@]}") ;;
    *) echo "usage: $0 [native|win32|vm|fuzz|bench|daw|web|all]..." >&2; exit 2 ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  # A node build that brings its own npm (not Debian's) conflicts with the
  # npm package: the command is what the tests need.
  if [ "$package" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}" >&2
for package in "${missing[@]}"; do
  case "$package" in
    *:i386) dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386 ;;
  esac
done
$sudo apt-get update -q >/dev/null
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
