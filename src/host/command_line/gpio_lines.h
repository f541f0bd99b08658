// SPDX-License-Identifier: GPL-2.0-or-later
// The GPIO form of --port: a GPIO chip's device node and the eight lines that carry the port's
// data bits, D0 (the least significant) to D7.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace keldrav {

struct GpioLines {
  static constexpr int kCount = 8;
  std::string chip;                             // a device node: a bare name is taken in /dev
  std::array<std::uint32_t, kCount> offsets{};  // the chip's line offsets of D0 to D7
};

// Whether a --port value is the GPIO form CHIP:LINES rather than a ppdev device: a colon
// after a bare chip name (gpiochip0:...), or after a path when only numbers and commas follow
// the last colon (/dev/gpiochip0:5,6,...). Any other path, colons and all, is a device.
bool isGpioPort(std::string_view value);

// CHIP:L0,...,L7 read into the lines, or why the value is no such list (without the option's
// name): not eight lines, a line given twice, a part that is no number or is empty, no chip.
std::variant<GpioLines, std::string> parseGpioLines(std::string_view value);

}  // namespace keldrav
