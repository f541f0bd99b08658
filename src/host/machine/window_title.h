// SPDX-License-Identifier: GPL-2.0-or-later
// The window's title: the program's title, what the port is doing, and for a few seconds a
// hint of what the host did or saw (the keypad with Num Lock off, a file saved, the screen
// saved). Hints come from either thread; the window thread reads the title.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace keldrav {

class WindowTitle {
 public:
  // How long a hint stays in the title, in milliseconds.
  static constexpr std::uint64_t kHintShows = 4000;
  static constexpr std::string_view kNumLockOff =
      "Num Lock is off: the keypad draws with Num Lock on";

  // Called once a hint is given, from the thread that gives it, so that a window asleep
  // looks at its title again; it must not block.
  void wakeWindowWith(std::function<void()> wake);

  // A keypad key arrived: with Num Lock off the title says that the keypad draws with it on;
  // with it on, that hint goes.
  void keypad(bool numLockOn);
  // The program wrote a file on drive C: (its name on the host).
  void saved(std::string_view name);
  // The screen was saved as a picture at path, or could not be (why).
  void screenSaved(std::string_view path);
  void screenNotSaved(std::string_view path, std::string_view why);

  // The window thread's side, now in milliseconds of a steady clock: the title, with a hint
  // given since the last call shown from now on.
  std::string text(std::string_view portStatus, std::uint64_t now);
  // Milliseconds from now until the hint shown ends; none while no hint shows.
  std::optional<std::uint64_t> untilChange(std::uint64_t now) const;

 private:
  enum class Hint { None, NumLock, Other };
  void give(Hint kind, std::string text);

  mutable std::mutex mutex_;
  std::function<void()> wake_;
  Hint given_ = Hint::None;  // given and not yet shown
  std::string givenText_;
  Hint shown_ = Hint::None;
  std::string shownText_;
  std::uint64_t shownUntil_ = 0;
};

}  // namespace keldrav
