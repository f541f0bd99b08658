// SPDX-License-Identifier: GPL-2.0-or-later
// The screen of the page: the video memory as the 640x400 picture the page's canvas shows,
// where it goes on the canvas, and when it is old. page.js draws what these give and works
// out none of it.
#pragma once

#include <cstdint>

namespace keldrav::page {

// Whether the picture the canvas shows is old at this time of the page's clock, in
// milliseconds, so that the page should draw a frame.
bool pictureIsOld(double now);

}  // namespace keldrav::page

extern "C" {

// The picture as RGBA rows, top first, when the video memory or the blink phase it uses has
// changed since the last one given, at this time of the page's clock; null otherwise.
const std::uint8_t* keldrav_frame(double now);
// The colour around the picture (0xRRGGBB) of the last picture given.
std::uint32_t keldrav_frame_border();
// Milliseconds from this time until the blinking characters of the last picture given change
// phase; -1 when it has none.
double keldrav_until_blink(double now);
// Where the picture goes on a canvas of this many pixels: x, y, width and height of the 4:3
// picture, then the whole numbers it is first enlarged by across and down.
const std::int32_t* keldrav_layout(int width, int height);
// The screen picture a person saves, as the window's PrtSc saves it: the 4:3 picture with no
// border, laid out as keldrav_layout gives it.
const std::int32_t* keldrav_saved_layout();
// The canvas at its smallest whole size, picture and border: width, then height.
const std::int32_t* keldrav_screen_size();
}
