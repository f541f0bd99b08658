// Snapshots of the screen for headless runs: NAME.txt, the exact state for tests, and
// NAME.png, the picture a person sees.
#pragma once

#include <optional>
#include <string>

#include "host/picture/snapshot_text.h"
#include "pc/video_memory.h"

namespace keldrav {

// Writes DIR/NAME.txt and DIR/NAME.png; gives the cause when either cannot be written.
std::optional<std::string> writeSnapshot(const std::string& dir, const std::string& name,
                                         const VideoState& state);

}  // namespace keldrav
