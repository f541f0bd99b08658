// The window: SDL on the window thread (events, keyboard, bell, a frame as soon as the picture
// changes, at most one a refresh, asleep in between), the program on its own thread.
#include "host/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program_flow.h"
#include "host/picture/enlarged_picture.h"
#include "host/picture/icon_image.h"
#include "host/picture/picture_scale.h"
#include "host/picture/picture_watch.h"
#include "host/picture/screen_image.h"
#include "host/picture_files/picture_file.h"
#include "host/picture_files/png_file.h"
#include "host/process/termination_signals.h"
#include "host/window/bell_sound.h"
#include "host/window/key_events.h"
#include "host/window/window_keyboard.h"
#include "host/window/window_manager.h"
#include "pc/code_page_437.h"
#include "pc/video_memory.h"

namespace keldrav {

namespace {

// The program's title in the desktop's characters, then what the port is doing.
std::string windowTitle(const std::string& portStatus) {
  std::string title;
  for (const char c : kProgramTitle)
    title += utf8OfCode(static_cast<std::uint8_t>(c));
  return portStatus.empty() ? title : title + " - " + portStatus;
}

struct SdlDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

constexpr const char* kWhatToDo = "; run keldrav in a desktop session, or with --video=none";

std::string sdlProblem(const std::string& what) {
  return what + " (" + SDL_GetError() + ")" + kWhatToDo;
}

// With no display SDL falls back on drivers that show nothing; they count only when asked for
// by name in SDL_VIDEODRIVER.
bool showsNothing(const char* driver) {
  const std::string name = driver != nullptr ? driver : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return (name == "offscreen" || name == "dummy") && (asked == nullptr || name != asked);
}

bool isSet(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value != nullptr && *value != '\0';
}

// A desktop names its display in the environment; without one SDL is not even started, so
// that its display probes write nothing on stderr.
bool displayNamed() {
  return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("SDL_VIDEODRIVER");
}

// The video subsystem of a real display, for as long as the window lives.
class SdlVideo {
 public:
  SdlVideo() : started_(displayNamed() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
  ~SdlVideo() {
    if (started_)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  std::optional<StartError> start() const {
    if (!displayNamed()) {
      return deviceError(std::string("cannot open a window: no display (DISPLAY is not set)") +
                         kWhatToDo);
    }
    if (!started_)
      return deviceError(sdlProblem("cannot open a window"));
    if (showsNothing(SDL_GetCurrentVideoDriver())) {
      return deviceError(std::string("cannot open a window: no display answers at DISPLAY=") +
                         (isSet("DISPLAY") ? SDL_getenv("DISPLAY") : "") + kWhatToDo);
    }
    return std::nullopt;
  }

 private:
  bool started_;
};

// The largest prescale not above the asked one that fits the display; the asked one (or 1)
// when the display's size is not known.
int displayFittingScale(std::optional<int> asked) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
    return fittingScale(asked.value_or(1), windowWidth(16), windowHeight(16));
  return fittingScale(asked, usable.w, usable.h);
}

class Window {
 public:
  std::optional<StartError> open(const Options& options);
  // Takes the waiting events: keys to the keyboard, the window's own keys, closing; a change
  // of size wakes a waiting program.
  void takeEvents(WindowKeyboard& keyboard);
  // The video memory, the blink phase it uses, or the window has changed since the last frame.
  bool hasNewPicture(Uint64 now) const;
  // Milliseconds until the blinking characters shown change phase; none when none are shown.
  std::optional<Uint64> untilBlink(Uint64 now) const { return watch_.untilBlink(now); }
  // Shows the video memory when it, the blink phase it uses, or the window has changed.
  void drawFrame();
  void ringBells(int bells);
  // The title with the port's status, set when it changed.
  void showTitle(const std::string& portStatus);
  // Milliseconds from one frame to the next: a little less than the display's refresh, so
  // that a present that waits for the refresh gets every one.
  Uint64 frameWait() const { return frameWait_; }

 private:
  void showIcon();
  void toggleFullscreen();
  void toggleCoveringDisplay();
  void saveScreen();
  void showPicture(const PictureScale& scale);
  SDL_Texture* prescaled(int across, int down);

  std::unique_ptr<SDL_Window, SdlDeleter> window_;
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
  std::unique_ptr<SDL_Texture, SdlDeleter> texture_;  // the 640x400 picture
  // The picture prescaled by whole numbers with nearest pixels, the source of the final
  // linear scaling; made again when the whole numbers change.
  std::unique_ptr<SDL_Texture, SdlDeleter> prescaled_;
  int prescaledAcross_ = 0;
  int prescaledDown_ = 0;
  std::unique_ptr<BellSound> bell_;
  KeyEvents keyEvents_;
  Uint64 frameWait_ = 14;
  PictureWatch watch_;
  bool windowChanged_ = true;
  std::string screenshotsDir_;
  std::string shownStatus_;
  bool covering_ = false;  // the window covers the display in place of a window manager
  SDL_Rect windowed_{};    // where it was before
};

std::optional<StartError> Window::open(const Options& options) {
  screenshotsDir_ = options.screenshotsDir;
  const int scale = displayFittingScale(options.scale);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_.reset(SDL_CreateWindow(windowTitle("").c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, windowWidth(scale), windowHeight(scale),
                                 flags));
  if (!window_)
    return deviceError(sdlProblem("cannot open a window"));
  showIcon();
  renderer_.reset(
      SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer_)
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_)
    return deviceError(sdlProblem("cannot draw in the window"));
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24,
                                   SDL_TEXTUREACCESS_STREAMING, ScreenImage::kWidth,
                                   ScreenImage::kHeight));
  if (!texture_)
    return deviceError(sdlProblem("cannot draw in the window"));
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);

  SDL_DisplayMode mode{};
  const int refresh = SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0
                          ? mode.refresh_rate
                          : 60;
  frameWait_ = static_cast<Uint64>(std::max(1, 1000 / refresh - 2));

  if (options.fullscreen)
    toggleFullscreen();
  bell_ = std::make_unique<BellSound>(window_.get());
  SDL_StartTextInput();
  return std::nullopt;
}

void Window::takeEvents(WindowKeyboard& keyboard) {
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

bool Window::hasNewPicture(Uint64 now) const {
  return watch_.isOld(now) || windowChanged_;
}

void Window::drawFrame() {
  const Uint64 now = SDL_GetTicks64();
  if (watch_.isOld(now)) {
    const ScreenImage& image = watch_.refresh(now);
    SDL_UpdateTexture(texture_.get(), nullptr, image.rgb.data(), ScreenImage::kWidth * 3);
    windowChanged_ = true;
  }
  if (!windowChanged_)
    return;
  windowChanged_ = false;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  showPicture(scalePicture(width, height));
  SDL_RenderPresent(renderer_.get());
}

// The sharp way to any size: the picture is first enlarged by the largest whole numbers that
// do not pass the final size, every pixel copied, and only that is filtered linearly to the
// final size. So every stroke keeps its width to within the filter's soft edge, where nearest
// pixels alone would drop or double strokes at a size that is no whole multiple.
void Window::showPicture(const PictureScale& scale) {
  SDL_Renderer* renderer = renderer_.get();
  SDL_Texture* source = prescaled(scale.across, scale.down);
  if (source != nullptr) {
    SDL_SetRenderTarget(renderer, source);
    SDL_RenderCopy(renderer, texture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
  } else {
    source = texture_.get();  // no render targets: nearest pixels straight to the final size
  }
  const Rgb border = watch_.border();
  SDL_SetRenderDrawColor(renderer, border.red, border.green, border.blue, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect picture{scale.x, scale.y, scale.width, scale.height};
  SDL_RenderCopy(renderer, source, nullptr, &picture);
}

SDL_Texture* Window::prescaled(int across, int down) {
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
  return prescaled_.get();
}

void Window::ringBells(int bells) {
  if (bells > 0)
    bell_->ring();
}

void Window::showTitle(const std::string& portStatus) {
  if (portStatus == shownStatus_)
    return;
  shownStatus_ = portStatus;
  SDL_SetWindowTitle(window_.get(), windowTitle(portStatus).c_str());
}

void Window::showIcon() {
  IconImage icon = drawIcon(64);
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.size, icon.size, 32, icon.size * 4,
                                         SDL_PIXELFORMAT_RGBA32),
      SDL_FreeSurface);
  if (surface)
    SDL_SetWindowIcon(window_.get(), surface.get());
}

void Window::toggleFullscreen() {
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
void Window::toggleCoveringDisplay() {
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

// PrtSc: keldrav-N.png in the --screenshots directory, N the first number whose name is not
// taken, by a file or a link.
void Window::saveScreen() {
  const VideoState state = copyVideoState();
  for (int number = 1;; ++number) {
    const std::string name =
        (std::filesystem::path(screenshotsDir_) / ("keldrav-" + std::to_string(number) + ".png"))
            .string();
    const int error =
        createNewFile(name, [&state](std::FILE* file) { return writeScreenPicture(state, file); });
    if (error == EEXIST)
      continue;
    if (error == 0) {
      std::fprintf(stderr, "keldrav: saved the screen as %s\n", printableLine(name).c_str());
    } else {
      std::fprintf(stderr, "keldrav: cannot write the screen picture %s: %s\n",
                   printableLine(name).c_str(), std::strerror(error));
    }
    return;
  }
}

// An event that only wakes the window thread from its wait.
void pushWake() {
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

// The program's thread; its end wakes the window thread.
class ProgramThread {
 public:
  ProgramThread(const std::function<int(KeySource&, Bell&)>& program, WindowKeyboard& keyboard)
      : thread_([this, &program, &keyboard] {
          try {
            status_ = program(keyboard, keyboard);
          } catch (...) {
            failure_ = std::current_exception();
          }
          finished_ = true;
          pushWake();
        }) {}
  ~ProgramThread() {
    if (thread_.joinable())
      thread_.join();
  }
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  bool finished() const { return finished_; }
  // Waits for the end and gives the status, or passes on what the program threw.
  int join() {
    thread_.join();
    if (failure_)
      std::rethrow_exception(failure_);
    return status_;
  }

 private:
  int status_ = 0;
  std::exception_ptr failure_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace

StartResult<int> runInWindow(const Options& options,
                             const std::function<std::optional<StartError>()>& startDevices,
                             const std::function<int(KeySource& keys, Bell& bell)>& program,
                             const std::function<std::string()>& portStatus) {
  SdlVideo video;
  if (auto failed = video.start())
    return *failed;
  Window window;
  if (auto failed = window.open(options))
    return *failed;
  if (auto failed = startDevices())
    return *failed;

  // The program thread wakes the window thread for a new picture or a bell, once until the
  // window thread has looked.
  std::atomic<bool> wakePending{false};
  WindowKeyboard keyboard([&wakePending] {
    if (!wakePending.exchange(true))
      pushWake();
  });
  ProgramThread programThread(program, keyboard);
  try {
    Uint64 nextFrame = 0;
    while (!programThread.finished()) {
      wakePending = false;
      window.takeEvents(keyboard);
      window.ringBells(keyboard.takeBells());
      const Uint64 now = SDL_GetTicks64();
      const bool newPicture = window.hasNewPicture(now);
      if (newPicture && now >= nextFrame) {
        window.drawFrame();
        nextFrame = SDL_GetTicks64() + window.frameWait();
        continue;
      }
      // Asked before the title: a program that waits has told the port that it stopped
      // playing, so the title it is left with is the one for the wait.
      const bool programWaits = keyboard.programWaits();
      window.showTitle(portStatus());
      // Asleep until an event or a wake, or until the next frame when a new picture waits
      // for it, or the next phase of the blinking characters. A program that does not wait
      // may draw for a while between key checks: its screen is looked at once a frame.
      std::optional<Uint64> wait = window.untilBlink(now);
      if (newPicture)
        wait = nextFrame - now;
      else if (!programWaits)
        wait = std::min(wait.value_or(window.frameWait()), window.frameWait());
      if (wait)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(*wait));
      else
        SDL_WaitEvent(nullptr);
    }
  } catch (...) {
    keyboard.close();
    throw;
  }
  return programThread.join();
}

}  // namespace keldrav
