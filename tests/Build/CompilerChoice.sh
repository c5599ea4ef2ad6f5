#!/usr/bin/env bash
# The compiler scripts/compiler.sh gives a build folder: clang for a new one;
# nothing when the caller names one, for a sanitizer build, or for a folder
# already made (naming another compiler there would reset its cache).
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/made"
touch "$work/made/CMakeCache.txt"
clang_args="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
failed=0
# expected | environment | folder | cmake arguments
while IFS='|' read -r expected environment folder args; do
  # shellcheck disable=SC2086 # the table's words are split on purpose
  got=$(env -u CC -u CXX $environment bash -c 'source "$1"; shift; orka_compiler "$@"' _ "$1" "$work/$folder" $args)
  [ "$expected" = clang ] && expected=$clang_args
  if [ "$got" != "$expected" ]; then
    echo "folder '$folder', environment '$environment', arguments '$args': got '$got', expected '$expected'"
    failed=1
  fi
done <<'TABLE'
clang||new|
clang||new|-DORKA_BUILD_TESTS=ON
clang||new|-DORKA_SANITIZE=
||new|-DORKA_SANITIZE=address
||new|-DORKA_BUILD_TESTS=ON -DORKA_SANITIZE:STRING=thread
|CC=gcc|new|
|CXX=g++|new|
||new|-DCMAKE_CXX_COMPILER=g++
||made|
TABLE
exit $failed
