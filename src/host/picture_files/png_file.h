// Pictures as PNG files: the screen a person sees, keldrav's icon, any RGB picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/picture/icon_image.h"
#include "host/picture/screen_image.h"
#include "pc/video_memory.h"

namespace keldrav {

// Writes the picture (blinking characters shown) as a 640x400 PNG file; false when it cannot.
bool writePng(const VideoState& state, const std::string& path);

// The screen as PrtSc saves it (blinking characters shown): a PNG file of the picture at
// 4:3 and the saved screen's size; false when it cannot be written.
bool writeScreenPicture(const VideoState& state, const std::string& path);

// Writes width x height RGB pixels, rows top first, as a PNG file; false when it cannot.
bool writeRgbPng(int width, int height, std::span<const std::uint8_t> rgb, const std::string& path);

// Writes the icon as a PNG file; false when it cannot.
bool writeIconPng(const IconImage& icon, const std::string& path);

// The pixels of a PNG file as RGB; nothing when it cannot be read.
std::optional<RgbPicture> readPng(const std::string& path);

}  // namespace keldrav
