#!/usr/bin/env bash
# Two starts of the client on one machine (under Xvfb): the second is refused
# before it touches anything (exit code -1) while the first waits at its login.
set -euo pipefail
. "$(dirname "$0")/Display.sh"
work=$(mktemp -d)
program="$work/program"
first=""
second=""
cleanup() {
  # SIGTERM closes the client as a person would.
  for client in $second $first; do
    kill -TERM "$client" 2>/dev/null || true
    wait "$client" 2>/dev/null || true
  done
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$ORKA6300_PROGRAM_TEMPLATE" "$program"
rm -rf "$program/log"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"

"$program/Orka6300" --data-dir "$program" >"$work/first.out" 2>&1 &
first=$!
wait_for_kelm 'InitGui Success.' "$first" 30 || fail "the first start did not reach its login"

# The second shows its warning box right after its tool kit is ready (the
# line the first start logged too); SIGTERM closes it as a person would.
"$program/Orka6300" --data-dir "$program" >"$work/second.out" 2>&1 &
second=$!
wait_until 15 eval '[ "$(kelm | grep -cx "InitGuiToolKit Success.")" -ge 2 ] || ! kill -0 "$second" 2>/dev/null' ||
  fail "the second start did not come to its single-instance test"
kill -TERM "$second" 2>/dev/null || true
set +e
wait "$second"
rc=$?
set -e
second=""
[ "$rc" -eq 255 ] || fail "second start: exit code $rc, expected 255 (-1)"
[ "$(kelm | grep -cx 'Init StreamServer Success.\|Init StreamServer Failed.')" -eq 1 ] ||
  fail "the second start went past the single-instance test"
[ "$(kelm | grep -cx 'InitDatabase Success.')" -eq 1 ] || fail "the second start checked the databases"
echo OK
