// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture enlarged on the processor, a band of changed rows at a time.
#include "host/window/surface_picture.h"

#include "host/picture/picture_scale.h"

namespace keldrav {

bool SurfacePicture::open(SDL_Window* window) {
  // The window's pixels go to the display as they are, not through a texture of the GL
  // renderer that would rasterise them in software too.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = window;
  return SDL_GetWindowSurface(window) != nullptr;
}

void SurfacePicture::show(const ScreenImage& picture, PictureWatch::Rows changed, Rgb border,
                          bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made again after a change of size
  if (surface == nullptr)
    return;
  const PictureScale scale = scalePicture(surface->w, surface->h);
  if (scale.x + scale.width > surface->w || scale.y + scale.height > surface->h)
    return;  // a window too small for a pixel of the picture
  if (!enlarger_ || enlarger_->width() != scale.width || enlarger_->height() != scale.height) {
    enlarger_.emplace(scale.width, scale.height);
    whole = true;
  }
  whole = whole || border_ != border;
  const PictureEnlarger::Rows rows = whole ? PictureEnlarger::Rows{0, scale.height}
                                           : enlarger_->rowsShowing(changed.first, changed.end);
  if (rows.end <= rows.first)
    return;
  if (SDL_LockSurface(surface) != 0)
    return;
  if (whole) {
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGB(surface->format, border.red, border.green, border.blue));
    border_ = border;
  }
  const std::size_t pitch = static_cast<std::size_t>(scale.width) * 3;
  rows_.resize(pitch * static_cast<std::size_t>(rows.end - rows.first));
  enlarger_->enlarge(picture, rows, rows_.data(), pitch);
  auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(scale.y + rows.first) * surface->pitch +
                 static_cast<std::ptrdiff_t>(scale.x) * surface->format->BytesPerPixel;
  SDL_ConvertPixels(scale.width, rows.end - rows.first, SDL_PIXELFORMAT_RGB24, rows_.data(),
                    static_cast<int>(pitch), surface->format->format, target, surface->pitch);
  SDL_UnlockSurface(surface);
  const SDL_Rect band{scale.x, scale.y + rows.first, scale.width, rows.end - rows.first};
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
}

}  // namespace keldrav
