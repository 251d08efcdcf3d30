#!/usr/bin/env bash
# Starts the cleaner on a demo store in a sandbox under the build folder: its own data and settings
# folders, and a store with duplicates made by pimstore on the first run, so that the user's own
# data is never read or changed.
#
#     scripts/run-demo.sh BUILD_DIR
set -euo pipefail

build_dir=$(cd "${1:-build}" && pwd)
bin="$build_dir/bin"
sandbox="$build_dir/demo"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the cleaner on; run it under Xvfb: xvfb-run -a -s \"-screen 0 1024x768x24\" make run" >&2
  exit 1
fi

export XDG_DATA_HOME="$sandbox/data"
export XDG_CONFIG_HOME="$sandbox/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

store="$XDG_DATA_HOME/pimstore/Outlook"
if [ ! -d "$store/Contacts" ] || [ -z "$(ls -A "$store/Contacts" 2>/dev/null)" ]; then
  echo "Making a demo store with duplicates in $store"
  "$bin/pimstore" demo Outlook --contacts 200 --events 100 --tasks 50 --notes 30 --seed 1 > /dev/null
fi

echo "Outlook Kestrin on the demo store $store (deleted items go to its \"Deleted Items\" folder)"
exec "$bin/OLKestro"
