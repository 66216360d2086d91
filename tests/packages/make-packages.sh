#!/usr/bin/env bash
# Makes the Debian packages of a build with cpack, into WORK_DIR, for the package
# tests that follow it.
#   make-packages.sh BUILD_DIR WORK_DIR
# Exits 77 (skipped) when cpack, dpkg-deb or dpkg-shlibdeps is missing.
set -euo pipefail
build=$1 work=$2

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" > /dev/null; then echo "skipped: $tool is not installed"; exit 77; fi
done

rm -rf "$work"
mkdir -p "$work"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack did not make the packages"
  exit 1
fi
ls "$work"/*.deb
