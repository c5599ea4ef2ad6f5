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
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
