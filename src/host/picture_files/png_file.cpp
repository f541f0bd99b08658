// The PNG files, written by libpng's simplified interface.
#include "host/picture_files/png_file.h"

#include <png.h>

#include <cstdint>

#include "host/picture/screen_image.h"

namespace keldrav {

namespace {

// Rows top first, of width pixels in the given PNG_FORMAT_*.
bool writePixels(const std::string& path, int width, int height, png_uint_32 format,
                 const std::uint8_t* pixels) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = format;
  const bool written = png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr) != 0;
  png_image_free(&png);
  return written;
}

}  // namespace

bool writePng(const VideoState& state, const std::string& path) {
  const ScreenImage image = renderScreen(state, true);
  return writePixels(path, ScreenImage::kWidth, ScreenImage::kHeight, PNG_FORMAT_RGB,
                     image.rgb.data());
}

bool writeIconPng(const IconImage& icon, const std::string& path) {
  return writePixels(path, icon.size, icon.size, PNG_FORMAT_RGBA, icon.rgba.data());
}

}  // namespace keldrav
