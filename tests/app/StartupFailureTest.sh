#!/usr/bin/env bash
# The client on a copy of the demo program folder whose System database is
# damaged: the start ends after "InitDatabase Failed." and its message box
# (closed here by SIGTERM, as the session's end would) with exit code -1,
# changes no file, and leaves no stream server behind.
set -euo pipefail
. "$(dirname "$0")/Display.sh"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
program="$work/program"
cp -a "$ORKA6300_PROGRAM_TEMPLATE" "$program"
rm -rf "$program/log" "$program/Setup.xml"
cp "$program/maintain/Setup.xml.benchmark" "$program/Setup.xml"
printf 'this is not a database' > "$program/System"
sums() { (cd "$program" && find . -type f ! -path './log/*' -print0 | sort -z | xargs -0 sha1sum); }
before=$(sums)
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work"
fail() { echo "FAIL: $*"; cat "$work/out"; cat "$program"/log/*.log 2>/dev/null | tail -40; exit 1; }
"$program/Orka6300" --data-dir "$program" >"$work/out" 2>&1 &
client=$!
wait_for_kelm 'InitDatabase Failed.' "$client" 120 || true
kill -TERM "$client" 2>/dev/null || true
set +e
wait "$client"
rc=$?
set -e
[ "$rc" -eq 255 ] || fail "exit code $rc, expected 255 (-1)"
log=$(kelm)
grep -qx 'InitDatabase Failed.' <<<"$log" || fail "no InitDatabase Failed."
! grep -q '^InitLogical' <<<"$log" || fail "went on after the database check"
grep -qx 'UnintStreamServer Success.' <<<"$log" || fail "stream server not stopped"
[ "$(sums)" = "$before" ] || fail "files changed"
! pgrep -f "$program/StreamServer" >/dev/null || fail "stream server still running"
echo OK
