#!/usr/bin/env bash
# The screenshot program (folder $1) starts with the client's style set-up and
# sets no style of its own.
set -u
dir=$1
rc=0
if grep -rnE 'setStyleSheet|setPalette|\.qss|qproperty-' "$dir"; then
  echo "the lines above style windows in the screenshot program: the client's style sheet holds every rule" >&2
  rc=1
fi
if ! grep -q 'COrkaApplication::LoadStyle()' "$dir/main.cpp"; then
  echo "main.cpp does not start the client's style set-up (COrkaApplication::LoadStyle)" >&2
  rc=1
fi
[ $rc -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $rc
