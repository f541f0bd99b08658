// The picture a person sees, as a PNG file.
#pragma once

#include <cstdio>

#include "pc/video_memory.h"

namespace keldrav {

// Writes the picture (blinking characters shown) as PNG into the open file; false when it
// cannot, errno telling why.
bool writePng(const VideoState& state, std::FILE* file);

}  // namespace keldrav
