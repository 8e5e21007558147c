#!/usr/bin/env bash
# Build step: runs the shader compiler (a 64-bit Windows console program) under wine64 in a Wine prefix
# kept in the build folder, made on first use, and stops that prefix's wineserver afterwards.
# Usage: compile_shaders.sh <wine64> <wineserver> <prefix> <shader_compiler.exe> <source> <profile> <output> ...
set -euo pipefail
wine=$1 wineserver=$2 prefix=$3 tool=$4
shift 4

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY  # a console program: no build should depend on a display
mkdir -p "$prefix"

# One run at a time per prefix: the x86 and x64 builds may share one, and each run stops the server.
exec 9>"$prefix/compile.lock"
flock 9

# Wine's background processes (its server and services) outlive the compiler: with the build's output
# pipe in their hands the build would never end, so they get /dev/null and no lock descriptor.
stop_server() {
  "$wineserver" -k </dev/null >/dev/null 2>&1 9>&- || true
  "$wineserver" -w </dev/null >/dev/null 2>&1 9>&- || true
}
trap stop_server EXIT
# A new prefix is a copy of the machine's booted one (booting takes minutes here).
if [ ! -e "$prefix/.booted" ]; then
  "$(dirname "$0")/../wine_template.sh" "$wine" "$wineserver" "$prefix" 9>&-
  touch "$prefix/.booted"
fi
"$wineserver" -p </dev/null >/dev/null 2>&1 9>&- || true  # one left running for the prefix is used as it is

# The compiler opens files through Windows paths: Wine's drive Z: is the root of the file system.
args=()
for a in "$@"; do
  case $a in /*) args+=("Z:$a") ;; *) args+=("$a") ;; esac
done
log="$prefix/compile.log"
if ! "$wine" "$tool" "${args[@]}" </dev/null >"$log" 2>&1 9>&-; then
  cat "$log" >&2
  exit 1
fi
