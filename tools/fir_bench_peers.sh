#!/usr/bin/env bash
# Runs the crossover benchmarks in memory (fir_bench, dsp_bench; medians of RUNS), then the FIR and IIR
# crossovers file to file beside the native peers on one input, timed the same way: the peers script runs
# once with our programs on all processors and once with the IIR program on one processor, and our band
# files are checked like the peers' at the end. PEERS: the peers script (by default shared/bench/peers.sh
# beside the project root, or beside the main checkout's for a worktree); RUNS (default 3) and LEN as the
# peers script takes them. Needs a full build first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
RUNS=${RUNS:-3}

find_peers() {
  local main base
  main=$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  for base in "$root" "${main%/.git}"; do
    [ -n "$base" ] && [ -f "$base/../shared/bench/peers.sh" ] && { echo "$base/../shared/bench/peers.sh"; return; }
  done
  echo "fir_bench_peers.sh: no shared/bench/peers.sh beside $root; set PEERS" >&2
  return 1
}
PEERS=${PEERS:-$(find_peers)}
PY=""
for p in python3 $(type -ap python3); do
  if "$p" -c 'import numpy' 2>/dev/null; then PY=$p; break; fi
done
[ -n "$PY" ] || { echo "fir_bench_peers.sh: no python3 with numpy (tools/setup_host.sh installs it)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/fir_bench_peers.XXXXXX")
. "$root/tools/wine_session.sh"
trap 'rm -rf "$work"; wine_session_stop' EXIT
wine_session_start
bin="$BUILD_DIR/x64/bin"
echo "load before: $(uptime)"

# In memory: every line with a real-time factor, RUNS times, then the median of each line's figures.
for r in $(seq "$RUNS"); do
  "$WINE" "$bin/fir_bench.exe"
  "$WINE" "$bin/dsp_bench.exe"
done | tee "$work/memory.txt"
"$PY" - "$work/memory.txt" <<'EOF'
import re, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    m = re.match(r"(.*?)\s+([\d.]+) s\s+real-time factor\s+([\d.]+)", line.rstrip())
    if m:
        rows.setdefault(m.group(1), []).append((float(m.group(2)), float(m.group(3))))
print(f"\nmedians of {max(len(v) for v in rows.values())} runs:")
for label, v in rows.items():
    print(f"{label:70} {statistics.median(x[0] for x in v):7.3f} s  real-time factor {statistics.median(x[1] for x in v):7.1f}")
EOF

# File to file. Our side of the peer runs: Windows paths through the Z: drive.
wrapper() {  # NAME PROGRAM [ARGS...]: a command for the peers script that runs PROGRAM on IN into OUTDIR
  local name=$1 program=$2
  shift 2
  cat >"$work/$name" <<EOS
#!/usr/bin/env bash
win() { printf 'Z:%s' "\$(printf '%s' "\$1" | tr / '\\\\')"; }
exec "$WINE" "$program" "\$(win "\$IN")" "\$(win "\$OUTDIR")" $*
EOS
  chmod +x "$work/$name"
  echo "$work/$name"
}
fir=$(wrapper ours_fir "$bin/fir_bench.exe")
iir_all=$(wrapper ours_iir_all "$bin/iir_bench.exe")
iir_one=$(wrapper ours_iir_one "$bin/iir_bench.exe" 1)

# One input for every run, made as the peers script makes its own.
IN=${IN:-$work/in.wav}
[ -f "$IN" ] || sox -R -n -r 48000 -c 2 -e floating-point -b 32 "$IN" synth "${LEN:-60}" whitenoise vol 0.25
export IN
echo; echo "== all processors: FIR and IIR"
OURS_FIR_CMD="$fir" OURS_IIR_CMD="$iir_all" RUNS=$RUNS "$PEERS"
echo; echo "== IIR on one processor"
OURS_IIR_CMD="$iir_one" RUNS=$RUNS "$PEERS"

# Our band files, checked as the peers' are (the FIR bands come with the latency removed).
mkdir -p "$work/ours"
OUTDIR="$work/ours" "$fir" >/dev/null
OUTDIR="$work/ours" "$iir_all" >/dev/null
echo; echo "== checks of our band files"
"$PY" "$(dirname "$PEERS")/peers_util.py" check "$IN" 0 "$work"/ours/iir_band{1,2,3,4}.wav -- \
  "$work"/ours/fir_band{1,2,3,4}.wav
echo "load after: $(uptime)"
