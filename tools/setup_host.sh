#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the programs needs, and, when run
# as root, prepares the user-mode emulation that runs the 32-bit programs (tools/run_x86_smoke.sh).
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build ccache python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools googletest
  wine64 xvfb xauth x11-apps x11-utils imagemagick  # xwininfo: run_main.sh waits for the window
  libgl1-mesa-dri libglx-mesa0 libgl1
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  pulseaudio pulseaudio-utils libpulse0  # parec records the null sink for the sound tests
  # The Wine sessions are a Japanese Windows: its locale's data, Japanese faces behind the dialog, menu
  # and UI fonts, and Wine's own fonts (Marlett draws the caption buttons, Tahoma and Symbol).
  locales fonts-noto-cjk fonts-wine
  brutefir sox python3-numpy  # native peers of the FIR benchmark
)
# The 32-bit Wine loader runs i386 code through qemu (these machines' kernels run no 32-bit code).
emulation_packages=(qemu-user-static wine32:i386)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup_host: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes the ANSI code page (932) from the Unix locale of each program it starts (tools/wine_session.sh).
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup_host: generating the locale ja_JP.UTF-8"
  $sudo localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8
fi

# Each step of the emulation set-up that is refused is reported in one line; the smoke run then
# reports itself skipped. Nothing here fails the caller.
refused() { echo "setup_host: 32-bit emulation not prepared: $1"; }

prepare_emulation() {
  if [ "$(id -u)" -ne 0 ]; then refused "not running as root"; return; fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386 || { refused "adding the i386 architecture was refused"; return; }
    apt-get update -q >/dev/null || { refused "apt-get update failed"; return; }
  fi
  local need=()
  for p in "${emulation_packages[@]}"; do installed "$p" || need+=("$p"); done
  if [ ${#need[@]} -gt 0 ]; then
    echo "setup_host: installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null ||
      { refused "installing ${need[*]} failed"; return; }
  fi
  local binfmt=/proc/sys/fs/binfmt_misc
  if [ ! -e "$binfmt/register" ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || { refused "mounting binfmt_misc was refused"; return; }
  fi
  if [ ! -e "$binfmt/qemu-i386" ]; then
    # i386 ELF programs go to qemu; F opens the interpreter now, so it also works inside other roots.
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      2>/dev/null > "$binfmt/register" || { refused "registering qemu-i386 with binfmt_misc was refused"; return; }
  fi
}
prepare_emulation
