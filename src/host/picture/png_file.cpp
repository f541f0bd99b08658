// The screen's PNG file.
#include "host/picture/png_file.h"

#include <png.h>

#include "host/picture/screen_image.h"

namespace keldrav {

// Renders the video state and has libpng write it to the caller's file, which stays open.
bool writePng(const VideoState& state, std::FILE* file) {
  const ScreenImage image = renderScreen(state, true);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = ScreenImage::kWidth;
  png.height = ScreenImage::kHeight;
  png.format = PNG_FORMAT_RGB;
  // The row stride of 0 means tightly packed rows, here 640 * 3 = 1920 bytes.
  const bool written = png_image_write_to_stdio(&png, file, 0, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return written;
}

}  // namespace keldrav
