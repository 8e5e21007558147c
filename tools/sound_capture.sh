#!/bin/sh
# Records the test session's null sink for the sound tests, started from inside Wine.
#   start <raw file> <pid file> [rate]: runs parec on the default sink's monitor in the background and
#     writes parec's process id to <pid file> once the recording has begun. The recording is stereo
#     s16le at `rate` (48 kHz when none is given) whatever the sink's own rate (PulseAudio converts),
#     so that tests judge one format; a test that compares samples one by one asks for the sink's rate.
#   stop <pid file>: ends that parec by its process id, waits for it, then creates <pid file>.done.
# The Windows side cannot wait for a Unix process, so it waits for these files (with time-outs).
set -u
case "${1:-}" in
start)
  raw=$2
  pidfile=$3
  rate=${4:-48000}
  parec --device=@DEFAULT_MONITOR@ --rate="$rate" --channels=2 --format=s16le --raw --latency-msec=20 \
    >"$raw" 2>/dev/null </dev/null &
  pid=$!
  # The monitor delivers silence while nothing plays, so the file grows as soon as parec records.
  i=0
  while [ $i -lt 300 ] && [ ! -s "$raw" ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.01
    i=$((i + 1))
  done
  echo "$pid" >"$pidfile.tmp" && mv "$pidfile.tmp" "$pidfile"
  ;;
stop)
  pidfile=$2
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null
  i=0
  while [ $i -lt 300 ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.01
    i=$((i + 1))
  done
  touch "$pidfile.done"
  ;;
*)
  echo "usage: $0 start <raw file> <pid file> [rate] | stop <pid file>" >&2
  exit 2
  ;;
esac
