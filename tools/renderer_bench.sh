#!/usr/bin/env bash
# Runs the renderer process's benchmark in a test session of its own (display, sound server with the two
# sinks, prefix): renderer_bench.sh [seconds of audio, 60 by default]. Needs a full build first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
. "$root/tools/wine_session.sh"
trap wine_session_stop EXIT
VELKIN_OWN_DISPLAY=1 wine_session_start
uptime
"$WINE" "$BUILD_DIR/x64/bin/renderer_bench.exe" "$@"
uptime
