// The PC character set: code page 437 codes to Unicode and back, and UTF-8 text to codes.
#pragma once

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

// Decodes UTF-8 text into Unicode characters; nothing when the text is not valid UTF-8.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view text);

// The capital of a small letter a to z, every other code as it is: the case folding of file
// and device names.
constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace keldrav
