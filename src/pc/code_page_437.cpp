// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437 and Unicode.
#include "pc/code_page_437.h"

#include <array>

namespace keldrav {

namespace {

// Codes 0 to 31 and 127 to 255; 32 to 126 are ASCII.
constexpr std::array<char16_t, 32> kLowCodes{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Indexed by code - 127, so the 129 entries end exactly at code 255. The number after each row is
// the code of its first entry.
constexpr std::array<char16_t, 129> kHighCodes{
    0x2302,                                                          // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

// Writes one to three bytes and has no four-byte form: it is enough because both tables hold
// char16_t values, so nothing above U+FFFF arrives here. U+2302 comes out as E2 8C 82.
void appendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out.push_back(static_cast<char>(character));
  } else if (character < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (character >> 6)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (character >> 12)));
    out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
}

}  // namespace

char32_t unicodeOfCode(std::uint8_t code) {
  if (code < 32)
    return kLowCodes[code];
  if (code < 127)
    return code;
  // Code 128 reads entry 1, U+00C7.
  return kHighCodes[code - 127];
}

// Printable ASCII maps to itself; anything else is looked up by running unicodeOfCode over the
// codes, so the two directions cannot disagree.
std::optional<std::uint8_t> codeOfUnicode(char32_t character) {
  if (character >= 32 && character < 127)
    return static_cast<std::uint8_t>(character);
  // Starts at 1 because code 0 shows a blank, which must come back as 32, as the test above does.
  // The counter is an int since a uint8_t would wrap before reaching 256 and never end the loop on
  // a miss.
  for (int code = 1; code < 256; ++code) {
    if (unicodeOfCode(static_cast<std::uint8_t>(code)) == character) {
      return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

std::string utf8OfCode(std::uint8_t code) {
  std::string out;
  appendUtf8(out, unicodeOfCode(code));
  return out;
}

std::optional<Utf8Character> firstUtf8Character(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80)
    return Utf8Character{lead, 1};
  // The lead byte gives the length and the range of the byte after it: narrower than 80..BF
  // after E0 and F0 (no overlong forms), ED (no surrogates) and F4 (nothing past U+10FFFF).
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 A0 80 is U+0800, the first character that needs three bytes.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    // ED 9F BF is U+D7FF, the last one before the surrogates.
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 90 80 80 is U+10000, the first character that needs four bytes.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return std::nullopt;  // a continuation byte, C0, C1 or F5 to FF
  }
  // The size test must come first: it keeps byte(1) and the loop below inside the text.
  if (text.size() < length || byte(1) < low || byte(1) > high)
    return std::nullopt;
  // Keeps the payload bits of the lead: mask 1F for two bytes, 0F for three, 07 for four.
  char32_t character = lead & (0x7F >> length);
  for (std::size_t next = 1; next < length; ++next) {
    if ((byte(next) & 0xC0) != 0x80)
      return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC goes 2, 82, 20AC.
    character = character << 6 | (byte(next) & 0x3F);
  }
  return Utf8Character{character, length};
}

// One malformed sequence discards the whole result, while empty text gives an empty vector, not
// nothing.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  while (!text.empty()) {
    const std::optional<Utf8Character> next = firstUtf8Character(text);
    if (!next)
      return std::nullopt;
    out.push_back(next->character);
    // The length is at least 1, so the text shrinks on every pass and the loop ends.
    text.remove_prefix(next->length);
  }
  return out;
}

}  // namespace keldrav
