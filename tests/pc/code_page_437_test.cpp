// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437 against Unicode, and UTF-8 decoded by its rules: every well-formed sequence and
// no other.
#include "pc/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace keldrav {
namespace {

// Each code's character is its own (code 0 shows the blank of code 32) and comes back as
// the code through its UTF-8.
TEST(CodePage437Test, EveryCodeRoundTripsThroughItsCharacterAndUtf8) {
  std::set<char32_t> characters;
  for (int value = 0; value < 256; ++value) {
    const auto code = static_cast<std::uint8_t>(value);
    SCOPED_TRACE(value);
    const char32_t character = unicodeOfCode(code);
    characters.insert(character);
    EXPECT_EQ(codeOfUnicode(character), value == 0 ? 32 : value);
    const std::string utf8 = utf8OfCode(code);
    EXPECT_EQ(decodeUtf8(utf8), std::vector<char32_t>{character});
    const std::optional<Utf8Character> first = firstUtf8Character(utf8);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->length, utf8.size());
  }
  EXPECT_EQ(characters.size(), 255u);
  EXPECT_EQ(codeOfUnicode(U'\u20AC'), std::nullopt);  // the euro sign is not in the set
}

TEST(Utf8Test, WellFormedSequencesAtTheEdgesOfTheirRanges) {
  struct Case {
    std::string bytes;
    char32_t character;
  };
  const Case cases[] = {
      {std::string(1, '\0'), 0},
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::optional<Utf8Character> first = firstUtf8Character(c.bytes + "z");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->character, c.character);
    EXPECT_EQ(first->length, c.bytes.size());
    EXPECT_EQ(decodeUtf8(c.bytes + "z"), (std::vector<char32_t>{c.character, U'z'}));
  }
}

TEST(Utf8Test, IllFormedSequencesAreRefused) {
  const char* const cases[] = {
      "\xC0\xAF",              // '/' in two bytes
      "\xC1\xBF",              // U+7F in two bytes
      "\xE0\x80\xAF",          // '/' in three bytes
      "\xE0\x9F\xBF",          // U+7FF in three bytes
      "\xF0\x80\x80\xAF",      // '/' in four bytes
      "\xF0\x8F\xBF\xBF",      // U+FFFF in four bytes
      "\xED\xA0\x80",          // the first high surrogate
      "\xED\xBF\xBF",          // the last low surrogate
      "\xF4\x90\x80\x80",      // U+110000
      "\xF7\xBF\xBF\xBF",      // U+1FFFFF
      "\xF8\x88\x80\x80\x80",  // a five-byte form
      "\xFF",                  // never in UTF-8
      "\x80",                  // a continuation byte alone
      "\xBF",
      "\xC2",  // cut short
      "\xE2\x82",
      "\xF0\x9F\x98",
      "\xC2\x41",  // a lead byte followed by no continuation
      "\xE2\x28\xA1",
      "\xE2\x82\x28",
      "\xF0\x9F\x98\x28",
  };
  for (const char* bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(firstUtf8Character(bytes), std::nullopt);
    EXPECT_EQ(decodeUtf8(std::string("a") + bytes), std::nullopt);
  }
  EXPECT_EQ(firstUtf8Character(""), std::nullopt);
  EXPECT_EQ(decodeUtf8(""), std::vector<char32_t>{});
}

}  // namespace
}  // namespace keldrav
