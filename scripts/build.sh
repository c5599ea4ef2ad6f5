#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default: build). Extra arguments go to cmake.
# A new folder is made with clang (scripts/compiler.sh says when not).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
source "$root/scripts/compiler.sh"
# shellcheck disable=SC2046 # the compiler's arguments are words without spaces
cmake -S "$root" -B "$build" -G Ninja $(orka_compiler "$build" "$@") "$@"
cmake --build "$build" -j "$(nproc)"
