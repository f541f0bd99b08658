// Fuzz target of the key script parser: any bytes either parse or give one error line naming a
// line of the script; the events are as many as the bytes allow at most; a snapshot name is a
// plain file name; and a stream read a few bytes at a time gives exactly what the whole does.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/script/key_script_parser.h"

namespace keldrav {
namespace {

using fuzz::require;

// The script read back in pieces of 1 to 8 bytes, their sizes taken from the script itself.
StartResult<std::vector<ScriptEvent>> parseInPieces(std::string_view script) {
  std::size_t at = 0;
  KeyScriptParser parser([&]() -> StartResult<std::string_view> {
    const std::size_t piece =
        at < script.size() ? 1 + static_cast<unsigned char>(script[at]) % 8 : 0;
    const std::string_view bytes = script.substr(at, piece);
    at += bytes.size();
    return bytes;
  });
  std::vector<ScriptEvent> events;
  while (const ScriptEvent* event = parser.next())
    events.push_back(*event);
  if (parser.problem())
    return *parser.problem();
  return events;
}

// The lines of a script: CR, LF and CR LF each end one.
std::size_t lineCount(std::string_view script) {
  std::size_t lines = 1;
  for (std::size_t at = 0; at < script.size(); ++at) {
    if (script[at] == '\r' || (script[at] == '\n' && (at == 0 || script[at - 1] != '\r')))
      ++lines;
  }
  return lines;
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
  const std::size_t lines = lineCount(script);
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
  ScriptFingerprint wholeBytes;
  wholeBytes.add(script);
  ScriptFingerprint pieceBytes;
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = 1 + static_cast<unsigned char>(script[at]) % 13;
    pieceBytes.add(script.substr(at, piece));
    at += piece;
  }
  require(wholeBytes == pieceBytes, "a fingerprint does not depend on where the pieces end");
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
