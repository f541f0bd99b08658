// SPDX-License-Identifier: GPL-2.0-or-later
// The PNG files, written and read by libpng's simplified interface.
#include "host/picture_files/png_file.h"

#include <png.h>

#include <vector>

#include "host/picture/enlarged_picture.h"
#include "host/picture/picture_scale.h"

namespace keldrav {

namespace {

// Rows top first, of width pixels in the given PNG_FORMAT_*.
bool writePixels(int width, int height, png_uint_32 format, const std::uint8_t* pixels,
                 std::FILE* file) {
  // The structure must start zeroed with its version set before libpng accepts it.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = format;
  // The zero stride lets libpng work out the row length from width and format, so rows must be
  // packed without padding.
  const bool written = png_image_write_to_stdio(&png, file, 0, pixels, 0, nullptr) != 0;
  png_image_free(&png);
  return written;
}

}  // namespace

bool writePng(const VideoState& state, std::FILE* file) {
  const ScreenImage image = renderScreen(state, true);
  return writeRgbPng(ScreenImage::kWidth, ScreenImage::kHeight, image.rgb, file);
}

bool writeScreenPicture(const VideoState& state, std::FILE* file) {
  const RgbPicture enlarged = enlargePicture(
      renderScreen(state, true), shownWidth(kSavedScreenScale), shownHeight(kSavedScreenScale));
  return writeRgbPng(enlarged.width, enlarged.height, enlarged.rgb, file);
}

bool writeRgbPng(int width, int height, std::span<const std::uint8_t> rgb, std::FILE* file) {
  // The span's size is not passed on: it must hold width * height * 3 bytes.
  return writePixels(width, height, PNG_FORMAT_RGB, rgb.data(), file);
}

bool writeIconPng(const IconImage& icon, std::FILE* file) {
  return writePixels(icon.size, icon.size, PNG_FORMAT_RGBA, icon.rgba.data(), file);
}

std::optional<RgbPicture> readPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // Reads only the header, which fills in the width and height used below.
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
    return std::nullopt;
  // Must be set before PNG_IMAGE_SIZE, which depends on it: 640x400 in RGB needs 768000 bytes.
  // libpng converts other pixel formats to it.
  png.format = PNG_FORMAT_RGB;
  RgbPicture picture{static_cast<int>(png.width), static_cast<int>(png.height),
                     std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
  // With no background given, libpng blends transparent pixels onto the buffer, which starts
  // zeroed, so they come out over black.
  const bool read = png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  if (!read)
    return std::nullopt;
  return picture;
}

}  // namespace keldrav
