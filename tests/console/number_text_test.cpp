// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the number text form: the text of a value, the value of a text, their round trip,
// and the parser's bounded reading of very long numbers.
#include "console/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fake_machine.h"
#include "program_ending.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

struct FormatCase {
  float value;
  const char* text;
};

TEST(NumberTextFormat, WritesSignBodyAndClosingBlank) {
  const FormatCase cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {25.0f, " 25 "},
      {5.0f, " 5 "},
      {-5.0f, "-5 "},
      {-3.0f, "-3 "},
      {100.0f, " 100 "},
      {123.5f, " 123.5 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {0.1f, " .1 "},
      {0.05f, " .05 "},
      {1000000.0f, " 1000000 "},
      {9999999.0f, " 9999999 "},
      {-9999999.0f, "-9999999 "},
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {0.1234567f, " .1234567 "},
      {0.0000001f, " .0000001 "},
      {0.00000015f, " 1.5E-07 "},
      {0.012345678f, " 1.234568E-02 "},
      {-0.012345678f, "-1.234568E-02 "},
      // Seven digits and a point: the fixed form holds up to 7 digits on either side.
      {1234.567f, " 1234.567 "},
      {0.01234567f, " 1.234567E-02 "},
      // An eighth digit of exactly 5 rounds up, ties included (half even would keep 1234568).
      {1234568.5f, " 1234569 "},
      {1234567.5f, " 1234568 "},
      // Seven nines and an eighth digit of 5 or more: the carry leaves the single digit 1,
      // one power of ten higher.
      {0x1.e392p-74f, " 1E-22 "},                  // 9.999999682655225E-23
      {0x1.9f623cp-107f, " 1E-32 "},               // 9.999999502738311E-33
      {0x1.cd2b28p-54f, " 1E-16 "},                // 9.999999506879345E-17
      {std::nextafter(1.0f, 0.0f), " .9999999 "},  // .9999999403953552 keeps its nines
      {3.0e10f, " 3E+10 "},
      {std::numeric_limits<float>::max(), " 3.402823E+38 "},
      {std::numeric_limits<float>::min(), " 1.175494E-38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      {std::numeric_limits<float>::infinity(), " 1.#INF "},
      {-std::numeric_limits<float>::infinity(), "-1.#INF "},
      {std::bit_cast<float>(0x7FC00000u), " 1.#NAN "},
      {std::bit_cast<float>(0xFFC00000u), "-1.#IND "},
      {std::bit_cast<float>(0xFFC00001u), "-1.#NAN "},
      {std::bit_cast<float>(0x7FA00000u), " 1.#NAN "},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatNumber(c.value), c.text) << "value " << c.value;
  }
}

struct ParseCase {
  const char* text;
  float value;
};

TEST(NumberTextParse, ReadsTheNumberAtTheStart) {
  const ParseCase cases[] = {
      {"", 0.0f},
      {"abc", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {".", 0.0f},
      {"-E5", 0.0f},
      {"12abc", 12.0f},
      {"12,34", 12.0f},
      {"1.5.2", 1.5f},
      {"5E", 5.0f},
      {"5E-", 5.0f},
      {"-.5", -0.5f},
      {"+7", 7.0f},
      {" \t\n25", 25.0f},
      // Blanks, tabs, carriage returns and line feeds inside a decimal number are skipped.
      {"1 2 3", 123.0f},
      {"1\r\n2", 12.0f},
      {"- 5", -5.0f},
      {"1 . 5 E 2", 150.0f},
      {"1.5D2", 150.0f},
      {"1.5d-1", 0.15f},
      {"2e3", 2000.0f},
      {"250E-2", 2.5f},
      {"0.1", 0.1f},
      {"3.402823E+38", 3.402823e38f},
      {"3.40282356E+38", std::numeric_limits<float>::max()},  // rounds down to the largest
      {"1E-45", 1e-45f},
      {"1.401298E-45", std::numeric_limits<float>::denorm_min()},
      {"1E-46", 0.0f},
      {"1E-400", 0.0f},
      {"12345678", 12345678.0f},
      {"1.234568E+07", 12345680.0f},
      {"000000000000000000000000001", 1.0f},
      {"0.000000000000000000000000001", 1e-27f},
      // Beyond 18 significant digits, digits only move the point. The double midpoint next to
      // the float tie 1 + 2^-24 is 1.000000059604644886...: the 18th digit lifts a value over
      // it, the 19th does not.
      {"1.00000005960464489", 1.00000012f},
      {"1.000000059604644889", 1.0f},
      {"1234567890123456789012", 1234567890123456789012.0f},
      {"123456789012345678901.5", 123456789012345678901.5f},
      {"0.1234567890123456789012", 0.12345679f},
      // Type marks that fit, and text after a mark.
      {"5!", 5.0f},
      {"5.5#", 5.5f},
      {"5%", 5.0f},
      {"-32768%", -32768.0f},
      {"32767%xyz", 32767.0f},
      {"2147483647&", 2147483647.0f},
      {"-2147483648&", -2147483648.0f},
      {"%", 0.0f},
      // Numbers in another base.
      {"&H10", 16.0f},
      {"&h1f", 31.0f},
      {"&HFFFF", -1.0f},
      {"&H8000", -32768.0f},
      {"&H7FFF", 32767.0f},
      {"&H10000", 65536.0f},
      {"&HFFFFFFFF", -1.0f},
      {"&H80000000", -2147483648.0f},
      {"&H-10", -16.0f},
      {"&H+10", 16.0f},
      {"&17", 15.0f},
      {"&O17", 15.0f},
      {"&o-17", -15.0f},
      {"&-17", -15.0f},
      {"&178", 15.0f},
      {"&H", 0.0f},
      {"&", 0.0f},
      {"&9", 0.0f},
      {"&H1 0", 1.0f},    // nothing is skipped after the ampersand
      {"&H10 %", 16.0f},  // so a mark after a blank is just text
      {"&HFFFF%", -1.0f},
      {"\n&H10", 16.0f},
      // More than 32 bits: the low 32 bits.
      {"&H1FFFFFFFF", -1.0f},
      {"&H123456789", 591751040.0f},  // &H23456789
  };
  FakeMachine fake;
  for (const ParseCase& c : cases) {
    EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberTextParse, ZeroIsNeverNegative) {
  FakeMachine fake;
  for (const char* text : {"-", "-0", "-0.000", "-0E5", "-1E-400", "-1E-50", "&H-0", "-%"}) {
    const float value = parseNumber(text);
    EXPECT_EQ(value, 0.0f) << text;
    EXPECT_FALSE(std::signbit(value)) << text;
  }
}

int parseErrorOf(std::string_view text) {
  const auto error = errorRaisedBy([text] { parseNumber(text); });
  return error ? static_cast<int>(error->number) : 0;
}

struct ErrorCase {
  std::string text;
  int error;
};

TEST(NumberTextParse, EndsTheProgramOnNumbersThatDoNotFit) {
  const ErrorCase cases[] = {
      {"1.5%", 13},
      {"1E2%", 13},
      {"1E%", 13},
      {"32768%", 13},
      {"-32769%", 13},
      {"2147483648&", 13},
      {"1.0&", 13},
      {"&H10000%", 13},
      {"&H-80000000&", 13},
      {"1E400%", 13},
      {"1E39", 6},
      {"-1E39", 6},
      {"1E400", 6},
      {"3.402824E+38", 6},
      {"3.40282357E+38", 6},  // rounds up beyond the largest
      {"1.797693E+308", 6},
      {"1" + std::string(400, '0'), 6},
      {"1E99999999999999999999999", 6},
  };
  FakeMachine fake;
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(parseErrorOf(c.text), c.error) << '"' << c.text << '"';
  }
}

// Every whole number of at most 7 digits (every pixel row the editor makes among them) is
// written as its plain digits and read back exactly. The numbers are checked in twenty ranges
// of a million, which the test runner takes side by side.
struct WholeRange {
  int first;
  int last;
};

class NumberTextWholeRoundTrip : public testing::TestWithParam<WholeRange> {};

TEST_P(NumberTextWholeRoundTrip, WholeNumbersOfUpToSevenDigits) {
  FakeMachine fake;
  int failures = 0;
  for (int whole = GetParam().first; whole <= GetParam().last && failures < 10; ++whole) {
    const auto value = static_cast<float>(whole);
    const std::string text = formatNumber(value);
    char expected[12] = {whole < 0 ? '-' : ' '};
    char* end = std::to_chars(expected + 1, expected + 11, whole < 0 ? -whole : whole).ptr;
    *end++ = ' ';
    if (text != std::string_view(expected, end) || parseNumber(text) != value) {
      ADD_FAILURE() << whole << " gives \"" << text << "\"";
      ++failures;
    }
  }
}

std::vector<WholeRange> wholeRanges() {
  constexpr int kLargest = 9'999'999;
  constexpr int kRange = 1'000'000;
  std::vector<WholeRange> ranges;
  for (int first = -kLargest; first <= kLargest; first += kRange)
    ranges.push_back({first, std::min(first + kRange - 1, kLargest)});
  return ranges;
}

INSTANTIATE_TEST_SUITE_P(Ranges, NumberTextWholeRoundTrip, testing::ValuesIn(wholeRanges()),
                         [](const testing::TestParamInfo<WholeRange>& range) {
                           const int first = range.param.first;
                           return (first < 0 ? "FromMinus" : "From") +
                                  std::to_string(first < 0 ? -first : first);
                         });

TEST(NumberTextRoundTrip, LongerValuesComeBackRoundedToSevenDigits) {
  FakeMachine fake;
  EXPECT_EQ(parseNumber(formatNumber(12345678.0f)), 12345680.0f);
  EXPECT_EQ(parseNumber(formatNumber(0.012345678f)), 0.01234568f);
  EXPECT_EQ(parseNumber(formatNumber(1.0f / 3.0f)), 0.3333333f);
  EXPECT_EQ(parseNumber(formatNumber(std::numeric_limits<float>::max())), 3.402823e38f);
}

float parseFed(const std::string& text) {
  NumberParser parser;
  for (char c : text)
    parser.feed(static_cast<std::uint8_t>(c));
  return parser.finish();
}

// Ten million digits: the parser keeps 18 of them and the place of the point.
TEST(NumberTextParser, ReadsVeryLongNumbers) {
  FakeMachine fake;
  const std::string digits = repeated("1234567890", 1'000'000);
  EXPECT_EQ(parseFed("0." + digits), 0.12345679f);
  EXPECT_EQ(parseFed(digits + "E-9999999"), 1.2345679f);
  EXPECT_EQ(parseFed("0." + std::string(10'000'000, '0') + "5E+10000000"), 0.5f);
  EXPECT_EQ(parseFed("0." + std::string(10'000'000, '0') + "5"), 0.0f);
  EXPECT_EQ(parseFed("1E-" + std::string(10'000'000, '9')), 0.0f);
  EXPECT_EQ(parseFed("7 " + std::string(10'000'000, ' ') + "5"), 75.0f);
  EXPECT_EQ(parseFed("&H" + std::string(10'000'000, 'F')), -1.0f);
  EXPECT_EQ(parseFed("25," + digits), 25.0f);

  NumberParser huge;
  for (char c : digits)
    huge.feed(static_cast<std::uint8_t>(c));
  EXPECT_THROW((void)huge.finish(), RunTimeError);
}

TEST(NumberTextPrint, WritesTheTextAtTheCursor) {
  FakeMachine fake;
  printNumber(25.0f, false);
  printNumber(-0.5f, true);
  printNumber(5.0f, false);
  const VideoState state = copyVideoState();
  EXPECT_EQ(textRow(state, 1).substr(0, 10), " 25 -.5   ");
  EXPECT_EQ(textRow(state, 2).substr(0, 4), " 5  ");
}

}  // namespace
}  // namespace keldrav
