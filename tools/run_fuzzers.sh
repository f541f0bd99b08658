#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets with clang and runs each for SECONDS (default 20): first over the
# inputs kept in fuzz/regressions/<target>/, then fuzzing from the seeds in fuzz/corpus/<target>/.
# New corpus entries and crash files go to a scratch directory, never into the repository.
# Environment: BUILD (default build-fuzz), FUZZ_SCRATCH (default a new temporary directory).
set -eu
seconds=${1:-20}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build-fuzz}
scratch=${FUZZ_SCRATCH:-$(mktemp -d "${TMPDIR:-/tmp}/keldrav-fuzz.XXXXXX")}

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELDRAV_FUZZ=ON -DKELDRAV_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

status=0
for source in "$source_dir"/fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  binary="$build/$target"
  mkdir -p "$scratch/$target/corpus" "$scratch/$target/artifacts"
  regressions=("$source_dir/fuzz/regressions/$target"/*)
  if [ -e "${regressions[0]}" ]; then
    echo "== $target: ${#regressions[@]} kept inputs"
    if ! "$binary" -artifact_prefix="$scratch/$target/artifacts/" "${regressions[@]}" \
        >"$scratch/$target/regressions.log" 2>&1; then
      echo "$target: a kept input fails again:"
      tail -n 30 "$scratch/$target/regressions.log"
      status=1
      continue
    fi
  fi
  echo "== $target: fuzzing for ${seconds} s"
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$scratch/$target/artifacts/" \
      "$scratch/$target/corpus" "$source_dir/fuzz/corpus/$target" \
      >"$scratch/$target/fuzz.log" 2>&1; then
    echo "$target: found a failing input (in $scratch/$target/artifacts/):"
    tail -n 40 "$scratch/$target/fuzz.log"
    status=1
    continue
  fi
  grep -E '^Done' "$scratch/$target/fuzz.log" || true
done
echo "scratch: $scratch"
exit $status
