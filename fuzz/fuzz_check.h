// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz targets share: a broken invariant stops the run with its reason, so that the
// fuzzer keeps the input that broke it; and the outcome of a step that may end the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "program_ending.h"

namespace keldrav::fuzz {

inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Runs the step: the status it ended the program with (a raised error's number), or nothing
// when it returned.
template <typename Step>
std::optional<int> endStatus(Step&& step) {
  const Ending ending = endingOf(step);
  if (ending.error)
    return static_cast<int>(ending.error->number);
  if (ending.end)
    return ending.end->status;
  return std::nullopt;
}

}  // namespace keldrav::fuzz
