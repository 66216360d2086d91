#!/usr/bin/env bash
# Measures what the user sees of the preview pane, on a virtual X server of its own:
# row click to the picture's pixels on the screen (first and later pictures), window
# shown, memory when shown and before and after the first picture, and the time the
# program takes to load its web view's library, for the program beside a minimal web
# view and a plain Qt Widgets window, alternated in each run; as root also window
# shown and memory with cold caches (the page cache dropped before each start). Ends
# with the ratios of the program to the plain window and to the minimal web view.
#   scripts/measure-preview.sh [runs] [--opengl]
# runs defaults to 5; --opengl adds the program on OpenGL as it drew before. Builds
# the benchmark in build/ first. Prints each run and the medians (see docs/figures.md).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake --build "$root/build" --target preview_on_screen_bench >/dev/null

# Qt WebEngine refuses to start as root unless its sandbox is switched off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# with-xvfb.sh turns the web engine's GPU off for the tests; the programs measured get
# the caller's own setting back, as they would have it on a desktop.
export PRICELOOKUP_BENCH_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS-}"
exec "$root/tests/support/with-xvfb.sh" -- "$root/build/bench/preview_on_screen_bench" "$@"
