// SPDX-License-Identifier: GPL-2.0-or-later
// The program's screen operations on the text and the graphics screen: clearing, the mode
// switch, colours, the cursor, text output with its wrapping and scrolling, lines and boxes.
// Arguments the current screen does not accept end the program with error 5.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace keldrav {

void clearScreen();
void setGraphicsMode();
// Text screen: foreground 0-31 (16-31 blink), background 0-15, border 0-15.
// Graphics screen: background 0-255 (8 and more: bright), palette (the third when given).
void setColors(std::optional<int> first, std::optional<int> second = std::nullopt,
               std::optional<int> third = std::nullopt);
void moveCursor(int row, int column);
// Writes the text at the cursor by the fit rule, wrapping at the right edge; then a line
// break when asked.
void printText(std::string_view text, bool lineBreak);
void drawLine(float x1, float y1, float x2, float y2, std::optional<int> colour = std::nullopt);
void drawBox(float x1, float y1, float x2, float y2);

// The pieces printText is made of, also used by the line input.
void lineBreak();                             // column 1 of the next row, scrolling rows 1 to 24
void writeCharacter(std::uint8_t character);  // one cell at the cursor, wrapping first if needed

// Puts the screen back into the given mode, cleared, as setting a mode does.
void restoreScreenMode(bool graphics);

}  // namespace keldrav
