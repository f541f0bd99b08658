// SPDX-License-Identifier: GPL-2.0-or-later
// The measurement scripts' launcher: two commands run in turn, each timed from its spawn to its
// exit, with its peak resident memory.
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static int compare(const void *a, const void *b) {
  const double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

/* Runs each command line (argv split at "--") RUNS times in turn; prints for each the median
   microseconds from spawn to exit and the median peak resident KiB. */
int main(int argc, char **argv) {
  const int runs = atoi(argv[1]);
  char **commands[2] = {argv + 2, NULL};
  for (int i = 2; i < argc; ++i)
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      commands[1] = argv + i + 1;
    }
  double *times[2], *memory[2];
  for (int c = 0; c < 2; ++c) {
    times[c] = calloc(runs, sizeof(double));
    memory[c] = calloc(runs, sizeof(double));
  }
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  for (int run = 0; run < runs; ++run)
    for (int c = 0; c < 2; ++c) {
      struct timespec start, end;
      pid_t pid;
      clock_gettime(CLOCK_MONOTONIC, &start);
      if (posix_spawn(&pid, commands[c][0], &quiet, NULL, commands[c], environ) != 0) return 1;
      int status;
      struct rusage usage;
      wait4(pid, &status, 0, &usage);
      clock_gettime(CLOCK_MONOTONIC, &end);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", commands[c][0]);
        return 1;
      }
      times[c][run] = (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
      memory[c][run] = (double)usage.ru_maxrss;
    }
  for (int c = 0; c < 2; ++c) {
    qsort(times[c], runs, sizeof(double), compare);
    qsort(memory[c], runs, sizeof(double), compare);
    printf("%.0f %.0f\n", times[c][runs / 2], memory[c][runs / 2]);
  }
  return 0;
}
