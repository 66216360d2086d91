# Sourced by the scripts that work in a Debian root of their own (check-clean-install.sh,
# test-in-root.sh): makes a root of a release with debootstrap from the Debian archive
# this machine's apt uses, mounts what a running Debian machine has (/proc, /sys, /dev
# with its own pseudo-terminals and /dev/shm, a fresh /tmp) and unmounts it again.
# The caller runs in a mount namespace of its own and calls root_cleanup from its
# EXIT trap. Each function prints nothing but its findings; `root_fail` ends the run.
#   source scripts/debian-root.sh; root_make trixie /var/tmp/x/root minbase LOG
# Debian releases these scripts know, by codename.
root_known_releases=(bookworm trixie)
root_mounts=()

root_fail() { echo "${root_log_name:-root}: FAIL: $*" >&2; exit 1; }

# Sets root_archive and root_security to the Debian archive and its security archive
# that this machine's apt uses (root_security "" when it has none): the URIs of the
# lists apt has for any release's main component.
#   root_archives; echo "$root_archive"
root_archives() {
  local targets
  targets=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages')
  root_archive=$(awk '$3 == "main" && $2 !~ /-security$/ && $1 ~ /debian\/?$/ {print $1; exit}' <<< "$targets")
  root_security=$(awk '$3 == "main" && $2 ~ /-security$/ {print $1; exit}' <<< "$targets")
  [ -n "$root_archive" ] ||
    root_fail "this machine's apt names no Debian archive with a main component (apt-get update first?)"
}

# Makes ROOT a fresh root of RELEASE with debootstrap (VARIANT: minbase or "" for
# Debian's default set), its apt pointed at the release, its updates and its security
# archive. debootstrap's own output goes to LOG, whose end is shown when it fails.
#   root_make trixie /var/tmp/x/root minbase /var/tmp/x/debootstrap.log
root_make() {
  local release=$1 root=$2 variant=$3 log=$4
  [[ " ${root_known_releases[*]} " == *" $release "* ]] ||
    root_fail "unknown release '$release'; known: ${root_known_releases[*]}"
  if ! command -v debootstrap > /dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
      --no-install-recommends debootstrap > /dev/null || root_fail "debootstrap could not be installed"
  fi
  root_archives
  local options=()
  [ -n "$variant" ] && options+=("--variant=$variant")
  if ! debootstrap "${options[@]}" "$release" "$root" "$root_archive" > "$log" 2>&1; then
    tail -20 "$log" >&2
    root_fail "debootstrap $release from $root_archive failed"
  fi
  {
    echo "deb $root_archive $release main"
    echo "deb $root_archive $release-updates main"
    if [ -n "$root_security" ]; then echo "deb $root_security $release-security main"; fi
  } > "$root/etc/apt/sources.list"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# Mounts what a running machine has into ROOT; every mount is undone by root_cleanup.
#   root_mount /var/tmp/x/root
root_mount() {
  local root=$1
  root_bind -t proc proc "$root/proc"
  root_bind -t sysfs -o ro sysfs "$root/sys"
  root_bind --bind /dev "$root/dev"
  root_bind -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  root_bind -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  root_bind -t tmpfs -o mode=1777 tmpfs "$root/tmp"
}
root_bind() { mount "$@"; root_mounts+=("${!#}"); }

# Unmounts what root_mount (and root_bind) mounted, newest first. Fails when something
# stays mounted under DIR, which is then left in place.
#   root_cleanup /var/tmp/x
root_cleanup() {
  local dir=$1 i
  for ((i = ${#root_mounts[@]} - 1; i >= 0; i--)); do
    umount "${root_mounts[i]}" 2> /dev/null || umount -l "${root_mounts[i]}"
  done
  root_mounts=()
  if grep -qF " $dir" /proc/self/mountinfo; then
    echo "${root_log_name:-root}: something is still mounted under $dir; it is left in place" >&2
    return 1
  fi
}

# Runs COMMAND... inside ROOT as root, with the environment a login shell of a fresh
# machine has (and CI, which the tests read).
#   root_run /var/tmp/x/root bash /src/scripts/test.sh
root_run() {
  local root=$1
  shift
  chroot "$root" env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
