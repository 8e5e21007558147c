#!/usr/bin/env bash
# Starts the built main program ($BUILD_DIR/x64/bin) under Wine on the folder given, or on a generated
# folder of pictures, an archive, sounds and subfolders (build/fixture_tree); what tools/run_main.sh runs
# once it has built everything. Without a display it runs on a virtual one and leaves a screenshot in
# build/screenshot.png; it stops when the program ends (or after VELKIN_RUN_SECONDS when it set up its own
# display). When the program ends by itself, Wine is stopped only once every program of the run has
# ended: the saver writes the state files after the main program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}

own_display=0
[ -z "${DISPLAY:-}" ] && own_display=1
# On its own display the program is stopped with Wine: nothing there ends it, nor waits for its end.
[ "$own_display" = 1 ] && export VELKIN_END_WAIT_SECONDS=0
. "$root/tools/wine_session.sh"
trap wine_session_stop EXIT
wine_session_start

wait_title=
if [ $# -eq 0 ]; then
  python3 "$root/tools/make_fixture_tree.py" "$BUILD_DIR/fixture_tree"
  set -- "Z:$(printf '%s' "$BUILD_DIR/fixture_tree" | tr / '\\')"
  wait_title=fixture_tree
fi
"$WINE" "$BUILD_DIR/x64/bin/velkin_player_x86.exe" "$@" </dev/null &
program=$!
# The window's title becomes the shown folder's name once the start-up is through; a loaded machine
# takes far longer than an idle one, so wait for it (up to two minutes), then let the panes settle.
if [ -n "$wait_title" ]; then
  for _ in $(seq 120); do
    xwininfo -root -tree 2>/dev/null | grep -qF "\"$wait_title\": (\"velkin_player_x86.exe\"" && break
    sleep 1
  done
fi
sleep "${VELKIN_SCREENSHOT_AFTER:-5}"
import -window root "$BUILD_DIR/screenshot.png" && echo "screenshot: $BUILD_DIR/screenshot.png"
if [ "$own_display" = 1 ]; then
  sleep "${VELKIN_RUN_SECONDS:-0}"
else
  wait "$program" || true
fi
