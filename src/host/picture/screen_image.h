// SPDX-License-Identifier: GPL-2.0-or-later
// The picture a person sees of the video memory: CGA colours, the 8x8 characters of the text
// screen, blinking, the cursor mark; as a 640x400 RGB image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/video_memory.h"

namespace keldrav {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// One of the 16 colours of the CGA (0 black ... 15 white).
Rgb cgaColour(int index);

// The colour the graphics screen shows for a pixel value 0 to 3: the background for 0, the
// palette's colours, bright or not, for 1 to 3.
Rgb graphicsColour(const VideoState& state, std::uint8_t pixelValue);

// The colour around the picture: the border colour on the text screen; on the graphics
// screen the CGA shows the background colour there.
Rgb borderColour(const VideoState& state);

// A picture of any size.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top first, three bytes a pixel
};

// Both screens at 640x400: the graphics screen's pixels doubled both ways, the text screen's
// 80x25 cells of 8x8 with every scan line doubled.
struct ScreenImage {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 400;
  std::vector<std::uint8_t> rgb =
      std::vector<std::uint8_t>(kWidth * kHeight * 3);  // rows top first

  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb colour);
};

// Whether the screen shows blinking characters, so that its picture changes with the blink.
bool hasBlinkingText(const VideoState& state);

// blinkVisible: the phase of the text screen's blink, in which blinking characters show.
ScreenImage renderScreen(const VideoState& state, bool blinkVisible);

}  // namespace keldrav
