#!/usr/bin/env bash
# Mails still to send when the client exits (under Xvfb, automatic login):
#  - two alarm mails queued for a mail server that takes the connection and
#    never answers, the first on its way at the exit: both are kept in the
#    program folder, its owner's only, with no password; the next start,
#    whose server is still silent, tries the first, which waits again, and
#    keeps both; a later start sends them, each once, through a server that
#    answers on the same port, with the login of the stored settings;
#    nothing is kept after;
#  - the same where the file cannot be written: the exit says in a box, on
#    screen, that the two mails will not be sent;
#  - on a volume that refuses the write (full), with two mails kept before:
#    the exit says that the two of this run will not be sent, and the file
#    holds the two kept before as it did (where a tmpfs can be mounted).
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
cp -a "$program" "$work/full"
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

cp "$kept" "$work/kept"
client_run "$work/silent.out" --silent "$program" "$port"
grep -q "^HELD The mail server localhost:$port is not answering: " "$work/silent.out" ||
  fail "Email Center did not tell the silent server: $(cat "$work/silent.out")"
[ "$(grep -c '^ROW Motion Detection Alarm Start [12] | Waiting$' "$work/silent.out")" = 2 ] ||
  fail "the mails do not wait in Email Center: $(cat "$work/silent.out")"
! grep -q '^BOX' "$work/silent.out" || fail "a box at the exit: $(cat "$work/silent.out")"
cmp -s "$kept" "$work/kept" || fail "the kept mails changed at a start with a silent server: $(cat "$kept" 2>&1)"

client_run "$work/deliver.out" --deliver "$program" "$port" 2
grep -qx 'DELIVERED 2 Motion Detection Alarm Start 1; Motion Detection Alarm Start 2 (logins 2)' "$work/deliver.out" ||
  fail "the kept mails were not delivered after the start: $(cat "$work/deliver.out")"
[ ! -e "$kept" ] || fail "mails kept once sent: $(cat "$kept")"

program="$work/unwritable"
mkdir "$program/MailQueue.jsonl"
client_run "$work/lost.out" --exit "$program" 2
grep -qx 'BOX Exit | Mails still to send that could not be kept for the next start: 2. They will not be sent; the program log says why. | on screen 1' "$work/lost.out" ||
  fail "the exit did not say that two mails will not be sent: $(cat "$work/lost.out")"

# The folder copied onto a small volume of a mount namespace of its own (as
# root, or as root of a user namespace) with two mails kept before, and
# filled after the start, before two more are queued.
program="$work/full"
client_run "$work/full-before.out" --exit "$program" 2
cp "$program/MailQueue.jsonl" "$work/full-kept"
# On the port of the settings kept: the mails kept go there at once.
full_port=$(sed -n 's/^PORT //p' "$work/full-before.out")
rm -rf "$program/log" "$program/Orka6300"
mkdir "$work/small"
mount_ns=""
for option in -m -rm; do
  unshare "$option" mount -t tmpfs tmpfs "$work/small" 2>/dev/null && mount_ns=$option && break
done
if [ -z "$mount_ns" ]; then
  echo "SKIP: a volume that refuses the write (no tmpfs can be mounted here)"
else
  unshare "$mount_ns" bash -c 'set -e
    mount -t tmpfs -o size=$(($(du -sk "$2" | cut -f1) + 1024))k tmpfs "$3"
    cp -a "$2/." "$3/"
    "$1" --exit "$3" 2 "$6" --fill >"$4" 2>&1 || echo "EXIT $?" >>"$4"
    cp "$3/MailQueue.jsonl" "$5" || true' sh \
    "$ORKA_MAIL_ACROSS_RESTART_CLIENT" "$program" "$work/small" "$work/full.out" "$work/full-after" "$full_port"
  grep -qx FULL "$work/full.out" || fail "the volume was not filled: $(cat "$work/full.out")"
  grep -qx 'BOX Exit | Mails still to send that could not be kept for the next start: 2. They will not be sent; the program log says why. | on screen 1' "$work/full.out" ||
    fail "the exit on a full volume did not say that two mails will not be sent: $(cat "$work/full.out")"
  cmp -s "$work/full-kept" "$work/full-after" ||
    fail "the mails kept before were not kept: $(cat "$work/full-after" 2>&1)"
fi
echo OK
