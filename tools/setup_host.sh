#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the programs needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  cmake make python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools googletest
  wine64 xvfb xauth x11-apps imagemagick
  libgl1-mesa-dri libglx-mesa0 libgl1
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  pulseaudio pulseaudio-utils libpulse0 fonts-noto-cjk  # parec records the null sink for the sound tests
  brutefir sox python3-numpy  # native peers of the FIR benchmark
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup_host: installing ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
