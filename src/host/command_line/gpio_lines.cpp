// SPDX-License-Identifier: GPL-2.0-or-later
// Reading CHIP:LINES; whether the chip and its lines exist is for the GPIO port to find out.
#include "host/command_line/gpio_lines.h"

#include <charconv>
#include <limits>
#include <vector>

namespace keldrav {

bool isGpioPort(std::string_view value) {
  const std::size_t colon = value.rfind(':');
  if (colon == std::string_view::npos)
    return false;
  // A bare chip name is always the GPIO form, so that a slip in its list is told as such. A
  // path before the colon is one only with a list of numbers after it: any other path is a
  // device, its colons its own (./a:b).
  if (value.substr(0, colon).find('/') == std::string_view::npos)
    return true;
  const std::string_view list = value.substr(colon + 1);
  return !list.empty() && list.find_first_not_of("0123456789,") == std::string_view::npos;
}

// Gives the lines, or the message for the first problem met: syntax first, then the count, then
// duplicates.
std::variant<GpioLines, std::string> parseGpioLines(std::string_view value) {
  // The last colon splits: a chip's path may hold one, a list of numbers never does.
  const std::size_t colon = value.rfind(':');
  if (colon == std::string_view::npos)
    return std::string("no ':' between the GPIO chip and its lines");
  const std::string_view chip = value.substr(0, colon);
  const std::string_view list = value.substr(colon + 1);
  if (chip.empty())
    return std::string("no GPIO chip before the ':' (for example gpiochip0:") + std::string(list) +
           ")";

  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    // After the last comma, npos - start is still a huge count, which substr cuts to the end of
    // the list. An empty list gives one empty part, and "5," gives "5" and an empty one.
    parts.push_back(list.substr(start, comma - start));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  const std::string needed = "eight lines are needed, D0 to D7, comma separated (for example " +
                             std::string(chip) + ":5,6,13,19,26,16,20,21)";
  // Tested before the loop, which would otherwise call this an empty item 1.
  if (parts.size() == 1 && parts[0].empty())
    return "no GPIO lines after '" + std::string(chip) + ":'; " + needed;

  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part.empty())
      return "item " + std::to_string(i + 1) + " of the GPIO line list is empty; " + needed;
    std::uint32_t offset = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), offset);
    // from_chars stops at the first non-digit, so the end test is what refuses "5x". Blanks and
    // signs fail as well, and 4294967296 is out of range.
    if (error != std::errc() || end != part.data() + part.size()) {
      return "'" + std::string(part) + "' is not a GPIO line number (a whole number from 0 to " +
             std::to_string(std::numeric_limits<std::uint32_t>::max()) + ")";
    }
    offsets.push_back(offset);
  }
  GpioLines lines;
  // Equal sizes keep the index i inside lines.offsets below.
  if (offsets.size() != lines.offsets.size()) {
    return std::to_string(offsets.size()) + " GPIO line" + (offsets.size() == 1 ? "" : "s") +
           " given; " + needed;
  }
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // Numbers are compared, not their text, so "5" and "05" clash.
    for (std::size_t j = 0; j < i; ++j) {
      if (offsets[j] == offsets[i]) {
        return "GPIO line " + std::to_string(offsets[i]) + " is given twice, as D" +
               std::to_string(j) + " and D" + std::to_string(i) +
               "; each bit needs a line of its own";
      }
    }
    lines.offsets[i] = offsets[i];
  }
  // A bare "gpiochip0" becomes "/dev/gpiochip0"; a name with a slash stays as given.
  lines.chip =
      chip.find('/') == std::string_view::npos ? "/dev/" + std::string(chip) : std::string(chip);
  return lines;
}

}  // namespace keldrav
