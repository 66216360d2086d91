#!/usr/bin/env bash
# Runs lintian, Debian's package checker, on the packages that make-packages.sh made:
# no error and no warning (an override in the package says why where one stands).
#   check-lintian.sh PACKAGE_DIR
# Exits 77 (skipped) when lintian is missing.
set -euo pipefail
packages=$1
command -v lintian > /dev/null || { echo "skipped: lintian is not installed"; exit 77; }
debs=("$packages"/*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "FAIL: ${#debs[@]} packages in $packages instead of 2"; exit 1; }
# Informational tags are shown as well, and the overridden ones, so that the log
# says everything lintian found.
lintian --fail-on error,warning --display-info --show-overrides "${debs[@]}"
echo "lintian: no error and no warning in ${debs[*]##*/}"
