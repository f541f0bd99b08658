// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav_one_pass FILE: the one-pass reading of a key script as a program of its own, run
// beside a whole headless run of the same script; prints the number of keys.
#include <cstdio>

#include "one_pass/one_pass_tokenizer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: keldrav_one_pass FILE\n");
    return 2;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(keldrav::keysInOnePass(argv[1])));
  return 0;
}
