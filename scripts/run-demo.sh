#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client on the demo installation
# laid out by the build in build/program. Under no display it runs on Xvfb
# (1280x1024, so the start-up does not ask about a small screen).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${BUILD_DIR:-$root/build}
# Only the program and what it starts are built; the folder's test setting
# is left as it is, so scripts/test.sh on the same folder still builds them.
source "$root/scripts/compiler.sh"
# shellcheck disable=SC2046 # the compiler's arguments are words without spaces
cmake -S "$root" -B "$build" -G Ninja $(orka_compiler "$build")
cmake --build "$build" -j "$(nproc)" --target Orka6300
program="$build/program"
client="$program/Orka6300"
if [ ! -x "$client" ]; then
  echo "client not built: $client" >&2
  exit 1
fi
cd "$program"
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$client" "$@"
fi
exec "$client" "$@"
