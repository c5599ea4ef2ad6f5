#!/usr/bin/env bash
# Shows each window registered with the screenshot program (tools/screenshots)
# on a copy of the demo program folder as the build lays it out (the tests'
# template, build/test-program, which running the demo never changes), under
# Xvfb on the xcb platform, and writes build/screens/<name>.png. Names given
# as arguments pick windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" -j "$(nproc)"
else
  bash "$root/scripts/build.sh"
fi
out="$build/screens"
mkdir -p "$out"
shots="$build/tools/screenshots/OrkaScreenshots"
# A home, runtime and temporary folder of the run's own, as the tests have:
# the client's default capture, video and profile folders lie in the home,
# and Qt keeps its caches there, so the real home stays as it was.
home="$build/screens-home"
rm -rf "$home"
mkdir -p "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp"
# Each window in a process of its own on a fresh copy of the demo program
# folder (so that no window sees what an earlier one did: a user added, a log
# written), forked from one start of the program; "<name> <status>" for each.
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  "$shots" --data-dir "$build/test-program" --out "$out" --fresh "$@"
