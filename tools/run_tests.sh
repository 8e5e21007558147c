#!/usr/bin/env bash
# Builds everything and runs every test under Wine, on a private display, sound server and prefix; then
# the 32-bit smoke run's forwarding main-program start (tools/run_x86_smoke.sh, a few minutes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}

"$root/tools/setup_host.sh"
"$root/tools/build.sh"

. "$root/tools/wine_session.sh"
trap wine_session_stop EXIT
VELKIN_OWN_DISPLAY=1 wine_session_start

# A test that fails is run once more: the window, drag and sound tests measure real timing on a shared
# display and sound server, and a loaded machine can starve one of them; a fault fails both runs.
(cd "$BUILD_DIR/x64" && ctest --output-on-failure --timeout 300 --repeat until-pass:2 -j "${VELKIN_TEST_JOBS:-4}" "$@")
wine_session_stop
trap - EXIT

"$root/tools/run_x86_smoke.sh"
