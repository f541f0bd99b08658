// SPDX-License-Identifier: GPL-2.0-or-later
// The window's title and its hints.
#include "host/machine/window_title.h"

#include <utility>

#include "app/program_title.h"
#include "pc/code_page_437.h"

namespace keldrav {

// Hints pass through two slots guarded by one mutex. give() fills the waiting slot, replacing a
// hint not yet taken, and then wakes the window. text() moves that hint to the shown slot and
// starts its time, while untilChange() says how long the title stays as it is.
void WindowTitle::wakeWindowWith(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
}

void WindowTitle::keypad(bool numLockOn) {
  if (!numLockOn) {
    give(Hint::NumLock, std::string(kNumLockOff));
    return;
  }
  // Clears only the Num Lock hint, in both slots; a save notice that has replaced it stays.
  std::lock_guard<std::mutex> lock(mutex_);
  if (given_ == Hint::NumLock)
    given_ = Hint::None;
  if (shown_ == Hint::NumLock)
    shown_ = Hint::None;
}

void WindowTitle::saved(std::string_view name) {
  give(Hint::Other, "saved " + std::string(name));
}

void WindowTitle::screenSaved(std::string_view path) {
  give(Hint::Other, "saved the screen as " + std::string(path));
}

void WindowTitle::screenNotSaved(std::string_view path, std::string_view why) {
  give(Hint::Other, "cannot save the screen as " + std::string(path) + ": " + std::string(why));
}

void WindowTitle::give(Hint kind, std::string text) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    given_ = kind;
    givenText_ = std::move(text);
    // Copied so that the call runs with the mutex released; a wake that called back into text()
    // would otherwise lock it twice.
    wake = wake_;
  }
  if (wake)
    wake();
}

std::string WindowTitle::text(std::string_view portStatus, std::uint64_t now) {
  std::string title;
  for (const char c : kProgramTitle)
    title += utf8OfCode(static_cast<std::uint8_t>(c));
  std::lock_guard<std::mutex> lock(mutex_);
  if (given_ != Hint::None) {
    shown_ = std::exchange(given_, Hint::None);
    shownText_ = std::move(givenText_);
    // Time runs from this call, not from give(): taken at 10000, a hint ends at 14000.
    shownUntil_ = now + kHintShows;
  }
  if (shown_ != Hint::None && now >= shownUntil_)
    shown_ = Hint::None;
  // May view shownText_, so the title is built under the lock.
  const std::string_view after = shown_ != Hint::None ? std::string_view(shownText_) : portStatus;
  return after.empty() ? title : title + " - " + std::string(after);
}

std::optional<std::uint64_t> WindowTitle::untilChange(std::uint64_t now) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (given_ != Hint::None)
    return 0;
  if (shown_ == Hint::None)
    return std::nullopt;
  return shownUntil_ > now ? shownUntil_ - now : 0;
}

}  // namespace keldrav
