// The screen of the page: the video memory as the 640x400 picture the page's canvas shows.
#pragma once

#include <cstdint>

extern "C" {

// The picture as RGBA rows, top first, when the video memory or the blink phase it uses has
// changed since the last one given; null otherwise.
const std::uint8_t* keldrav_frame(int blinkVisible);
// The colour around the picture (0xRRGGBB) of the last picture given.
std::uint32_t keldrav_frame_border();
}
