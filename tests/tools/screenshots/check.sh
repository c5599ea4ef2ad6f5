#!/usr/bin/env bash
# Shows every window of the screenshot program ($1) with --check, each in its
# own process on a fresh copy of the demo program folder ($2), and fails for
# any window with an unreadable caption or a misplaced dialog.
set -u
shots=$1
template=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
while read -r name; do
  rm -rf "$work/program"
  cp -a "$template" "$work/program"
  if "$shots" --data-dir "$work/program" --out "$work/out" --check "$name" > /dev/null 2> "$work/err"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    sed "s/^/  /" "$work/err" | grep -v "^  $name: content still missing" >&2
    echo "FAILED: $name" >&2
  fi
done < <("$shots" --list)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
