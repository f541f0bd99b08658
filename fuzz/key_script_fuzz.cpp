// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target of the key script parser: any bytes either parse or give one error line naming a
// line of the script; the events are as many as the bytes allow at most; a snapshot name is a
// plain file name; and the keyboard plays exactly the events the parse gives.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/script/key_script_parser.h"
#include "host/script/key_script_source.h"
#include "host/script/script_keyboard.h"

namespace keldrav {
namespace {

using fuzz::require;

// The lines of a script: CR, LF and CR LF each end one.
std::size_t lineCount(std::string_view script) {
  std::size_t lines = 1;
  for (std::size_t at = 0; at < script.size(); ++at) {
    if (script[at] == '\r' || (script[at] == '\n' && (at == 0 || script[at - 1] != '\r')))
      ++lines;
  }
  return lines;
}

// The keyboard plays the script's presses in their order, with its snapshots among them, and
// nothing else; the empty checks of its waits are counted, not compared.
void checkPlayed(std::string_view script, const std::vector<ScriptEvent>& events) {
  std::uint64_t waits = 0;
  std::vector<std::string> expected;
  for (const ScriptEvent& event : events) {
    waits += event.kind == ScriptEvent::Kind::Wait ? event.count : 0;
    if (event.kind == ScriptEvent::Kind::Press)
      expected.push_back(std::string(1, static_cast<char>(event.press.character)) +
                         static_cast<char>(event.press.scan));
    if (event.kind == ScriptEvent::Kind::Snap)
      expected.push_back("snap " + std::string(event.name));
  }
  if (waits > 100'000)
    return;  // a long wait is only slow
  auto checked = KeyScriptText::check(std::string(script));
  require(checked.started(), "a script that parses passes the check");
  std::vector<std::string> played;
  ScriptKeyboard keyboard(**checked,
                          [&played](const std::string& name) { played.push_back("snap " + name); });
  for (std::uint64_t checks = 0; checks <= events.size() + waits; ++checks) {
    const KeyState state = keyboard.checkKey(false);
    if (state == KeyState::EndOfInput)
      break;
    if (state == KeyState::Waiting) {
      const KeyPress press = keyboard.takeKey();
      played.push_back(std::string(1, static_cast<char>(press.character)) +
                       static_cast<char>(press.scan));
    }
  }
  require(keyboard.checkKey(false) == KeyState::EndOfInput, "the keyboard ends with the script");
  // Snapshots are taken as their keys arrive, before the program takes them: compare the
  // presses in order, and the snapshots in order.
  const auto only = [](const std::vector<std::string>& all, bool snaps) {
    std::vector<std::string> kept;
    for (const std::string& item : all) {
      if (item.starts_with("snap ") == snaps && (snaps || item.size() == 2))
        kept.push_back(item);
    }
    return kept;
  };
  require(only(played, false) == only(expected, false), "the keyboard gives the script's presses");
  require(only(played, true) == only(expected, true), "the keyboard takes the script's snapshots");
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
  if (!whole) {
    checkProblem(whole.error(), script);
    require(!KeyScriptText::check(std::string(script)), "a script that does not parse fails");
    return 0;
  }
  require(whole->size() <= size, "every event takes a byte of the script at least");
  checkPlayed(script, *whole);
  for (const ScriptEvent& event : *whole) {
    if (event.kind != ScriptEvent::Kind::Snap)
      continue;
    const std::string_view name = event.name;
    require(!name.empty() && name.size() <= kLongestSnapshotName, "a snapshot name has a length");
    require(name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
                name != "." && name != "..",
            "a snapshot name is a plain file name");
  }
  return 0;
}
