# Sourced by the run and test scripts: a private Wine prefix with a persistent wineserver, a virtual
# display when there is none, and a PulseAudio server with two described null sinks. Everything
# started here is stopped by wine_session_stop (also on failure, through the caller's trap), by
# process id or by prefix.
# Expects BUILD_DIR to be set. `wine_session_start [folder]` keeps the prefix and the sound server's
# run folder in that folder (by default BUILD_DIR). `wine_session_start_many <n>` starts that session
# and n-1 more beside it, each with a display, sound server and prefix of its own, for test runs
# (tools/wine_test.sh puts a test into the session ctest gave it).

wine_session_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_session_pids=()
wine_session_prefixes=()
# The 64-bit loader: these machines' kernels run no 32-bit code, so the tests use the 64-bit build.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
# The 32-bit loader, which runs only through user-mode emulation (tools/run_x86_smoke.sh).
WINE32=/usr/lib/wine/wine

wine_session_start() {
  local folder=${1:-$BUILD_DIR}
  wine_session_locale
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # A longer buffer toward the sound server, so that a loaded machine does not cut holes into the sound
  # the sound tests record.
  export PULSE_LATENCY_MSEC=80
  wine_session_servers "$folder"
  wine_session_boot || return 1
}

# Starts this shell's session (in BUILD_DIR) and sessions 1..n-1 in $BUILD_DIR/sessions/<i>, booting
# their prefixes side by side. Each session's variables are written to $BUILD_DIR/sessions/<i>.env
# (session 0 too); this shell keeps session 0's.
wine_session_start_many() {
  local n=$1 i dir=$BUILD_DIR/sessions
  wine_session_locale
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export PULSE_LATENCY_MSEC=80
  mkdir -p "$dir"
  rm -f "$dir"/*.env
  local keep_display=${DISPLAY:-} keep_own=${VELKIN_OWN_DISPLAY:-0}
  for ((i = n - 1; i >= 0; i--)); do
    # Every extra session needs a display of its own, whatever the caller's.
    if [ "$i" -gt 0 ]; then VELKIN_OWN_DISPLAY=1; else VELKIN_OWN_DISPLAY=$keep_own; DISPLAY=$keep_display; fi
    if [ "$i" -gt 0 ]; then wine_session_servers "$dir/$i"; else wine_session_servers "$BUILD_DIR"; fi
    printf 'export DISPLAY=%q WINEPREFIX=%q XDG_RUNTIME_DIR=%q LC_ALL=%q\n' "$DISPLAY" "$WINEPREFIX" \
      "$XDG_RUNTIME_DIR" "$LC_ALL" >"$dir/$i.env"
  done
  VELKIN_OWN_DISPLAY=$keep_own
  local pids=() failed=0
  for ((i = 1; i < n; i++)); do
    (. "$dir/$i.env" && wine_session_boot) &
    pids+=($!)
  done
  wine_session_boot || failed=1
  for i in "${pids[@]}"; do wait "$i" || failed=1; done
  return $failed
}

# The sessions are a Japanese Windows: Wine takes each program's ANSI code page (932) and its UI language
# from the program's Unix locale (tools/setup_host.sh generates it). VELKIN_WINE_LOCALE names another one
# (C.UTF-8: an English Windows with code page 1252).
wine_session_locale() {
  export LC_ALL=${VELKIN_WINE_LOCALE:-ja_JP.UTF-8}
}

# The display and the sound server of one session, and its variables in this shell.
wine_session_servers() {
  local folder=$1
  export WINEPREFIX="$folder/wineprefix"
  export XDG_RUNTIME_DIR="$folder/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  wine_session_prefixes+=("$WINEPREFIX")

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
  #   "velkin_stereo": the default sink, stereo at PulseAudio's default rate (44.1 kHz).
  #   "velkin_7_1":    8 channels in the 7.1 map (FL FR FC LFE RL RR SL SR) at 48 kHz.
  if command -v pulseaudio >/dev/null; then
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false \
      --load="module-null-sink sink_name=nullsink sink_properties=device.description=velkin_stereo" \
      --load="module-null-sink sink_name=surround71 rate=48000 channels=8 channel_map=front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right sink_properties=device.description=velkin_7_1" \
      --load=module-native-protocol-unix --load=module-always-sink </dev/null >/dev/null 2>&1 &
    wine_session_pids+=($!)
    # An idle null sink takes the rate of the next stream played on it (velkin_stereo went to 48 kHz
    # after one test played a 48 kHz sound, and stayed there for the tests after it). A sink whose
    # monitor records keeps its rate, so each monitor gets a recorder that writes nowhere.
    local _
    for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done
    local sink
    for sink in nullsink surround71; do
      parec --latency-msec=500 -d "$sink.monitor" </dev/null >/dev/null 2>&1 &
      wine_session_pids+=($!)
    done
  fi
}

# Starts the desktop keeper (tools/stand_ins/desktop_keeper.cpp) in the session of this shell's variables,
# with no output of its own, and waits until it holds the desktop: no test's output pipe is then held by
# Wine's desktop process.
wine_session_keep_desktop() {
  local keeper=$1 ready="$WINEPREFIX/desktop_kept"
  rm -f "$ready"
  "$WINE" "$keeper" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
  local _
  for _ in $(seq 300); do [ -e "$ready" ] && return 0; sleep 0.1; done
  echo "wine_session: the desktop keeper of $WINEPREFIX did not start" >&2
  return 1
}

# Boots the prefix of the session in this shell's variables under a persistent wineserver; a new prefix
# is first a copy of the machine's booted one (tools/wine_template.sh).
wine_session_boot() {
  "$wine_session_tools/wine_template.sh" "$WINE" "$WINESERVER" "$WINEPREFIX" || return 1
  wine_session_wine_fonts
  # Wine's background processes must not inherit any caller's output pipe (ctest would never end).
  # A server already running for this prefix (left by an interrupted run) is used as it is.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
  if ! "$WINE" wineboot </dev/null >/dev/null 2>&1; then
    echo "wine_session: booting the prefix $WINEPREFIX failed" >&2
    return 1
  fi
  wine_session_japanese_fonts
  wine_session_unmanaged
  wine_session_direct3d_in_caller
  wine_session_audio_devices
}

# A fresh prefix records the sound server's endpoints in its registry at their first use. When that first
# use was a player and the renderer it starts, the graph build failed (command 11 answered 0): the first
# sound test of every new session failed, later ones passed. One program that lists the sound devices
# records them before any test runs.
wine_session_audio_devices() {
  [ -S "$XDG_RUNTIME_DIR/pulse/native" ] || return 0
  "$WINE" dxdiag /t 'C:\dxdiag.txt' </dev/null >/dev/null 2>&1 || true
}

# wine_session_setting <name> <key> <values...>: sets values ("name"=value lines of a .reg file) under
# a key of the current user, once per prefix (the imported file stays as <name>.reg).
wine_session_setting() {
  local reg="$WINEPREFIX/$1.reg" key=$2
  shift 2
  [ -e "$reg" ] && return 0
  { printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\%s]\r\n' "$key"
    printf '%s\r\n' "$@"
  } | iconv -f UTF-8 -t UTF-16 > "$reg.tmp"
  "$WINE" regedit /S "$reg.tmp" </dev/null >/dev/null 2>&1 && mv "$reg.tmp" "$reg"
}

# The Japanese faces of Windows are not on this machine: the prefix draws them with the installed Noto
# Sans CJK JP. Under code page 932 Wine's dialog font "MS Shell Dlg", and with it the menu, caption and
# status fonts and the stock GUI font, stand for MS UI Gothic; the program's own font is Meiryo and its
# number fields use MS Gothic. Without a face behind these names every Japanese text in a dialog control
# or a menu of the system's is drawn as empty boxes.
wine_session_japanese_fonts() {
  wine_session_setting japanese_fonts 'Software\Wine\Fonts\Replacements' \
    '"MS UI Gothic"="Noto Sans CJK JP"' '"MS PGothic"="Noto Sans CJK JP"' '"ＭＳ Ｐゴシック"="Noto Sans CJK JP"' \
    '"MS Gothic"="Noto Sans Mono CJK JP"' '"ＭＳ ゴシック"="Noto Sans Mono CJK JP"' \
    '"メイリオ"="Noto Sans CJK JP"' '"Meiryo"="Noto Sans CJK JP"'
}

# Wine's own fonts (tools/setup_host.sh installs them): Marlett draws the caption buttons ("0 1 r" without
# it), Tahoma and the bitmap system fonts of code page 932. Debian's Wine looks for them under a path that
# does not resolve, so they go where Windows keeps its fonts.
wine_session_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -d /usr/share/wine/fonts ] || return 0
  mkdir -p "$fonts" && cp -n /usr/share/wine/fonts/* "$fonts/"
}

# No window manager runs on the virtual display: Wine would wait up to 2 s for one each time an activated
# window hides or goes away (a modal menu, a dialog). Let Wine place and activate the windows itself.
wine_session_unmanaged() {
  wine_session_setting unmanaged 'Software\Wine\X11 Driver' '"Managed"="N"'
}

# Wine's Direct3D hands its work to a thread of its own per device by default, and that thread and every
# caller waiting for it spin on the processor instead of sleeping: with several windowed tests at once the
# spinning took about a third of the machine. Drawing in the caller's thread gives the same pictures.
wine_session_direct3d_in_caller() {
  wine_session_setting direct3d 'Software\Wine\Direct3D' '"csmt"=dword:00000000'
}

# The process ids of the system's programs (velkin_player*.exe: the main program, its saver and helpers,
# and their copies in the tests' sandboxes) that run in the given prefixes, by default those of this
# shell's sessions. Wine names a process after its program, cut to 15 characters.
wine_session_programs() {
  local prefixes=("$@") dir comm prefix
  [ $# -gt 0 ] || prefixes=("${wine_session_prefixes[@]}")
  for dir in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$dir/comm" || continue
    [[ $comm == velkin_player* ]] || continue
    for prefix in "${prefixes[@]}"; do
      if tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$prefix"; then
        echo "${dir#/proc/}"
        break
      fi
    done
  done
}

# Waits until none of them runs any more, up to VELKIN_END_WAIT_SECONDS (default 30; 0 does not wait):
# stopping a session's Wine ends every program in it at once, and a program that is still ending, such as
# the saver writing the state files after the main program has ended, would lose what it writes.
wine_session_wait_programs() {
  local limit=${VELKIN_END_WAIT_SECONDS:-30} start=$SECONDS left
  ((limit > 0)) || return 0
  while left=$(wine_session_programs) && [ -n "$left" ]; do
    if ((SECONDS - start >= limit)); then
      echo "wine_session: still running after ${limit} s, ended now: $(echo $left)" >&2
      return 1
    fi
    sleep 0.2
  done
}

wine_session_stop() {
  local prefix pid
  wine_session_wait_programs || true
  for prefix in "${wine_session_prefixes[@]}"; do
    WINEPREFIX=$prefix "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
  done
  for pid in "${wine_session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${wine_session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  wine_session_pids=()
  wine_session_prefixes=()
}
