#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# Idempotent: it asks dpkg first and only calls apt-get for what is missing, with one
# 'apt-get update' before the first install of a run. Debian 12 (bookworm) and Debian
# 13 (trixie) are known; the few names that differ between them are picked by the
# release /etc/os-release names (OS_RELEASE=FILE reads another file).
set -euo pipefail

os_release=${OS_RELEASE:-/etc/os-release}
known_releases="bookworm (Debian 12), trixie (Debian 13)"
codename=$( (. "$os_release" 2> /dev/null && echo "${VERSION_CODENAME:-}") || true)
case "$codename" in
  bookworm)
    release_packages=(
      # libFuzzer's runtime for clang 14
      libclang-rt-14-dev
      # libproxy 0.4 reads GNOME's proxy settings through a plugin of its own
      libproxy1-plugin-gsettings
    )
    ;;
  trixie)
    release_packages=(
      # libFuzzer's runtime for clang 19
      libclang-rt-19-dev
      # systemd's pkg-config file (where units go) is in a package of its own here;
      # libproxy 0.5 reads GNOME's proxy settings itself, without a plugin package
      systemd-dev
    )
    ;;
  *)
    echo "install-deps: unknown release '${codename:-none}' in $os_release;" \
      "known: $known_releases" >&2
    exit 1
    ;;
esac

packages=(
  # toolchain and build
  g++ cmake ninja-build pkg-config
  # libraries the program links against
  qt6-base-dev qt6-qpa-plugins qt6-declarative-dev qt6-webengine-dev libgl-dev libxkbcommon-dev
  # X11's client library: the window reads the window manager's close request itself
  libxcb1-dev
  libcurl4-openssl-dev libboost-regex-dev
  # the desktop's proxy settings for the fetch; libproxy's GNOME reader uses GSettings
  # (the desktop proxy tests use its keyfile back end and GNOME's schemas)
  libproxy-dev gsettings-desktop-schemas
  # Qt's own texts in Simplified Chinese (qtbase_zh_CN), loaded whatever the locale
  qt6-translations-l10n
  # draws the built-in window icon from the scalable one at build time
  librsvg2-bin
  # the sample catalogue: its HTTP layer is Boost.Beast on Boost.Asio (headers of
  # libboost-dev), its compressed answers zlib's gzip and Brotli
  libboost-dev zlib1g-dev libbrotli-dev
  # the catalogue's benchmark and cache test: nginx beside it and in front of it (run
  # as the tests' own instances on loopback; the system's is never started), and the
  # load tools wrk (keep-alive) and ab (HTTP/1.0 without)
  nginx wrk apache2-utils
  # a session manager of the desktop's kind for the session test (libSM, libICE)
  libsm-dev
  # tests, benchmark and fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang
  # the source format check: one clang-format release on both (19.1 on Debian 12 and 13)
  clang-format-19
  # a real TLS server with a certificate made at test time, for the https fetch test
  openssl
  # a real X server for window tests, its keyboard, a window manager for frame geometry,
  # and a CJK font so that Chinese texts render instead of empty boxes
  xvfb xauth openbox fonts-wqy-microhei xdotool
  # the GTK platform theme and GNOME's font, for the test of the window under a GTK desktop
  qt6-gtk-platformtheme fonts-cantarell
  # reads a window's properties (WM_CLASS) as a desktop does
  x11-utils
  # reads the clipboard from a second X client (the test clipboard keeper speaks X
  # through libxcb1-dev above)
  xclip
  # the preview benchmark clicks through the X server (XTest)
  libxcb-xtest0-dev
  # checks the desktop entry and the AppStream metainfo
  desktop-file-utils appstream
  # a desktop's D-Bus launcher: without a session bus, a program's first D-Bus call
  # autolaunches one (dbus-launch), which the run command's test meets as a user would;
  # dbus-run-session gives the test a session bus of its own
  dbus-x11 dbus-daemon
  # the Debian packages: cpack's DEB generator uses dpkg-shlibdeps, the checks dpkg-deb
  # and lintian; rsvg-convert draws the raster icons; systemd-analyze verifies the
  # catalogue's unit
  dpkg-dev lintian librsvg2-bin systemd
  # the window under the window managers and compositors of today's desktops: metacity
  # (GNOME's tall title bar) and xfwm4 (Xfce's wide borders) on Xvfb, each test under a
  # session bus of its own (dbus-run-session); headless weston and mutter (GNOME) on
  # Wayland, with Qt's Wayland plugin
  metacity xfwm4 weston mutter qt6-wayland
  # the screen reader tests: a D-Bus session of their own (dbus-run-session), the
  # accessibility bus and its registry (at-spi2-core), and a client reading them from
  # Debian's python3 (python3-pyatspi)
  at-spi2-core python3-pyatspi
  # the names that differ by release, picked above
  "${release_packages[@]}"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq

# nginx's package starts the system's nginx on port 80 as it installs (and fails the
# install where that port is taken). The tests and the benchmark run instances of
# their own on loopback, so nginx is installed alone with a policy that starts no
# service, and its unit is left disabled.
others=()
with_nginx=false
for p in "${missing[@]}"; do
  if [ "$p" = nginx ]; then with_nginx=true; else others+=("$p"); fi
done
if [ ${#others[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${others[@]}"
fi
if $with_nginx; then
  policy=/usr/sbin/policy-rc.d
  made_policy=false
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# install-deps.sh: no service starts while nginx installs\nexit 101\n' |
      "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    made_policy=true
    trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends nginx
  if command -v systemctl >/dev/null; then
    "${sudo_cmd[@]}" systemctl disable --quiet nginx.service 2>/dev/null || true
  fi
  if $made_policy; then "${sudo_cmd[@]}" rm -f "$policy"; trap - EXIT; fi
fi
