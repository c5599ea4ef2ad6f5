#!/usr/bin/env bash
# IndexWaitBench of this tree beside another build of the client, in the same
# run: builds the benchmark in this build, and from this same source against
# the other build's libraries (with the compile and link lines of that build's
# LocalLogBench, which links the same ones), then runs the two in turn, who
# goes first alternating, and prints each run's figures and, per phase, each
# tree's longest wait, 99th percentile and rows dropped, run by run.
#
#   bench/IndexWait/compare.sh <this build> <other build> [rounds] [benchmark arguments]
#   bench/IndexWait/compare.sh build-bench ../base/build-bench 4 250000 10 1000000 2
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 2 ] || { sed -n '2,10p' "$0"; exit 2; }
this=$(cd "$1" && pwd)
other=$(cd "$2" && pwd)
rounds=${3:-4}
shift $(($# < 3 ? $# : 3))

revision() { git -C "$1" rev-parse --short HEAD 2>/dev/null || echo "?"; }
source_of() { sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"; }

cmake --build "$this" --target IndexWaitBench -j4 >/dev/null
cmake --build "$other" --target LocalLogBench -j4 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commands=$(ninja -C "$other" -t commands bench/LocalLog/LocalLogBench)
object=bench/LocalLog/CMakeFiles/LocalLogBench.dir/LocalLogBench.cpp.o
compile=$(grep -F -- "-o $object -c " <<<"$commands" | tail -n 1)
link=$(grep -F -- "-o bench/LocalLog/LocalLogBench " <<<"$commands" | tail -n 1)
if [ -z "$compile" ] || [ -z "$link" ]; then
    echo "no compile or link line of LocalLogBench in $other" >&2
    exit 1
fi
bench_source=$(source_of "$other")/bench/LocalLog/LocalLogBench.cpp
compile=${compile//"$object"/"$work/IndexWaitBench.o"}
compile=${compile//"$bench_source"/"$root/bench/IndexWait/IndexWaitBench.cpp"}
link=${link//"$object"/"$work/IndexWaitBench.o"}
link=${link//"-o bench/LocalLog/LocalLogBench "/"-o $work/IndexWaitBench.other "}
(cd "$other" && eval "$compile" && eval "$link")

names=("this tree ($(revision "$(source_of "$this")"))" "the other build ($(revision "$(source_of "$other")"))")
programs=("$this/bench/IndexWait/IndexWaitBench" "$work/IndexWaitBench.other")
results=$work/results
: >"$results"
for ((round = 0; round < rounds; ++round)); do
    for turn in 0 1; do
        side=$(((round + turn) % 2))
        echo "== round $((round + 1)): ${names[$side]}"
        "${programs[$side]}" "$@" | tee "$work/run" || true
        sed -n "s/^result /$side /p" "$work/run" >>"$results"
    done
done

echo "== per phase, run by run: longest / 99th percentile ms / rows dropped (the longest less the GUI thread's waits for a core)"
for side in 0 1; do
    awk -v side="$side" -v name="${names[$side]}" '
        $1 == side {
            phase = $2; i = 3
            if ($3 == "out") { phase = phase " out"; i = 4 }
            if ($3 == "intake") { phase = phase " intake"; i = 4 }
            for (; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
            runs[phase] = runs[phase] sprintf(" %s/%s/%s (%s)", v["max"], v["p99"], v["dropped"], v["own_max"])
            loads[phase] = loads[phase] " " v["load"]
            if (!(phase in seen)) { seen[phase] = 1; order[++n] = phase }
        }
        END { for (k = 1; k <= n; ++k) printf "%s, %s:%s (load%s)\n", name, order[k], runs[order[k]], loads[order[k]] }
    ' "$results"
done
