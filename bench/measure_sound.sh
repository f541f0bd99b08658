#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Measures what the sound card costs keldrav: CPU and wake-ups while a signal plays on the card,
# headless (--audio) and in the window under Xvfb, beside bench/sound_card_baseline.c, whose SDL
# audio callback pulls the same passes at the same rate; and while the window waits at its
# title with the card as its sink (the default set-up on a machine with no parallel port).
# With no sound card, SDL's dummy driver stands in for it (SDL_AUDIODRIVER, default dummy).
# Usage: bench/measure_sound.sh [BUILD_DIR] (default: build)
set -euo pipefail
build=${1:-build}
keldrav=$(realpath "$build/keldrav")
source_dir=$(realpath "$(dirname "$0")/..")
seconds=${MEASURE_SECONDS:-5}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# shellcheck disable=SC2046
cc -O2 -o sound_card_baseline "$source_dir/bench/sound_card_baseline.c" $(sdl2-config --cflags --libs)

# CPU time of every thread of a process, in nanoseconds, and its wake-ups: the times its threads
# went to sleep (voluntary context switches; a busy machine adds preemptions, left out).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }
switches() {
  cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {sum += $2} END {print sum}'
}
# The share of one core a process uses over the next $seconds, and its wake-ups a second.
cost() {
  local pid=$1 cpu_before switches_before
  cpu_before=$(cpu_ns "$pid")
  switches_before=$(switches "$pid")
  sleep "$seconds"
  printf '%.2f %% of one core, %.1f wake-ups a second' \
    "$(echo "scale=4; ($(cpu_ns "$pid") - $cpu_before) / ($seconds * 10000000)" | bc)" \
    "$(echo "scale=2; ($(switches "$pid") - $switches_before) / $seconds" | bc)"
}

echo "sound driver: $SDL_AUDIODRIVER, $seconds s a figure, 44100 samples a second"
./sound_card_baseline $((seconds + 3)) &
pid=$!
sleep 1
echo "callback baseline, playing:       $(cost "$pid")"
wait "$pid"

# A pass of the pen's line, played for far longer than the measurement (a key check a pass).
printf 'Esc wait 1 Kp6 wait 1 Esc wait 100000 Esc Esc "s" Enter\n' >play.keys
"$keldrav" --video=none --port=none --audio --keys=play.keys >/dev/null 2>&1 &
pid=$!
sleep 1
echo "keldrav headless --audio, playing: $(cost "$pid")"
kill "$pid"

Xvfb -displayfd 3 -screen 0 1024x768x24 3>display.txt >/dev/null 2>&1 &
for wait in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=:$(cat display.txt)
"$keldrav" >/dev/null 2>&1 &
pid=$!
sleep 2
window=$(xdotool search --sync --name "Generador" | head -n 1)
echo "keldrav window, title waiting:     $(cost "$pid")"
for key in Escape KP_Right Escape; do
  xdotool key --window "$window" "$key"
  sleep 0.5
done
echo "keldrav window, playing:           $(cost "$pid")"
xdotool key --window "$window" Escape
sleep 1
echo "keldrav window, menu after a play: $(cost "$pid")"
kill "$pid"
