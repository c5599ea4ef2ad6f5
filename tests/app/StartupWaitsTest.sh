#!/usr/bin/env bash
# The start's cosmetic waits (under Xvfb, the demo folder, automatic login):
# without --no-startup-waits each step that follows a wait is logged at least
# that wait after the step before (a bound a busy machine only widens); with
# it the log says the waits are 0 and the start still reaches its main window.
set -euo pipefail
. "$(dirname "$0")/Display.sh"
make_program
# "milliseconds text" of each [Kelm] line (the milliseconds of its day).
kelm_ms() {
  grep -h '\[Kelm\]' "$program"/log/*.log 2>/dev/null |
    sed -E 's/^[0-9-]+ ([0-9]+):([0-9]+):([0-9]+),([0-9]+) .*\[Kelm\] (.*)/\1 \2 \3 \4 \5/; s/ \([^)]*\)$//' |
    awk '{ ms = (($1 * 60 + $2) * 60 + $3) * 1000 + $4; $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print ms, $0 }'
}
waits_off_logged() { grep -qh '\[jw\] Start-up waits set to 0' "$program"/log/*.log 2>/dev/null; }

"$ORKA_QUICK_QUIT_CLIENT" --prepare "$program" >"$work/prepare.out" 2>&1 ||
  { cat "$work/prepare.out"; fail "cannot prepare the automatic login"; }
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"

# Starts the client with the arguments until it quits by itself (it quits once its main window is made).
run_client() {
  rm -rf "$program/log"
  "$ORKA_QUICK_QUIT_CLIENT" --run "$program" "$@" >"$work/client.out" 2>&1 &
  client=$!
  wait_until 300 eval '! kill -0 "$client" 2>/dev/null' ||
    fail "the client did not end within $(scaled 300) s ($*)"
  set +e
  wait "$client"
  local rc=$?
  set -e
  client=""
  [ "$rc" -eq 0 ] || { cat "$work/client.out"; fail "exit code $rc ($*)"; }
  kelm | grep -qx 'InitRemoteConfig Success.' || fail "the client did not reach its main window ($*)"
}

run_client
! waits_off_logged || fail "waits set to 0 without the option"
# The step after each wait, the wait, and the gap measured from the step before.
gaps=$(kelm_ms | awk '
  prev != "" && ($0 ~ / (Init Base|InitDatabase|InitLogical|InitSerialKB) Success\.$/) { print 500, $1 - prev, $0 }
  prev != "" && last ~ / InitPlugin Success\.$/ { print 300, $1 - prev, $0 }
  { prev = $1; last = $0 }')
[ "$(wc -l <<<"$gaps")" -eq 5 ] || fail "expected five waited steps, found: $gaps"
while read -r wait gap step; do
  [ "$gap" -ge "$wait" ] || fail "$step came $gap ms after the step before, under the $wait ms wait"
done <<<"$gaps"

run_client --no-startup-waits
waits_off_logged || fail "the option did not set the waits to 0"
echo OK
