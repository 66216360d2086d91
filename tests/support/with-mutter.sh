#!/usr/bin/env bash
# Runs a command against GNOME's compositor on Wayland: a headless mutter with one
# virtual monitor, without Xwayland, on a socket of its own in a runtime directory of
# its own. Run it under a session bus of its own (dbus-run-session), which mutter needs.
# Qt is told to use Wayland.
#   with-mutter.sh [--size WxH] -- command [args...]
set -euo pipefail

size=1280x1024
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=wayland-pricelookup-$$
XDG_RUNTIME_DIR=$runtime mutter --wayland --headless --no-x11 --virtual-monitor "$size" \
  --wayland-display="$socket" >"$runtime/mutter.log" 2>&1 &
compositor=$!
cleanup() {
  kill "$compositor" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

for _ in $(seq 200); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$compositor" 2>/dev/null || { echo "with-mutter: mutter did not start" >&2; cat "$runtime/mutter.log" >&2; exit 1; }
  sleep 0.05
done
sleep 0.3

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY
# No GPU here either: the web engine renders in software without trying.
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"

"$@"
