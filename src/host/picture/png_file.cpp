// The screen's PNG file.
#include "host/picture/png_file.h"

#include <png.h>

#include "host/picture/screen_image.h"

namespace keldrav {

bool writePng(const VideoState& state, const std::string& path) {
  const ScreenImage image = renderScreen(state, true);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = ScreenImage::kWidth;
  png.height = ScreenImage::kHeight;
  png.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return written;
}

}  // namespace keldrav
