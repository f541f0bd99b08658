// SPDX-License-Identifier: GPL-2.0-or-later
// The names the load screen finds a file by: whatever the program can save, and nothing it
// could never load.
#include "host/drive/loadable_name.h"

#include <gtest/gtest.h>

namespace keldrav {
namespace {

TEST(LoadableNameTest, TakesWhatTheLoadScreenFindsAndRefusesTheRest) {
  const struct {
    const char* name;
    const char* dosName;  // null: refused
    const char* problem;  // the start of the reason
  } cases[] = {
      {"wave.txt", "WAVE.TXT", ""},
      {"PRUEBA", "PRUEBA", ""},
      {"MY WAVE", "MY WAVE", ""},  // what the program saves for "my wave"
      {"A B.C D", "A B.C D", ""},
      {"seña.txt",
       "SE\xA4"
       "A.TXT",
       ""},                                      // ñ is 164 and has no capital in DOS's folding
      {"\xC3\x89.TXT", "\x90.TXT", ""},          // É, code 144
      {"LOW.", nullptr, "not a DOS file name"},  // saved as LOW, so LOW. is not its name
      {"NUL.TXT", nullptr, "the name of a DOS device"},
      {"con", nullptr, "the name of a DOS device"},
      {"clock$.x", nullptr, "the name of a DOS device"},
      {" WAVE", nullptr, "not a DOS file name"},   // the answer line skips the blank
      {"WAVE ", nullptr, "not a DOS file name"},   // and trims it
      {"\"WAVE", nullptr, "not a DOS file name"},  // a quoted answer
      {"A,B", nullptr, "not a DOS file name"},     // the answer line refuses a comma
      {"longername.txt", nullptr, "not a DOS file name"},
      {"signal.text", nullptr, "not a DOS file name"},
      {"my signal.txt", nullptr, "not a DOS file name"},
      {"a.b.c", nullptr, "not a DOS file name"},
      {".hidden", nullptr, "not a DOS file name"},
      {"A+B", nullptr, "not a DOS file name"},
      {"DIR\\A", nullptr, "not a DOS file name"},
      {"C:A", nullptr, "not a DOS file name"},
      {"\xE2\x82\xACuro.txt", nullptr, "not a DOS file name"},  // € has no code page 437 code
      {"\xFF.TXT", nullptr, "not a DOS file name"},             // no UTF-8
      {"W*.TXT", nullptr, "not a DOS file name"},
      {"", nullptr, "not a DOS file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadableName found = loadableName(c.name);
    if (c.dosName == nullptr) {
      EXPECT_FALSE(found.dosName.has_value()) << *found.dosName;
      EXPECT_TRUE(found.problem.starts_with(c.problem)) << found.problem;
    } else {
      EXPECT_EQ(found.dosName, std::optional<std::string>(c.dosName));
      EXPECT_EQ(found.problem, "");
    }
  }
}

}  // namespace
}  // namespace keldrav
