// SPDX-License-Identifier: GPL-2.0-or-later
// The fatal run-time error report: the catalogue of error texts and the report line with the
// failing step's location, written when a raised error reaches the program's end.
#pragma once

#include <string>
#include <string_view>

#include "base/run_time_error.h"

namespace keldrav {

// The catalogue text of a run-time error number; "Unprintable error" where it has none.
std::string_view errorText(ErrorNumber number);

// The report line without its line breaks, e.g.
// "Overflow in module KELDRAV  at address 0F6B:03C8".
std::string reportLine(ErrorNumber number, Step step);

// Writes the report of the error on the system's output, between line breaks.
void writeFatalReport(const RunTimeError& error);

}  // namespace keldrav
