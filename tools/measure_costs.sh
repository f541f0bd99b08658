#!/usr/bin/env bash
# Measures what keldrav costs: CPU used while it waits in its window (title, pen at rest, menu)
# under Xvfb, the peak memory of a headless run, and the time from start to the title.
# Usage: tools/measure_costs.sh [BUILD_DIR] (default: build)
set -euo pipefail
build=${1:-build}
keldrav=$(realpath "$build/keldrav")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# CPU of one core used by the waiting program over 10 s, in per cent.
idle_cpu() {
  local pid=$1 before after
  before=$(cpu_ticks "$pid")
  sleep 10
  after=$(cpu_ticks "$pid")
  echo "scale=1; 100 * ($after - $before) / ($ticks_per_second * 10)" | bc
}

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
sleep 2
export DISPLAY=$display
"$keldrav" --port=none >/dev/null 2>&1 &
pid=$!
sleep 2
window=$(xdotool search --sync --name "Generador" | head -n 1)
xdotool windowfocus "$window" 2>/dev/null || true
echo "window, title waiting:      $(idle_cpu "$pid") % of one core over 10 s"
xdotool key --window "$window" Escape
sleep 1
echo "window, pen at rest:        $(idle_cpu "$pid") % of one core over 10 s"
xdotool key --window "$window" Escape
sleep 0.5
xdotool key --window "$window" Escape
sleep 1
echo "window, menu answer:        $(idle_cpu "$pid") % of one core over 10 s"
kill "$pid"

printf 'Esc wait 1 Kp6 wait 1 Esc Esc "s" Enter\n' >keys.txt
/usr/bin/time -f '%M' -o rss.txt "$keldrav" --video=none --port=none --keys=keys.txt >/dev/null 2>&1
echo "headless run, peak memory:  $(cat rss.txt) KiB resident"

printf 'snap title\n' >to-title.keys
start=$(date +%s%N)
for run in $(seq 20); do "$keldrav" --video=none --port=none --keys=to-title.keys >/dev/null 2>&1; done
end=$(date +%s%N)
echo "headless, start to title:   $(( (end - start) / 20 / 1000 )) us per run (mean of 20, title snapshot included)"
