#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Measures the port on GPIO lines through the whole program: 20001 passes (5 980 299 bytes)
# played headless unpaced, then about 3 seconds of passes at each of a few rates, each run
# timed from start to end (keldrav's start-up of some 20 ms included); the rate kept is the
# bytes over the time. Without CHIP:LINES the chip is the tests' fake one, preloaded from the
# build, which writes each byte to a file (checked afterwards); with it, a real chip, as on a
# Raspberry Pi.
# With the fake chip, also the time from SIGTERM to the end of a run whose sets take 20 ms.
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

# The end of a run whose every set takes 20 ms (the fake chip made slow), from SIGTERM to the
# exit, beside a loop that sleeps 20 ms a byte and looks at a flag its handler sets between
# two bytes: the least a run can take to end between bytes.
if [ ${#fake[@]} -gt 0 ]; then
  cat >slow_loop.c <<'EOF'
#include <signal.h>
#include <unistd.h>

static volatile sig_atomic_t ended;
static void onTerm(int signal) { (void)signal; ended = 1; }

int main(void) {
  struct sigaction action = {0};
  action.sa_handler = onTerm;
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, 0);
  write(1, "x", 1);
  for (;;) {
    usleep(20000); /* a set of 20 ms */
    if (ended) return 143;
  }
}
EOF
  cc -O2 -o slow_loop slow_loop.c
  # Milliseconds from the signal to the end of a process started by the command, once its
  # first bytes are out.
  end_time() {
    : >values.bin
    "$@" >started.txt 2>/dev/null &
    local pid=$!
    for wait in $(seq 500); do
      [ -s values.bin ] || [ -s started.txt ] && break
      sleep 0.01
    done
    local start end
    start=$(date +%s%N)
    kill -TERM $pid
    wait $pid || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
  }
  printf 'Esc wait 1 Esc wait 100 Esc "s" Enter\n' >slow.keys
  slow=(env KELDRAV_FAKE_GPIO_SET_US=20000 "${fake[@]:1}" "$keldrav" --video=none --keys=slow.keys
    "--port=$port")
  echo "SIGTERM to the end, sets of 20 ms: keldrav unpaced $(end_time "${slow[@]}") ms," \
    "at --rate=1000 $(end_time "${slow[@]}" --rate=1000) ms; the loop $(end_time ./slow_loop) ms"
fi
