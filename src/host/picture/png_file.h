// The picture a person sees, as a PNG file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/video_memory.h"

namespace keldrav {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top first, three bytes a pixel
};

// Writes the picture (blinking characters shown) as a 640x400 PNG file; false when it cannot.
bool writePng(const VideoState& state, const std::string& path);

// Writes width x height RGB pixels, rows top first, as a PNG file; false when it cannot.
bool writeRgbPng(int width, int height, std::span<const std::uint8_t> rgb, const std::string& path);

// The pixels of a PNG file as RGB; nothing when it cannot be read.
std::optional<RgbPicture> readPng(const std::string& path);

}  // namespace keldrav
