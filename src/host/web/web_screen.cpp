// The page's picture of the video memory, drawn by the same code as the window's.
#include "host/web/web_screen.h"

#include <emscripten.h>

#include <vector>

#include "host/picture/screen_image.h"
#include "pc/video_memory.h"

namespace {

std::vector<std::uint8_t> rgba(keldrav::ScreenImage::kWidth* keldrav::ScreenImage::kHeight * 4);
std::uint64_t shownChanges = 0;
bool shownOnce = false;
bool shownBlink = true;
bool shownBlinks = false;
keldrav::Rgb border;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* keldrav_frame(int blinkVisible) {
  using namespace keldrav;
  const bool blink = blinkVisible != 0;
  if (shownOnce && videoChanges() == shownChanges && !(shownBlinks && blink != shownBlink)) {
    return nullptr;
  }
  const VideoState state = copyVideoState();
  const ScreenImage image = renderScreen(state, blink);
  for (std::size_t pixel = 0; pixel < image.rgb.size() / 3; ++pixel) {
    rgba[pixel * 4] = image.rgb[pixel * 3];
    rgba[pixel * 4 + 1] = image.rgb[pixel * 3 + 1];
    rgba[pixel * 4 + 2] = image.rgb[pixel * 3 + 2];
    rgba[pixel * 4 + 3] = 0xFF;
  }
  border = borderColour(state);
  shownChanges = state.changes;
  shownOnce = true;
  shownBlink = blink;
  shownBlinks = hasBlinkingText(state);
  return rgba.data();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t keldrav_frame_border() {
  return static_cast<std::uint32_t>(border.red) << 16 |
         static_cast<std::uint32_t>(border.green) << 8 | border.blue;
}
}
