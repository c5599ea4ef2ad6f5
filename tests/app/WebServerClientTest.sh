#!/usr/bin/env bash
# The client with the web server enabled (under Xvfb): the web server answers
# over TLS with the certificate it made in the program folder while the
# client runs, and goes when the client closes.
set -euo pipefail
. "$(dirname "$0")/Display.sh"
work=$(mktemp -d)
program="$work/program"
client=""
cleanup() {
  if [ -n "$client" ]; then
    kill -TERM "$client" 2>/dev/null
    wait "$client" 2>/dev/null || true
  fi
  [ -x "$program/WebServer/WebServer" ] && "$program/WebServer/WebServer" -s stop >/dev/null 2>&1
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$ORKA6300_PROGRAM_TEMPLATE" "$program"
rm -rf "$program/log"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

port=""
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 12000))
  listening "$candidate" || { port=$candidate; break; }
done
[ -n "$port" ] || fail "no free port"
sed -i "s|<WebServerPort><Value>[^<]*</Value>|<WebServerPort><Value>$port</Value>|;
        s|<EnableWebServer><Value>[^<]*</Value>|<EnableWebServer><Value>true</Value>|" "$program/Setup.xml"

export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"
"$program/Orka6300" --data-dir "$program" >"$work/client.out" 2>&1 &
client=$!
wait_for_kelm 'InitGui Success.' "$client" 30 || true
kelm | grep -qx 'InitWebServer Success.' || fail "the web server did not start"
certificate="$program/WebServer/server.crt"
[ "$(stat -c %a "$program/WebServer/server.key")" = 600 ] || fail "the key is readable by others"
page=$(curl -sS --max-time "$(scaled 10)" --cacert "$certificate" "https://127.0.0.1:$port/") || fail "no answer on port $port"
grep -q 'Orka-6300 Web' <<<"$page" || fail "not the status page: $page"
! curl -s --max-time "$(scaled 10)" "http://127.0.0.1:$port/" >/dev/null || fail "plain HTTP answered"
web=$(pgrep -f "^$program/WebServer/WebServer -s start") || fail "no web server process"

# The web server holds none of the client's sockets: the protocol service's
# listening socket is the client's alone, so its port goes with the client.
cmsp=$(tr '\0' '\n' <"/proc/$web/cmdline" | sed -n '/^-cmsp$/{n;p;}')
service=$(awk -v port="$(printf '%04X' "$cmsp")" \
  'NR > 1 { split($2, local, ":"); if (local[2] == port && $10 != 0) print $10 }' /proc/net/tcp)
[ -n "$service" ] || fail "no socket of the protocol service on port $cmsp"
held=$(find "/proc/$web/fd" -lname 'socket:*' -printf '%l\n')
for inode in $service; do
  ! grep -qxF "socket:[$inode]" <<<"$held" || fail "the web server holds the client's socket $inode on port $cmsp"
done

# SIGTERM closes the client as a person would.
kill -TERM "$client"
wait "$client" || true
client=""
kelm | grep -qx 'UninitWebServer Success.' || fail "the web server was not stopped"
wait_until 10 eval '! pgrep -f "^$program/WebServer/WebServer" >/dev/null' || true
! pgrep -f "^$program/WebServer/WebServer" >/dev/null || fail "web server still running"
! listening "$port" || fail "port $port still open"
echo OK
