// SPDX-License-Identifier: GPL-2.0-or-later
// The screen in the PC's own terms: mode, text cells with attributes, CGA pixel values,
// colours and cursor. The program changes it; the host only shows it.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace keldrav {

enum class ScreenMode : std::uint8_t { Text, Graphics };

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // blink<<7 | background<<4 | foreground
};

struct VideoState {
  static constexpr int kRows = 25;
  static constexpr int kTextColumns = 80;
  static constexpr int kGraphicsColumns = 40;
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr int kWindowBottomRow = 24;  // the text window is rows 1 to 24

  ScreenMode mode = ScreenMode::Text;
  std::array<TextCell, kRows * kTextColumns> cells{};
  std::array<std::uint8_t, kWidth * kHeight> pixels{};  // pixel values 0 to 3

  std::uint8_t textAttribute = 0x07;  // colours of text cells written from now on
  std::uint8_t border = 0;
  std::uint8_t background = 0;  // graphics: the colour of pixel value 0
  bool bright = false;
  std::uint8_t palette = 1;

  int cursorRow = 1;     // 1 to 25
  int cursorColumn = 1;  // 1 to columns(), or one past the last after writing there

  // The line input's cursor mark at the cursor: an inverted cell (graphics) or
  // scan lines (text); insert mode shows the lower half / scan lines 4 to 7.
  bool cursorMarkShown = false;
  bool cursorMarkInsert = false;

  // Bumped on every change, so a viewer can tell that something was drawn.
  std::uint64_t changes = 0;

  int columns() const { return mode == ScreenMode::Text ? kTextColumns : kGraphicsColumns; }
  TextCell& cell(int row, int column) { return cells[(row - 1) * kTextColumns + (column - 1)]; }
  const TextCell& cell(int row, int column) const {
    return cells[(row - 1) * kTextColumns + (column - 1)];
  }
  std::uint8_t& pixel(int x, int y) { return pixels[y * kWidth + x]; }
  std::uint8_t pixel(int x, int y) const { return pixels[y * kWidth + x]; }

  // The pixel value a person sees, the cursor mark's inversion included.
  std::uint8_t visiblePixel(int x, int y) const;
};

// The program's way to read or change the screen. While the video memory is shared it holds
// the video lock, which the host thread takes to copy the screen once a frame; recursive,
// because a failing screen operation writes the error report on the screen it holds. A run
// on one thread takes no lock.
class VideoAccess {
 public:
  VideoAccess();
  ~VideoAccess();
  VideoAccess(const VideoAccess&) = delete;
  VideoAccess& operator=(const VideoAccess&) = delete;
  // What was done left the picture as it was, so it does not count as a change.
  void keepUnchanged() { changed_ = false; }
  VideoState& operator*() { return state_; }
  VideoState* operator->() { return &state_; }

 private:
  std::unique_lock<std::recursive_mutex> guard_;
  VideoState& state_;
  bool changed_ = true;
};

// While one lives, a thread besides the program's copies the video memory, so every access
// takes the video lock. Made before that thread first looks and the program's thread starts,
// kept until the program's thread has ended.
class SharedVideoMemory {
 public:
  SharedVideoMemory();
  ~SharedVideoMemory();
  SharedVideoMemory(const SharedVideoMemory&) = delete;
  SharedVideoMemory& operator=(const SharedVideoMemory&) = delete;
};

// A consistent copy for the host to show or snapshot.
VideoState copyVideoState();
// The change counter alone, read without the lock and without counting as a change.
std::uint64_t videoChanges();
// The state of a PC just started: 80x25 colour text, blank, grey on black.
void resetVideoState();

}  // namespace keldrav
