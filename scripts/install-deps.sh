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
  # the HTTP layer of the sample catalogue, and OpenSSL, which its header calls
  libcpp-httplib-dev libssl-dev
  # a session manager of the desktop's kind for the session test (libSM, libICE)
  libsm-dev
  # tests, benchmark and fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang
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
  # the Debian packages: cpack's DEB generator uses dpkg-shlibdeps, the checks dpkg-deb
  # and lintian; rsvg-convert draws the raster icons; systemd-analyze verifies the
  # catalogue's unit
  dpkg-dev lintian librsvg2-bin systemd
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
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
