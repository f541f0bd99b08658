#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A whole headless play into --record beside the smallest C program doing the same job: the
# same passes of 299 bytes through a 64 KiB buffer, with one call to a key poll per pass, into
# a file, /dev/null and a pipe read by cat (--record=- for keldrav, standard output for the
# writer). Both write the same bytes (checked once); for each target five pairs run in turn,
# each file removed before its run, and the median of keldrav's speed as a share of the
# writer's is printed; and, for what the play itself costs, keldrav playing the same passes
# into nowhere.
# Usage: bench/compare_record.sh [BUILD_DIR] [PASSES]  (default: build, 1000000)
set -euo pipefail
build=${1:-build}
passes=${2:-1000000}
keldrav=$(realpath "$build/keldrav")
work=$(mktemp -d "${TMPDIR:-/tmp}/keldrav-record-XXXXXX")
trap 'rm -rf "$work"' EXIT

cat >"$work/writer.c" <<'EOF'
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kPass = 299, kBuffer = 64 * 1024 };

static long passesLeft;
static int pollKey(void) { return --passesLeft <= 0; }
/* Called through a pointer the compiler cannot see through, as a key poll is. */
static int (*volatile poll)(void) = pollKey;

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  passesLeft = atol(argv[2]);
  static unsigned char pass[kPass];
  static unsigned char buffer[kBuffer];
  const int fd = strcmp(argv[1], "-") == 0
                     ? 1
                     : open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  size_t used = 0;
  do {
    size_t done = 0;
    while (done < kPass) {
      const size_t part = kPass - done < kBuffer - used ? kPass - done : kBuffer - used;
      memcpy(buffer + used, pass + done, part);
      used += part;
      done += part;
      if (used == kBuffer) {
        if (write(fd, buffer, used) != (ssize_t)used) return 1;
        used = 0;
      }
    }
  } while (!poll());
  if (used > 0 && write(fd, buffer, used) != (ssize_t)used) return 1;
  return close(fd) != 0;
}
EOF
cc -O2 -o "$work/writer" "$work/writer.c"

# The pen at rest stores nothing: every pass is 299 zero bytes, played until Esc.
printf 'Esc wait 1 Esc wait %d Esc "s" Enter\n' $((passes - 1)) >"$work/play.keys"

# Runs a command into a target, its wall time in nanoseconds into the variable named first:
# a file (removed before), /dev/null, or "pipe", its standard output read by cat.
nanoseconds() {
  local start end target=$2
  [[ $target == pipe || $target == /dev/null ]] || rm -f "$target"
  start=$(date +%s%N)
  if [[ $target == pipe ]]; then
    "${@:3}" | cat >/dev/null
  else
    "${@:3}" >/dev/null
  fi
  end=$(date +%s%N)
  eval "$1=$((end - start))"
}

for target in "$work/played.raw" /dev/null pipe; do
  record=$target
  written=$target
  if [[ $target == pipe ]]; then
    record=-
    written=-
  elif [[ $target != /dev/null ]]; then
    written=$work/written.raw
  fi
  name=$target
  [[ $target == "$work/played.raw" ]] && name=file
  ratios=()
  for pair in 1 2 3 4 5; do
    nanoseconds player "$target" \
      "$keldrav" --video=none --port=none --keys="$work/play.keys" --record="$record"
    nanoseconds writer "$([[ $written == - ]] && echo pipe || echo "$written")" \
      "$work/writer" "$written" "$passes"
    if [[ $name == file && $pair == 1 ]] && ! cmp -s "$work/played.raw" "$work/written.raw"; then
      echo "keldrav and the writer wrote different bytes" >&2
      exit 1
    fi
    ratio=$(echo "scale=3; $writer / $player" | bc)
    ratios+=("$ratio")
    printf '%s, pair %d: keldrav %d ms, C writer %d ms, keldrav at %s of the writer\n' \
      "$name" "$pair" $((player / 1000000)) $((writer / 1000000)) "$ratio"
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 3p)
  echo "record of $passes passes into $name: keldrav at $median of the C writer" \
    "(median of 5 pairs, wall time)"
done

nowhere=()
for run in 1 2 3 4 5; do
  nanoseconds player /dev/null "$keldrav" --video=none --port=none --keys="$work/play.keys"
  nowhere+=($((player / 1000000)))
done
echo "the same play into nowhere: $(printf '%s\n' "${nowhere[@]}" | sort -n | sed -n 3p) ms" \
  "(median of 5)"
