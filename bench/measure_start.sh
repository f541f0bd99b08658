#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Measures a headless run that quits at once (an empty key script) beside an empty C program:
# the time from the start of each to its end, and its peak resident memory. The two are run in
# turn, RUNS times each, by a small C launcher (posix_spawn, then wait4 for the run's own
# figures), with their output to /dev/null; the medians are given.
# Usage: bench/measure_start.sh [BUILD_DIR] (default: build)
set -euo pipefail
build=${1:-build}
keldrav=$(realpath "$build/keldrav")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-400}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'int main(void) { return 0; }\n' >empty.c
cc -O2 -o empty empty.c

cc -O2 -o launch "$source_dir/bench/launch.c"

: >quit.keys
{
  read -r empty_us empty_kib
  read -r keldrav_us keldrav_kib
} < <(./launch "$runs" ./empty -- "$keldrav" --video=none --keys=quit.keys)
echo "empty C program:                  $empty_us us from start to exit, $empty_kib KiB resident"
echo "keldrav --video=none, quits at once: $keldrav_us us, $keldrav_kib KiB resident" \
  "($((keldrav_us - empty_us)) us more)"
