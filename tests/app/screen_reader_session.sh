#!/usr/bin/env bash
# Runs the screen reader tests (screen_reader_tests.py) in a D-Bus session of their own,
# where the program and the test client find the accessibility bus and its registry as
# on a desktop; afterwards checks that the session's buses and the registry are gone.
#   screen_reader_session.sh PROGRAM_DRIVER CATALOGUE_PROGRAM TEST_SCRIPT
set -uo pipefail
driver=$1
catalogue=$2
script=$3

# Debian's python3, where python3-pyatspi is, whatever python3 comes first on PATH.
python=/usr/bin/python3
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "screen_reader_session: $python cannot import pyatspi (python3-pyatspi)" >&2
  exit 1
fi

work=$(mktemp -d)
# Every process of the session inherits this mark, so that what is left of it is found.
mark="pricelookup-screen-reader-$$-$RANDOM"
env PRICELOOKUP_SCREEN_READER_SESSION="$mark" WORK_DIR="$work" PROGRAM_DRIVER="$driver" \
  CATALOGUE_PROGRAM="$catalogue" dbus-run-session -- "$python" "$script"
status=$?

session_processes() {
  local dir
  for dir in /proc/[0-9]*; do
    if grep -qsxz "PRICELOOKUP_SCREEN_READER_SESSION=$mark" "$dir/environ"; then
      echo "${dir#/proc/}"
    fi
  done
}
# The accessibility bus and its registry follow the session bus out within moments.
for _ in $(seq 100); do
  [ -z "$(session_processes)" ] && break
  sleep 0.1
done
left=$(session_processes)
if [ -n "$left" ]; then
  echo "FAILED: left running after the session:" >&2
  for pid in $left; do tr '\0' ' ' <"/proc/$pid/cmdline" >&2; echo >&2; done
  # shellcheck disable=SC2086
  kill $left 2>/dev/null
  status=1
fi
rm -rf "$work"
exit "$status"
