#!/usr/bin/env bash
# What the stores refuse waits across a stop by a signal (under Xvfb,
# automatic login): on a program folder whose volume refuses every write
# (planned faults), two alarm rows, a notation of one of them and a wrong
# password's count are held; each stop signal ends the client without a
# question (SIGKILL with no stop at all), finding them in a file of the
# user's runtime folder, its owner's alone, with no password in it; the next
# start, with room, stores them and drops the file.
set -euo pipefail
. "$(dirname "$0")/Display.sh"
make_program
"$ORKA_HELD_ACROSS_STOP_CLIENT" --prepare "$program" >"$work/prepare.out" 2>&1 ||
  { cat "$work/prepare.out"; fail "cannot prepare the automatic login"; }
rm -rf "$program/log"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"
local_rows() { sqlite3 "$program/Local" "SELECT count(*) FROM AlarmLog WHERE DeviceName = 'HeldDevice'"; }
client_ended() { # output, seconds: the client $client ends within them, with exit code 0
  wait_until "$2" eval '! kill -0 "$client" 2>/dev/null' || fail "the client did not end: $(cat "$1")"
  set +e
  wait "$client"
  local rc=$?
  set -e
  client=""
  [ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$1")"
}

logged() { cat "$program"/log/*.log | grep -c "$1" || true; }

# Each stop signal in turn: a shut-down's SIGTERM, a logout's SIGHUP, SIGINT;
# then SIGKILL, an end before the stop runs (as when the display goes at a
# logout, or a crash), which finds them kept as they were refused.
round=0
for signal in TERM HUP INT KILL; do
  round=$((round + 1))
  "$ORKA_HELD_ACROSS_STOP_CLIENT" --hold "$program" >"$work/hold.out" 2>&1 &
  client=$!
  wait_until 120 eval 'grep -q "^HELD" "$work/hold.out" || ! kill -0 "$client" 2>/dev/null' ||
    fail "SIG$signal: nothing was held: $(cat "$work/hold.out")"
  grep -qx 'HELD 3 1 1' "$work/hold.out" ||
    fail "SIG$signal: not two alarm rows, a notation and a count held: $(cat "$work/hold.out")"
  if [ "$signal" = KILL ]; then
    stop_client
  else
    kill -"$signal" "$client"
    client_ended "$work/hold.out" 60
    ! grep -q '^BOX' "$work/hold.out" || fail "SIG$signal: the stop asked: $(cat "$work/hold.out")"
  fi
  held=$(find "$XDG_RUNTIME_DIR" -name 'orka6300-*.held')
  [ -n "$held" ] || fail "SIG$signal: nothing kept for the next start: $(ls -la "$XDG_RUNTIME_DIR")"
  [ "$(stat -c %a "$held")" = 600 ] || fail "others may read what is kept: $(stat -c %a "$held")"
  ! grep -q -e 'Keep.Pass1' -e 'Wrong.Pass9' "$held" || fail "a password kept with the rows"
  [ "$(local_rows)" = $((2 * round - 2)) ] || fail "SIG$signal: the alarm rows were stored on a refusing volume"
  if [ "$signal" != KILL ]; then
    [ "$(logged 'could not be stored before the stop; they are kept for the next start')" = "$round" ] ||
      fail "SIG$signal: the log does not say the alarms are kept"
    [ "$(logged 'wrong passwords typed at the client; it is kept for the next start')" = "$round" ] ||
      fail "SIG$signal: the log does not say the count is kept"
  fi
  ! grep -q 'are lost' "$program"/log/*.log || fail "SIG$signal: the stop lost what it held"

  "$ORKA_HELD_ACROSS_STOP_CLIENT" --start "$program" >"$work/start.out" 2>&1 &
  client=$!
  client_ended "$work/start.out" 120
  ! grep -q '^BOX' "$work/start.out" || fail "SIG$signal: the next start asked: $(cat "$work/start.out")"
  [ "$(local_rows)" = $((2 * round)) ] || fail "SIG$signal: the alarm rows were not stored at the next start: $(local_rows)"
  [ "$(sqlite3 "$program/Local" "SELECT count(*) FROM AlarmLog WHERE DeviceName = 'HeldDevice' AND ElementID = 2 AND
      Comment = 'Seen by the night shift'")" = "$round" ] || fail "SIG$signal: the notation was not stored at the next start"
  failures=$(sqlite3 "$program/System" "SELECT Failures FROM LocalLoginFailure WHERE Name = 'keeper'")
  [ "$failures" = "$round" ] || fail "SIG$signal: the wrong password's count was not stored at the next start: $failures"
  [ -z "$(find "$XDG_RUNTIME_DIR" -name 'orka6300-*')" ] || fail "files left: $(ls -la "$XDG_RUNTIME_DIR")"
done
echo OK
