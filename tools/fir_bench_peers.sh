#!/usr/bin/env bash
# Runs the FIR benchmark in memory, then file to file beside the native peers on the same input, timed
# the same way (PEERS: the peers script; RUNS, LEN as it takes them). Needs a full build first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
PEERS=${PEERS:-/work/shared/bench/peers.sh}
. "$root/tools/wine_session.sh"
trap wine_session_stop EXIT
wine_session_start

bench="$BUILD_DIR/x64/bin/fir_bench.exe"
"$WINE" "$bench"

# Our side of the peer run: Windows paths through the Z: drive.
ours=$(mktemp "${TMPDIR:-/tmp}/fir_bench_ours.XXXXXX")
trap 'rm -f "$ours"; wine_session_stop' EXIT
cat >"$ours" <<EOS
#!/usr/bin/env bash
win() { printf 'Z:%s' "\$(printf '%s' "\$1" | tr / '\\\\')"; }
exec "$WINE" "$bench" "\$(win "\$IN")" "\$(win "\$OUTDIR")"
EOS
chmod +x "$ours"
OURS_FIR_CMD="$ours" RUNS=${RUNS:-3} "$PEERS"
