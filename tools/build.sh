#!/usr/bin/env bash
# Builds the 32-bit deliverables (and what the 32-bit smoke run starts) into $BUILD_DIR/x86 and the same
# sources with every test and benchmark as 64-bit programs into $BUILD_DIR/x64 (the build that runs
# under Wine here).
#   tools/build.sh [x86|x64]   one of the two, or both (x86 first)
# Objects come from the machine's compiler cache when an earlier build made them (see
# cmake/velkin_build_speed.cmake). VELKIN_BUILD_JOBS caps the compile jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$root/build}
jobs=${VELKIN_BUILD_JOBS:-$(nproc)}
# Both builds compile their shaders under wine64 in one prefix, booted once.
shader_prefix="$BUILD_DIR/shader_prefix"

configure() {
  local dir=$1
  shift
  # A folder configured earlier by another generator is configured afresh.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -G Ninja -S "$root" -B "$dir" "$@" >/dev/null
}

build_x86() {
  configure "$BUILD_DIR/x86" -DVELKIN_ARCH=x86 -DVELKIN_TESTS=OFF -DVELKIN_SHADER_PREFIX="$shader_prefix"
  cmake --build "$BUILD_DIR/x86" -j "$jobs" --target velkin_x86_programs
}

build_x64() {
  configure "$BUILD_DIR/x64" -DVELKIN_ARCH=x64 -DVELKIN_TESTS=ON \
    -DVELKIN_X86_BIN_DIR="$BUILD_DIR/x86/bin" -DVELKIN_SHADER_PREFIX="$shader_prefix"
  cmake --build "$BUILD_DIR/x64" -j "$jobs"
}

case "${1:-}" in
  "") build_x86; build_x64 ;;
  x86) build_x86 ;;
  x64) build_x64 ;;
  *) echo "usage: $0 [x86|x64]" >&2; exit 2 ;;
esac
