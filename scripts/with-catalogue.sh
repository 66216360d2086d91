#!/usr/bin/env bash
# Runs a program against a catalogue: unless an HTTP server already answers on the
# catalogue host, it starts the sample catalogue there first, and stops it again when
# the program has ended, together with every instance that the program's "刷新"
# started in its place.
#   with-catalogue.sh --host HOST[:PORT] --catalogue PROGRAM --log FILE -- program [args...]
# The exit status is the program's; 1 when the sample catalogue could not be started.
set -euo pipefail

catalogue_host=
catalogue=
log=/dev/null
while [ $# -gt 0 ]; do
  case $1 in
    --host) catalogue_host=$2; shift 2 ;;
    --catalogue) catalogue=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "with-catalogue: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$catalogue_host" ] || [ -z "$catalogue" ] || [ $# -eq 0 ]; then
  echo "usage: with-catalogue.sh --host HOST[:PORT] --catalogue PROGRAM [--log FILE] -- program [args...]" >&2
  exit 2
fi

# host[:port], port 80 when it names none; an IPv6 literal stands in brackets.
host=${catalogue_host%:*}
port=${catalogue_host##*:}
if [ "$host" = "$catalogue_host" ] || [[ $port == *]* ]]; then
  host=$catalogue_host
  port=80
fi
host=${host#[}
host=${host%]}

# Answers means an HTTP answer, not just an open port: anything else listening there
# would leave every search empty.
answers() {
  (
    exec 3<>"/dev/tcp/$host/$port" || exit 1
    printf 'GET / HTTP/1.0\r\nHost: %s\r\n\r\n' "$catalogue_host" >&3
    IFS= read -r -t 2 status_line <&3 && [[ $status_line == HTTP/* ]]
  ) 2>/dev/null
}

# The program gets a mark in its environment, which every instance that "刷新" starts
# inherits, also in a session of its own and after the first one has ended. The mark
# alone does not make an instance: whatever the program starts on the side inherits it
# too (a D-Bus session bus that its first D-Bus call autolaunches, an accessibility
# bus, an input method) and may outlive it. An instance is a process with the mark
# that runs the program file itself, as every instance does, "刷新" starting the file
# that runs.
run_mark="PRICELOOKUP_RUN=$$-$RANDOM$RANDOM"
program_file=$(command -v -- "$1" || true)
[ -n "$program_file" ] && program_file=$(readlink -f -- "$program_file")
instances_running() {
  local environ pid exe
  for environ in $(grep -lszxF "$run_mark" /proc/[0-9]*/environ); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    # A program file rebuilt while it runs reads as "PATH (deleted)".
    [ "${exe% (deleted)}" = "$program_file" ] && return 0
  done
  return 1
}

catalogue_pid=
stop_catalogue() {
  if [ -n "$catalogue_pid" ]; then
    kill "$catalogue_pid" 2>/dev/null || true
    wait "$catalogue_pid" 2>/dev/null || true
  fi
}

if ! answers; then
  case "$host" in
    127.*|localhost|::1)
      echo "with-catalogue: starting the sample catalogue on $catalogue_host (requests logged to $log)"
      "$catalogue" --listen "$catalogue_host" >/dev/null 2>"$log" &
      catalogue_pid=$!
      trap stop_catalogue EXIT
      for _ in $(seq 100); do
        if answers; then break; fi
        if ! kill -0 "$catalogue_pid" 2>/dev/null; then
          echo "with-catalogue: the sample catalogue did not start:" >&2
          cat "$log" >&2
          exit 1
        fi
        sleep 0.1
      done
      if ! answers; then
        echo "with-catalogue: the sample catalogue does not answer on $catalogue_host" >&2
        exit 1
      fi
      ;;
    *)
      echo "with-catalogue: no catalogue answers on $catalogue_host; searches will find nothing" >&2
      ;;
  esac
fi

status=0
env "$run_mark" "$@" || status=$?

# The catalogue this script started serves the instances that "刷新" started too.
# Daemons that the program's desktop session started on the side are not waited for
# and are left alone: an autolaunched session bus is the X display's from then on,
# other programs on the display may use it, and it ends with the display.
if [ -n "$catalogue_pid" ] && instances_running; then
  echo "with-catalogue: the program was restarted; the sample catalogue runs until it ends"
  while instances_running; do sleep 1; done
fi
exit "$status"
