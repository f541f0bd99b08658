// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture, events, title and the screen's pictures.
#include "host/window/sdl_window.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "host/picture/icon_image.h"
#include "host/picture_files/picture_file.h"
#include "host/picture_files/png_file.h"
#include "host/process/end_request.h"
#include "host/window/display_watch.h"
#include "host/window/sdl_video.h"
#include "host/window/window_manager.h"
#include "pc/video_memory.h"

namespace keldrav {

namespace {

// The largest prescale not above the asked one that fits the display; the asked one (or 1)
// when the display's size is not known.
int displayFittingScale(std::optional<int> asked) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
    return fittingScale(asked.value_or(1), windowWidth(16), windowHeight(16));
  return fittingScale(asked, usable.w, usable.h);
}

// Whether the renderer draws on the processor: SDL's own software renderer, or GL from a
// software rasteriser, which enlarges every frame pixel by pixel on the processor too.
bool rasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0)
    return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0)
    return true;
  if (std::string_view(info.name).rfind("opengl", 0) != 0)
    return false;
  // The renderer's GL context is the current one on this thread.
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  GetString getString = nullptr;
  void* address = SDL_GL_GetProcAddress("glGetString");
  if (address == nullptr)
    return false;
  std::memcpy(&getString, &address, sizeof getString);
  const unsigned char* name = getString(kGlRenderer);
  if (name == nullptr)
    return false;
  const std::string_view rasteriser(reinterpret_cast<const char*>(name));
  for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (rasteriser.find(software) != std::string_view::npos)
      return true;
  }
  return false;
}

}  // namespace

std::optional<StartError> SdlWindow::open(const WindowSettings& settings, WindowTitle& title) {
  screenshotsDir_ = settings.screenshotsDir;
  title_ = &title;
  shownTitle_ = title.text("", SDL_GetTicks64());
  const int scale = displayFittingScale(settings.scale);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_.reset(SDL_CreateWindow(shownTitle_.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, windowWidth(scale), windowHeight(scale),
                                 flags));
  if (!window_)
    return deviceError(sdlProblem("cannot open a window"));
  watchDisplay(window_.get());
  showIcon();
  renderer_.reset(
      SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer_ || rasterisesInSoftware(renderer_.get())) {
    renderer_.reset();
    // A window without pixels of its own still has SDL's software renderer.
    if (!surface_.open(window_.get())) {
      renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
      if (!renderer_)
        return deviceError(sdlProblem("cannot draw in the window"));
    }
  }
  if (renderer_) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24,
                                     SDL_TEXTUREACCESS_STREAMING, ScreenImage::kWidth,
                                     ScreenImage::kHeight));
    if (!texture_)
      return deviceError(sdlProblem("cannot draw in the window"));
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  }

  SDL_DisplayMode mode{};
  const int refresh = SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0
                          ? mode.refresh_rate
                          : 60;
  frameWait_ = static_cast<Uint64>(std::max(1, 1000 / refresh - 2));

  if (settings.fullscreen)
    toggleFullscreen();
  bell_ = std::make_unique<BellSound>(window_.get());
  SDL_StartTextInput();
  return std::nullopt;
}

void SdlWindow::takeEvents(WindowKeyboard& keyboard) {
  std::vector<KeyPress> presses;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      keyboard.close();
      askToClose();  // for a run whose keys come from a script, and for its waits
      SDL_HideWindow(window_.get());
      continue;
    }
    if (event.type == SDL_WINDOWEVENT) {
      windowChanged_ = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        keyboard.wake();
    }
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET)
      watch_.forget();  // the textures lost what they held
    // The key itself still goes to the program as it is.
    if (const auto numLockOn = keypadNumLock(event))
      title_->keypad(*numLockOn);
    switch (keyEvents_.take(event, presses)) {
      case WindowKey::ToggleFullscreen:
        toggleFullscreen();
        break;
      case WindowKey::SaveScreen:
        saveScreen();
        break;
      case WindowKey::None:
        break;
    }
  }
  keyEvents_.endOfEvents(presses);
  for (const KeyPress& press : presses)
    keyboard.press(press);
}

bool SdlWindow::hasNewPicture(Uint64 now) const {
  return watch_.isOld(now) || windowChanged_;
}

void SdlWindow::drawFrame() {
  const Uint64 now = SDL_GetTicks64();
  const bool newPicture = watch_.isOld(now);
  const ScreenImage& image = newPicture ? watch_.refresh(now) : watch_.image();
  if (!newPicture && !windowChanged_)
    return;
  const bool whole = windowChanged_;
  windowChanged_ = false;
  const PictureWatch::Rows changed = newPicture ? watch_.changedRows() : PictureWatch::Rows{};
  if (!renderer_) {
    surface_.show(image, changed, watch_.border(), whole);
    return;
  }
  if (changed.end > changed.first) {
    const SDL_Rect rows{0, changed.first, ScreenImage::kWidth, changed.end - changed.first};
    SDL_UpdateTexture(texture_.get(), &rows,
                      image.rgb.data() + std::size_t(changed.first) * ScreenImage::kWidth * 3,
                      ScreenImage::kWidth * 3);
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  showPicture(scalePicture(width, height), changed);
  SDL_RenderPresent(renderer_.get());
}

// The sharp way to any size: the picture is first enlarged by the largest whole numbers that
// do not pass the final size, every pixel copied, and only that is filtered linearly to the
// final size. So every stroke keeps its width to within the filter's soft edge, where nearest
// pixels alone would drop or double strokes at a size that is no whole multiple. The
// enlargement is kept from frame to frame, and only its changed rows are made again.
void SdlWindow::showPicture(const PictureScale& scale, PictureWatch::Rows changed) {
  SDL_Renderer* renderer = renderer_.get();
  SDL_Texture* source = prescaled(scale.across, scale.down, changed);
  if (source != nullptr) {
    if (changed.end > changed.first) {
      const int rows = changed.end - changed.first;
      const SDL_Rect from{0, changed.first, ScreenImage::kWidth, rows};
      const SDL_Rect to{0, changed.first * scale.down, ScreenImage::kWidth * scale.across,
                        rows * scale.down};
      SDL_SetRenderTarget(renderer, source);
      SDL_RenderCopy(renderer, texture_.get(), &from, &to);
      SDL_SetRenderTarget(renderer, nullptr);
    }
  } else {
    source = texture_.get();  // no render targets: nearest pixels straight to the final size
  }
  const Rgb border = watch_.border();
  SDL_SetRenderDrawColor(renderer, border.red, border.green, border.blue, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect picture{scale.x, scale.y, scale.width, scale.height};
  SDL_RenderCopy(renderer, source, nullptr, &picture);
}

// The prescaled picture for these whole numbers; a new one is made whole.
SDL_Texture* SdlWindow::prescaled(int across, int down, PictureWatch::Rows& changed) {
  if (prescaled_ && across == prescaledAcross_ && down == prescaledDown_)
    return prescaled_.get();
  prescaled_.reset();
  if (SDL_RenderTargetSupported(renderer_.get()) != SDL_TRUE)
    return nullptr;
  prescaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_TARGET, ScreenImage::kWidth * across,
                                     ScreenImage::kHeight * down));
  if (!prescaled_)
    return nullptr;
  SDL_SetTextureScaleMode(prescaled_.get(), SDL_ScaleModeLinear);
  prescaledAcross_ = across;
  prescaledDown_ = down;
  changed = {0, ScreenImage::kHeight};
  return prescaled_.get();
}

void SdlWindow::ringBells(int bells) {
  if (bells > 0)
    bell_->ring();
}

void SdlWindow::showTitle(const std::string& title) {
  if (title == shownTitle_)
    return;
  shownTitle_ = title;
  SDL_SetWindowTitle(window_.get(), title.c_str());
}

void SdlWindow::showIcon() {
  IconImage icon = drawIcon(64);
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.size, icon.size, 32, icon.size * 4,
                                         SDL_PIXELFORMAT_RGBA32),
      SDL_FreeSurface);
  if (surface)
    SDL_SetWindowIcon(window_.get(), surface.get());
}

void SdlWindow::toggleFullscreen() {
  windowChanged_ = true;
  if (!windowManagerAnswers(window_.get())) {
    toggleCoveringDisplay();
    return;
  }
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Fullscreen where no window manager does it: the window itself is moved over the whole
// display, and back to where it was.
void SdlWindow::toggleCoveringDisplay() {
  SDL_Window* window = window_.get();
  if (covering_) {
    covering_ = false;
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    return;
  }
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0)
    return;
  SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
  covering_ = true;
  SDL_SetWindowPosition(window, display.x, display.y);
  SDL_SetWindowSize(window, display.w, display.h);
}

// PrtSc or F12: keldrav-N.png in the --screenshots directory, N the first number whose name is
// not taken, by a file or a link. Standard error and the title say where it went.
void SdlWindow::saveScreen() {
  const VideoState state = copyVideoState();
  for (int number = 1;; ++number) {
    const std::string name =
        (std::filesystem::path(screenshotsDir_) / ("keldrav-" + std::to_string(number) + ".png"))
            .string();
    const int error =
        createNewFile(name, [&state](std::FILE* file) { return writeScreenPicture(state, file); });
    if (error == EEXIST)
      continue;
    const std::string shownName = printableLine(name);
    if (error == 0) {
      std::fprintf(stderr, "keldrav: saved the screen as %s\n", shownName.c_str());
      title_->screenSaved(shownName);
    } else {
      std::fprintf(stderr, "keldrav: cannot write the screen picture %s: %s\n", shownName.c_str(),
                   std::strerror(error));
      title_->screenNotSaved(shownName, std::strerror(error));
    }
    return;
  }
}

}  // namespace keldrav
