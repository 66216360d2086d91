#!/usr/bin/env bash
# The run command's catalogue wrapper (scripts/with-catalogue.sh) with the sample
# catalogue and the driver build of the program, on the caller's X server.
#   with_catalogue_tests.sh SOURCE_DIR PROGRAM_DRIVER CATALOGUE_PROGRAM
set -uo pipefail
root=$1
driver=$2
catalogue=$3
wrapper="$root/scripts/with-catalogue.sh"

work=$(mktemp -d)
own_catalogue=
cleanup() {
  [ -n "$own_catalogue" ] && kill "$own_catalogue" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}
contains() { grep -qF -- "$2" "$1" 2>/dev/null; }
count_lines() { grep -c -- "$2" "$1" 2>/dev/null || true; }
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A port that nothing listens on: the one the system gave a catalogue that is gone.
free_port() {
  local out="$work/port.$RANDOM"
  "$catalogue" --listen 127.0.0.1:0 >"$out" 2>/dev/null &
  local pid=$!
  for _ in $(seq 100); do contains "$out" "listening on" && break; sleep 0.05; done
  kill "$pid"
  wait "$pid" 2>/dev/null
  sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out"
}

run_wrapper() {  # case host catalogue action steps
  local case=$1 host=$2 catalogue_program=$3 action=$4 steps=$5
  PRICELOOKUP_DRIVER_ACTION=$action PRICELOOKUP_DRIVER_STEPS=$steps \
    PRICELOOKUP_DRIVER_REPORT="$work/$case.report" PRICELOOKUP_DRIVER_CATALOGUE=$host \
    timeout 180 "${session_bus[@]}" bash "$wrapper" --host "$host" --catalogue "$catalogue_program" \
    --log "$work/$case.log" -- "$driver" >"$work/$case.out" 2>&1
}
session_bus=()

# Session buses whose environment carries a run mark of the wrapper: started on the side
# by a run, from the program's first D-Bus call.
marked_buses() {
  local pid
  for pid in $(pgrep -x dbus-daemon); do
    grep -qsz '^PRICELOOKUP_RUN=' "/proc/$pid/environ" && echo "$pid"
  done
}

# Nothing answers: the sample catalogue is started, serves the instance that "刷新"
# started after the first one has ended, and is stopped once that one has ended too.
# Once on a desktop with a session bus, and once without one, where the program's first
# D-Bus call autolaunches a bus (dbus-x11) that inherits the program's environment and
# outlives it: the wrapper must not take that bus for an instance and wait for it.
for bus in with-session-bus without-session-bus; do
  case=restarted-$bus
  buses_before=$(marked_buses)
  if [ "$bus" = with-session-bus ]; then
    session_bus=(dbus-run-session --)
  else
    session_bus=(env -u DBUS_SESSION_BUS_ADDRESS)
  fi
  port=$(free_port)
  run_wrapper "$case" "127.0.0.1:$port" "$catalogue" refresh-steps \
    "wait:1500;click;report:restarted;close"
  status=$?
  session_bus=()
  check "$case: exit status 0 (was $status)" [ "$status" -eq 0 ]
  check "$case: two instances started" [ "$(count_lines "$work/$case.report" '^started ')" -eq 2 ]
  check "$case: the new instance's search listed a page" \
    contains "$work/$case.report" "state restarted rows=20 "
  check "$case: the catalogue logged the search" \
    contains "$work/$case.log" '"GET /index.php?c=SearchList&keyword=&page=1 '
  check "$case: says it waits for the restarted program" \
    contains "$work/$case.out" "the program was restarted"
  check "$case: the catalogue is stopped afterwards" bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null"
  if [ "$bus" = without-session-bus ]; then
    # What makes this case: a bus the run autolaunched, still running. It is the X
    # display's session bus now and ends with the display, so the wrapper leaves it.
    autolaunched=$(comm -13 <(echo "$buses_before" | sort) <(marked_buses | sort) | grep . || true)
    check "$case: a session bus was autolaunched and outlived the program" [ -n "$autolaunched" ]
  fi
  cat "$work/$case.out"
done

# A catalogue answers already: none is started, and that one is left running.
port=$(free_port)
"$catalogue" --listen "127.0.0.1:$port" >/dev/null 2>"$work/own.log" &
own_catalogue=$!
for _ in $(seq 100); do port_open "$port" && break; sleep 0.05; done
run_wrapper answering "127.0.0.1:$port" "$catalogue" steps "click;report:searched;close"
status=$?
check "answering: exit status 0 (was $status)" [ "$status" -eq 0 ]
check "answering: the search listed a page" contains "$work/answering.report" "state searched rows=20 "
check "answering: no catalogue of its own" bash -c "! grep -q starting '$work/answering.out'"
check "answering: the running catalogue served the search" \
  contains "$work/own.log" '"GET /index.php?c=SearchList&keyword=&page=1 '
check "answering: the running catalogue is left running" kill -0 "$own_catalogue"
kill "$own_catalogue"
wait "$own_catalogue" 2>/dev/null
own_catalogue=

# A port taken by something that is no HTTP server: it does not count as answering,
# the sample catalogue cannot take the port, and the program is not started.
# The listener is a catalogue that is stopped: connections are taken, never answered.
port=$(free_port)
"$catalogue" --listen "127.0.0.1:$port" >/dev/null 2>&1 &
mute=$!
for _ in $(seq 100); do port_open "$port" && break; sleep 0.05; done
kill -STOP "$mute"
run_wrapper taken "127.0.0.1:$port" "$catalogue" close ""
status=$?
kill -CONT "$mute"
kill "$mute"
wait "$mute" 2>/dev/null
check "taken: exit status 1 (was $status)" [ "$status" -eq 1 ]
check "taken: says the catalogue did not start" contains "$work/taken.out" "did not start"
check "taken: the program was not started" [ ! -e "$work/taken.report" ]

# The sample catalogue fails at start: its own words are shown.
fake_catalogue="$work/failing-catalogue"
printf '#!/bin/sh\necho "products.tsv:3: a price must be a number" >&2\nexit 1\n' >"$fake_catalogue"
chmod +x "$fake_catalogue"
run_wrapper failing "127.0.0.1:$(free_port)" "$fake_catalogue" close ""
status=$?
check "failing: exit status 1 (was $status)" [ "$status" -eq 1 ]
check "failing: shows why" contains "$work/failing.out" "products.tsv:3: a price must be a number"
check "failing: the program was not started" [ ! -e "$work/failing.report" ]

# A catalogue elsewhere that does not answer: nothing is started, the program runs.
run_wrapper elsewhere "catalogue.invalid" "$catalogue" close ""
status=$?
check "elsewhere: exit status 0 (was $status)" [ "$status" -eq 0 ]
check "elsewhere: says searches will find nothing" contains "$work/elsewhere.out" "searches will find nothing"
check "elsewhere: the program ran" contains "$work/elsewhere.report" "exit 0"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
