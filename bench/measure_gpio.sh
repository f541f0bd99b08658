#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Measures the port on GPIO lines through the whole program: 20001 passes (5 980 299 bytes)
# played headless unpaced, then about 3 seconds of passes at each of a few rates, each run
# timed from start to end (keldrav's start-up of some 20 ms included); the rate kept is the
# bytes over the time. Without CHIP:LINES the chip is the tests' fake one, preloaded from the
# build, which writes each byte to a file (checked afterwards); with it, a real chip, as on a
# Raspberry Pi.
# Usage: bench/measure_gpio.sh [BUILD_DIR] [CHIP:LINES] (default: build, the fake chip)
set -euo pipefail
build=$(realpath "${1:-build}")
port=${2:-}
keldrav=$build/keldrav
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"


fake=()
if [ -z "$port" ]; then
  shim=$(find "$build" -name libkeldrav_fake_gpio_chip.so -print -quit)
  [ -n "$shim" ] || { echo "no fake chip in $build: make build first" >&2; exit 1; }
  : >gpiochip-fake
  port=$work/gpiochip-fake:5,6,13,19,26,16,20,21
  fake=(env "LD_PRELOAD=$shim" "KELDRAV_FAKE_GPIO_CHIP=$work/gpiochip-fake"
    "KELDRAV_FAKE_GPIO_LOG=$work/chip.log" "KELDRAV_FAKE_GPIO_VALUES=$work/values.bin")
  echo "the fake chip (each byte one write to a file)"
else
  echo "the chip of $port"
fi

printf '%-16s %10s %14s\n' rate seconds bytes/s
for rate in "" 44100 192000 1000000; do
  passes=20001
  [ -z "$rate" ] || passes=$((rate * 3 / 299 + 1))
  bytes=$((passes * 299))
  printf 'Esc wait 1 Esc wait %d Esc "s" Enter\n' $((passes - 1)) >play.keys
  start=$(date +%s.%N)
  "${fake[@]}" "$keldrav" --video=none --keys=play.keys "--port=$port" ${rate:+--rate=$rate}
  end=$(date +%s.%N)
  if [ ${#fake[@]} -gt 0 ] && [ "$(stat -c %s values.bin)" -ne $bytes ]; then
    echo "the fake chip got $(stat -c %s values.bin) bytes, not $bytes" >&2
    exit 1
  fi
  echo "${rate:-unpaced} $start $end" |
    awk -v bytes=$bytes '{ s = $3 - $2; printf "%-16s %10.2f %14.0f\n", $1, s, bytes / s }'
done
