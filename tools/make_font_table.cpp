// SPDX-License-Identifier: GPL-2.0-or-later
// Build tool: converts a gzip'd PSF console font with a Unicode table into the table of the
// 8x8 code page 437 shapes (keldrav::kCodePage437Glyphs), looked up by each code's character.
//
//   make_font_table FONT.psf.gz OUTPUT.cpp
#include "pc/code_page_437.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Glyph = std::array<std::uint8_t, 8>;

// Other characters with the same shape, tried when the font lacks the usual one.
const std::map<int, std::vector<char32_t>> kAlternates = {
    {16, {0x25B6}},  // black right-pointing triangle
    {17, {0x25C0}},  // black left-pointing triangle
};

// Shapes drawn by hand, as the CGA's own 8x8 character set draws them, for the codes the
// console font has no shape of its own for: characters it lacks or shows only as a stand-in
// (the triangles as arrows), and the Greek and mathematical letters it draws with other
// characters' shapes (kMisdrawnByFont). Rows top first, leftmost pixel in the high bit.
const std::map<int, Glyph> kHandDrawn = {
    {16,  // right-pointing triangle
     {0b10000000, 0b11100000, 0b11111000, 0b11111110, 0b11111000, 0b11100000, 0b10000000,
      0b00000000}},
    {17,  // left-pointing triangle
     {0b00000010, 0b00001110, 0b00111110, 0b11111110, 0b00111110, 0b00001110, 0b00000010,
      0b00000000}},
    {30,  // up-pointing triangle
     {0b00000000, 0b00011000, 0b00111100, 0b01111110, 0b11111111, 0b11111111, 0b00000000,
      0b00000000}},
    {31,  // down-pointing triangle
     {0b00000000, 0b11111111, 0b11111111, 0b01111110, 0b00111100, 0b00011000, 0b00000000,
      0b00000000}},
    {158,  // peseta sign: a P with a small t beside it
     {0b11111000, 0b11001100, 0b11001100, 0b11111010, 0b11000110, 0b11001111, 0b11000110,
      0b11000111}},
    {169,  // reversed not sign: a bar with its hook down on the left
     {0b00000000, 0b00000000, 0b00000000, 0b11111100, 0b11000000, 0b11000000, 0b00000000,
      0b00000000}},
    {224,  // alpha
     {0b00000000, 0b00000000, 0b01110110, 0b11011100, 0b11001000, 0b11011100, 0b01110110,
      0b00000000}},
    {226,  // capital gamma
     {0b00000000, 0b11111100, 0b11001100, 0b11000000, 0b11000000, 0b11000000, 0b11000000,
      0b00000000}},
    {227,  // pi
     {0b00000000, 0b11111110, 0b01101100, 0b01101100, 0b01101100, 0b01101100, 0b01101100,
      0b00000000}},
    {228,  // capital sigma
     {0b11111100, 0b11001100, 0b01100000, 0b00110000, 0b01100000, 0b11001100, 0b11111100,
      0b00000000}},
    {229,  // sigma
     {0b00000000, 0b00000000, 0b01111110, 0b11011000, 0b11011000, 0b11011000, 0b01110000,
      0b00000000}},
    {231,  // tau
     {0b00000000, 0b01110110, 0b11011100, 0b00011000, 0b00011000, 0b00011000, 0b00011000,
      0b00000000}},
    {232,  // capital phi
     {0b11111100, 0b00110000, 0b01111000, 0b11001100, 0b11001100, 0b01111000, 0b00110000,
      0b11111100}},
    {233,  // capital theta
     {0b00111000, 0b01101100, 0b11000110, 0b11111110, 0b11000110, 0b01101100, 0b00111000,
      0b00000000}},
    {234,  // capital omega
     {0b00111000, 0b01101100, 0b11000110, 0b11000110, 0b01101100, 0b01101100, 0b11101110,
      0b00000000}},
    {235,  // delta
     {0b00011100, 0b00110000, 0b00011000, 0b01111100, 0b11001100, 0b11001100, 0b01111000,
      0b00000000}},
    {236,  // infinity
     {0b00000000, 0b00000000, 0b01111110, 0b11011011, 0b11011011, 0b01111110, 0b00000000,
      0b00000000}},
    {237,  // phi
     {0b00000110, 0b00001100, 0b01111110, 0b11011011, 0b11011011, 0b01111110, 0b01100000,
      0b11000000}},
    {238,  // epsilon
     {0b00111000, 0b01100000, 0b11000000, 0b11111000, 0b11000000, 0b01100000, 0b00111000,
      0b00000000}},
    {239,  // intersection: an arch
     {0b01111000, 0b11001100, 0b11001100, 0b11001100, 0b11001100, 0b11001100, 0b11001100,
      0b00000000}},
    {240,  // identical to: three bars
     {0b00000000, 0b11111100, 0b00000000, 0b11111100, 0b00000000, 0b11111100, 0b00000000,
      0b00000000}},
};

// The codes whose glyph in the console font is another character's shape (its alpha is a
// sharp s, its capital gamma a box piece, its sigma a less-or-equal sign, and so on); they
// take the hand-drawn shape.
constexpr std::array<int, 12> kMisdrawnByFont = {224, 226, 227, 228, 229, 231,
                                                 232, 233, 234, 235, 237, 238};

// The box-drawing characters 179 to 218 by their arms, up, right, down, left: 0 none,
// 1 single line, 2 double line. Those the font lacks are drawn from their arms.
constexpr int kFirstBoxCode = 179;
constexpr std::array<const char*, 40> kBoxArms = {
    "1010", "1011", "1012", "2021", "0021", "0012", "2022", "2020",  // 179 │ ┤ ╡ ╢ ╖ ╕ ╣ ║
    "0022", "2002", "2001", "1002", "0011", "1100", "1101", "0111",  // 187 ╗ ╝ ╜ ╛ ┐ └ ┴ ┬
    "1110", "0101", "1111", "1210", "2120", "2200", "0220", "2202",  // 195 ├ ─ ┼ ╞ ╟ ╚ ╔ ╩
    "0222", "2220", "0202", "2222", "1202", "2101", "0212", "0121",  // 203 ╦ ╠ ═ ╬ ╧ ╨ ╤ ╥
    "2100", "1200", "0210", "0120", "2121", "1212", "1001", "0110",  // 211 ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌
};

// A font's glyphs and, for each character, the glyph that is its own: the one whose Unicode
// list the character heads. Characters listed further down are the font's stand-ins, shown
// with the shape of the character that heads the list (a triangle as an arrow, a double
// line as a single one), and are not the character's shape.
struct Font {
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> ownGlyph;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "make_font_table: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::uint8_t> readGzipFile(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr)
    fail("cannot open " + path);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 4096> block{};
  int count = 0;
  while ((count = gzread(file, block.data(), static_cast<unsigned>(block.size()))) > 0) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + count);
  }
  const bool failed = count < 0;
  gzclose(file);
  if (failed)
    fail("cannot read " + path + " (not a gzip file?)");
  return bytes;
}

std::uint32_t littleEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void readGlyphs(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t count,
                Font& font) {
  if (at + count * 8 > bytes.size())
    fail("the font file is cut short in its glyphs");
  for (std::size_t index = 0; index < count; ++index) {
    Glyph glyph{};
    for (std::size_t row = 0; row < 8; ++row)
      glyph[row] = bytes[at + index * 8 + row];
    font.glyphs.push_back(glyph);
  }
}

void listCharacter(Font& font, char32_t character, std::size_t glyph, bool headsList) {
  if (headsList)
    font.ownGlyph.emplace(character, glyph);
}

// Version 1: 256 or 512 glyphs of 8 pixels width, the table in 16-bit little-endian
// characters, each glyph's list ended by FFFF; FFFE starts sequences, which are not used.
Font readPsf1(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t mode = bytes[2];
  const std::size_t height = bytes[3];
  if (height != 8)
    fail("the font's glyphs are " + std::to_string(height) + " rows high, not 8");
  if ((mode & 0x02) == 0)
    fail("the font has no Unicode table");
  Font font;
  const std::size_t count = (mode & 0x01) != 0 ? 512 : 256;
  readGlyphs(bytes, 4, count, font);
  std::size_t at = 4 + count * 8;
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    bool inSequences = false;
    for (bool heads = true;; heads = false) {
      if (at + 2 > bytes.size())
        fail("the font's Unicode table is cut short");
      const char32_t value = static_cast<char32_t>(bytes[at] | bytes[at + 1] << 8);
      at += 2;
      if (value == 0xFFFF)
        break;
      if (value == 0xFFFE)
        inSequences = true;
      if (!inSequences)
        listCharacter(font, value, glyph, heads);
    }
  }
  return font;
}

// One UTF-8 character of a version 2 table.
char32_t readUtf8(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  const std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + at, bytes.size() - at);
  const std::optional<keldrav::Utf8Character> next = keldrav::firstUtf8Character(rest);
  if (!next)
    fail("the font's Unicode table is not valid UTF-8");
  at += next->length;
  return next->character;
}

// Version 2: a header with the glyph count and size; the table in UTF-8, each glyph's list
// ended by FF; FE starts sequences, which are not used.
Font readPsf2(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 32)
    fail("the font file is cut short in its header");
  const std::uint32_t headerSize = littleEndian32(bytes, 8);
  const std::uint32_t flags = littleEndian32(bytes, 12);
  const std::uint32_t count = littleEndian32(bytes, 16);
  const std::uint32_t glyphSize = littleEndian32(bytes, 20);
  const std::uint32_t height = littleEndian32(bytes, 24);
  const std::uint32_t width = littleEndian32(bytes, 28);
  if (width != 8 || height != 8 || glyphSize != 8) {
    fail("the font's glyphs are " + std::to_string(width) + "x" + std::to_string(height) +
         ", not 8x8");
  }
  if ((flags & 0x01) == 0)
    fail("the font has no Unicode table");
  Font font;
  readGlyphs(bytes, headerSize, count, font);
  std::size_t at = headerSize + std::size_t{count} * 8;
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    bool inSequences = false;
    for (bool heads = true;; heads = false) {
      if (at >= bytes.size())
        fail("the font's Unicode table is cut short");
      if (bytes[at] == 0xFF) {
        ++at;
        break;
      }
      if (bytes[at] == 0xFE) {
        ++at;
        inSequences = true;
        continue;
      }
      const char32_t value = readUtf8(bytes, at);
      if (!inSequences)
        listCharacter(font, value, glyph, heads);
    }
  }
  return font;
}

Font readFont(const std::string& path) {
  const std::vector<std::uint8_t> bytes = readGzipFile(path);
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04)
    return readPsf1(bytes);
  if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
      bytes[3] == 0x86) {
    return readPsf2(bytes);
  }
  fail(path + " is not a PSF font");
}

std::optional<Glyph> ownGlyph(const Font& font, char32_t character) {
  const auto found = font.ownGlyph.find(character);
  if (found == font.ownGlyph.end())
    return std::nullopt;
  return font.glyphs[found->second];
}

// Box drawing. A single line is a stroke two pixels wide (columns 3-4) or one row high
// (row 4); a double line is two such walls, columns 2-3 and 5-6 or rows 2 and 4, with an
// open channel between them. Arms are numbered clockwise from the top.
enum class Line { None, Single, Double };
enum class Side { Clockwise, Counter };  // a double line's wall, seen from its arm's edge

struct Band {
  int first;
  int last;
};

constexpr int kUp = 0;
constexpr int kRight = 1;
constexpr int kDown = 2;
constexpr int kLeft = 3;

int arm(int direction) {
  return (direction % 4 + 4) % 4;
}
bool vertical(int direction) {
  return direction == kUp || direction == kDown;
}

// Where a stroke of an arm lies across the arm. The clockwise wall of the up arm is its
// right one, of the right arm its lower one, and so on round.
Band strokeBand(int direction, Line line, Side side) {
  if (line == Line::Single)
    return vertical(direction) ? Band{3, 4} : Band{4, 4};
  const bool clockwise = side == Side::Clockwise;
  switch (direction) {
    case kUp:
      return clockwise ? Band{5, 6} : Band{2, 3};
    case kRight:
      return clockwise ? Band{4, 4} : Band{2, 2};
    case kDown:
      return clockwise ? Band{2, 3} : Band{5, 6};
    default:
      return clockwise ? Band{2, 2} : Band{4, 4};
  }
}

// Draws a stroke of the arm from the cell's edge to the far side of the stop band, or right
// across the cell.
void drawStroke(Glyph& glyph, int direction, Band across, std::optional<Band> stop) {
  int from = 0;
  int to = 7;
  if (stop) {
    if (direction == kUp || direction == kLeft) {
      to = stop->last;
    } else {
      from = stop->first;
    }
  }
  for (int along = from; along <= to; ++along) {
    for (int at = across.first; at <= across.last; ++at) {
      const int row = vertical(direction) ? along : at;
      const int column = vertical(direction) ? at : along;
      glyph[row] = static_cast<std::uint8_t>(glyph[row] | 0x80 >> column);
    }
  }
}

// A wall of a double arm follows its side of the channel round the corner: it stops at the
// next arm it meets on that side (at the wall of a double arm facing it), or runs straight
// through when it meets the opposite arm.
std::optional<Band> wallStop(const std::array<Line, 4>& arms, int direction, Side side) {
  const int step = side == Side::Clockwise ? 1 : -1;
  for (int turn = 1; turn < 4; ++turn) {
    const int next = arm(direction + step * turn);
    if (arms[next] == Line::None)
      continue;
    if (turn == 2)
      return std::nullopt;
    return strokeBand(next, arms[next], step == 1 ? Side::Counter : Side::Clockwise);
  }
  return Band{3, 4};
}

// A single arm runs through to a single opposite arm; else it stops at a single crossing
// line, at the near wall of a double line that passes through, or at the far wall of a
// double line that turns here.
std::optional<Band> singleStop(const std::array<Line, 4>& arms, int direction) {
  if (arms[arm(direction + 2)] == Line::Single)
    return std::nullopt;
  const int clockwise = arm(direction + 1);
  const int counter = arm(direction - 1);
  if (arms[clockwise] == Line::Single)
    return strokeBand(clockwise, Line::Single, Side::Clockwise);
  if (arms[counter] == Line::Single)
    return strokeBand(counter, Line::Single, Side::Clockwise);
  const bool doubleClockwise = arms[clockwise] == Line::Double;
  const bool doubleCounter = arms[counter] == Line::Double;
  if (doubleClockwise && doubleCounter) {
    return strokeBand(clockwise, Line::Double, Side::Counter);
  }
  if (doubleClockwise)
    return strokeBand(clockwise, Line::Double, Side::Clockwise);
  if (doubleCounter)
    return strokeBand(counter, Line::Double, Side::Counter);
  return Band{4, 4};
}

Glyph boxGlyph(const char* armDigits) {
  std::array<Line, 4> arms{};
  for (int direction = 0; direction < 4; ++direction) {
    arms[direction] = static_cast<Line>(armDigits[direction] - '0');
  }
  Glyph glyph{};
  for (int direction = 0; direction < 4; ++direction) {
    if (arms[direction] == Line::Single) {
      drawStroke(glyph, direction, strokeBand(direction, Line::Single, Side::Clockwise),
                 singleStop(arms, direction));
    } else if (arms[direction] == Line::Double) {
      for (Side side : {Side::Clockwise, Side::Counter}) {
        drawStroke(glyph, direction, strokeBand(direction, Line::Double, side),
                   wallStop(arms, direction, side));
      }
    }
  }
  return glyph;
}

bool isBoxCode(int code) {
  return code >= kFirstBoxCode && code < kFirstBoxCode + static_cast<int>(kBoxArms.size());
}

// A code's shape: the font's own glyph for its character or an alternate, a box piece drawn
// from its arms, or the hand-drawn shape. Codes 0 and 255 are blank cells.
std::optional<Glyph> glyphOfCode(const Font& font, int code) {
  if (code == 0 || code == 255)
    return Glyph{};
  const bool misdrawn =
      std::find(kMisdrawnByFont.begin(), kMisdrawnByFont.end(), code) != kMisdrawnByFont.end();
  if (auto own = ownGlyph(font, keldrav::unicodeOfCode(static_cast<std::uint8_t>(code)));
      own && !misdrawn)
    return own;
  if (const auto alternates = kAlternates.find(code); alternates != kAlternates.end()) {
    for (char32_t alternate : alternates->second) {
      if (auto own = ownGlyph(font, alternate))
        return own;
    }
  }
  if (isBoxCode(code))
    return boxGlyph(kBoxArms[code - kFirstBoxCode]);
  if (const auto drawn = kHandDrawn.find(code); drawn != kHandDrawn.end())
    return drawn->second;
  return std::nullopt;
}

bool isBlank(const Glyph& glyph) {
  return glyph == Glyph{};
}

// No two characters share a shape, save the blanks: a shared one means the font draws a
// character as another, which the table must not hide.
void checkNoSharedShapes(const std::array<Glyph, 256>& glyphs) {
  std::map<Glyph, std::vector<int>> codesOfShape;
  for (int code = 0; code < 256; ++code) {
    if (!isBlank(glyphs[code]))
      codesOfShape[glyphs[code]].push_back(code);
  }
  std::string shared;
  for (const auto& [shape, codes] : codesOfShape) {
    if (codes.size() < 2)
      continue;
    shared += "\n ";
    for (int code : codes)
      shared += " " + std::to_string(code);
  }
  if (!shared.empty())
    fail("these code page 437 codes share one shape:" + shared);
}

std::string hexByte(std::uint8_t value) {
  std::array<char, 5> text{};
  std::snprintf(text.data(), text.size(), "0x%02X", value);
  return text.data();
}

void writeTable(const std::string& fontPath, const std::array<Glyph, 256>& glyphs,
                const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "// Made by make_font_table from " << fontPath << ": the 8x8 shapes of code page 437.\n"
      << "#include \"pc/font.h\"\n\n"
      << "namespace keldrav {\n\n"
      << "const std::array<Glyph, 256> kCodePage437Glyphs = {{\n";
  for (int code = 0; code < 256; ++code) {
    out << "    {{";
    for (std::size_t row = 0; row < 8; ++row) {
      out << (row == 0 ? "" : ", ") << hexByte(glyphs[code][row]);
    }
    out << "}},  // " << code << "\n";
  }
  out << "}};\n\n}  // namespace keldrav\n";
  out.close();
  if (!out)
    fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    fail("usage: make_font_table FONT.psf.gz OUTPUT.cpp");
  const Font font = readFont(argv[1]);
  std::array<Glyph, 256> glyphs{};
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    if (auto glyph = glyphOfCode(font, code)) {
      glyphs[code] = *glyph;
    } else {
      missing += " " + std::to_string(code);
    }
  }
  if (!missing.empty())
    fail("no glyph for the code page 437 codes" + missing);
  checkNoSharedShapes(glyphs);
  writeTable(argv[1], glyphs, argv[2]);
  return 0;
}
