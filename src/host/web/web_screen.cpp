// SPDX-License-Identifier: GPL-2.0-or-later
// The page's picture of the video memory, drawn, watched and laid out by the same code as the
// window's.
#include "host/web/web_screen.h"

#include <emscripten.h>

#include <array>
#include <vector>

#include "host/picture/enlarged_picture.h"
#include "host/picture/picture_scale.h"
#include "host/picture/picture_watch.h"

namespace {

// One watch serves both sides: pictureIsOld asks it from the program's steps, and keldrav_frame
// refreshes it when the page draws.
keldrav::PictureWatch watch;
// Allocated once at four bytes a pixel and never resized, so each frame reuses the same memory.
std::vector<std::uint8_t> rgba(keldrav::ScreenImage::kWidth* keldrav::ScreenImage::kHeight * 4);

std::uint64_t milliseconds(double now) {
  // Converting a negative double to an unsigned integer is undefined, so such times become 0;
  // fractions are dropped, 16.7 giving 16.
  return now > 0 ? static_cast<std::uint64_t>(now) : 0;
}

}  // namespace

namespace keldrav::page {

bool pictureIsOld(double now) {
  return watch.isOld(milliseconds(now));
}

}  // namespace keldrav::page

extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* keldrav_frame(double now) {
  using namespace keldrav;
  // Null tells the page that the frame it already has is still current, and spares the conversion.
  if (!watch.isOld(milliseconds(now)))
    return nullptr;
  const ScreenImage& image = watch.refresh(milliseconds(now));
  for (std::size_t pixel = 0; pixel < image.rgb.size() / 3; ++pixel) {
    // Three bytes widen to four: pixel 2 is read from rgb[6] to rgb[8] and written to rgba[8] to
    // rgba[11], the last being full opacity.
    rgba[pixel * 4] = image.rgb[pixel * 3];
    rgba[pixel * 4 + 1] = image.rgb[pixel * 3 + 1];
    rgba[pixel * 4 + 2] = image.rgb[pixel * 3 + 2];
    rgba[pixel * 4 + 3] = 0xFF;
  }
  return rgba.data();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t keldrav_frame_border() {
  const keldrav::Rgb border = watch.border();
  // Packed as 0xRRGGBB: red 0xAA, green 0x55 and blue 0 give 0xAA5500.
  return static_cast<std::uint32_t>(border.red) << 16 |
         static_cast<std::uint32_t>(border.green) << 8 | border.blue;
}

EMSCRIPTEN_KEEPALIVE double keldrav_until_blink(double now) {
  const auto until = watch.untilBlink(milliseconds(now));
  // -1 means that no blink is due, since 0 would read as one due now.
  return until ? static_cast<double>(*until) : -1;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* keldrav_layout(int width, int height) {
  static std::array<std::int32_t, 6> layout;
  const keldrav::PictureScale scale = keldrav::scalePicture(width, height);
  layout = {scale.x, scale.y, scale.width, scale.height, scale.across, scale.down};
  return layout.data();
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* keldrav_saved_layout() {
  using namespace keldrav;
  static std::array<std::int32_t, 6> layout;
  const int width = shownWidth(kSavedScreenScale);
  const int height = shownHeight(kSavedScreenScale);
  const Prescale prescale = prescaleFor(width, height);
  // The same six places as keldrav_layout, with the picture at the origin because a saved screen
  // has no margin around it.
  layout = {0, 0, width, height, prescale.across, prescale.down};
  return layout.data();
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* keldrav_screen_size() {
  static const std::array<std::int32_t, 2> size{keldrav::windowWidth(1), keldrav::windowHeight(1)};
  return size.data();
}
}
