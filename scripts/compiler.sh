# Sourced by the scripts that configure a build folder.
# orka_compiler BUILD [cmake arguments...] prints the CMake arguments naming
# the compiler for a new folder: clang, which builds this tree in about a
# third of GCC's CPU time (docs/architecture.md#build-and-test-time). Nothing
# when the caller names a compiler (CC/CXX or CMAKE_*_COMPILER), for a
# sanitizer build (set up and checked with GCC) or without clang; a folder
# already made keeps its compiler (naming another would reset its cache).
orka_compiler() {
  local build=$1 arg
  shift
  [ -f "$build/CMakeCache.txt" ] && return 0
  [ -n "${CC:-}${CXX:-}" ] && return 0
  for arg in "$@"; do
    case "$arg" in
      -DORKA_SANITIZE=?* | -DORKA_SANITIZE:*=?* | -DCMAKE_C_COMPILER* | -DCMAKE_CXX_COMPILER*) return 0 ;;
    esac
  done
  command -v clang >/dev/null && command -v clang++ >/dev/null || return 0
  echo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
}
