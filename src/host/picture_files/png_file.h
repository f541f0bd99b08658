// Pictures as PNG files: the screen a person sees, and keldrav's icon.
#pragma once

#include <string>

#include "host/picture/icon_image.h"
#include "pc/video_memory.h"

namespace keldrav {

// Writes the picture (blinking characters shown) as a PNG file; false when it cannot.
bool writePng(const VideoState& state, const std::string& path);

// Writes the icon as a PNG file; false when it cannot.
bool writeIconPng(const IconImage& icon, const std::string& path);

}  // namespace keldrav
