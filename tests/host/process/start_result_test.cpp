// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up line as it reaches the terminal: every control character escaped, C0, DEL and
// C1 alike, and every other character as it was.
#include "host/process/start_result.h"

#include <gtest/gtest.h>

#include <string>

namespace keldrav {
namespace {

TEST(PrintableLineTest, EscapesEveryControlCharacterAndKeepsTheRest) {
  const struct {
    const char* name;
    std::string line;
    std::string shown;
  } cases[] = {
      {"a line break", "two\nlines", "two\\x0Alines"},
      {"an escape sequence", "\x1B[2J", "\\x1B[2J"},
      {"DEL", "a\x7F", "a\\x7F"},
      {"C1 CSI in UTF-8", "\xC2\x9Bm", "\\xC2\\x9Bm"},
      {"the first and last C1 in UTF-8", "\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
      {"a lone C1 byte", "\x9Bm", "\\x9Bm"},
      {"a letter of two bytes", "se\xC3\xB1o", "se\xC3\xB1o"},
      {"no-break space, past the C1 controls", "\xC2\xA0", "\xC2\xA0"},
      {"a letter of three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"a byte past the C1 controls outside UTF-8", "\xE9t\xE9", "\xE9t\xE9"},
      {"a cut sequence at the end", "a\xC2", "a\xC2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(printableLine(c.line), c.shown);
  }
}

}  // namespace
}  // namespace keldrav
