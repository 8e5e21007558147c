#!/usr/bin/env bash
# Builds everything and starts the main program under Wine. Without a display it runs on a virtual
# one and leaves a screenshot in build/screenshot.png; it stops when the program ends (or after
# VELKIN_RUN_SECONDS when it set up its own display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}

"$root/tools/setup_host.sh"
"$root/tools/build.sh"

own_display=0
[ -z "${DISPLAY:-}" ] && own_display=1
. "$root/tools/wine_session.sh"
trap wine_session_stop EXIT
wine_session_start

"$WINE" "$BUILD_DIR/x64/bin/velkin_player_x86.exe" "$@" </dev/null &
program=$!
sleep "${VELKIN_SCREENSHOT_AFTER:-5}"
import -window root "$BUILD_DIR/screenshot.png" && echo "screenshot: $BUILD_DIR/screenshot.png"
if [ "$own_display" = 1 ]; then
  sleep "${VELKIN_RUN_SECONDS:-0}"
else
  wait "$program" || true
fi
