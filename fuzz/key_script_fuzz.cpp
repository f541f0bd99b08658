// Fuzz target of the key script parser: any bytes either parse or give one error line naming a
// line of the script; the events are as many as the bytes allow at most; a snapshot name is a
// plain file name; and a stream read a few bytes at a time gives exactly what the whole does.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/script/key_script.h"

namespace keldrav {
namespace {

using fuzz::require;

// The script read back in pieces of 1 to 8 bytes, their sizes taken from the script itself.
StartResult<std::vector<ScriptEvent>> parseInPieces(std::string_view script) {
  std::size_t at = 0;
  KeyScriptParser parser([&](std::span<char> into) -> StartResult<std::size_t> {
    const std::size_t piece =
        at < script.size() ? 1 + static_cast<unsigned char>(script[at]) % 8 : 0;
    const std::size_t count = std::min({piece, into.size(), script.size() - at});
    std::copy_n(script.data() + at, count, into.data());
    at += count;
    return count;
  });
  std::vector<ScriptEvent> events;
  for (;;) {
    auto event = parser.next();
    if (!event)
      return event.error();
    if (!*event)
      return events;
    events.push_back(std::move(**event));
  }
}

bool sameEvents(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(), [](const ScriptEvent& x, const ScriptEvent& y) {
        return x.kind == y.kind && x.press == y.press && x.count == y.count && x.name == y.name;
      });
}

void checkProblem(const StartError& error, std::string_view script) {
  require(error.status == 2, "a script problem is a usage error");
  require(error.line.find('\n') == std::string::npos, "the problem is one line");
  require(error.line.size() <= 300, "the problem quotes a short piece of the script");
  constexpr std::string_view kPrefix = "key script line ";
  require(error.line.starts_with(kPrefix), "the problem names a line");
  const std::size_t lines = std::count(script.begin(), script.end(), '\n') + 1;
  const std::string_view rest = std::string_view(error.line).substr(kPrefix.size());
  std::size_t number = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
    number = number * 10 + static_cast<std::size_t>(rest[digits++] - '0');
  require(digits > 0 && rest.substr(digits).starts_with(": "), "the line number is whole");
  require(number >= 1 && number <= lines, "the line named is a line of the script");
}

}  // namespace
}  // namespace keldrav

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keldrav;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const auto whole = parseKeyScript(script);
  const auto pieces = parseInPieces(script);
  require(whole.started() == pieces.started(), "pieces parse as the whole does");
  if (!whole) {
    checkProblem(whole.error(), script);
    require(whole.error().line == pieces.error().line, "pieces fail as the whole does");
    return 0;
  }
  require(sameEvents(*whole, *pieces), "pieces give the events the whole does");
  require(whole->size() <= size, "every event takes a byte of the script at least");
  for (const ScriptEvent& event : *whole) {
    if (event.kind != ScriptEvent::Kind::Snap)
      continue;
    const std::string& name = event.name;
    require(!name.empty() && name.size() <= kLongestSnapshotName, "a snapshot name has a length");
    require(name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
                name != "." && name != "..",
            "a snapshot name is a plain file name");
  }
  return 0;
}
