#!/usr/bin/env bash
# Runs the project's test command (scripts/test.sh: install-deps, the build with
# warnings as errors, every test under Xvfb) on a fresh machine of a Debian release, as
# a new user there would: makes a minimal root of RELEASE with debootstrap from the
# Debian archive this machine's apt uses, copies the source tree in and runs the
# project's own scripts inside it, with /proc, /sys, /dev, /dev/shm and /tmp as on a
# running machine. A fault inside (a failed download, a failed build or test) fails the
# run with the root's own output. Prints a marker and the duration of each phase.
#   scripts/test-in-root.sh trixie          (as root; bookworm or trixie)
# Everything runs in a mount and PID namespace of its own: no mount it makes is seen
# outside, every process it starts ends with it, and a trap unmounts and removes the
# root on every way out. For working on the script or the tests, REUSE_ROOT=DIR keeps a
# root in DIR and uses it again on the next run (the packages already installed and
# the build kept); CI always makes a fresh one.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
release=${1:-trixie}
root_log_name=test-in-root
# shellcheck source=scripts/debian-root.sh
source "$source_dir/scripts/debian-root.sh"

[ "$(id -u)" -eq 0 ] || root_fail "needs root (debootstrap, chroot, mounts)"
[[ " ${root_known_releases[*]} " == *" $release "* ]] ||
  root_fail "unknown release '$release'; known: ${root_known_releases[*]}"

if [ -z "${PRICELOOKUP_TEST_IN_ROOT_NAMESPACE:-}" ]; then
  export PRICELOOKUP_TEST_IN_ROOT_NAMESPACE=1
  exec unshare --mount --propagation private --pid --fork --mount-proc --kill-child -- \
    bash "${BASH_SOURCE[0]}" "$@"
fi

started=$(date +%s)
phase_started=$started
phases=()
phase() {  # phase NAME: ends the phase before (with its duration) and starts NAME
  local now
  now=$(date +%s)
  if [ -n "${phase_name:-}" ]; then
    phases+=("$phase_name $((now - phase_started)) s")
    echo "test-in-root: == $phase_name done in $((now - phase_started)) s"
  fi
  phase_name=$1
  phase_started=$now
  [ -n "$phase_name" ] && echo "test-in-root: == $phase_name (at $((now - started)) s)"
  return 0
}

if [ -n "${REUSE_ROOT:-}" ]; then
  work=$REUSE_ROOT
  mkdir -p "$work"
else
  work=$(mktemp -d /var/tmp/pricelookup-test-in-root.XXXXXX)
fi
root="$work/root"
cleanup() {
  local status=$?
  set +e
  root_cleanup "$work" || status=1
  if [ -z "${REUSE_ROOT:-}" ] && ! grep -qF " $work" /proc/self/mountinfo; then
    rm -rf --one-file-system "$work"
  fi
  if [ "$status" -eq 0 ]; then
    local summary
    summary=$(printf '%s; ' "${phases[@]}")
    echo "test-in-root: PASS on $release in $(($(date +%s) - started)) s (${summary%; })"
  else
    echo "test-in-root: FAIL on $release after $(($(date +%s) - started)) s in phase '${phase_name:-}'" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -f "$work/root-made" ]; then
  echo "test-in-root: using the $release root in $root again"
else
  phase "debootstrap $release"
  rm -rf --one-file-system "$root"
  root_make "$release" "$root" minbase "$work/debootstrap.log"
  echo "test-in-root: $(grep -c '^I: Unpacking' "$work/debootstrap.log" || true) packages from $root_archive"
  touch "$work/root-made"
fi
root_mount "$root"

phase "copy the source tree"
# The tree as it is, without the build folders of this machine.
mkdir -p "$root/src"
tar -C "$source_dir" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$root/src" -xf -

phase "install-deps inside the root"
root_run "$root" bash /src/scripts/install-deps.sh ||
  root_fail "scripts/install-deps.sh failed inside the $release root"

phase "scripts/test.sh inside the root"
root_run "$root" bash /src/scripts/test.sh ||
  root_fail "scripts/test.sh failed inside the $release root"
phase ""
