#!/usr/bin/env bash
# Proves the Debian packages on a fresh root of a Debian release, as a new user there
# would meet them: builds both packages on that release, makes a root of it with
# debootstrap from the Debian archive this machine's apt uses, installs them there with
# apt, starts the catalogue the way its service does and the installed program on a
# virtual X server, types a keyword and checks that rows arrive, that a Chinese font
# came in and that the window's WM_CLASS is the desktop entry's StartupWMClass.
#   scripts/check-clean-install.sh [RELEASE]    (as root; bookworm (default) or trixie)
# On a machine of RELEASE the packages are built here (BUILD_DIR=... picks the build);
# otherwise inside a root of RELEASE made for it with the project's install-deps.sh
# (BUILD_ROOT=DIR builds in an existing root of RELEASE instead, e.g. one that
# test-in-root.sh kept). Takes several minutes (the roots and the packages come from
# the archive), so it is not part of CI. Everything runs in a mount and PID namespace
# of its own: no mount it makes is seen outside, and every process it starts ends with
# it; a trap unmounts and removes the roots on every way out besides. KEEP_ROOT=1
# keeps the install root.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
release=${1:-bookworm}
build=${BUILD_DIR:-"$source_dir/build"}
root_log_name=clean-install
# shellcheck source=scripts/debian-root.sh
source "$source_dir/scripts/debian-root.sh"
keyword=Pro
unit=pricelookup-catalogue.service
desktop_id=net.pricelookup.PriceLookup
# A user id like those systemd's DynamicUser= hands out (61184-65519), without a name.
service_uid=61184

say() { echo "clean-install: $*"; }
die() { echo "clean-install: FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot, mounts)"
[[ " ${root_known_releases[*]} " == *" $release "* ]] ||
  die "unknown release '$release'; known: ${root_known_releases[*]}"

if [ -z "${PRICELOOKUP_CLEAN_INSTALL_NAMESPACE:-}" ]; then
  export PRICELOOKUP_CLEAN_INSTALL_NAMESPACE=1
  exec unshare --mount --propagation private --pid --fork --mount-proc --kill-child -- \
    bash "${BASH_SOURCE[0]}" "$@"
fi

started=$(date +%s)
host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ "$host_release" = "$release" ]; then bash "$source_dir/scripts/install-deps.sh"; fi
host_tools=(debootstrap x11-utils xdotool xvfb)
missing=()
for p in "${host_tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- the packages ---------------------------------------------------------------
work=$(mktemp -d /var/tmp/pricelookup-clean-install.XXXXXX)
root="$work/root"
cleanup() {
  local status=$?
  set +e
  root_cleanup "$work" || status=1
  if grep -qF " $work" /proc/self/mountinfo; then
    status=1
  elif [ -z "${KEEP_ROOT:-}" ]; then
    rm -rf --one-file-system "$work"
  else
    rm -rf --one-file-system "$work/build-root"
    say "the root is kept in $root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir -p /tmp/.X11-unix

# --- the packages, made on the release ------------------------------------------
package_targets=(pricelookup pricelookup-catalogue pricelookup_raster_icons
  pricelookup_package_documents screen_region)
build_started=$(date +%s)
if [ "$host_release" = "$release" ]; then
  say "building the packages from $build"
  if [ ! -f "$build/CMakeCache.txt" ]; then cmake -S "$source_dir" -B "$build" -G Ninja > /dev/null; fi
  cmake --build "$build" --parallel 2 --target "${package_targets[@]}" > /dev/null
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/debs" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; die "cpack did not make the packages"; }
  region_root=
else
  build_root=${BUILD_ROOT:-"$work/build-root"}
  if [ -z "${BUILD_ROOT:-}" ]; then
    say "debootstrap $release for the build"
    root_make "$release" "$build_root" minbase "$work/debootstrap-build.log"
  fi
  root_mount "$build_root"
  mkdir -p "$build_root/tmp/.X11-unix"
  root_bind --bind /tmp/.X11-unix "$build_root/tmp/.X11-unix"
  rm -rf "$build_root/var/tmp/pricelookup-src"
  mkdir -p "$build_root/var/tmp/pricelookup-src"
  tar -C "$source_dir" --exclude='./build*' --exclude='./.git' -cf - . |
    tar -C "$build_root/var/tmp/pricelookup-src" -xf -
  say "building the packages inside a $release root"
  in_build_root=/var/tmp/pricelookup-src
  if ! root_run "$build_root" bash -c "set -e
      bash $in_build_root/scripts/install-deps.sh
      cmake -S $in_build_root -B $in_build_root/build -G Ninja > /dev/null
      cmake --build $in_build_root/build --parallel 2 --target ${package_targets[*]} > /dev/null
      cpack -G DEB --config $in_build_root/build/CPackConfig.cmake -B /var/tmp/pricelookup-debs" \
      > "$work/build-root.log" 2>&1; then
    tail -40 "$work/build-root.log"
    die "the packages could not be made inside the $release root"
  fi
  mkdir -p "$work/debs"
  cp "$build_root"/var/tmp/pricelookup-debs/*.deb "$work/debs/"
  rm -rf "$build_root/var/tmp/pricelookup-debs"
  # The region reader is a Qt program of that release: it runs there, on this X server.
  region_root=$build_root
fi
debs=("$work"/debs/*.deb)
[ ${#debs[@]} -eq 2 ] || die "cpack made ${#debs[@]} packages instead of 2"
say "made ${debs[*]##*/} in $(($(date +%s) - build_started)) s"

# --- a fresh root of the release from this machine's Debian archive --------------
say "debootstrap $release"
debootstrap_started=$(date +%s)
root_make "$release" "$root" "" "$work/debootstrap.log"
say "root made in $(($(date +%s) - debootstrap_started)) s"
root_mount "$root"
mkdir -p "$root/tmp/.X11-unix"
root_bind --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

# --- the packages installed with apt, as a user does ----------------------------
say "apt install ${debs[*]##*/}"
mkdir -p "$root/var/tmp/debs"
cp "${debs[@]}" "$root/var/tmp/debs/"
install_started=$(date +%s)
chroot "$root" apt-get update -qq > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; die "apt-get update failed"; }
if ! chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
    "${debs[@]/#$work\/debs//var/tmp/debs}" >> "$work/apt.log" 2>&1; then
  tail -30 "$work/apt.log"
  die "apt could not install the packages"
fi
say "installed in $(($(date +%s) - install_started)) s: $(grep -c '^Setting up' "$work/apt.log") packages set up"

# The unit is where this release's systemd looks, and the maintainer script enabled the
# service (no systemd runs in a chroot to start it).
unit_file=$(chroot "$root" dpkg -L pricelookup-catalogue | grep "/$unit\$") ||
  die "the catalogue's package has no $unit"
chroot "$root" systemd-analyze --system unit-paths | grep -qxF "$(dirname "$unit_file")" ||
  die "$unit_file is not where $release's systemd looks for units"
wants="$root/etc/systemd/system/multi-user.target.wants/$unit"
[ "$(readlink "$wants")" = "$unit_file" ] || die "the service is not enabled: $wants"
say "unit $unit_file, enabled"
exec_start=$(sed -n 's/^ExecStart=//p' "$root$unit_file")
[ -n "$exec_start" ] || die "the unit has no ExecStart"
fonts=$(chroot "$root" fc-list :lang=zh family | sort -u)
[ -n "$fonts" ] || die "no font with Chinese characters is installed"
say "Chinese fonts: $(tr '\n' ' ' <<< "$fonts")"
wm_class_expected=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$desktop_id.desktop")
[ -n "$wm_class_expected" ] || die "the desktop entry has no StartupWMClass"
program_exec=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$desktop_id.desktop")
chroot "$root" useradd --create-home --shell /bin/bash user

# What the X server shows in a region, read as another client by the build's reader:
# it prints a digest of the region and, given a file, saves the region there as PNG.
#   screen_region X Y WIDTH HEIGHT [PNG]
screen_region() {
  if [ -z "$region_root" ]; then "$build/tests/app/screen_region" "$@"; return; fi
  local reader=/var/tmp/pricelookup-src/build/tests/app/screen_region
  if [ $# -lt 5 ]; then chroot "$region_root" "$reader" "$@"; return; fi
  chroot "$region_root" "$reader" "${@:1:4}" /tmp/region.png
  cp "$region_root/tmp/region.png" "$5"
}

# --- the catalogue and the program, on loopback and an X server of their own -----
# A network namespace of its own: the catalogue's port is free whatever the machine
# runs, and nothing leaves loopback. Every process it starts ends with it.
run_program() {
  set -euo pipefail
  ip link set lo up
  # Global, not local: the trap runs after the function has returned.
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait' EXIT
  # The X clients of this side (xdotool, the screen reader) want a runtime folder.
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 -p "$XDG_RUNTIME_DIR"

  chroot "$root" setpriv --reuid="$service_uid" --regid="$service_uid" --clear-groups \
    --no-new-privs -- $exec_start > /dev/null 2> "$root/var/tmp/catalogue.log" &
  pids+=($!)

  local display_file="$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$display_file" 2> /dev/null &
  pids+=($!)
  local _
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
  [ -s "$display_file" ] || die "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$display_file")"

  chroot --userspec=user:user "$root" env -i HOME=/home/user USER=user LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$DISPLAY" QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
    $program_exec > "$work/program.log" 2>&1 &
  local program=$!
  pids+=("$program")

  local window=
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --pid "$program" 2> /dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$program" 2> /dev/null || { cat "$work/program.log"; die "the program ended before its window showed"; }
    sleep 0.1
  done
  [ -n "$window" ] || { cat "$work/program.log"; die "no window of the program within 60 s"; }
  say "window shown"

  local wm_class
  wm_class=$(xprop -id "$window" WM_CLASS)
  say "$wm_class; StartupWMClass=$wm_class_expected"
  [[ $wm_class == *"\"$wm_class_expected\""* ]] || die "WM_CLASS does not hold StartupWMClass $wm_class_expected"

  # The rows of the result list: the list is 752 x 300 at y 24 below the menu bar (the
  # window's definition); from 90 pixels down the region holds neither the keyword box
  # nor the list's header, only rows, so that a search that shows none leaves it as it was.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local list="$X $((Y + 90)) 752 220"
  sleep 2
  local before
  before=$(screen_region $list)

  xdotool windowfocus --sync "$window"
  xdotool type --delay 60 "$keyword"
  local request="GET /index.php?c=SearchList&keyword=$keyword&page=1 "
  for _ in $(seq 200); do
    grep -qF "$request" "$root/var/tmp/catalogue.log" && break
    sleep 0.1
  done
  grep -F "$request" "$root/var/tmp/catalogue.log" | grep -q '" 200 ' ||
    { cat "$root/var/tmp/catalogue.log"; die "the catalogue saw no search for $keyword"; }
  say "catalogue: $(grep -F "$request" "$root/var/tmp/catalogue.log" | head -n 1)"
  sleep 2
  local after
  after=$(screen_region $list "$work/rows.png")
  [ "$before" != "$after" ] || die "the result list looks the same after the search"
  local windows
  windows=$(xdotool search --onlyvisible --pid "$program" | wc -l)
  [ "$windows" -eq 1 ] || die "$windows windows are shown: a message box instead of rows?"
  screen_region 0 0 1280 1024 "$work/screen.png" > /dev/null
  mkdir -p "$build/clean-install/$release"
  cp "$work/rows.png" "$work/screen.png" "$build/clean-install/$release/"
  say "rows drawn ($build/clean-install/$release/rows.png)"

  kill -TERM "$program"
  local status=0
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/program.log"; die "the program ended with $status on SIGTERM"; }
}
export -f run_program screen_region say die
export root work build release region_root keyword exec_start program_exec wm_class_expected service_uid
unshare --net -- bash -c run_program || die "the program's run on the root failed"

say "PASS on $release in $(($(date +%s) - started)) s"
