#!/usr/bin/env bash
# Runs the hostile-input programs on demand in a test session of their own (display, sound server with
# the two sinks, prefix), with the benchmark's counts unless the arguments say otherwise; their
# arguments pass through (tools/fuzz/fuzz_main.cpp lists them), e.g.
#   tools/fuzz_run.sh --seed 7 --inputs 5000 --pipe-inputs 50 chd saver_requests
# Targets a program does not know are skipped by that program. Needs a full build first. Failing
# inputs are saved under $BUILD_DIR/x64/bin/fuzz_failures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
. "$root/tools/wine_session.sh"
trap wine_session_stop EXIT
VELKIN_OWN_DISPLAY=1 wine_session_start
cd "$BUILD_DIR/x64/bin"

args=("$@")
[[ " ${args[*]} " == *" --inputs "* ]] || args+=(--inputs 100000)
[[ " ${args[*]} " == *" --pipe-inputs "* ]] || args+=(--pipe-inputs 10000)
status=0
for program in fuzz fuzz_ch_div; do
  # The targets named on the command line that this program knows (all of them when none is named).
  known=$("$WINE" "./$program.exe" --list | sed 's/ (pipe)//; s/\r$//')
  picked=() named=0 skip=0
  for a in "${args[@]}"; do
    if ((skip)); then picked+=("$a"); skip=0; continue; fi
    case $a in
      --verbose | --list) picked+=("$a") ;;
      --*) picked+=("$a"); skip=1 ;;
      all) ;;
      *) named=1; grep -qx -- "$a" <<<"$known" && picked+=("$a") ;;
    esac
  done
  if ((named)) && ! printf '%s\n' "${picked[@]}" | grep -qxF -f <(echo "$known"); then continue; fi
  "$WINE" "./$program.exe" "${picked[@]}" || status=1
done
exit $status
