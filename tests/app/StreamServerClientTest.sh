#!/usr/bin/env bash
# The stream server the client starts goes with the client, also when the
# client is killed (kill -9) and cannot ask it to exit (under Xvfb): no
# server is left listening behind a crash, and the next start has its own.
set -euo pipefail
. "$(dirname "$0")/Display.sh"
make_program
servers=""
# Whatever the test leaves running goes, by process ID.
trap 'stop_client; for s in $servers; do kill -KILL "$s" 2>/dev/null || true; done; stop_display; rm -rf "$work"' EXIT
rm -rf "$program/log"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"
# The stream servers of this program folder (started with no argument).
stream_servers() { pgrep -f "^$program/+StreamServer/StreamServerApp\$" || true; }

for run in 1 2; do
  "$program/Orka6300" --data-dir "$program" >"$work/client$run.out" 2>&1 &
  client=$!
  wait_until 30 eval '[ "$(kelm | grep -cx "InitGui Success.")" -ge "$run" ] || ! kill -0 "$client" 2>/dev/null' ||
    true
  [ "$(kelm | grep -cx 'InitGui Success.')" -eq "$run" ] || fail "start $run did not reach its login"
  [ "$(kelm | grep -cx 'Init StreamServer Success.')" -eq "$run" ] || fail "start $run: no stream server"
  server=$(stream_servers)
  servers="$servers $server"
  [ "$(wc -w <<<"$server")" -eq 1 ] || fail "start $run: stream servers running: ${server:-none}"
  kill -KILL "$client"
  wait "$client" 2>/dev/null || true
  client=""
  wait_until 10 eval '! kill -0 "$server" 2>/dev/null' ||
    fail "start $run: the stream server $server outlived the client's kill -9"
done
echo OK
