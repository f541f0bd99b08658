#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Measures a whole headless play paced by --rate into sinks that do not hear each byte, beside
# the smallest program doing the same job: a sleeper that writes each pass of 299 bytes once
# its last byte is due (clock_nanosleep to an absolute time, one write a pass).
#   Streams: a FIFO as the record (--record=FIFO) and as standard output (--record=-), read by
#   a reader that stamps each read. Printed: CPU as a share of one core, wake-ups a second
#   (voluntary context switches), and how late the bytes became readable: each byte's read time
#   after its due time, the run's start taken from the reads themselves (no byte is readable
#   before it is due), at p50, p99 and max.
#   Unheard: a regular file, /dev/null and nowhere (no --record); CPU and wake-ups.
# Usage: bench/measure_pacing.sh [BUILD_DIR] [SECONDS]  (default: build, 5)
set -euo pipefail
build=${1:-build}
seconds=${2:-5}
keldrav=$(realpath "$build/keldrav")
work=$(mktemp -d "${TMPDIR:-/tmp}/keldrav-pacing-XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

cat >sleeper.c <<'EOF'
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kPass = 299 };

/* sleeper TARGET RATE PASSES: TARGET "-" is standard output, "" is nowhere. */
int main(int argc, char **argv) {
  if (argc != 4) return 2;
  const long rate = atol(argv[2]), passes = atol(argv[3]);
  int fd = -1;
  if (strcmp(argv[1], "-") == 0)
    fd = 1;
  else if (argv[1][0] != '\0')
    fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  static unsigned char pass[kPass];
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long p = 0; p < passes; ++p) {
    const long long last = (p + 1) * (long long)kPass - 1; /* the pass's last byte */
    const long long ns = start.tv_nsec + last * 1000000000LL / rate;
    const struct timespec due = {start.tv_sec + ns / 1000000000LL, ns % 1000000000LL};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL) != 0) {
    }
    if (fd >= 0 && write(fd, pass, kPass) != kPass) return 1;
  }
  return 0;
}
EOF
cc -O2 -o sleeper sleeper.c

# Runs a command and writes its elapsed time, user and system CPU in seconds (to the
# microsecond) and its voluntary context switches to a file: runner OUT COMMAND...
cat >runner.c <<'EOF'
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &end);
  FILE *out = fopen(argv[1], "w");
  fprintf(out, "%.6f %.6f %.6f %ld\n",
          (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9,
          usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
          usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6, usage.ru_nvcsw);
  fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
EOF
cc -O2 -o runner runner.c

# Opens the FIFO once started and reads it to its end, stamping each read; prints the
# readability lateness.
cat >reader.py <<'EOF'
import os, sys, time
rate = int(sys.argv[1])
fd = os.open(sys.argv[2], os.O_RDONLY)
reads = []
total = 0
while True:
    block = os.read(fd, 1 << 20)
    if not block:
        break
    reads.append((time.monotonic(), total, len(block)))
    total += len(block)
# The start: no byte is readable before it is due, so it lies at or before every read's time
# less its last byte's due offset; the latest such bound.
start = min(at - (first + count - 1) / rate for at, first, count in reads)
late = []
for at, first, count in reads:
    # Each byte of the read, one period apart, sampled at most 64 to a read.
    step = max(1, count // 64)
    for index in range(0, count, step):
        late.append((at - (start + (first + index) / rate), min(step, count - index)))
late.sort()
weight = sum(w for _, w in late)
def share(q):
    seen = 0
    for value, w in late:
        seen += w
        if seen >= q * weight:
            return value
    return late[-1][0]
print("%d reads, readable p50 %.2f ms, p99 %.2f ms, max %.2f ms"
      % (len(reads), share(0.5) * 1e3, share(0.99) * 1e3, late[-1][0] * 1e3))
EOF

# CPU and wake-ups of a command: elapsed, user, system, voluntary switches.
cost() {
  awk '{ printf "%.2f %% of a core, %.0f wake-ups a second", 100 * ($2 + $3) / $1, $4 / $1 }' "$1"
}

for rate in 8000 44100; do
  passes=$((rate * seconds / 299))
  printf 'Esc wait 1 Esc wait %d Esc "s" Enter\n' $((passes - 1)) >play.keys
  for form in fifo stdout; do
    for side in keldrav sleeper; do
      rm -f stream.fifo
      mkfifo stream.fifo
      # The writer opens the FIFO as its record or as its standard output; the reader opens it
      # once it has started, so that no byte waits for the reader's own start.
      if [[ $side == keldrav && $form == fifo ]]; then
        ./runner cost.txt "$keldrav" --video=none --port=none --keys=play.keys --rate=$rate \
          --record=stream.fifo 2>/dev/null &
      elif [[ $side == keldrav ]]; then
        ./runner cost.txt "$keldrav" --video=none --port=none --keys=play.keys --rate=$rate \
          --record=- >stream.fifo 2>/dev/null &
      elif [[ $form == fifo ]]; then
        ./runner cost.txt ./sleeper stream.fifo $rate $passes &
      else
        ./runner cost.txt ./sleeper - $rate $passes >stream.fifo &
      fi
      readable=$(python3 reader.py $rate stream.fifo)
      wait
      printf '%-6s %-6s %-8s %s; %s\n' "$rate" "$form" "$side" "$(cost cost.txt)" "$readable"
    done
  done
done

for rate in 8000 44100 192000; do
  passes=$((rate * seconds / 299))
  printf 'Esc wait 1 Esc wait %d Esc "s" Enter\n' $((passes - 1)) >play.keys
  for target in file /dev/null nowhere; do
    record=()
    path=
    case $target in
      file) path=$work/take.raw record=(--record="$path") ;;
      /dev/null) path=/dev/null record=(--record=/dev/null) ;;
    esac
    ./runner cost.txt "$keldrav" --video=none --port=none --keys=play.keys --rate=$rate \
      ${record[@]+"${record[@]}"} 2>/dev/null
    printf '%-6s %-9s keldrav %s\n' "$rate" "$target" "$(cost cost.txt)"
    ./runner cost.txt ./sleeper "$path" $rate $passes
    printf '%-6s %-9s sleeper %s\n' "$rate" "$target" "$(cost cost.txt)"
  done
done
