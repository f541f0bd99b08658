// SPDX-License-Identifier: GPL-2.0-or-later
// How the window opens, and where PrtSc writes; filled from the command line by the entry.
#pragma once

#include <optional>
#include <string>

namespace keldrav {

struct WindowSettings {
  std::optional<int> scale;  // unset: the largest that fits the display
  bool fullscreen = false;
  std::string screenshotsDir = ".";
};

}  // namespace keldrav
