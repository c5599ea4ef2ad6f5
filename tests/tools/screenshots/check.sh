#!/usr/bin/env bash
# Shows the windows of the screenshot program ($1) with --check on the xcb
# platform of an X server of its own (the 1280x1024 screen operators meet),
# each in its own process on a fresh copy of the demo program folder ($2),
# and fails for any window with an unreadable caption or a misplaced dialog.
# With $3 and $4 (part, parts) it takes every parts-th window from the
# part-th on, so the windows can be shown by several tests at once. $5 is
# the slower (sanitizer) build's factor; the per-window time limit grows with
# it and with the machine's load (tests/support/slowdown.sh).
set -u
shots=$1
template=$2
part=${3:-0}
parts=${4:-1}
export ORKA_SANITIZER_TIME_FACTOR=${5:-1}
. "$(dirname "$0")/../../app/Display.sh"
work=$(mktemp -d)
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
start_display "$work"
passed=0
failed=0
index=0
while read -r name; do
  index=$((index + 1))
  [ $(((index - 1) % parts)) -eq "$part" ] || continue
  rm -rf "$work/program" "$work/out"
  cp -a "$template" "$work/program"
  # A window that never finishes is a fault of its own, named like the others.
  limit=$(scaled 120)
  timeout -k 5 "$limit" "$shots" --data-dir "$work/program" --out "$work/out" --check "$name" > /dev/null 2> "$work/err"
  status=$?
  # Now and then the X server ends or stops answering, and a program waiting
  # on it never finishes: such a window is shown once more on a new server.
  # Only a lost server earns that: a sanitizer report, a crash or a hang
  # while the server still answers is the window's own fault.
  if [ "$status" -ne 0 ] && ! grep -qE "^$name: |Sanitizer|runtime error:" "$work/err" &&
     { ! kill -0 "$XVFB_PID" 2>/dev/null || ! timeout "$(scaled 20)" xdpyinfo > /dev/null 2>&1 ||
       grep -qiE "could not connect to display|X11 connection|XIO" "$work/err"; }; then
    echo "  $name: ended with status $status and its X server stopped answering; shown again on a new X server. First showing's last lines:" >&2
    tail -n 20 "$work/err" | sed "s/^/    /" >&2
    kill -KILL "$XVFB_PID" 2>/dev/null
    stop_display
    rm -f "$work/display"
    start_display "$work"
    rm -rf "$work/program" "$work/out"
    cp -a "$template" "$work/program"
    limit=$(scaled 120)
    timeout -k 5 "$limit" "$shots" --data-dir "$work/program" --out "$work/out" --check "$name" > /dev/null 2> "$work/err"
    status=$?
  fi
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    faults=$(grep -E "^$name: " "$work/err" | grep -v "content still missing")
    if [ -n "$faults" ]; then
      echo "$faults" | sed "s/^/  /" >&2
    elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      echo "  $name: not shown within $limit s" >&2
    else
      # Ended without naming a fault (a crash, a sanitizer's report): its last words.
      echo "  $name: ended with status $status" >&2
      tail -n 40 "$work/err" | sed "s/^/    /" >&2
    fi
    echo "FAILED: $name" >&2
  fi
done < <(QT_QPA_PLATFORM=offscreen "$shots" --list)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
