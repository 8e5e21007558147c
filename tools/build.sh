#!/usr/bin/env bash
# Builds the 32-bit deliverables into $BUILD_DIR/x86 and the same sources with every test and
# benchmark as 64-bit programs into $BUILD_DIR/x64 (the build that runs under Wine here).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$root/build}
jobs=$(nproc)
# Both builds compile their shaders under wine64 in one prefix, booted once.
shader_prefix="$BUILD_DIR/shader_prefix"
cmake -S "$root" -B "$BUILD_DIR/x86" -DVELKIN_ARCH=x86 -DVELKIN_TESTS=OFF \
  -DVELKIN_SHADER_PREFIX="$shader_prefix" >/dev/null
cmake -S "$root" -B "$BUILD_DIR/x64" -DVELKIN_ARCH=x64 -DVELKIN_TESTS=ON \
  -DVELKIN_X86_BIN_DIR="$BUILD_DIR/x86/bin" -DVELKIN_SHADER_PREFIX="$shader_prefix" >/dev/null
cmake --build "$BUILD_DIR/x86" -j "$jobs"
cmake --build "$BUILD_DIR/x64" -j "$jobs"
