// What the fuzz targets share: a broken invariant stops the run with its reason, so that the
// fuzzer keeps the input that broke it; and the outcome of a step that may end the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/program_end.h"

namespace keldrav::fuzz {

inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Runs the step: the status it ended the program with, or nothing when it returned.
template <typename Step>
std::optional<int> endStatus(Step&& step) {
  try {
    step();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return std::nullopt;
}

}  // namespace keldrav::fuzz
