#!/usr/bin/env bash
# Checks that programs start without the web engine: neither they nor any library the
# dynamic loader maps with them (ldd lists them all) is Qt WebEngine, Qt Quick or QML.
# The web view's library, given first, must name them: a check that finds nothing
# there would find nothing anywhere.
#   check-no-web-engine-linked.sh WEB_VIEW_LIBRARY PROGRAM...
set -euo pipefail
library=$1
shift
engine='libQt6(WebEngine|Quick|Qml)[A-Za-z]*\.so'

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
linked() {  # linked FILE: the engine's libraries the loader maps for FILE
  local listed
  listed=$(ldd "$1") || { fail "ldd cannot read $1"; return 0; }
  grep -oE "$engine" <<< "$listed" | sort -u || true
}

[ -n "$(linked "$library")" ] || fail "$library links no part of the web engine: the check sees nothing"
for program in "$@"; do
  found=$(linked "$program")
  [ -z "$found" ] || fail "$program maps $(tr '\n' ' ' <<< "$found")"
  # The direct needs too, as the package's dependencies are computed from them.
  direct=$(readelf -d "$program" | grep -oE "$engine" || true)
  [ -z "$direct" ] || fail "$program needs $(tr '\n' ' ' <<< "$direct")"
done
[ "$failures" -eq 0 ] || exit 1
echo "no web engine, Qt Quick or QML in $*"
