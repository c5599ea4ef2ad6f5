#!/usr/bin/env bash
# Runs a test program on the xcb platform, on an X server of its own with no
# window manager (where a window is given the keyboard only when it or its
# modality asks for it), and ends the server after it.
set -euo pipefail
. "$(dirname "$0")/../app/Display.sh"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb
# As in the client, which draws nothing with OpenGL: a server that offers GLX
# would otherwise have Qt load the GL driver for the first window, and the
# driver keeps allocations of its own until the program ends.
export QT_XCB_GL_INTEGRATION=none
start_display "$work"
"$@"
