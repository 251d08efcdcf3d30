#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, run and package (`make package`:
# icons rendered by rsvg-convert, the desktop entries, metainfo and man pages checked, the .deb built
# by CPack with dpkg-shlibdeps and checked by lintian).
# With --windows, instead the packages of the engine's Windows build (`make test-windows`): the
# mingw-w64 cross compiler (GCC with posix threads), GoogleTest's sources to cross-build, and wine
# to run the test programs.
# Safe to run again: packages already present are not touched.
set -euo pipefail

if [ "${1:-}" = "--windows" ]; then
  packages=(
    cmake make
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    googletest
    wine64
  )
else
  packages=(
    build-essential cmake pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qtbase5-dev qtbase5-dev-tools libqt5svg5-dev
    libkf5contacts-dev libkf5calendarcore-dev
    libssl-dev zlib1g-dev libcurl4-openssl-dev
    radicale vdirsyncer
    libebook1.2-dev libecal2.0-dev evolution-data-server dbus-daemon
    xvfb xauth xdg-utils
    librsvg2-bin
    desktop-file-utils appstream man-db groff-base
    dpkg-dev fakeroot file lintian
  )
fi

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
