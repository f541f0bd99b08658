// keldrav in a web page: the program with the page's screen, keyboard, sound and drive C:, or
// with a key script (?keys=) as a headless run, its snapshots and status put on the page.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/program_flow.h"
#include "host/drive/dos_drive.h"
#include "host/machine/host_machine.h"
#include "host/picture/snapshot_text.h"
#include "host/process/run_stop.h"
#include "host/process/start_result.h"
#include "host/script/key_script.h"
#include "host/script/script_keyboard.h"
#include "host/web/web_audio.h"
#include "host/web/web_drive.h"
#include "host/web/web_keyboard.h"
#include "host/web/web_page.h"
#include "host/web_keys/web_keys.h"
#include "pc/video_memory.h"

namespace keldrav {
namespace {

// Where the page keeps drive C: (page.js mounts it).
constexpr const char* kDriveDirectory = "/drive";

WebKeyboard* pageKeyboard = nullptr;

// A reading of the page's key script from its start, a buffer at a time as from a file.
std::unique_ptr<KeyScriptParser> readScript(const std::string& text) {
  return std::make_unique<KeyScriptParser>(
      [&text, at = std::size_t{0}](std::span<char> buffer) mutable -> StartResult<std::size_t> {
        const std::size_t count = std::min(buffer.size(), text.size() - at);
        std::copy_n(text.data() + at, count, buffer.data());
        at += count;
        return count;
      });
}

// The script checked whole before anything runs, as a script file is: its first problem.
std::optional<StartError> scriptProblem(const std::string& text) {
  const auto reading = readScript(text);
  for (;;) {
    auto event = reading->next();
    if (!event)
      return event.error();
    if (!*event)
      return std::nullopt;
  }
}

int runPage() {
  const std::optional<std::string> scriptText = page::keyScript();
  if (scriptText) {
    if (auto problem = scriptProblem(*scriptText)) {
      page::scriptProblem(problem->line);
      return problem->status;
    }
  }

  DosDrive dosDrive(kDriveDirectory);
  WebDrive drive(dosDrive, page::drivePersists());
  HostMachine host(true, page::stdoutIsScreen());
  host.useFiles(drive);
  // A key script runs as a headless run does: no sound, each bell a line on the console.
  WebAudio audio;
  if (!scriptText)
    host.usePort(&audio);
  installMachine(host);
  resetVideoState();

  ScriptKeyboard scriptKeyboard(
      [&scriptText]() -> ScriptKeyboard::Events {
        if (!scriptText)
          return [] { return std::optional<ScriptEvent>(); };
        return [reading = std::shared_ptr<KeyScriptParser>(readScript(*scriptText))] {
          auto event = reading->next();
          if (!event)
            throw RunStop{event.error()};
          return std::move(*event);
        };
      },
      [](const std::string& name) { page::addSnapshot(name, textSnapshot(copyVideoState())); });
  TurnTakingKeys scriptKeys(scriptKeyboard);
  WebKeyboard keyboard;
  PageBell pageBell;
  BellLine bellLine;
  if (scriptText) {
    host.useKeys(scriptKeys);
    host.useBell(bellLine);
  } else {
    pageKeyboard = &keyboard;
    host.useKeys(keyboard);
    host.useBell(pageBell);
  }
  int status = 0;
  try {
    status = programMain();
  } catch (const RunStop& stop) {
    page::scriptProblem(stop.error.line);
    status = stop.error.status;
  }
  pageKeyboard = nullptr;
  host.finishStdout();
  return status;
}

}  // namespace
}  // namespace keldrav

extern "C" {

// A key event of the page; 1 when it became a key of the program, so the page keeps it from
// the browser.
EMSCRIPTEN_KEEPALIVE int keldrav_key(const char* code, const char* key, int modifiers) {
  if (keldrav::pageKeyboard == nullptr)
    return 0;
  const auto press = keldrav::pageKeyPress(code, key, modifiers);
  if (!press)
    return 0;
  keldrav::pageKeyboard->press(*press);
  return 1;
}

// A character typed as text (the page's text field, a phone's keyboard): 1 when it became a
// key of the program.
EMSCRIPTEN_KEEPALIVE int keldrav_type(const char* character) {
  if (keldrav::pageKeyboard == nullptr)
    return 0;
  const auto press = keldrav::typedKeyPress(character);
  if (!press)
    return 0;
  keldrav::pageKeyboard->press(*press);
  return 1;
}

// For automation: 1 once the program has taken every key typed so far and looked again.
EMSCRIPTEN_KEEPALIVE int keldrav_keys_taken() {
  return keldrav::pageKeyboard != nullptr && keldrav::pageKeyboard->caughtUp() ? 1 : 0;
}
}

int main() {
  const int status = keldrav::runPage();
  keldrav::page::ended(status);
  return status;
}
