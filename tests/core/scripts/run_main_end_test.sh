#!/usr/bin/env bash
# The README's run command closed by its user: a playlist edit made in the run is in "playlist.bin" once
# the run has returned, with no "playlist.tmp" left beside it, and the next run keeps it.
#   run_main_end_test.sh <source root> <folder of the built x64 programs> <work folder>
# Each run is tools/run_built.sh (what tools/run_main.sh runs once it has built) in a build folder of its
# own, whose x64/bin is the tested build's, on this shell's display: a session, prefix and sound server of
# its own. run_main_driver.exe, started in that session, makes the edit and clicks the close box.
set -euo pipefail
root=$1 bin=$2 work=$3
[ -n "${DISPLAY:-}" ] || { echo "run_main_end_test: no display" >&2; exit 1; }
# The run shares this display, where the driver finds its window; in a display of its own it would not
# wait for the program's end.
unset VELKIN_OWN_DISPLAY

rm -rf "$work"
mkdir -p "$work/x64" "$work/folder"
ln -s "$bin" "$work/x64/bin"
. "$root/tools/wine_session.sh"
prefix=$work/wineprefix
folder="Z:$(printf '%s' "$work/folder" | tr / '\\')"

# run <driver mode>: one run of the command with the driver's use of it.
run() {
  BUILD_DIR=$work VELKIN_SCREENSHOT_AFTER=0 "$root/tools/run_built.sh" "$folder" </dev/null >"$work/run.log" 2>&1 &
  local command=$! waited=0
  # The driver starts once the program runs in the run's session, never before (it would boot a prefix).
  until [ -n "$(wine_session_programs "$prefix")" ]; do
    sleep 0.2
    waited=$((waited + 1))
    ((waited < 600)) || { echo "run_main_end_test: the program did not start" >&2; cat "$work/run.log" >&2; return 1; }
  done
  local rc=0
  WINEPREFIX=$prefix WINEDEBUG=-all "$WINE" "$bin/run_main_driver.exe" "$1" </dev/null || rc=$?
  # A program the driver could not close is ended, so that the run command returns.
  [ $rc = 0 ] || WINEPREFIX=$prefix "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
  wait "$command" || rc=1
  [ $rc = 0 ] || cat "$work/run.log" >&2
  return $rc
}

# Whether the state file $1 of the run's user holds the text $2 (UTF-16, as the program keeps names).
holds() {
  python3 -c 'import sys; sys.exit(0 if sys.argv[2].encode("utf-16-le") in open(sys.argv[1], "rb").read() else 1)' "$1" "$2"
}

check() {
  local user_dir
  user_dir=$(echo "$prefix"/drive_c/users/*/AppData/Roaming/velkin_player)
  [ -e "$user_dir/playlist.bin" ] || { echo "run_main_end_test: $1: no playlist.bin" >&2; return 1; }
  holds "$user_dir/playlist.bin" "<Playlist>" || { echo "run_main_end_test: $1: playlist.bin holds no playlist" >&2; return 1; }
  ! holds "$user_dir/playlist.bin" "sample" || { echo "run_main_end_test: $1: the edit was lost" >&2; return 1; }
  [ ! -e "$user_dir/playlist.tmp" ] || { echo "run_main_end_test: $1: playlist.tmp was left" >&2; return 1; }
}

run edit
check "the run that made the edit"
# The next run ends as soon as it shows: at its end it keeps the playlist it read.
run close
check "the next run"
echo "run_main_end_test: passed"
rm -rf "$work"
