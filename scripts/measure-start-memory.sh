#!/usr/bin/env bash
# Measures the program's memory at start on each kind of desktop: on X11 (Xvfb under
# openbox), on a headless weston and on a headless mutter (both Wayland). Each run starts
# the program, waits until its window has been shown for a while (4 s; nothing is searched,
# so no picture is drawn) and reads its RSS and PSS from /proc/PID/smaps_rollup, and
# whether EGL's stack (Mesa's EGL and driver, LLVM) is mapped. Runs alternate between the
# desktops; the last lines give the median of each.
#   scripts/measure-start-memory.sh [program] [runs]
# program defaults to build/app/pricelookup, runs to 3.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$(realpath "${1:-$root/build/app/pricelookup}")
runs=${2:-3}
support=$root/tests/support

if [ "${MEASURE_INSIDE:-}" = 1 ]; then
  # Qt WebEngine refuses to start as root unless its sandbox is switched off.
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
  fi
  "$program" >/dev/null 2>&1 &
  pid=$!
  sleep 4
  kill -0 "$pid" 2>/dev/null || { echo "measure-start-memory: the program ended" >&2; exit 1; }
  rss=$(awk '$1 == "Rss:" { print int($2 / 1024) }' /proc/"$pid"/smaps_rollup)
  pss=$(awk '$1 == "Pss:" { print int($2 / 1024) }' /proc/"$pid"/smaps_rollup)
  if grep -q -E 'libEGL_mesa|_dri\.so|libgallium|libLLVM' /proc/"$pid"/maps; then egl=yes; else egl=no; fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$rss $pss $egl"
  exit 0
fi

# The median of space-separated numbers.
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A rss pss egl
desktops=(x11 weston mutter)
for run in $(seq "$runs"); do
  for desktop in "${desktops[@]}"; do
    case $desktop in
      x11) result=$(MEASURE_INSIDE=1 "$support/with-xvfb.sh" --window-manager openbox -- "$0" "$program") ;;
      weston) result=$(MEASURE_INSIDE=1 dbus-run-session -- "$support/with-weston.sh" -- "$0" "$program" 2>/dev/null) ;;
      mutter) result=$(MEASURE_INSIDE=1 dbus-run-session -- "$support/with-mutter.sh" -- "$0" "$program" 2>/dev/null) ;;
    esac
    read -r r p e <<<"$result"
    echo "run $run $desktop: RSS $r MiB, PSS $p MiB, EGL stack mapped: $e"
    rss[$desktop]+="$r " pss[$desktop]+="$p " egl[$desktop]=$e
  done
done
x11_rss=$(median "${rss[x11]}")
for desktop in "${desktops[@]}"; do
  m=$(median "${rss[$desktop]}")
  echo "median $desktop: RSS $m MiB ($(awk -v a="$m" -v b="$x11_rss" 'BEGIN { printf "%.2f", a / b }')x X11)," \
    "PSS $(median "${pss[$desktop]}") MiB, EGL stack mapped: ${egl[$desktop]}"
done
