#!/usr/bin/env bash
# Shows the windows of the screenshot program ($1) with --check on the xcb
# platform of an X server of its own (the 1280x1024 screen operators meet),
# each in a process of its own on a fresh copy of the demo program folder
# ($2), all forked from one start of the program (--fresh), and fails for any
# window with an unreadable caption or a misplaced dialog. With $3 and $4
# (part, parts) it takes every parts-th window from the part-th on, so the
# windows can be shown by several tests at once. $5 is the slower
# (sanitizer) build's factor; the per-window time limit grows with it and
# with the machine's load (tests/support/slowdown.sh).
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
mapfile -t all < <(QT_QPA_PLATFORM=offscreen "$shots" --list)
mine=()
for index in "${!all[@]}"; do
  [ $((index % parts)) -eq "$part" ] && mine+=("${all[index]}")
done
# A part without windows would pass having shown nothing.
[ "${#mine[@]}" -gt 0 ] || { echo "no window for part $part of $parts"; exit 1; }
passed=0
failed=0

# Shows the windows named, each one's output in $work/logs/<name>.err and
# "<name> <status>" lines in $work/status. A window that never finishes is a
# fault of its own (status 124), named like the others.
show() {
  rm -rf "$work/logs" "$work/out"
  mkdir -p "$work/logs"
  limit=$(scaled 120)
  "$shots" --data-dir "$template" --out "$work/out" --check --fresh --logs "$work/logs" --limit "$limit" "$@" \
    > "$work/status" 2> "$work/program.err"
  # A name the program never got to is a window not shown.
  local name
  for name in "$@"; do
    grep -q "^$name " "$work/status" || echo "$name lost" >> "$work/status"
  done
}

# Counts the window; a failed one is named with its faults, or its last words.
judge() {
  local name=$1 status=$2 err="$work/logs/$1.err"
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    return
  fi
  failed=$((failed + 1))
  local faults
  faults=$(grep -E "^$name: " "$err" 2>/dev/null | grep -v "content still missing")
  if [ -n "$faults" ]; then
    echo "$faults" | sed "s/^/  /" >&2
  elif [ "$status" = 124 ]; then
    echo "  $name: not shown within $limit s" >&2
  elif [ "$status" = lost ]; then
    # The program itself ended before this window: its last words.
    echo "  $name: not shown, the screenshot program ended first" >&2
    tail -n 40 "$work/program.err" | sed "s/^/    /" >&2
  else
    # Ended without naming a fault (a crash, a sanitizer's report): its last words.
    echo "  $name: ended with status $status" >&2
    tail -n 40 "$err" 2>/dev/null | sed "s/^/    /" >&2
  fi
  echo "FAILED: $name" >&2
}

# Now and then the X server ends or stops answering, and a program waiting on
# it never finishes: such a window is shown once more on a new server. Only a
# lost server earns that: a sanitizer report, a crash or a hang while the
# server still answers is the window's own fault.
server_lost() {
  ! kill -0 "$XVFB_PID" 2>/dev/null || ! timeout "$(scaled 20)" xdpyinfo > /dev/null 2>&1
}
show "${mine[@]}"
again=()
while read -r name status; do
  err="$work/logs/$name.err"
  if [ "$status" != 0 ] && ! grep -qE "^$name: |Sanitizer|runtime error:" "$err" 2>/dev/null &&
     { server_lost || grep -qiE "could not connect to display|X11 connection|XIO" "$err" 2>/dev/null; }; then
    echo "  $name: ended with status $status and its X server stopped answering; shown again on a new X server. First showing's last lines:" >&2
    tail -n 20 "$err" 2>/dev/null | sed "s/^/    /" >&2
    again+=("$name")
  else
    judge "$name" "$status"
  fi
done < "$work/status"
if [ "${#again[@]}" -gt 0 ]; then
  kill -KILL "$XVFB_PID" 2>/dev/null
  stop_display
  rm -f "$work/display"
  start_display "$work"
  show "${again[@]}"
  while read -r name status; do
    judge "$name" "$status"
  done < "$work/status"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
