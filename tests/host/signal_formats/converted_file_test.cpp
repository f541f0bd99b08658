// SPDX-License-Identifier: GPL-2.0-or-later
// A conversion's refusals, each naming the file at fault (the one read, or the one made) and the
// cause in the words the command and the page both tell.
#include "host/signal_formats/converted_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/signal_formats/signal_samples.h"

namespace keldrav {
namespace {

// The line of the refusal a conversion throws; "" when it converts.
std::string refusalOf(const std::function<void()>& conversion) {
  try {
    conversion();
  } catch (const SignalRefusal& refusal) {
    return refusal.line();
  }
  return "";
}

TEST(ConvertedFileTest, EachRefusalNamesItsFileAndCause) {
  const SampleBuffer loud = signalOf([](int i) { return i == 0 ? 40000 : 1; });
  const std::string tooLarge(kLargestImport + 1, '1');
  const ExportSettings threePasses{.passes = 3};
  struct Case {
    const char* what;
    std::function<void()> conversion;
    std::string line;
  };
  const std::vector<Case> cases{
      {"a signal file short of samples",
       [] { (void)signalOfFile("SHORT.TXT", bytesOf(" 1 , 2 ,"), SignalFormat::Text, {}); },
       "SHORT.TXT: Input past end of file (error 62)"},
      {"a number too large for the program",
       [] { (void)signalOfFile("BIG.TXT", bytesOf(" 1e99 ,"), SignalFormat::Text, {}); },
       "BIG.TXT: Overflow (error 6)"},
      {"a CSV's line that is not a number",
       [] { (void)signalOfFile("bad.csv", bytesOf("1\n2\nx\n"), SignalFormat::Csv, {}); },
       "bad.csv: line 3: 'x' is not a number"},
      {"another tool's file too large",
       [&] { (void)signalOfFile("big.raw", bytesOf(tooLarge), SignalFormat::Raw, {}); },
       "big.raw: " + tooLargeCause()},
      {"a sample that plays no byte, for a format of bytes",
       [&] { (void)convertedFile("LOUD.TXT", loud, "LOUD.CSV", SignalFormat::Csv, {}); },
       "LOUD.TXT: Overflow: sample 21 plays no byte"},
      {"the same sample kept by a signal file",
       [&] { (void)convertedFile("LOUD.TXT", loud, "COPY.TXT", SignalFormat::Text, {}); }, ""},
      {"settings the made file's format does not take",
       [&] {
         (void)convertedFile("SINE.TXT", drawnSine(), "SINE.ARB", SignalFormat::Arb, threePasses);
       },
       "SINE.ARB: an .arb file holds one period: --passes is for the other formats"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusalOf(c.conversion), c.line) << c.what;
}

}  // namespace
}  // namespace keldrav
