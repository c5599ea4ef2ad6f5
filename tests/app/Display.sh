# Sourced by the client tests: starts an X server of the test's own and points
# DISPLAY at it (stop_display ends it). Unlike xvfb-run, its clean-up cannot
# fail the test in place of the client's exit code. Also reads the program
# log of the folder the test runs the client in. stop_client ends the
# client whose process id $client holds, if any, and its children. Its
# waits are bounded as tests/support/slowdown.sh says.
. "$(dirname "${BASH_SOURCE[0]}")/../support/slowdown.sh"
start_display() {
  local fifo="$1/display"
  # -noreset: without it the server resets as each program leaves, loading
  # its keyboard map and fonts anew (a third of its work in a series of starts).
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
  XVFB_PID=$!
  wait_until 10 test -s "$fifo" || { echo "FAIL: no X server"; exit 1; }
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
# Waits until the program log holds the line, at most the seconds of a
# quiet machine, or until the process pid ends; false when the line did not come.
wait_for_kelm() {
  local line=$1 pid=$2 seconds=$3
  wait_until "$seconds" eval 'kelm | grep -qx "$line" || ! kill -0 "$pid" 2>/dev/null'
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
# A work folder ($work, removed at exit with the client and the display)
# holding a copy of the program template ($program); fail shows its log.
make_program() {
  work=$(mktemp -d)
  program="$work/program"
  client=""
  trap 'stop_client; stop_display; rm -rf "$work"' EXIT
  cp -a "$ORKA6300_PROGRAM_TEMPLATE" "$program"
}
fail() { echo "FAIL: $*"; cat "$program"/log/*.log 2>/dev/null | tail -40; exit 1; }
