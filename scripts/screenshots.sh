#!/usr/bin/env bash
# Shows each window registered with the screenshot program (tools/screenshots)
# on a copy of the demo program folder as the build lays it out (the tests'
# template, build/test-program, which running the demo never changes), under
# Xvfb on the xcb platform, and
# writes build/screens/<name>.png. Names given as arguments pick windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" -j "$(nproc)"
else
  bash "$root/scripts/build.sh"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$build/screens"
mkdir -p "$out"
shots="$build/tools/screenshots/OrkaScreenshots"
if [ "$#" -gt 0 ]; then
  names=("$@")
else
  mapfile -t names < <(QT_QPA_PLATFORM=offscreen "$shots" --list)
fi
# One process and a fresh copy of the demo program folder per window, so
# that no window sees what an earlier one did (a user added, a log written).
rc=0
for name in "${names[@]}"; do
  rm -rf "$work/program"
  cp -a "$build/test-program" "$work/program"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$shots" --data-dir "$work/program" --out "$out" "$name" || rc=1
done
exit $rc
