#!/usr/bin/env bash
# Runs a test program on the xcb platform, on an X server of its own with no
# window manager (where a window is given the keyboard only when it or its
# modality asks for it), and ends the server after it.
set -euo pipefail
. "$(dirname "$0")/../app/Display.sh"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb
start_display "$work"
"$@"
