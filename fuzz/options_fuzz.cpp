// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target of the option parser: words split at NUL bytes make a command line. It either
// parses or gives a usage error that says what is wrong (the entry writes it as one line);
// and a second parse of the same words gives the same outcome, so that no state of the parser
// outlives a call.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/command_line/options.h"

namespace keldrav {
namespace {

using fuzz::require;

bool sameOptions(const Options& a, const Options& b) {
  return a.video == b.video && a.keysFile == b.keysFile && a.snapshotsDir == b.snapshotsDir &&
         a.screenshotsDir == b.screenshotsDir && a.port == b.port && a.recordFile == b.recordFile &&
         a.audio == b.audio && a.volume == b.volume && a.rate == b.rate &&
         a.driveDir == b.driveDir && a.stdoutConsole == b.stdoutConsole && a.scale == b.scale &&
         a.fullscreen == b.fullscreen && a.help == b.help && a.version == b.version;
}

}  // namespace
}  // namespace keldrav

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keldrav;
  std::vector<std::string> words{"keldrav"};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\0', start);
    if (end == std::string_view::npos)
      end = input.size();
    words.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& word : words)
    argv.push_back(word.c_str());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  const auto first = parseOptions(argc, argv.data());
  const auto second = parseOptions(argc, argv.data());
  require(first.started() == second.started(), "the same words parse the same way twice");
  if (!first) {
    require(first.error().status == 2, "a bad option is a usage error");
    require(!first.error().line.empty(), "the usage error says what is wrong");
    require(printableLine(first.error().line).find('\n') == std::string::npos,
            "the usage error is written as one line");
    require(first.error().line == second.error().line, "the same words fail the same way twice");
    return 0;
  }
  require(sameOptions(*first, *second), "the same words give the same options twice");
  if (first->rate)
    require(*first->rate > 0, "a rate paces at some bytes a second");
  require(first->volume <= 100, "the volume is a percentage");
  return 0;
}
