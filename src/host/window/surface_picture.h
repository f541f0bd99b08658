// SPDX-License-Identifier: GPL-2.0-or-later
// The picture drawn on the processor straight into the window's own pixels, for a display
// whose renderer would rasterise in software anyway: only the rows of the window that show a
// changed part of the picture are enlarged and sent to the display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/picture/enlarged_picture.h"
#include "host/picture/picture_watch.h"
#include "host/picture/screen_image.h"

namespace keldrav {

class SurfacePicture {
 public:
  // Takes the window's pixels from the renderer-less window; false when it has none.
  bool open(SDL_Window* window);
  // Shows the changed rows of the picture; the whole window, border included, when the
  // window or the border changed.
  void show(const ScreenImage& picture, PictureWatch::Rows changed, Rgb border, bool whole);

 private:
  SDL_Window* window_ = nullptr;
  std::optional<PictureEnlarger> enlarger_;  // for the picture's size in the window
  std::vector<std::uint8_t> rows_;           // enlarged rows, three bytes a pixel
  std::optional<Rgb> border_;                // the border shown
};

}  // namespace keldrav
