// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures as PNG files: the screen a person sees, keldrav's icon, any RGB picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "host/picture/icon_image.h"
#include "host/picture/screen_image.h"
#include "pc/video_memory.h"

namespace keldrav {

// Writes the picture (blinking characters shown) as a 640x400 PNG into the open file; false
// when it cannot, errno telling why.
bool writePng(const VideoState& state, std::FILE* file);

// The screen as PrtSc saves it (blinking characters shown): PNG of the picture at 4:3 and the
// saved screen's size into the open file; false when it cannot be written, errno telling why.
bool writeScreenPicture(const VideoState& state, std::FILE* file);

// Writes width x height RGB pixels, rows top first, as PNG into the open file; false when it
// cannot, errno telling why.
bool writeRgbPng(int width, int height, std::span<const std::uint8_t> rgb, std::FILE* file);

// Writes the icon as PNG into the open file; false when it cannot.
bool writeIconPng(const IconImage& icon, std::FILE* file);

// The pixels of a PNG file as RGB; nothing when it cannot be read.
std::optional<RgbPicture> readPng(const std::string& path);

}  // namespace keldrav
