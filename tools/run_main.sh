#!/usr/bin/env bash
# Builds everything and starts the main program under Wine on the folder given, or on a generated
# folder of pictures, an archive, sounds and subfolders (build/fixture_tree). Without a display it
# runs on a virtual one and leaves a screenshot in build/screenshot.png; it stops when the program
# ends (or after VELKIN_RUN_SECONDS when it set up its own display). The run itself is
# tools/run_built.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}

"$root/tools/setup_host.sh"
"$root/tools/build.sh"
exec "$root/tools/run_built.sh" "$@"
