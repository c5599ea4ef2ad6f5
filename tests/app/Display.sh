# Sourced by the client tests: starts an X server of the test's own and points
# DISPLAY at it (stop_display ends it). Unlike xvfb-run, its clean-up cannot
# fail the test in place of the client's exit code. Also reads the program
# log of the folder the test runs the client in. stop_client ends the
# client whose process id $client holds, if any, and its children.
start_display() {
  local fifo="$1/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$fifo" ] && break
    sleep 0.1
  done
  [ -s "$fifo" ] || { echo "FAIL: no X server"; exit 1; }
  export DISPLAY=":$(head -n1 "$fifo")"
}
stop_display() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  return 0
}
# The start-up and shut-down lines ("Kelm") of the program log of the
# folder $program, without their time and source.
kelm() { grep -h '\[Kelm\]' "$program"/log/*.log 2>/dev/null | sed 's/.*\[Kelm\] //; s/ (.*//' || true; }
# Waits until the program log holds the line, at most tenths-of-a-second
# tries, or until the process pid ends; false when the line did not come.
wait_for_kelm() {
  local line=$1 pid=$2 tries=$3
  for _ in $(seq 1 "$tries"); do
    kelm | grep -qx "$line" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kelm | grep -qx "$line"
}
stop_client() {
  if [ -n "${client:-}" ]; then
    # Its children (the stream server) first, by process id.
    for child in $(pgrep -P "$client" 2>/dev/null || true); do
      kill -TERM "$child" 2>/dev/null || true
    done
    kill -KILL "$client" 2>/dev/null
    wait "$client" 2>/dev/null || true
    client=""
  fi
  return 0
}
