# Sourced by the run and test scripts: a private Wine prefix with a persistent wineserver, a virtual
# display when there is none, and a PulseAudio server with two described null sinks. Everything
# started here is stopped by wine_session_stop (also on failure, through the caller's trap), by
# process id or by prefix.
# Expects BUILD_DIR to be set. `wine_session_start [folder]` keeps the prefix and the sound server's
# run folder in that folder (by default BUILD_DIR).

wine_session_pids=()
# The 64-bit loader: these machines' kernels run no 32-bit code, so the tests use the 64-bit build.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
# The 32-bit loader, which runs only through user-mode emulation (tools/run_x86_smoke.sh).
WINE32=/usr/lib/wine/wine

wine_session_start() {
  local folder=${1:-$BUILD_DIR}
  export WINEPREFIX="$folder/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export XDG_RUNTIME_DIR="$folder/run"
  # A longer buffer toward the sound server, so that a loaded machine does not cut holes into the sound
  # the sound tests record.
  export PULSE_LATENCY_MSEC=80
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

  if [ -z "${DISPLAY:-}" ] || [ "${VELKIN_OWN_DISPLAY:-0}" = 1 ]; then
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    wine_session_pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi

  # Two null sinks, each with its own description, which Wine shows as the endpoint's friendly name (and
  # DirectSound's device description): without one every null sink is "Null Output", and a lookup by
  # name could not tell them apart. Wine also lists each sink's monitor as a capture endpoint
  # ("Monitor of " + description) and a default endpoint "PulseAudio" in each direction.
  #   "velkin_stereo": the default sink, stereo at PulseAudio's default rate.
  #   "velkin_7_1":    8 channels in the 7.1 map (FL FR FC LFE RL RR SL SR) at 48 kHz.
  if command -v pulseaudio >/dev/null; then
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false \
      --load="module-null-sink sink_name=nullsink sink_properties=device.description=velkin_stereo" \
      --load="module-null-sink sink_name=surround71 rate=48000 channels=8 channel_map=front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right sink_properties=device.description=velkin_7_1" \
      --load=module-native-protocol-unix --load=module-always-sink </dev/null >/dev/null 2>&1 &
    wine_session_pids+=($!)
  fi

  # Wine's background processes must not inherit any caller's output pipe (ctest would never end).
  mkdir -p "$WINEPREFIX"
  # A server already running for this prefix (left by an interrupted run) is used as it is.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
  if ! "$WINE" wineboot </dev/null >/dev/null 2>&1; then
    echo "wine_session: booting the prefix $WINEPREFIX failed" >&2
    return 1
  fi
  wine_session_cjk_font
  wine_session_unmanaged
}

# The UI font Meiryo is not on this machine: let the prefix draw it (and Japanese text) with the
# installed Noto Sans CJK JP, so that screenshots show readable Japanese.
wine_session_cjk_font() {
  local reg="$WINEPREFIX/cjk_font.reg"
  [ -e "$reg" ] && return 0
  { printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    printf '"メイリオ"="Noto Sans CJK JP"\r\n"Meiryo"="Noto Sans CJK JP"\r\n'
  } | iconv -f UTF-8 -t UTF-16 > "$reg.tmp"
  "$WINE" regedit /S "$reg.tmp" </dev/null >/dev/null 2>&1 && mv "$reg.tmp" "$reg"
}

# No window manager runs on the virtual display: Wine would wait up to 2 s for one each time an activated
# window hides or goes away (a modal menu, a dialog). Let Wine place and activate the windows itself.
wine_session_unmanaged() {
  local reg="$WINEPREFIX/unmanaged.reg"
  [ -e "$reg" ] && return 0
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n' |
    iconv -f UTF-8 -t UTF-16 > "$reg.tmp"
  "$WINE" regedit /S "$reg.tmp" </dev/null >/dev/null 2>&1 && mv "$reg.tmp" "$reg"
}

wine_session_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true; fi
  local pid
  for pid in "${wine_session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${wine_session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  wine_session_pids=()
}
