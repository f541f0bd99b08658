// Snapshots of the screen for headless runs: NAME.txt, the exact state for tests, and
// NAME.png, the picture a person sees.
#pragma once

#include <optional>
#include <string>

#include "pc/video_memory.h"

namespace keldrav {

// The exact state in the "keldrav-screen 1" text form.
std::string textSnapshot(const VideoState& state);

// Writes DIR/NAME.txt and DIR/NAME.png; gives the cause when either cannot be written.
std::optional<std::string> writeSnapshot(const std::string& dir, const std::string& name,
                                         const VideoState& state);

}  // namespace keldrav
