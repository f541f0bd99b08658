#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Measures keldrav-signal's convert and info on the example signal beside sox doing the nearest
# job: a WAV file of N passes (sox repeating one pass of raw bytes into a WAV), and the levels
# and the spectrum of one pass (sox's stats, and stat -freq). Each pair runs in turn, RUNS times
# (default 200), through bench/launch.c, output to /dev/null; medians, with the load and cores.
# keldrav-signal makes its file beside itself and syncs it to the disk before it takes its
# place; sox writes in place and does not sync. The files go to TMPDIR (default /tmp).
# Usage: bench/measure_signal.sh [BUILD_DIR] (default: build)
set -euo pipefail
build=${1:-build}
signal=$(realpath "$build/keldrav-signal")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-200}
sox=$(command -v sox) || {
  echo "measure_signal: sox is not installed" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cc -O2 -o launch "$source_dir/bench/launch.c"
cp "$source_dir/docs/SINE.TXT" SINE.TXT
"$signal" convert SINE.TXT pass.raw
"$signal" convert SINE.TXT pass.wav

echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), files in $(df --output=fstype . | tail -1) ($PWD)"
pair() {
  local what=$1
  shift
  local ours_us ours_kib theirs_us theirs_kib
  {
    read -r ours_us ours_kib
    read -r theirs_us theirs_kib
  } < <(./launch "$runs" "$@")
  printf '%-34s keldrav-signal %6.2f ms %5d KiB   sox %6.2f ms %5d KiB\n' "$what" \
    "$(echo "$ours_us / 1000" | bc -l)" "$ours_kib" "$(echo "$theirs_us / 1000" | bc -l)" "$theirs_kib"
}
for passes in 1 1000 100000; do
  pair "convert to a WAV of $passes pass$([ "$passes" = 1 ] || echo es)" \
    "$signal" convert SINE.TXT out.wav --passes=$passes -- \
    "$sox" -t u8 -r 44100 -c 1 pass.raw sox.wav repeat $((passes - 1))
done
pair "info beside sox stats" "$signal" info SINE.TXT -- "$sox" pass.wav -n stats
pair "info beside sox stat -freq" "$signal" info SINE.TXT -- "$sox" pass.wav -n stat -freq
