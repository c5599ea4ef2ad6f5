#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qtbase5-dev qtbase5-dev-tools qtbase5-private-dev qtmultimedia5-dev libqt5multimedia5-plugins qttools5-dev-tools libqt5svg5-dev
  liblog4cxx-dev libsodium-dev libsqlite3-dev sqlite3 libxml2-dev libzip-dev libboost-dev
  libgtest-dev libgmock-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth x11-utils
  zip
  libssl-dev curl libcurl4-openssl-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
