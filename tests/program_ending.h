// SPDX-License-Identifier: GPL-2.0-or-later
// How a call of program code ended: it returned, it reached the program's end (exit answer,
// end of input, break), or it raised a run-time error on its way to the report.
#pragma once

#include <optional>
#include <ostream>

#include "app/fatal_report.h"
#include "base/program_end.h"
#include "base/run_time_error.h"

namespace keldrav {

struct Ending {
  std::optional<ProgramEnd> end;
  std::optional<RunTimeError> error;
  [[nodiscard]] bool returned() const { return !end && !error; }
};

template <class Call>
Ending endingOf(Call&& call) {
  try {
    call();
  } catch (const ProgramEnd& end) {
    return {end, std::nullopt};
  } catch (const RunTimeError& error) {
    return {std::nullopt, error};
  }
  return {};
}

// The error a call raised, or nothing when it ended any other way.
template <class Call>
std::optional<RunTimeError> errorRaisedBy(Call&& call) {
  return endingOf(call).error;
}

inline void PrintTo(const RunTimeError& error, std::ostream* out) {
  *out << reportLine(error.number, error.step);
}

inline void PrintTo(const ProgramEnd& end, std::ostream* out) {
  *out << "status " << end.status << (end.closingPrompt ? " with" : " without")
       << " the closing prompt";
}

}  // namespace keldrav
