#!/usr/bin/env bash
# Builds everything and runs every test under Wine, several at once in Wine sessions of their own
# (display, sound server and prefix each; tools/wine_session.sh). The 32-bit smoke run
# (tools/run_x86_smoke.sh, a few minutes of emulation) runs beside the 64-bit build and the tests, and
# the sessions start while the 64-bit build runs.
# Arguments go to ctest; a run with arguments is partial and leaves the smoke run out.
# The run ends with one line per phase and the tests that needed their one retry.
# VELKIN_TEST_SESSIONS and VELKIN_TEST_JOBS override the number of sessions and of tests at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
cores=$(nproc)

started=$SECONDS
phases=()
retried=none
twice=none
smoke_pid=
x64_pid=
# run_phase <name> <command...>: runs the command and records its time and result for the summary.
run_phase() {
  local name=$1 t0=$SECONDS rc=0
  shift
  "$@" || rc=$?
  phase_done "$name" $((SECONDS - t0)) "$rc"
  return "$rc"
}
phase_done() {
  local result=ok
  [ "$3" = 0 ] || result="FAILED (exit $3)"
  phases+=("$(printf 'phase %-12s %5d s  %s' "$1" "$2" "$result")")
}
finish() {
  local rc=$?
  [ "$(type -t wine_session_stop)" = function ] && wine_session_stop
  local pid
  for pid in $smoke_pid $x64_pid; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  echo
  echo "=== run summary ($cores processors) ==="
  printf '%s\n' "${phases[@]}"
  echo "needed a retry: $retried"
  echo "failed twice: $twice"
  echo "total $((SECONDS - started)) s, exit $rc"
}
trap finish EXIT

run_phase packages "$root/tools/setup_host.sh"
# On a machine without the booted Wine prefix that the shader build and the sessions copy, booting it
# takes minutes (mostly waiting on Wine): it runs beside the 32-bit compiles instead of holding up the
# build's shader step, which waits for it under the template's lock.
(. "$root/tools/wine_session.sh" && "$root/tools/wine_template.sh" "$WINE" "$WINESERVER") </dev/null >/dev/null 2>&1 &
run_phase "build x86" "$root/tools/build.sh" x86

# The smoke run needs only the 32-bit build and one processor; it runs in a process group of its own
# (so that an interrupted run can end it) beside the 64-bit build, and after a warm build beside the
# first tests, which start with the longest.
smoke_log=$BUILD_DIR/x86_smoke.log
smoke_status=$BUILD_DIR/x86_smoke.status
rm -f "$smoke_status"
if [ $# -eq 0 ]; then
  set -m
  (t0=$SECONDS; rc=0; "$root/tools/run_x86_smoke.sh" >"$smoke_log" 2>&1 || rc=$?
   echo "$rc $((SECONDS - t0))" >"$smoke_status") &
  smoke_pid=$!
  set +m
fi

# The 64-bit build runs in the background while the sessions boot (booting mostly waits on Wine).
x64_status=$BUILD_DIR/x64_build.status
rm -f "$x64_status"
set -m
(t0=$SECONDS; rc=0; "$root/tools/build.sh" x64 || rc=$?; echo "$rc $((SECONDS - t0))" >"$x64_status") &
x64_pid=$!
set +m

# Sessions: five eighths of the processors, at least two; a test that needs one to itself waits for a
# free one (cmake/velkin_test_sessions.cmake), and those tests are most of the suite's time (much of it
# spent waiting on timers: one session alone would carry about 40 minutes of them), so on 8 processors
# four sessions bounded the test phase while two of the six tests at once often had nothing to run.
# Tests at once: three quarters of the processors, at least two; one per processor starved the timing
# tests of processor time (each Wine test keeps its wineserver and display busy too), and on two
# processors two sessions with three tests at once ran the longest into their limits.
sessions=${VELKIN_TEST_SESSIONS:-$((cores * 5 / 8))}
((sessions < 2)) && sessions=2
jobs=${VELKIN_TEST_JOBS:-$((cores * 3 / 4))}
((jobs < 2)) && jobs=2

# Session 0, this shell's, runs the tests that need no session to itself, several at once; the tests that
# need one get sessions 1 to n. One that was given session 0 shared its display with the others, whose
# windows took the display's focus from it (ui_menus_test's open menus closed).
. "$root/tools/wine_session.sh"
export VELKIN_OWN_DISPLAY=1
export VELKIN_SESSIONS=$BUILD_DIR/sessions
run_phase sessions wine_session_start_many $((sessions + 1))
wait "$x64_pid" || true
x64_pid=
read -r x64_rc x64_s <"$x64_status" || { x64_rc=1; x64_s=0; }
phase_done "build x64" "$x64_s" "$x64_rc"
[ "$x64_rc" = 0 ] || exit "$x64_rc"
for ((i = 0; i <= sessions; i++)); do
  (. "$VELKIN_SESSIONS/$i.env" && wine_session_keep_desktop "$BUILD_DIR/x64/bin/desktop_keeper.exe") || true
done
spec=$VELKIN_SESSIONS/resources.json
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"session": ['
  for ((i = 1; i <= sessions; i++)); do printf '%s{"id": "%d", "slots": 1}' "$([ $i = 1 ] || echo ,)" "$i"; done
  printf ']}]}\n'
} >"$spec"

# A test that fails is run once more at once, beside the others: the window, drag and sound tests
# measure real timing on shared displays and sound servers, and a loaded machine can starve one of
# them. A test that fails twice fails the run: that is a fault to find, not to retry. The summary
# names every test that passed only on its second run.
tests() {
  local args=(--output-on-failure --timeout 300 -j "$jobs" --resource-spec-file "$spec")
  local log=$BUILD_DIR/tests.log
  cd "$BUILD_DIR/x64"
  echo "tests: $jobs at once, $sessions sessions for the tests that need one, and one for the others"
  local rc=0
  rm -f Testing/Temporary/LastTestsFailed.log  # an earlier run's list would name its failures as this run's
  ctest "${args[@]}" --repeat until-pass:2 "$@" 2>&1 | tee "$log" || rc=${PIPESTATUS[0]}
  local failed still=
  failed=$(sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) .*\*\*\*.*$/\1/p' "$log" | sort -u)
  if [ "$rc" != 0 ] && [ -f Testing/Temporary/LastTestsFailed.log ]; then
    still=$(sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log | sort)
    twice=$(echo $still)
  fi
  retried=$(comm -23 <(echo "$failed") <(echo "$still") | tr '\n' ' ')
  retried=${retried% }
  [ -n "$retried" ] || retried=none
  return $rc
}
tests_rc=0
run_phase tests tests "$@" || tests_rc=$?
wine_session_stop

# The smoke run, if it is still going, ends on its own: its result counts as much as the tests'.
if [ -n "$smoke_pid" ]; then
  waited=$SECONDS
  wait "$smoke_pid" || true
  smoke_pid=
  read -r smoke_rc smoke_s <"$smoke_status" || { smoke_rc=1; smoke_s=0; }
  cat "$smoke_log"
  phase_done "x86 smoke" "$smoke_s" "$smoke_rc"
  phase_done "smoke wait" $((SECONDS - waited)) 0
fi

[ "$tests_rc" = 0 ] && { [ -z "${smoke_rc:-}" ] || [ "$smoke_rc" = 0 ]; }
