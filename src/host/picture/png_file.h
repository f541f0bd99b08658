// The picture a person sees, as a PNG file.
#pragma once

#include <cstdint>
#include <cstdio>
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

// Writes the picture (blinking characters shown) as a 640x400 PNG into the open file; false
// when it cannot, errno telling why.
bool writePng(const VideoState& state, std::FILE* file);

// Writes width x height RGB pixels, rows top first, as PNG into the open file; false when it
// cannot, errno telling why.
bool writeRgbPng(int width, int height, std::span<const std::uint8_t> rgb, std::FILE* file);

// The pixels of a PNG file as RGB; nothing when it cannot be read.
std::optional<RgbPicture> readPng(const std::string& path);

}  // namespace keldrav
