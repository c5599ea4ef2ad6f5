#!/usr/bin/env bash
# Checks that every C++ source in the repository is laid out as .clang-format
# says; lists the files that differ and fails if any does.
#   scripts/check-format.sh          check every tracked source
#   scripts/check-format.sh --fix    rewrite the files that differ
#   scripts/check-format.sh FILE...  check (or with --fix, rewrite) only these
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fix=0
if [[ ${1:-} == --fix ]]; then
    fix=1
    shift
fi
tool=${CLANG_FORMAT:-clang-format}
if ! command -v "$tool" >/dev/null; then
    echo "check-format: $tool not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
if (($#)); then
    # Only C++ sources: clang-format would rewrite a shell script or a CMake
    # file named among them as if it were C++.
    files=()
    for file in "$@"; do
        case "$file" in
        *.cpp | *.h | *.hpp | *.c | *.cc) files+=("$file") ;;
        *) echo "check-format: $file left as it is (not a C++ source)" >&2 ;;
        esac
    done
else
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.c' '*.cc')
fi
if ((${#files[@]} == 0)); then
    exit 0
fi
if ((fix)); then
    printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -n 32 "$tool" -i --style=file
    exit 0
fi
# One file a line for those whose formatted text differs.
differ=$(printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -n 32 \
    "$tool" --dry-run --style=file 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [[ -n $differ ]]; then
    echo "check-format: these files differ from .clang-format (scripts/check-format.sh --fix rewrites them):" >&2
    echo "$differ" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format says"
