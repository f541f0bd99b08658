// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target of the number reader: parseNumber on arbitrary bytes, against the parser fed a
// byte at a time, a blank put in front, the value's own text and, for plain decimal texts, the
// C library's conversion to double rounded to single precision.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_text.h"
#include "fake_machine.h"
#include "fuzz_check.h"

namespace keldrav {
namespace {

using fuzz::require;

struct Outcome {
  std::optional<int> status;  // set: the program ended
  float value = 0.0f;
  bool operator==(const Outcome& other) const {
    return status == other.status &&
           std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(other.value);
  }
};

Outcome parsed(std::string_view text) {
  Outcome outcome;
  outcome.status = fuzz::endStatus([&] { outcome.value = parseNumber(text); });
  return outcome;
}

Outcome parsedByteByByte(std::string_view text) {
  Outcome outcome;
  outcome.status = fuzz::endStatus([&] {
    NumberParser parser;
    for (char c : text)
      parser.feed(static_cast<std::uint8_t>(c));
    outcome.value = parser.finish();
  });
  return outcome;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// For a text that is only a decimal number (sign, digits, one point, E or D exponent, a type
// mark) with at most 18 significant digits, blanks anywhere: the outcome from the C library's
// value of it in double precision, rounded to single precision.
struct Reference {
  bool applies = false;
  Outcome outcome;
};

Reference reference(std::string_view original) {
  // Blanks, tabs and line feeds before the number; then a decimal number skips them, and
  // carriage returns, wherever they stand. D is the exponent mark E.
  const std::size_t first = original.find_first_not_of(" \t\n");
  if (first != std::string_view::npos && original[first] == '&')
    return {};
  std::string text;
  for (char c : original) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
      text.push_back(c == 'D' || c == 'd' ? 'e' : c);
  }
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    ++i;
  int significant = 0;
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++digits;
      if (significant > 0 || text[i] != '0')
        ++significant;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  std::size_t end = i;
  bool exponent = false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    exponent = true;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      ++i;
    const std::size_t exponentStart = i;
    while (i < text.size() && isDigit(text[i]))
      ++i;
    // The library wants exponent digits; a bare mark is an exponent of 0.
    if (i > exponentStart)
      end = i;
  }
  char mark = 0;
  if (i < text.size() && std::string_view("!#%&").find(text[i]) != std::string_view::npos)
    mark = text[++i - 1];
  if (i != text.size() || significant > 18)
    return {};

  const std::string number = text.substr(0, end);
  const double magnitude = digits == 0 ? 0.0 : std::fabs(std::strtod(number.c_str(), nullptr));
  const bool negative = !text.empty() && text[0] == '-';
  const double value = negative ? -magnitude : magnitude;
  const bool whole = !point && !exponent && std::isfinite(magnitude);
  if ((mark == '%' && !(whole && value >= -32768.0 && value <= 32767.0)) ||
      (mark == '&' && !(whole && value >= -2147483648.0 && value <= 2147483647.0)))
    return {true, {13}};
  if (!(magnitude < 0x1.ffffffp127))
    return {true, {6}};
  const auto single = static_cast<float>(magnitude);
  if (single == 0.0f)
    return {true, {}};
  return {true, {std::nullopt, negative ? -single : single}};
}

void checkText(std::string_view text) {
  const Outcome outcome = parsed(text);
  require(!outcome.status || *outcome.status == 6 || *outcome.status == 13,
          "parseNumber ends only with error 6 or 13");
  require(parsedByteByByte(text) == outcome, "the parser fed byte by byte agrees");
  require(parsed(" \t\n" + std::string(text)) == outcome, "leading blanks change nothing");

  const Reference expected = reference(text);
  require(!expected.applies || outcome == expected.outcome,
          "a decimal number reads as its double value rounded to single precision");
  if (outcome.status)
    return;

  const float value = outcome.value;
  require(std::isfinite(value), "the value is finite");
  require(!(value == 0.0f && std::signbit(value)), "zero is never negative");

  // The value's own text reads back within its 7 significant digits; whole numbers of up to
  // 7 digits exactly.
  const std::string written = formatNumber(value);
  require(written.size() >= 3 && written.size() <= 14, "the text is 3 to 14 characters");
  const Outcome again = parsed(written);
  require(!again.status, "the value's text reads without error");
  const float tolerance = std::fabs(value) * 1e-6f + std::numeric_limits<float>::denorm_min();
  require(std::fabs(again.value - value) <= tolerance, "the value's text reads back close");
  if (std::fabs(value) < 1e7f && std::nearbyint(value) == value)
    require(again.value == value, "a whole number of up to 7 digits reads back exactly");
}

}  // namespace
}  // namespace keldrav

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  keldrav::FakeMachine machine;
  keldrav::checkText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
