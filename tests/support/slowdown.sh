# Sourced by the test scripts: their bounds as tests/support/Slowdown.h sets
# the programs' (a quiet machine's figure, times the instrumented build's
# slowdown, ORKA_SANITIZER_TIME_FACTOR, and the machine's load, read when a
# wait needs it), so a busy machine fails no script that would pass alone.

# Threads that want a core, per core, at least 1 and at most 4 (a failing
# wait gives up within four times its quiet bound), times the sanitizer's
# factor: a whole number.
slowdown() {
  local lastMinute runnable _
  read -r lastMinute _ _ runnable _ </proc/loadavg
  awk -v load="$lastMinute" -v runnable="${runnable%/*}" -v cores="$(getconf _NPROCESSORS_ONLN)" \
    -v sanitizer="${ORKA_SANITIZER_TIME_FACTOR:-1}" 'BEGIN {
      busy = load > runnable ? load : runnable
      factor = busy / cores
      if (factor < 1) factor = 1
      if (factor > 4) factor = 4
      printf "%d\n", int(sanitizer * factor + 0.999)
    }'
}

# Seconds of a quiet machine, as many as this one needs now.
scaled() { echo $(($1 * $(slowdown))); }

# wait_until SECONDS COMMAND...: runs the command every tenth of a second
# until it succeeds (0) or SECONDS of a quiet machine have gone (1). When the
# bound has gone by the load is read again: a machine that grew busier
# meanwhile moves it out.
wait_until() {
  local quiet=$1 start=$SECONDS bound
  shift
  bound=$(scaled "$quiet")
  until "$@"; do
    if ((SECONDS - start > bound)); then
      local now
      now=$(scaled "$quiet")
      ((now > bound)) && bound=$now
      ((SECONDS - start > bound)) && { "$@"; return; }
    fi
    sleep 0.1
  done
}
