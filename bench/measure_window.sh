#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A key to a changed picture in the window under Xvfb, keldrav beside bench/window_baseline.c
# (the smallest SDL window that shows a changed 640x400 picture at each key, with keldrav's
# renderer flags, at the same window size), both pinned to one core. Each takes KEYS keys at a
# person's pace (keldrav at its menu's answer line: a letter typed, then erased); for each the
# CPU time of all its threads per key and the median time from the key to the changed picture
# (watched from another core). PAIRS runs of each in turn; the medians are printed, with the
# machine's load and core count.
# Usage: bench/measure_window.sh [BUILD_DIR]  (default: build; CORE=N the core, default 2;
# SCALE=N keldrav's --scale, default 2; SCREEN=WxH the display, default 1920x1080)
set -euo pipefail
build=${1:-build}
keldrav=$(realpath "$build/keldrav")
source_dir=$(realpath "$(dirname "$0")/..")
core=${CORE:-2}
scale=${SCALE:-2}
keys=${KEYS:-40}
pairs=${PAIRS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/keldrav-window-XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

cc -O2 -o watch_keys "$source_dir/bench/watch_keys.c" -lX11
cc -O2 -o window_baseline "$source_dir/bench/window_baseline.c" $(sdl2-config --cflags --libs)

Xvfb -displayfd 3 -screen 0 "${SCREEN:-1920x1080}x24" 3>display.txt >/dev/null 2>&1 &
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=:$(cat display.txt)

cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }

# Sends the keys to the window at a person's pace; prints the CPU per key in microseconds and
# the median latency in microseconds.
measure() {
  local pid=$1 window=$2 first=$3 second=$4 watched before after latencies=()
  coproc WATCH { ./watch_keys "$window" "$keys"; }
  exec {watched}<&"${WATCH[0]}"
  read -r _ <&"$watched"
  before=$(cpu_ns "$pid")
  for ((key = 0; key < keys; ++key)); do
    if ((key % 2 == 0)); then
      xdotool key --window "$window" "$first"
    else
      xdotool key --window "$window" "$second"
    fi
    read -r latency <&"$watched"
    latencies+=("$latency")
    sleep 0.1
  done
  after=$(cpu_ns "$pid")
  exec {watched}<&-
  echo "$(((after - before) / keys / 1000)) $(printf '%s\n' "${latencies[@]}" | sort -n |
    sed -n "$((keys / 2))p")"
}

window_of() {
  local name=$1 window
  window=$(xdotool search --sync --name "$name" | head -n 1)
  xdotool windowfocus "$window" 2>/dev/null || true
  echo "$window"
}

echo "cores: $(nproc --all), load average: $(cut -d' ' -f1-3 /proc/loadavg), both on core $core"
: >keldrav.txt
: >baseline.txt
for ((pair = 0; pair < pairs; ++pair)); do
  taskset -c "$core" "$keldrav" --port=none --scale="$scale" >/dev/null 2>&1 &
  pid=$!
  window=$(window_of Generador)
  read -r width height < <(xdotool getwindowgeometry --shell "$window" |
    awk -F= '/WIDTH/ { w = $2 } /HEIGHT/ { h = $2 } END { print w, h }')
  for key in Escape Escape Escape; do  # the title, the pen, the play: the menu's answer line
    xdotool key --window "$window" "$key"
    sleep 0.5
  done
  measure "$pid" "$window" x BackSpace >>keldrav.txt
  kill "$pid"
  wait "$pid" 2>/dev/null || true

  taskset -c "$core" ./window_baseline "$width" "$height" &
  pid=$!
  window=$(window_of "window baseline")
  sleep 0.5
  measure "$pid" "$window" x x >>baseline.txt
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
report() {
  local what=$1 file=$2
  printf '%-9s %sx%s: CPU %s us a key (runs: %s), key to picture %s us (runs: %s)\n' "$what" \
    "$width" "$height" "$(cut -d' ' -f1 "$file" | median)" "$(cut -d' ' -f1 "$file" | xargs)" \
    "$(cut -d' ' -f2 "$file" | median)" "$(cut -d' ' -f2 "$file" | xargs)"
}
report keldrav keldrav.txt
report baseline baseline.txt
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
