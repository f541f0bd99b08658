// SPDX-License-Identifier: GPL-2.0-or-later
// The number text form: the one way a single-precision value becomes text and text becomes a
// value, shared by the screen (scale labels) and the signal file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace keldrav {

// Sign position (minus or blank), body in fixed or exponent notation, closing blank:
// 25 -> " 25 ", -0.25 -> "-.25 ", 12345678 -> " 1.234568E+07 ".
std::string formatNumber(float value);

// printText of formatNumber(value), with a line break after it when asked.
void printNumber(float value, bool lineBreak);

// The value of the number at the start of the text; text after it is ignored, text without a
// number reads as 0. Error 6 for a number beyond single precision, 13 for a type mark % or &
// that the number does not fit.
float parseNumber(std::string_view text);

// Reads one number a byte at a time, in bounded memory however long the text is: only the
// first 18 significant digits are kept, further digits only move the decimal point. Bytes fed
// after the number has ended are ignored. parseNumber is this parser fed the whole text.
class NumberParser {
 public:
  void feed(std::uint8_t byte);
  // The value of what was fed; ends the program with error 6 or 13 as parseNumber does.
  [[nodiscard]] float finish() const;

 private:
  static constexpr int kSignificantDigits = 18;

  enum class Phase : std::uint8_t {
    Leading,         // blanks, tabs and line feeds before the number
    BasePrefix,      // after the ampersand: H, O or the first octal digit
    BaseSign,        // the optional sign after the prefix
    BaseDigits,      // hexadecimal or octal digits
    Sign,            // the optional sign of a decimal number
    Mantissa,        // decimal digits with at most one point
    ExponentSign,    // the optional sign after the exponent mark
    ExponentDigits,  // the exponent digits
    Ended,           // the number is over; everything else is ignored
  };

  void feedBase(std::uint8_t byte);
  void feedDecimal(std::uint8_t byte);
  void addMantissaDigit(int digit);
  void end(std::uint8_t byte);  // the byte after the number: a type mark, or anything else
  [[nodiscard]] float baseValue() const;
  [[nodiscard]] float decimalValue() const;

  Phase phase_ = Phase::Leading;
  bool negative_ = false;
  char typeMark_ = 0;  // ! # % &, or 0 for none

  // Numbers in another base: the low 32 bits of the digits.
  std::uint32_t radix_ = 0;  // 16 or 8; 0 for a decimal number
  std::uint32_t bits_ = 0;

  // Decimal numbers: value = digits * 10^(pointShift +/- exponent).
  std::array<char, kSignificantDigits> digits_{};
  int digitCount_ = 0;
  bool seenPoint_ = false;
  bool seenExponent_ = false;
  bool exponentNegative_ = false;
  std::int64_t pointShift_ = 0;  // saturates at kShiftLimit
  std::int64_t exponent_ = 0;    // saturates at kShiftLimit
  static constexpr std::int64_t kShiftLimit = 1'000'000'000'000'000;
};

}  // namespace keldrav
