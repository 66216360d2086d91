#!/usr/bin/env bash
# Runs a command against a Wayland compositor of its own: a headless weston with its
# desktop shell, drawing with pixman (no GPU), on a socket of its own in a runtime
# directory of its own, so that parallel tests never meet. Qt is told to use Wayland.
#   with-weston.sh [--size WxH] -- command [args...]
set -euo pipefail

width=1280
height=1024
while [ $# -gt 0 ]; do
  case $1 in
    --size) width=${2%x*}; height=${2#*x}; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=wayland-pricelookup-$$
# weston 10 names the renderer by a flag of the backend, later ones by --renderer.
if weston --help 2>&1 | grep -q -- '--renderer'; then
  renderer=--renderer=pixman
else
  renderer=--use-pixman
fi
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so "$renderer" --width="$width" \
  --height="$height" --socket="$socket" --idle-time=0 >"$runtime/weston.log" 2>&1 &
compositor=$!
cleanup() {
  kill "$compositor" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

for _ in $(seq 200); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$compositor" 2>/dev/null || { echo "with-weston: weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }
  sleep 0.05
done
# The desktop shell's own client comes a moment after the socket.
sleep 0.5

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
# The headless backend has no input devices, so weston offers no seat, and without a
# seat a Wayland client cannot own the clipboard (Qt 6.8 says so on standard error).
export PRICELOOKUP_COMPOSITOR_WITHOUT_SEAT=1
unset DISPLAY
# No GPU here either: the web engine renders in software without trying.
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"

"$@"
