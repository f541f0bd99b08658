#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Whole headless runs of two key scripts of 16 MiB beside the one-pass reading of the same file
# (keldrav_one_pass): typing, a long answer typed at the menu again and again; drawing, pen
# strokes with waits, a play stopped after a pass and the menu's way back to the pen. Each pair
# runs in turn RUNS times (default 5); the medians of the wall times and their ratio are printed,
# with the machine's load and core count. Both end with one snapshot, checked to be the same
# picture every run.
# Usage: bench/measure_scripts.sh [BUILD_DIR]  (default: build; taskset -c N before it pins it)
set -euo pipefail
build=${1:-build}
keldrav=$(realpath "$build/keldrav")
one_pass=$(realpath "$build/keldrav_one_pass")
runs=${RUNS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/keldrav-scripts-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The block repeated to 16 MiB between a head and a tail.
make_script() {
  local file=$1 head=$2 block=$3 tail=$4
  {
    printf '%s\n' "$head"
    awk -v line="$block" -v count=$(((16 << 20) / (${#block} + 1) + 1)) \
      'BEGIN { for (i = 0; i < count; ++i) print line }'
    printf '%s\n' "$tail"
  } >"$file"
}

# Title, pen, play, stop: at the menu's answer line.
to_menu='Esc wait 1 Esc wait 1 Esc wait 1'
make_script "$work/typing.keys" "$to_menu" \
  '"The quick brown fox jumps over the lazy dog 0123456789 times." Enter' \
  'wait 1 snap end "s" Enter'
make_script "$work/drawing.keys" 'Esc wait 1' \
  'Kp6 Kp6 wait 1 Kp9 Kp9 wait 1 Kp8 wait 1 Kp3 Kp3 Kp3 wait 1 Kp2 Kp2 wait 1 Kp4 wait 1 Esc wait 1 Esc wait 1 "d" Enter wait 1' \
  'snap end Esc wait 1 Esc wait 1 "s" Enter'

nanoseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

echo "cores: $(nproc --all) ($(nproc) for this run), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in typing drawing; do
  script=$work/$name.keys
  : >"$work/one_pass.ns"
  : >"$work/keldrav.ns"
  for ((run = 0; run < runs; ++run)); do
    nanoseconds "$one_pass" "$script" >>"$work/one_pass.ns"
    mkdir -p "$work/snap$run"
    nanoseconds "$keldrav" --video=none --port=none --keys="$script" \
      --snapshots="$work/snap$run" >>"$work/keldrav.ns"
    cmp -s "$work/snap0/end.txt" "$work/snap$run/end.txt" || {
      echo "the snapshot of run $run differs" >&2
      exit 1
    }
  done
  base=$(median <"$work/one_pass.ns")
  whole=$(median <"$work/keldrav.ns")
  awk -v name="$name" -v bytes="$(stat -c %s "$script")" -v base="$base" -v whole="$whole" \
    'BEGIN { printf "%s, %.1f MiB: the one pass %.1f ms, the whole run %.1f ms: %.1f times\n",
             name, bytes / 1048576, base / 1e6, whole / 1e6, whole / base }'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
