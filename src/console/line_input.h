// SPDX-License-Identifier: GPL-2.0-or-later
// The line input: prompt, "? ", the answer line's editor, and the answer taken out of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/run_time_error.h"

namespace keldrav {

// Reads one answer line after the prompt and "? ". The step names where an end of input
// ("Input past end of file") is reported. Ctrl-C and Ctrl-Break end the program with "*Break*".
std::string readLine(std::string_view prompt, Step step);

// Edits one answer line at the cursor until Enter and returns the whole line.
std::string editLine(Step step);

// The answer text of a line: blanks skipped, quotes honoured; nothing when the line is
// refused ("Redo from start").
std::optional<std::string> takeTextItem(std::string_view line);

}  // namespace keldrav
