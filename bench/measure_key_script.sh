#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A key script's whole headless run: keldrav plays a script of pen strokes (a key and a wait at
# a time, a comment on every line) from a file and through a pipe, for scripts of 5, 50 and
# 200 MB; the median wall time and peak resident memory of RUNS runs each, so that the memory
# is seen not to grow with the script. With a second build, its keldrav runs the same scripts
# in turn with the first, for a figure of before and after.
# Usage: bench/measure_key_script.sh [BUILD_DIR] [OTHER_BUILD_DIR] (default: build)
set -euo pipefail
builds=("$(realpath "${1:-build}")")
[[ -n ${2:-} ]] && builds+=("$(realpath "$2")")
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median() { sort -n | awk '{ all[NR] = $1 } END { print all[int((NR + 1) / 2)] }'; }

for megabytes in 5 50 200; do
  # 48 bytes a line.
  { echo 'Esc wait 1'
    awk -v lines=$((megabytes * 1000000 / 48)) \
      'BEGIN { for (at = 0; at < lines; ++at) print "Kp6 wait 1 Kp4 wait 1 # a stroke there and back" }'
    echo 'snap end'; } >script.keys
  for from in file pipe; do
    for at in "${!builds[@]}"; do : >"times.$at"; done
    for ((run = 0; run < runs; ++run)); do
      for at in "${!builds[@]}"; do
        build=${builds[$at]} out="times.$at"
        if [[ $from == file ]]; then
          /usr/bin/time -a -o "$out" -f '%e %M' "$build/keldrav" --video=none --port=none \
            --keys=script.keys >/dev/null 2>&1 || true
        else
          cat script.keys | /usr/bin/time -a -o "$out" -f '%e %M' "$build/keldrav" \
            --video=none --port=none --keys=/dev/stdin >/dev/null 2>&1 || true
        fi
      done
    done
    for at in "${!builds[@]}"; do
      build=${builds[$at]} out="times.$at"
      printf '%s MB from a %s, %s: %s s, %.1f MiB\n' "$megabytes" "$from" "$build" \
        "$(cut -d' ' -f1 "$out" | median)" "$(cut -d' ' -f2 "$out" | median | awk '{ print $1 / 1024 }')"
    done
  done
done
