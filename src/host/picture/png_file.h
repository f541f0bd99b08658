// The picture a person sees, as a PNG file.
#pragma once

#include <string>

#include "pc/video_memory.h"

namespace keldrav {

// Writes the picture (blinking characters shown) as a PNG file; false when it cannot.
bool writePng(const VideoState& state, const std::string& path);

}  // namespace keldrav
