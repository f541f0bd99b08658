// SPDX-License-Identifier: GPL-2.0-or-later
// Resolving file names: device channels, drives, relative and absolute paths, the 8.3 form
// and every refusal, as one table of names and what they resolve to.
#include "storage/dos_name.h"

#include <gtest/gtest.h>

#include <string>

#include "text_helpers.h"

namespace keldrav {
namespace {

struct NameCase {
  std::string name;
  std::string path;  // the resolved path when error is 0
  int error = 0;
};

// Drive C: stands at its root, drive D: in D:\WORK\SUB; no other drive exists.
std::optional<std::string> currentDirectory(char drive) {
  if (drive == 'C')
    return "";
  if (drive == 'D')
    return "WORK\\SUB";
  return std::nullopt;
}

TEST(DosNameTest, ResolvesOrRefusesEachName) {
  const NameCase cases[] = {
      {"", "", 52},
      {"signal.txt", "C:\\SIGNAL.TXT"},
      {"Signal.Txt", "C:\\SIGNAL.TXT"},
      // Device channels of the runtime, in either case, need the colon.
      {"lpt1:", "", 68},
      {"SCRN:", "", 68},
      {"Kybd:anything", "", 68},
      {"cons:", "", 68},
      {"COM2:", "", 68},
      {"pipe:", "", 68},
      {"COM3:", "", 64},
      {"LPT1", "C:\\LPT1"},
      {"SCRN", "C:\\SCRN"},
      // Drives: a relative name needs the drive's current directory.
      {"d:f", "D:\\WORK\\SUB\\F"},
      {"D:..\\f", "D:\\WORK\\F"},
      {"d:\\f", "D:\\F"},
      {"e:f", "", 68},
      {"e:", "", 68},
      {"e:\\f", "E:\\F"},
      {"c:", "C:\\"},
      // Separators, "." and "..".
      {"dir/sub\\file", "C:\\DIR\\SUB\\FILE"},
      {"\\dir\\..\\f", "C:\\F"},
      {".\\f", "C:\\F"},
      {"a//b", "C:\\A\\B"},
      {"dir\\", "C:\\DIR"},
      {"..", "", 64},
      {"\\..\\f", "", 64},
      {"a\\..\\..\\f", "", 64},
      {"d:..\\..\\..\\f", "", 64},
      // The 8.3 form.
      {"abcdefghijkl", "C:\\ABCDEFGH.IJK"},
      {"abcdefgh.txt", "C:\\ABCDEFGH.TXT"},
      {"abcdefghi.txt", "", 64},
      {"a.text", "C:\\A.TEX"},
      {"foo.", "C:\\FOO"},
      {"a.b.c", "", 64},
      {"a.tex.t", "", 64},
      {".profile", "", 64},
      {"...", "", 64},
      {"longdirectory\\f", "C:\\LONGDIRE.CTO\\F"},
      // Bytes a name may not hold; only a to z change case.
      {"a\"b", "", 64},
      {"a+b", "", 64},
      {"a,b", "", 64},
      {"ab:c", "", 64},
      {"a;b", "", 64},
      {"a<b", "", 64},
      {"a=b", "", 64},
      {"a>b", "", 64},
      {"a[b", "", 64},
      {"a]b", "", 64},
      {"a|b", "", 64},
      {"a\tb", "", 64},
      {"bad\x1f\\f", "", 64},
      {"a.t|", "", 64},
      {"a.txt;", "", 64},
      {"se\xA4"
       "al.txt",
       "C:\\SE\xA4"
       "AL.TXT"},
      {"my file", "C:\\MY FILE"},
      {"a-b_c$~!.@#", "C:\\A-B_C$~!.@#"},
      // Wildcards only in the last component, even where the 8.3 form drops them.
      {"*.txt", "", 64},
      {"a?", "", 64},
      {"a.txt*", "", 64},
      {"abcdefgh*", "", 64},
      {"*\\f", "C:\\*\\F"},
      {"*\\..", "C:\\"},
      // At most 129 characters.
      {repeated("ABCDEFGH\\", 13) + "ABCDE.TXT", "C:\\" + repeated("ABCDEFGH\\", 13) + "ABCDE.TXT"},
      {repeated("ABCDEFGH\\", 13) + "ABCDEF.TXT", "", 64},
      {"d:" + repeated("ABCDEFGH\\", 12) + "ABCDE.TXT",
       "D:\\WORK\\SUB\\" + repeated("ABCDEFGH\\", 12) + "ABCDE.TXT"},
      {"d:" + repeated("ABCDEFGH\\", 12) + "ABCDEF.TXT", "", 64},
  };
  for (const NameCase& test : cases) {
    const ResolvedName resolved = resolveDosName(test.name, 'C', currentDirectory);
    EXPECT_EQ(static_cast<int>(resolved.error), test.error) << test.name;
    if (test.error == 0) {
      EXPECT_EQ(resolved.path, test.path) << test.name;
    }
  }
}

}  // namespace
}  // namespace keldrav
