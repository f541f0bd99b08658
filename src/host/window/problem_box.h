// SPDX-License-Identifier: GPL-2.0-or-later
// A start-up problem shown to a person who started keldrav from the desktop menu, where
// standard error goes only to the session's log.
#pragma once

#include <string>

namespace keldrav {

// Shows the line in a message box titled keldrav and returns once it is closed; does nothing
// where no display answers.
void showProblemBox(const std::string& line);

}  // namespace keldrav
