#!/usr/bin/env bash
# Validates the AppStream metainfo as strictly as appstreamcli can (--pedantic): any
# error, warning, note or pedantic remark fails, but two.
# cid-contains-uppercase-letter: the component id is the program's desktop id,
# net.pricelookup.PriceLookup, which its desktop entry, icons and window carry too;
# reverse-DNS names with capitals are valid desktop ids, and renaming a published id
# would cut users' menus, docks and settings loose from the program.
# url-homepage-missing (appstream 1.0): the project has no homepage of its own, and a
# made-up address would send users of a software centre to a page that is not its.
#   check-metainfo.sh METAINFO_FILE
# Exits 77 (skipped) when appstreamcli is missing.
set -euo pipefail
command -v appstreamcli > /dev/null || { echo "skipped: appstreamcli is not installed"; exit 77; }
accepted=' (cid-contains-uppercase-letter|url-homepage-missing)( |$)'
status=0
output=$(appstreamcli validate --pedantic --no-net --explain "$1" 2>&1) || status=$?
echo "$output"
remarks=$(grep -E '^[EWIP]: ' <<< "$output" || true)
if grep -Ev "$accepted" <<< "$remarks" | grep .; then
  echo "FAIL: appstreamcli has remarks on the metainfo"
  exit 1
fi
# appstreamcli fails a file with any warning; only an accepted one may be why here.
if [ "$status" -ne 0 ] && ! grep -qE "^W: .*$accepted" <<< "$remarks"; then
  echo "FAIL: appstreamcli validate exited with $status"
  exit 1
fi
