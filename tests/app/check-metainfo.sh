#!/usr/bin/env bash
# Validates the AppStream metainfo as strictly as appstreamcli can (--pedantic): any
# error, warning, note or pedantic remark fails, but one.
# cid-contains-uppercase-letter: the component id is the program's desktop id,
# net.pricelookup.PriceLookup, which its desktop entry, icons and window carry too;
# reverse-DNS names with capitals are valid desktop ids, and renaming a published id
# would cut users' menus, docks and settings loose from the program.
#   check-metainfo.sh METAINFO_FILE
# Exits 77 (skipped) when appstreamcli is missing.
set -euo pipefail
command -v appstreamcli > /dev/null || { echo "skipped: appstreamcli is not installed"; exit 77; }
status=0
output=$(appstreamcli validate --pedantic --no-net --explain "$1" 2>&1) || status=$?
echo "$output"
[ "$status" -eq 0 ] || { echo "FAIL: appstreamcli validate exited with $status"; exit 1; }
if grep -E '^[EWIP]: ' <<< "$output" | grep -v ' cid-contains-uppercase-letter '; then
  echo "FAIL: appstreamcli has remarks on the metainfo"
  exit 1
fi
