#!/usr/bin/env bash
# Builds the engine and its test programs for Windows (cmake/windows, with Debian's mingw-w64) in
# build-windows/, and runs the tests under wine in a fresh wine prefix of that folder, without a
# display. Installs what it needs first (scripts/install-deps.sh --windows).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${WINDOWS_BUILD_DIR:-build-windows}
jobs=${JOBS:-$(nproc)}

scripts/install-deps.sh --windows

# Run from make, the build would otherwise inherit make's flags (directory messages, its jobs).
unset MAKEFLAGS MFLAGS MAKELEVEL

cmake -S cmake/windows -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" > /dev/null
cmake --build "$build" -j "$jobs"

# Debian's wine64 has no wrapper on the PATH; its loader and server live here.
wine_dir=/usr/lib/wine
export WINEPREFIX="$root/$build/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No display: nothing may try to open a window, nor offer to install Mono or Gecko.
unset DISPLAY WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
export WINESERVER="$wine_dir/wineserver"

# A fresh prefix every run: no Outlook, nor anything a previous run left behind, is registered.
rm -rf "$WINEPREFIX"
"$wine_dir/wine64" wineboot --init > /dev/null 2>&1
"$WINESERVER" -w

status=0
(cd "$build" && ctest --output-on-failure --no-tests=error --timeout 600 -j "$jobs") || status=$?
"$WINESERVER" -k 2> /dev/null || true
exit $status
