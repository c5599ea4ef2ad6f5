#!/usr/bin/env bash
# Quitting the client as soon as its main window is made (under Xvfb,
# automatic login, 1024 cameras): the window's first timers come due while
# the shut-down waits for the stream server. The client must open nothing
# then and exit promptly; a hang fails after a bounded wait. The start
# warns of no meta type registered twice, and maps none of the media
# libraries (they load at the first picture).
set -euo pipefail
. "$(dirname "$0")/Display.sh"
make_program

"$ORKA_QUICK_QUIT_CLIENT" --prepare "$program" --large >"$work/prepare.out" 2>&1 ||
  { cat "$work/prepare.out"; fail "cannot prepare the automatic login"; }
rm -rf "$program/log"

export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"
"$ORKA_QUICK_QUIT_CLIENT" --run "$program" >"$work/client.out" 2>&1 &
client=$!
wait_for_kelm 'InitRemoteConfig Success.' "$client" 60 || fail "the client did not reach its main window"
wait_until 20 eval '! kill -0 "$client" 2>/dev/null' ||
  fail "the client did not exit within $(scaled 20) s of its quit (hung in its shut-down)"
set +e
wait "$client"
rc=$?
set -e
client=""
[ "$rc" -eq 0 ] || fail "exit code $rc"
kelm | grep -qx 'UnintStreamServer Success.' || fail "the shut-down did not stop the stream server"
# A name our types travel under stands for one type: Qt warns when one is
# registered for another.
! grep '^QMetaType::' "$work/client.out" || fail "a meta type name registered for two types"
grep -qx 'media libraries mapped at the main window: none' "$work/client.out" ||
  fail "the start mapped media libraries: $(grep 'media libraries mapped' "$work/client.out" || echo 'no report')"
echo OK
