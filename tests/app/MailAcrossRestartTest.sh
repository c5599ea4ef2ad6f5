#!/usr/bin/env bash
# Mails still to send when the client exits (under Xvfb, automatic login):
#  - two alarm mails queued for a mail server that takes the connection and
#    never answers, the first on its way at the exit: both are kept in the
#    program folder, its owner's only, with no password, and the next start
#    sends them through a server that answers on the same port, with the
#    login of the stored settings; nothing is kept after;
#  - the same where the file cannot be written: the exit says in a box, on
#    screen, that the two mails will not be sent.
set -euo pipefail
. "$(dirname "$0")/Display.sh"
make_program
client_run() { # output, arguments...
  local out=$1
  shift
  "$ORKA_MAIL_ACROSS_RESTART_CLIENT" "$@" >"$out" 2>&1 &
  client=$!
  wait_until 120 eval '! kill -0 "$client" 2>/dev/null' || fail "the client did not end: $(cat "$out")"
  set +e
  wait "$client"
  rc=$?
  set -e
  client=""
  [ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$out")"
}

"$ORKA_MAIL_ACROSS_RESTART_CLIENT" --prepare "$program" >"$work/prepare.out" 2>&1 ||
  { cat "$work/prepare.out"; fail "cannot prepare the automatic login"; }
rm -rf "$program/log"
cp -a "$program" "$work/unwritable"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"

kept="$program/MailQueue.jsonl"
client_run "$work/exit.out" --exit "$program" 2
grep -qx SENDING "$work/exit.out" || fail "no mail was on its way at the exit: $(cat "$work/exit.out")"
! grep -q '^BOX' "$work/exit.out" || fail "a box at the exit: $(cat "$work/exit.out")"
port=$(sed -n 's/^PORT //p' "$work/exit.out")
[ -f "$kept" ] || fail "no mail kept"
[ "$(stat -c %a "$kept")" = 600 ] || fail "the kept mails can be read by others: $(stat -c %a "$kept")"
[ "$(grep -c 'Motion Detection Alarm Start' "$kept")" = 2 ] || fail "not both mails kept: $(cat "$kept")"
! grep -q 'Mail.Pass1' "$kept" || fail "the password kept with the mails"

client_run "$work/deliver.out" --deliver "$program" "$port" 2
grep -qx 'DELIVERED 2 Motion Detection Alarm Start 1; Motion Detection Alarm Start 2 (logins 2)' "$work/deliver.out" ||
  fail "the kept mails were not delivered after the start: $(cat "$work/deliver.out")"
[ ! -e "$kept" ] || fail "mails kept once sent: $(cat "$kept")"

program="$work/unwritable"
mkdir "$program/MailQueue.jsonl"
client_run "$work/lost.out" --exit "$program" 2
grep -qx 'BOX Exit | Mails still to send that could not be kept for the next start: 2. They will not be sent; the program log says why. | on screen 1' "$work/lost.out" ||
  fail "the exit did not say that two mails will not be sent: $(cat "$work/lost.out")"
echo OK
