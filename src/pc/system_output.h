// SPDX-License-Identifier: GPL-2.0-or-later
// The operating system's character output: the fatal report, "*Break*" and the closing prompt
// go this way, not through the program's screen operations.
#pragma once

#include <string_view>

namespace keldrav {

// Each byte goes to the standard output; when that is the console it is also written on the
// screen at the cursor as the BIOS teletype does (CR, LF, wrapping, scrolling the whole screen).
void writeSystemText(std::string_view text);

}  // namespace keldrav
