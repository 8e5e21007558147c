#!/usr/bin/env bash
# The 32-bit smoke run: the 32-bit deliverables under Wine's 32-bit loader, which runs here only through
# qemu's user-mode emulation (about a minute per process start). Its prefix is its own, booted once with
# the 64-bit loader and kept in $BUILD_DIR/x86_smoke. Without arguments it runs the checks CI runs
# beside the main suite (the main program's forwarding start, the plug-in host with the 32-bit stand-in
# plug-ins); with --all the whole list. Expects tools/build.sh to have run.
# Prints each check's result and the run's time; exits non-zero when a check fails. Where this machine
# cannot emulate 32-bit code (tools/setup_host.sh says why) it says it skipped and exits 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
case "${1:-}" in
  # The saver check stays out of CI: its 6 MiB exchange and its wait for the saver's exit hang now
  # and then in the emulated pipe traffic (a hung run held CI for 25 minutes and failed it).
  "") checks=(main_forward plugin_host) ;;
  --all) checks=(main_forward main_program saver plugin_host dsp_tests) ;;
  *) echo "usage: $0 [--all]" >&2; exit 2 ;;
esac
started=$SECONDS
smoke_dir=$BUILD_DIR/x86_smoke
x86_bin=$BUILD_DIR/x86/bin
logs=$smoke_dir/logs
check_timeout=10m  # a hung check must not hold CI long; a passing one takes a few minutes

. "$root/tools/wine_session.sh"
if ! "$WINE32" --version >/dev/null 2>&1; then
  echo "x86_smoke: skipped: no 32-bit emulation"
  exit 0
fi

# A 32-bit program under the emulation, with the run's bound.
run32() { timeout --kill-after=10 "$check_timeout" "$WINE32" "$@" </dev/null; }

# The checks. Each prints its own lines (kept in $logs/<check>.log) and fails when one of them fails.
# The main program as a second start, forwarding to a stand-in first instance: it ends before it builds
# a main window. A whole first start is left to --all: under the emulation its start-up threads bring
# the process down most times (qemu-user faults inside Wine's exception path: there a null read comes
# back as an unhandled illegal instruction), and it has no 32-bit Direct3D device to show its window.
check_main_forward() { run32 "$x86_bin/smoke_main_check.exe" --forward-only; }
check_main_program() { run32 "$x86_bin/smoke_main_check.exe"; }
check_saver() { run32 "$x86_bin/smoke_saver_check.exe"; }
# The plug-in host with the 32-bit stand-in plug-ins: a picture, an archive's listing and member, the
# archive held open for writing by the check (the import patch with 4-byte thunks, the stdcall exports,
# the 32-bit pipe peer).
check_plugin_host() { run32 "$x86_bin/smoke_host_check.exe"; }

# The 32-bit build of the DSP test programs, in a build folder made only here: their expectations hold
# as in the 64-bit build.
check_dsp_tests() {
  local build=$BUILD_DIR/x86_tests
  cmake -G Ninja -S "$root" -B "$build" -DVELKIN_ARCH=x86 -DVELKIN_TESTS=ON >/dev/null || return 1
  # One line per test: its name, its program and the program's arguments (several tests share a
  # program and pick their cases by filter).
  local lines
  lines=$(cd "$build" && ctest --show-only=json-v1 -R '^dsp_' | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    cmd = t["command"]
    exe = next(i for i, a in enumerate(cmd) if a.endswith(".exe"))
    print(" ".join([t["name"]] + cmd[exe:]))') || return 1
  local targets
  targets=$(awk '{ n = split($2, p, "/"); sub(/\.exe$/, "", p[n]); print p[n] }' <<<"$lines" | sort -u)
  if ! cmake --build "$build" -j "$(nproc)" --target $targets >"$logs/dsp_build.log" 2>&1; then
    tail -30 "$logs/dsp_build.log"
    return 1
  fi
  # One emulated program per processor at a time: all of them at once on two processors ran every one
  # into its time limit before it printed a line.
  local name cmd failed=0 limit pid running
  limit=$(nproc)
  declare -A pids
  while read -r name cmd; do
    for (( ; ; )); do
      running=0
      for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=$((running + 1)); done
      ((running < limit)) && break
      sleep 1
    done
    run32 $cmd >"$logs/$name.log" 2>&1 &
    pids[$name]=$!
  done <<<"$lines"
  for name in $(awk '{ print $1 }' <<<"$lines"); do
    if wait "${pids[$name]}"; then
      echo "ok: $name"
    else
      echo "FAILED: $name"
      grep -E '^\[  FAILED|Failure|Expected|Which is|actual' "$logs/$name.log" | head -20 | sed 's/^/  /'
      failed=1
    fi
  done
  return $failed
}

# Checks to add to the --all list once their programs exist:
#   playback: the playback process plays a WAV on a DirectSound output (the session's null sink).

# ---
mkdir -p "$logs"
trap wine_session_stop EXIT
VELKIN_OWN_DISPLAY=1 wine_session_start "$smoke_dir"
echo "x86_smoke: prefix $smoke_dir/wineprefix ready after $((SECONDS - started)) s"

# One check at a time: checks run side by side were seen to hang now and then in the emulated pipe
# traffic, and one at a time costs only a few minutes more.
passed=0
retried=()
for check in "${checks[@]}"; do
  t0=$SECONDS
  if "check_$check" >"$logs/$check.log" 2>&1; then
    result=passed
  else
    # The emulation itself faults now and then (an "illegal instruction" in code the 64-bit twin runs
    # cleanly); a fault of ours fails the second run too. A misaligned heap block may not, so the first
    # run's fault is shown with its instruction and address either way.
    echo "x86_smoke: $check: failed once, run again ($((SECONDS - t0)) s)"
    sed 's/^/  /' "$logs/$check.log" | tail -5
    grep -aE 'Unhandled|at address|uncaught target signal|[Ii]llegal instruction|^ *[0-9]+ 0x[0-9a-f]+' \
      "$logs/$check.log" | head -10 | sed 's/^/  fault: /' || true
    mv "$logs/$check.log" "$logs/$check.first.log"
    if "check_$check" >"$logs/$check.log" 2>&1; then result="passed on the retry"; else result=FAILED; fi
    [ "$result" = FAILED ] || retried+=("$check")
  fi
  echo "x86_smoke: $check: $result ($((SECONDS - t0)) s)"
  if [ "$result" != FAILED ]; then
    passed=$((passed + 1))
  else
    sed 's/^/  /' "$logs/$check.log"
  fi
done
retry_note=""
[ "${#retried[@]}" -eq 0 ] || retry_note=" (${retried[*]})"
echo "x86_smoke: $passed of ${#checks[@]} checks passed in $((SECONDS - started)) s," \
  "${#retried[@]} of them on the retry$retry_note"
[ "$passed" -eq "${#checks[@]}" ]
