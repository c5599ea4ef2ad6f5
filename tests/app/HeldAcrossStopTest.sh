#!/usr/bin/env bash
# What the stores refuse waits across a stop by a signal (under Xvfb,
# automatic login): on a program folder whose volume refuses every write
# (planned faults), two alarm rows, a notation of one of them and a wrong
# password's count are held; a SIGTERM stops the client without a question,
# keeping them in a file of the user's runtime folder, its owner's alone,
# with no password in it; the next start, with room, stores them and drops
# the file.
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

"$ORKA_HELD_ACROSS_STOP_CLIENT" --hold "$program" >"$work/hold.out" 2>&1 &
client=$!
wait_until 120 eval 'grep -q "^HELD" "$work/hold.out" || ! kill -0 "$client" 2>/dev/null' ||
  fail "nothing was held: $(cat "$work/hold.out")"
grep -qx 'HELD 3 1 1' "$work/hold.out" ||
  fail "not two alarm rows, a notation and a count held: $(cat "$work/hold.out")"
kill -TERM "$client"
client_ended "$work/hold.out" 60
! grep -q '^BOX' "$work/hold.out" || fail "the stop asked: $(cat "$work/hold.out")"
held=$(find "$XDG_RUNTIME_DIR" -name 'orka6300-*.held')
[ -n "$held" ] || fail "nothing kept for the next start: $(ls -la "$XDG_RUNTIME_DIR")"
[ "$(stat -c %a "$held")" = 600 ] || fail "others may read what is kept: $(stat -c %a "$held")"
! grep -q -e 'Keep.Pass1' -e 'Wrong.Pass9' "$held" || fail "a password kept with the rows"
[ "$(local_rows)" = 0 ] || fail "the alarm rows were stored on a refusing volume"
grep -q 'kept for the next start' "$program"/log/*.log || fail "the log does not say what is kept"
! grep -q 'are lost' "$program"/log/*.log || fail "the stop lost what it held"

"$ORKA_HELD_ACROSS_STOP_CLIENT" --start "$program" >"$work/start.out" 2>&1 &
client=$!
client_ended "$work/start.out" 120
! grep -q '^BOX' "$work/start.out" || fail "the next start asked: $(cat "$work/start.out")"
[ "$(local_rows)" = 2 ] || fail "the alarm rows were not stored at the next start: $(local_rows)"
[ "$(sqlite3 "$program/Local" "SELECT Comment FROM AlarmLog WHERE DeviceName = 'HeldDevice' AND ElementID = 2")" = \
  'Seen by the night shift' ] || fail "the notation was not stored at the next start"
[ "$(sqlite3 "$program/System" "SELECT Failures FROM LocalLoginFailure WHERE Name = 'keeper'")" = 1 ] ||
  fail "the wrong password's count was not stored at the next start"
[ -z "$(find "$XDG_RUNTIME_DIR" -name 'orka6300-*')" ] || fail "files left: $(ls -la "$XDG_RUNTIME_DIR")"
echo OK
