#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# The tests are switched on whatever the build folder's cache says (a demo
# build may have configured the folder first).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DORKA_BUILD_TESTS=ON "$@"
build=${BUILD_DIR:-$root/build}
cd "$build"
# Tests wait part of their time (servers, windows, timers): two more than
# the cores keep the cores busy (on 2 cores: 734 s at -j4, 849 s at -j2).
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(($(nproc) + 2))"
