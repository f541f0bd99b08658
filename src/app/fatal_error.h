// The fatal run-time error report: the catalogue of error texts, the report line with the
// failing step's location, and the end of the program that follows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldrav {

// Every step of the program that can raise an error, with its own location (the offset; the
// segment is the one code segment of the main routine). Two steps never share a location.
enum class Step : std::uint16_t {
  SetGraphicsMode = 0x0127,
  SetColors = 0x0139,
  MoveCursor = 0x014E,
  DrawLine = 0x0162,
  DrawBox = 0x0175,
  MenuAnswer = 0x0210,
  LabelRow = 0x02A4,
  PenIndex = 0x0351,
  PortByte = 0x03C8,
  SaveName = 0x0442,
  SaveOpen = 0x0457,
  SaveWrite = 0x046B,
  SaveClose = 0x047E,
  LoadName = 0x04D3,
  LoadOpen = 0x04E9,
  LoadRead = 0x04FC,
  LoadNumber = 0x0508,
  LoadClose = 0x0512,
};

inline constexpr std::uint16_t kMainSegment = 0x0F6B;

// The catalogue text of a run-time error number; "Unprintable error" where it has none.
std::string_view errorText(std::uint16_t code);

// The report line without its line breaks, e.g.
// "Overflow in module KELDRAV  at address 0F6B:03C8".
std::string reportLine(std::uint16_t code, Step step);

// Writes the report and ends the program with the closing; never returns.
[[noreturn]] void fatalError(std::uint16_t code, Step step);

}  // namespace keldrav
