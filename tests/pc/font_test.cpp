// SPDX-License-Identifier: GPL-2.0-or-later
// The code page 437 shapes made from the console font at build time.
#include "pc/font.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace keldrav {
namespace {

bool isBlank(const Glyph& shape) {
  return shape == Glyph{};
}

TEST(FontTest, LettersHaveTheirOwnShapes) {
  EXPECT_FALSE(isBlank(glyph('A')));
  EXPECT_NE(glyph('A'), glyph('B'));
  EXPECT_NE(glyph('n'), glyph(164));  // n and its tilde form
  EXPECT_NE(glyph(164), glyph(165));  // ñ and Ñ
}

// Only the three blank codes are blank, and no two other codes share a shape: a code that
// fell back to another character's glyph, or to none, shows here.
TEST(FontTest, EveryCodeHasAShapeOfItsOwn) {
  std::map<Glyph, std::vector<int>> codesOfShape;
  for (int code = 0; code < 256; ++code) {
    const Glyph& shape = glyph(static_cast<std::uint8_t>(code));
    const bool blankCode = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(isBlank(shape), blankCode) << "code " << code;
    if (!blankCode)
      codesOfShape[shape].push_back(code);
  }
  for (const auto& [shape, codes] : codesOfShape) {
    EXPECT_EQ(codes.size(), 1u) << "codes " << codes.front() << " and " << codes.back()
                                << " look alike";
  }
}

// Shapes whose pixels are known exactly place the table in code page 437 order and show the
// hand-drawn and composed codes.
TEST(FontTest, BlockAndLineShapesAreExact) {
  struct Case {
    std::uint8_t code;
    Glyph shape;
  };
  const Case cases[] = {
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
      {220, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},  // lower half
      {223, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // upper half
      {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
      {179, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},  // single vertical
      {196, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // single horizontal
      {186, {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},  // double vertical
      {205, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // double horizontal
      {201, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36}},  // double down and right
      {206, {0x36, 0x36, 0xF7, 0x00, 0xF7, 0x36, 0x36, 0x36}},  // double cross
      {207, {0x18, 0x18, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // up single, across double
      {240, {0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00}},  // identical to
  };
  for (const Case& c : cases)
    EXPECT_EQ(glyph(c.code), c.shape) << "code " << int{c.code};
}

// The font shows these triangles only as arrows; their own shapes are wide at the base.
TEST(FontTest, TrianglesPointTheirOwnWay) {
  // The top row holds a corner of the base: on the left for the right-pointing one.
  EXPECT_TRUE(glyph(16)[0] != 0 && (glyph(16)[0] & 0x0F) == 0);
  EXPECT_TRUE(glyph(17)[0] != 0 && (glyph(17)[0] & 0xF0) == 0);
  EXPECT_EQ(glyph(30)[4], 0xFF);  // up-pointing: its base at the bottom
  EXPECT_EQ(glyph(31)[1], 0xFF);  // down-pointing: its base at the top
}

}  // namespace
}  // namespace keldrav
