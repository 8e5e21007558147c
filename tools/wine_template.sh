#!/usr/bin/env bash
# Makes a Wine prefix by copying a booted one that this machine keeps outside every clone.
#   wine_template.sh <wine64> <wineserver> [prefix]
# Booting a new prefix takes minutes here once the 32-bit Wine is installed (its 32-bit half runs under
# emulation), while a copy takes a second. The template is booted once per machine and Wine version, in
# ${XDG_CACHE_HOME:-~/.cache}/velkin (or $VELKIN_WINE_TEMPLATES), under a lock so that builds and test
# sessions started side by side wait for one boot. <prefix> is left as it is when it already holds one;
# without <prefix> only the template is made.
set -euo pipefail
wine=$1 wineserver=$2 prefix=${3:-}

[ -n "$prefix" ] && [ -e "$prefix/system.reg" ] && exit 0
cache=${VELKIN_WINE_TEMPLATES:-${XDG_CACHE_HOME:-$HOME/.cache}/velkin}
version=$("$wine" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)
# The suffix names the template's own settings (below); a change of them makes a new template.
template=$cache/wineprefix-$version-2
mkdir -p "$cache"

# Wine's background processes must not inherit the caller's descriptors: a build or ctest would wait for them.
exec 9>"$cache/template.lock"
flock 9
if [ ! -e "$template/.booted" ]; then
  rm -rf "$template.new"
  mkdir -p "$template.new"
  (
    export WINEPREFIX=$template.new WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&- || { echo "wine_template: booting $WINEPREFIX failed" >&2; exit 1; }
    "$wineserver" -w </dev/null >/dev/null 2>&1 9>&- || true
  )
  # A program that crashes ends at once instead of waiting for Wine's debugger, which now and then
  # hung a crashed test until its time-out: the debugger named here does not exist.
  sed -i 's/^"Debugger"="winedbg --auto %ld %ld"$/"Debugger"="velkin_no_debugger"/' "$template.new/system.reg"
  grep -q '^"Debugger"="velkin_no_debugger"$' "$template.new/system.reg" ||
    { echo "wine_template: the crash debugger setting was not found in $template.new" >&2; exit 1; }
  touch "$template.new/.booted"
  rm -rf "$template"
  mv "$template.new" "$template"
fi
[ -n "$prefix" ] || exit 0
mkdir -p "$prefix"
cp -a "$template/." "$prefix/"
