// SPDX-License-Identifier: GPL-2.0-or-later
// Cell-level pieces of the video memory shared by the program's text output and the
// operating system's teletype output: drawing a character cell and scrolling rows up.
#pragma once

#include <cstdint>

#include "pc/video_memory.h"

namespace keldrav {

// Graphics screen: replaces the whole 8x8 cell with the character's shape in pixel value 3
// on pixel value 0.
void drawGlyphCell(VideoState& state, int row, int column, std::uint8_t character);

// Moves rows 2 to lastRow up by one and blanks lastRow: on the text screen with the given
// attribute, on the graphics screen by moving the pixels and clearing the freed pixel rows.
void scrollRowsUp(VideoState& state, int lastRow, std::uint8_t blankAttribute);

}  // namespace keldrav
