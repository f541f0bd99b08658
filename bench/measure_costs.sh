#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Measures what keldrav costs: CPU used and wake-ups while it waits in its window (title, pen
# at rest, menu) under Xvfb, the time from a key press to the changed picture, the peak memory
# of a headless run, and the time from start to the title.
# Usage: bench/measure_costs.sh [BUILD_DIR] (default: build)
set -euo pipefail
build=${1:-build}
keldrav=$(realpath "$build/keldrav")
source_dir=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

cc -O2 -o watch_keys "$source_dir/bench/watch_keys.c" -lX11

# CPU time of every thread of a process, in nanoseconds, and its context switches (wake-ups).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }
switches() {
  cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ {sum += $2} END {print sum}'
}

# CPU of one core used by the waiting program over 10 s (IDLE_SECONDS), in per cent, and its
# wake-ups a second.
seconds=${IDLE_SECONDS:-10}
idle_cost() {
  local pid=$1 cpu_before cpu_after switches_before switches_after
  cpu_before=$(cpu_ns "$pid")
  switches_before=$(switches "$pid")
  sleep "$seconds"
  cpu_after=$(cpu_ns "$pid")
  switches_after=$(switches "$pid")
  printf '%.2f %% of one core over %s s, %s wake-ups a second\n' \
    "$(echo "scale=4; ($cpu_after - $cpu_before) / ($seconds * 10000000)" | bc)" "$seconds" \
    "$(echo "scale=1; ($switches_after - $switches_before) / $seconds" | bc)"
}

# A display of its own: Xvfb picks a free number and tells it, so that no other X server's
# keys and windows mix with the measurement.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>display.txt >/dev/null 2>&1 &
for wait in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=:$(cat display.txt)
"$keldrav" --port=none >/dev/null 2>&1 &
pid=$!
sleep 2
window=$(xdotool search --sync --name "Generador" | head -n 1)
xdotool windowfocus "$window" 2>/dev/null || true

echo "window, title waiting:      $(idle_cost "$pid")"
xdotool key --window "$window" Escape
sleep 1
echo "window, pen at rest:        $(idle_cost "$pid")"
xdotool key --window "$window" Escape
sleep 0.5
xdotool key --window "$window" Escape
sleep 1
echo "window, menu answer:        $(idle_cost "$pid")"

# Key to picture at the menu answer: a letter typed and erased, 20 times.
coproc WATCH { ./watch_keys "$window" 40; }
exec {watched}<&"${WATCH[0]}"  # kept open: bash closes the coproc's own once it ends
read -r ready <&"$watched"
latencies=()
for press in $(seq 20); do
  for key in x BackSpace; do
    xdotool key --window "$window" "$key"
    read -r latency <&"$watched"
    latencies+=("$latency")
    sleep 0.2
  done
done
median=$(printf '%s\n' "${latencies[@]}" | sort -n | sed -n 20p)
slowest=$(printf '%s\n' "${latencies[@]}" | sort -n | tail -n 1)
echo "window, key to picture:     median $(echo "scale=1; $median / 1000" | bc) ms," \
  "slowest $(echo "scale=1; $slowest / 1000" | bc) ms of 40 keys"
kill "$pid"

printf 'Esc wait 1 Kp6 wait 1 Esc Esc "s" Enter\n' >keys.txt
/usr/bin/time -f '%M' -o rss.txt "$keldrav" --video=none --port=none --keys=keys.txt >/dev/null 2>&1
echo "headless run, peak memory:  $(cat rss.txt) KiB resident"

printf 'snap title\n' >to-title.keys
start=$(date +%s%N)
for run in $(seq 20); do "$keldrav" --video=none --port=none --keys=to-title.keys >/dev/null 2>&1; done
end=$(date +%s%N)
echo "headless, start to title:   $(( (end - start) / 20 / 1000 )) us per run (mean of 20, title snapshot included)"
