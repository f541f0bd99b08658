// SPDX-License-Identifier: GPL-2.0-or-later
// The program's name as its title screen shows it, in the PC's character set: the title screen
// prints it and the window's title begins with it.
#pragma once

#include <string_view>

namespace keldrav {

inline constexpr std::string_view kProgramTitle =
    "Generador de se\xA4"
    "ales";

}  // namespace keldrav
