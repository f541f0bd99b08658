// SPDX-License-Identifier: GPL-2.0-or-later
// The exact state of the screen as text, for tests: the "keldrav-screen 1" form of a snapshot.
#pragma once

#include <string>

#include "pc/video_memory.h"

namespace keldrav {

std::string textSnapshot(const VideoState& state);

}  // namespace keldrav
