// SPDX-License-Identifier: GPL-2.0-or-later
// The PC character set: code page 437 codes to Unicode and back, and UTF-8 text to codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldrav {

// The Unicode character that code page 437 shows for a code (the control codes as their
// picture characters; code 0 as a blank).
char32_t unicodeOfCode(std::uint8_t code);

// The code that shows a Unicode character, if code page 437 has it.
std::optional<std::uint8_t> codeOfUnicode(char32_t character);

// UTF-8 of one code's character.
std::string utf8OfCode(std::uint8_t code);

// One Unicode character and the count of UTF-8 bytes it was written in.
struct Utf8Character {
  char32_t character = 0;
  std::size_t length = 0;
};

// The character the text begins with, when it begins with a well-formed UTF-8 sequence: the
// shortest form of a code point up to U+10FFFF that is no surrogate. Nothing for anything
// else (an overlong form, a surrogate, a code point past U+10FFFF, a stray or missing
// continuation byte, empty text).
std::optional<Utf8Character> firstUtf8Character(std::string_view text);

// Decodes UTF-8 text into Unicode characters; nothing when the text is not well-formed UTF-8.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view text);

// The capital of a small letter a to z, every other code as it is: the case folding of file
// and device names.
constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace keldrav
