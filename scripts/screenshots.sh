#!/usr/bin/env bash
# Shows each window registered with the screenshot program (tools/screenshots)
# on a copy of the demo program folder, under Xvfb on the xcb platform, and
# writes build/screens/<name>.png. Names given as arguments pick windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
if [ -f "$build/build.ninja" ]; then
  cmake --build "$build"
else
  bash "$root/scripts/build.sh"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$build/program" "$work/program"
out="$build/screens"
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tools/screenshots/OrkaScreenshots" --data-dir "$work/program" --out "$out" "$@"
