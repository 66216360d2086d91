#!/usr/bin/env bash
# Checks the Debian packages that make-packages.sh made, with dpkg-deb: each holds its
# program, its files and its documents and nothing of the other's or of the tests;
# the program's package declares the font, translation, catalogue and platform
# packages; the catalogue's carries an enabled service (in SYSTEM_UNIT_DIR, where this
# release's systemd keeps the units of packages) and its maintainer scripts; Depends
# names the package of every shared library each program and the web view's library
# (in /usr/PRIVATE_LIBRARY_DIR) link against, while the program itself maps no part of
# the web engine; and the version names the Debian release the packages are made on.
#   check-package.sh PACKAGE_DIR DESKTOP_ID CATALOGUE_HOST SYSTEM_UNIT_DIR PRIVATE_LIBRARY_DIR ICON_SIZE...
# Exits 77 (skipped) when dpkg-deb or readelf is missing.
set -euo pipefail
packages=$1 id=$2 catalogue_host=$3 system_unit_dir=$4 private_library_dir=$5
shift 5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
web_pane_library=usr/$private_library_dir/libpricelookup-webpane.so
icon_sizes=("$@")

for tool in dpkg-deb readelf; do
  if ! command -v "$tool" > /dev/null; then echo "skipped: $tool is not installed"; exit 77; fi
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
has_field() {  # has_field DEB FIELD ENTRY: the comma-separated FIELD lists ENTRY
  tr ',' '\n' <<< "$(dpkg-deb -f "$1" "$2")" | sed 's/^ *//; s/ *$//' | grep -qxF "$3"
}

program_deb=$(find "$packages" -maxdepth 1 -name 'pricelookup_*.deb' | sed -n 1p)
catalogue_deb=$(find "$packages" -maxdepth 1 -name 'pricelookup-catalogue_*.deb' | sed -n 1p)
[ -n "$program_deb" ] && [ -n "$catalogue_deb" ] ||
  { ls "$packages"; echo "FAIL: the two packages are not in $packages"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_contents() {  # check_contents DEB EXPECTED... -- UNWANTED...
  local deb=$1 contents file
  shift
  contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    grep -qxF "$1" <<< "$contents" || fail "$1 is not in $(basename "$deb")"
    shift
  done
  shift
  for file in "$@"; do
    if grep -q "$file" <<< "$contents"; then fail "$file is in $(basename "$deb")"; fi
  done
}

program_files=(
  ./usr/bin/pricelookup
  "./$web_pane_library"
  "./usr/share/applications/$id.desktop"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  "./usr/share/metainfo/$id.metainfo.xml"
  ./usr/share/man/man1/pricelookup.1.gz
  ./usr/share/doc/pricelookup/copyright
  ./usr/share/doc/pricelookup/changelog.Debian.gz
)
for size in "${icon_sizes[@]}"; do
  program_files+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
check_contents "$program_deb" "${program_files[@]}" -- program_driver pricelookup-catalogue systemd
check_contents "$catalogue_deb" \
  ./usr/bin/pricelookup-catalogue \
  ".$system_unit_dir/pricelookup-catalogue.service" \
  ./usr/share/man/man1/pricelookup-catalogue.1.gz \
  ./usr/share/doc/pricelookup-catalogue/copyright \
  ./usr/share/doc/pricelookup-catalogue/changelog.Debian.gz \
  -- program_driver bin/pricelookup$ applications icons libpricelookup-webpane

# Declared relations: a Chinese font, Qt's Chinese texts, the X platform plugin; the
# sample catalogue, the Wayland platform and, where this release has it as a package
# of its own (libproxy 0.4), GNOME's proxy settings reader recommended; not where the
# release has no such package or only an empty transitional one (libproxy 0.5).
for entry in "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei" qt6-translations-l10n qt6-qpa-plugins; do
  has_field "$program_deb" Depends "$entry" || fail "pricelookup does not depend on $entry"
done
for entry in pricelookup-catalogue qt6-wayland; do
  has_field "$program_deb" Recommends "$entry" || fail "pricelookup does not recommend $entry"
done
proxy_reader=libproxy1-plugin-gsettings
proxy_reader_says=$(apt-cache show --no-all-versions "$proxy_reader" 2> /dev/null |
  sed -n 's/^Description\(-en\)\?: //p' || true)
if [ -n "$proxy_reader_says" ] && ! grep -qi transitional <<< "$proxy_reader_says"; then
  has_field "$program_deb" Recommends "$proxy_reader" || fail "pricelookup does not recommend $proxy_reader"
elif has_field "$program_deb" Recommends "$proxy_reader"; then
  fail "pricelookup recommends $proxy_reader, which this release has not as a reader (${proxy_reader_says:-no such package})"
fi

# The version tells the packages of the releases apart: 0.1.0-1~deb12 on Debian 12.
debian_release=$(. /etc/os-release && echo "${VERSION_ID:-}")
for deb in "$program_deb" "$catalogue_deb"; do
  version=$(dpkg-deb -f "$deb" Version)
  [[ $version =~ ^[0-9.]+-1~deb${debian_release}$ ]] ||
    fail "$(basename "$deb") has version $version, not one for Debian $debian_release"
done
echo "pricelookup Depends: $(dpkg-deb -f "$program_deb" Depends)"
echo "pricelookup Recommends: $(dpkg-deb -f "$program_deb" Recommends)"
echo "pricelookup-catalogue Depends: $(dpkg-deb -f "$catalogue_deb" Depends)"

# The files as installed under /usr: the entry starts the program from PATH, the unit
# the installed catalogue on the host the program searches; the maintainer scripts
# enable and start the service and stop it on removal.
dpkg-deb -x "$program_deb" "$work/program"
dpkg-deb -x "$catalogue_deb" "$work/catalogue"
grep -qx 'Exec=pricelookup' "$work/program/usr/share/applications/$id.desktop" ||
  fail "the packaged entry's Exec is not the bare program name"
grep -qxF "ExecStart=/usr/bin/pricelookup-catalogue --listen $catalogue_host" \
    "$work/catalogue$system_unit_dir/pricelookup-catalogue.service" ||
  fail "the packaged unit does not start /usr/bin/pricelookup-catalogue on $catalogue_host"
dpkg-deb -e "$catalogue_deb" "$work/control"
grep -q 'deb-systemd-helper enable' "$work/control/postinst" || fail "postinst does not enable the service"
grep -q 'deb-systemd-invoke "$action"' "$work/control/postinst" || fail "postinst does not start the service"
grep -q 'deb-systemd-invoke stop' "$work/control/prerm" || fail "prerm does not stop the service"
grep -q 'deb-systemd-helper purge' "$work/control/postrm" || fail "postrm does not forget the service on purge"
for size in "${icon_sizes[@]}"; do
  png="$work/program/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  # The PNG header's width and height (big-endian at bytes 16 and 20) match the folder.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

# The package of each library a packaged program needs, found on this system: the
# package that owns the file, or the one its shlibs file names for the library (a
# library can be declared to come from a variant of its package).
check_libraries() {  # check_libraries DEB EXTRACTED FILE (under EXTRACTED)
  local deb=$1 program=${3##*/} names soname path owner library version declared candidate named
  names=$(tr ',' '\n' <<< "$(dpkg-deb -f "$deb" Depends)" | sed 's/^ *//; s/[ (].*//; /^$/d')
  for soname in $(readelf -d "$2/$3" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    # Every reader takes its whole input: a reader that stops early would end the
    # writer by SIGPIPE, which pipefail turns into a failure of this script.
    path=$(ldconfig -p | awk -v so="$soname" '$1 == so && !found {print $NF; found = 1}')
    [ -n "$path" ] || { fail "$program needs $soname, which this system lacks"; continue; }
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | sed -n '1s/:.*//p') ||
      owner=$(dpkg -S "$path" 2>/dev/null | sed -n '1s/:.*//p') || true
    [ -n "$owner" ] || { fail "no package owns $path"; continue; }
    owner=${owner%%,*}
    local candidates=("$owner")
    library=${soname%%.so*}
    version=${soname#*.so.}
    declared=$(dpkg-query --control-show "$owner" shlibs 2>/dev/null |
      awk -v lib="$library" -v ver="$version" '$1 == lib && $2 == ver {print $3}' | sed 's/[ (].*//') || true
    [ -n "$declared" ] && candidates+=("$declared")
    named=0
    for candidate in "${candidates[@]}"; do
      grep -qxF "$candidate" <<< "$names" && named=1
    done
    [ "$named" -eq 1 ] || fail "$program needs $soname from ${candidates[*]}, which Depends does not name"
  done
}
check_libraries "$program_deb" "$work/program" usr/bin/pricelookup
check_libraries "$program_deb" "$work/program" "$web_pane_library"
check_libraries "$catalogue_deb" "$work/catalogue" usr/bin/pricelookup-catalogue
"$here/check-no-web-engine-linked.sh" "$work/program/$web_pane_library" "$work/program/usr/bin/pricelookup" ||
  fail "the packaged program links the web engine"

[ "$failures" -eq 0 ] || exit 1
echo "packages $(basename "$program_deb") and $(basename "$catalogue_deb") checked"
