#!/usr/bin/env bash
# Installs the build under prefixes a user picks and checks what depends on the
# prefix: under ~/.local-like prefixes (one with a space) the desktop entry's Exec
# names the installed program and the catalogue's unit starts the installed catalogue;
# both entries pass desktop-file-validate and both units `systemd-analyze verify`.
# Under /usr the entry names the bare program and the unit goes to SYSTEM_UNIT_DIR, where
# this release's systemd keeps the units of packages. Under every prefix the web view's
# library is in PRIVATE_LIBRARY_DIR (relative to the prefix), and the installed program
# maps no part of the web engine at its start.
#   check-install-prefix.sh BUILD_DIR WORK_DIR DESKTOP_ID SYSTEM_UNIT_DIR PRIVATE_LIBRARY_DIR
# Exits 77 (skipped) when desktop-file-validate or systemd-analyze is missing.
set -euo pipefail
build=$1 work=$2 id=$3 system_unit_dir=$4 private_library_dir=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for tool in desktop-file-validate systemd-analyze; do
  if ! command -v "$tool" > /dev/null; then echo "skipped: $tool is not installed"; exit 77; fi
done
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
install_to() { cmake --install "$build" --prefix "$1" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }; }

for prefix in "$work/home/.local" "$work/Program Files/price lookup"; do
  install_to "$prefix"
  entry="$prefix/share/applications/$id.desktop"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  expected="$prefix/bin/pricelookup"
  if [[ $prefix == *" "* ]]; then expected="\"$expected\""; fi
  [ "$exec_line" = "$expected" ] || fail "Exec=$exec_line under '$prefix', not $expected"
  [ -x "$prefix/bin/pricelookup" ] || fail "$prefix/bin/pricelookup is not installed"
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry under '$prefix'"
  library="$prefix/$private_library_dir/libpricelookup-webpane.so"
  [ -f "$library" ] || fail "the web view's library is not at $library"
  [ -f "$library" ] && { "$here/check-no-web-engine-linked.sh" "$library" "$prefix/bin/pricelookup" ||
    fail "the program installed under '$prefix' links the web engine"; }

  unit="$prefix/lib/systemd/system/pricelookup-catalogue.service"
  exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
  case $exec_start in
    "$prefix/bin/pricelookup-catalogue --listen "* | "\"$prefix/bin/pricelookup-catalogue\" --listen "*) ;;
    *) fail "ExecStart=$exec_start under '$prefix' is not the installed catalogue" ;;
  esac
  # The manual page is under the prefix, where man does not look; the package test
  # checks that it is there. Any message is a finding, also one systemd ignores.
  verify=$(systemd-analyze verify --man=no "$unit" 2>&1) || fail "systemd-analyze verify failed under '$prefix'"
  [ -z "$verify" ] || fail "systemd-analyze verify under '$prefix': $verify"
done

DESTDIR="$work/staged" install_to /usr
[ -f "$work/staged/usr/$private_library_dir/libpricelookup-webpane.so" ] ||
  fail "under /usr the web view's library is not in /usr/$private_library_dir"
grep -qx 'Exec=pricelookup' "$work/staged/usr/share/applications/$id.desktop" ||
  fail "under /usr the entry's Exec is not the bare program name"
grep -qx 'ExecStart=/usr/bin/pricelookup-catalogue --listen .*' "$work/staged$system_unit_dir/pricelookup-catalogue.service" ||
  fail "under /usr the unit is not $system_unit_dir/pricelookup-catalogue.service starting /usr/bin/pricelookup-catalogue"
# The catalogue holds a descriptor per waiting client: far more than systemd's 1,024.
grep -qx 'LimitNOFILE=65536' "$work/staged$system_unit_dir/pricelookup-catalogue.service" ||
  fail "the unit does not raise the catalogue's descriptor limit"

[ "$failures" -eq 0 ] || exit 1
echo "entries and units checked under three prefixes"
