#!/usr/bin/env bash
# Builds the program and the sample catalogue and starts the program. Unless a
# catalogue already answers on the catalogue host the build names, it starts the
# sample catalogue there first and stops it again when the program (and any instance
# that its "刷新" started) has ended. Works on a fresh Debian 12 machine with a
# desktop session: it installs what it needs first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-"$root/build"}

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --parallel "$(nproc)" --target pricelookup pricelookup-catalogue

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; start it from a desktop session, or under Xvfb:" >&2
  echo "     tests/support/with-xvfb.sh --window-manager -- $build/app/pricelookup" >&2
  exit 1
fi

# Qt WebEngine refuses to start as root unless its sandbox is switched off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

catalogue_host=$(sed -n 's/^CATALOGUE_HOST:STRING=//p' "$build/CMakeCache.txt")
exec bash "$root/scripts/with-catalogue.sh" --host "$catalogue_host" \
  --catalogue "$build/catalogue/pricelookup-catalogue" --log "$build/catalogue.log" \
  -- "$build/app/pricelookup"
