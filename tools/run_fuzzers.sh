#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets with clang and runs each for SECONDS (default 20): first over the
# inputs kept in fuzz/regressions/<target>/, then fuzzing from the seeds in fuzz/corpus/<target>/.
# The targets run JOBS at a time, each on one core, and report in their order.
# New corpus entries and crash files go to a scratch directory, never into the repository.
# Environment: BUILD (default build-fuzz), JOBS (default nproc), CMAKE_FLAGS (more for the
# configure), FUZZ_SCRATCH (default a new temporary directory).
set -eu
seconds=${1:-20}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}
scratch=${FUZZ_SCRATCH:-$(mktemp -d "${TMPDIR:-/tmp}/keldrav-fuzz.XXXXXX")}

# Line tables are all the sanitizers' reports need of the debug information.
# shellcheck disable=SC2086 # CMAKE_FLAGS holds several words
CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DKELDRAV_FUZZ=ON -DKELDRAV_BENCHMARKS=OFF \
  ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

# One target: its report in $scratch/<target>/report, its status as the status.
fuzz() {
  local target=$1 binary="$build/$1" out="$scratch/$1"
  mkdir -p "$out/corpus" "$out/artifacts"
  exec >"$out/report"
  local regressions=("$source_dir/fuzz/regressions/$target"/*)
  if [ -e "${regressions[0]}" ]; then
    echo "== $target: ${#regressions[@]} kept inputs"
    if ! "$binary" -artifact_prefix="$out/artifacts/" "${regressions[@]}" \
        >"$out/regressions.log" 2>&1; then
      echo "$target: a kept input fails again:"
      tail -n 30 "$out/regressions.log"
      return 1
    fi
  fi
  echo "== $target: fuzzing for ${seconds} s"
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/" "$out/corpus" "$source_dir/fuzz/corpus/$target" \
      >"$out/fuzz.log" 2>&1; then
    echo "$target: found a failing input (in $out/artifacts/):"
    tail -n 40 "$out/fuzz.log"
    return 1
  fi
  grep -E '^Done' "$out/fuzz.log" || true
}

targets=()
for source in "$source_dir"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
status=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
for target in "${targets[@]}"; do
  cat "$scratch/$target/report"
done
echo "scratch: $scratch"
exit $status
