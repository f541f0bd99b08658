// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav in a web page: the program with the page's screen, keyboard, sound and drive C:, or
// with a key script (?keys=) as a headless run, its snapshots and status put on the page.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/drive/dos_drive.h"
#include "host/machine/host_machine.h"
#include "host/picture/snapshot_text.h"
#include "host/process/start_result.h"
#include "host/run/file_loading.h"
#include "host/run/program_run.h"
#include "host/script/key_script_source.h"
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

// The page's key script (?keys=), checked whole before anything runs as a script file is;
// nothing without one.
StartResult<std::unique_ptr<KeyScriptText>> pageKeyScript() {
  std::optional<std::string> text = page::keyScript();
  if (!text)
    return std::unique_ptr<KeyScriptText>();
  return KeyScriptText::check(std::move(*text));
}

int runPage() {
  auto script = pageKeyScript();
  if (!script) {
    page::scriptProblem(script.error().line);
    return script.error().status;
  }

  DosDrive dosDrive(kDriveDirectory);
  WebDrive drive(dosDrive, kDriveDirectory, page::drivePersists());
  HostMachine host(true, page::stdoutIsScreen());
  host.useFiles(drive);
  // A file the page was opened for is loaded as `keldrav FILE` loads it, by the keys a person
  // would type; the sound hears nothing until they are taken.
  const std::optional<std::string> opened = page::fileToOpen();
  std::optional<FileToOpen> fileToOpen;
  if (opened)
    fileToOpen = FileToOpen{kDriveDirectory, *opened};
  // A key script runs as a headless run does: no sound, each bell a line on the console.
  WebAudio audio;
  const bool sounds = !*script;
  if (sounds && !fileToOpen)
    host.usePort(&audio);
  FileLoading loading(fileToOpen, host, true, [&] {
    if (sounds)
      host.usePort(&audio);
  });
  ProgramRun run(host, script->get(), [](const std::string& name) {
    page::addSnapshot(name, textSnapshot(copyVideoState()));
  });
  TurnTakingKeys scriptKeys(run.scriptKeys());
  WebKeyboard keyboard;
  PageBell pageBell;
  if (!run.scripted())
    pageKeyboard = &keyboard;
  const StartResult<int> ended = untilStopped([&]() -> StartResult<int> {
    return run.scripted() ? run.program(loading.keys(scriptKeys), run.scriptBell())
                          : run.program(loading.keys(keyboard), pageBell);
  });
  if (!ended)
    page::scriptProblem(ended.error().line);
  pageKeyboard = nullptr;
  host.finishStdout();
  return ended ? *ended : ended.error().status;
}

}  // namespace
}  // namespace keldrav

extern "C" {

// A key event of the page; 1 when it became a key of the program, so the page keeps it from
// the browser. queued: a press of the page's keypad, queued rather than lost to a full buffer.
EMSCRIPTEN_KEEPALIVE int keldrav_key(const char* code, const char* key, int modifiers, int queued) {
  if (keldrav::pageKeyboard == nullptr)
    return 0;
  const auto press = keldrav::pageKeyPress(code, key, modifiers);
  if (!press)
    return 0;
  if (queued != 0)
    keldrav::pageKeyboard->queue(*press);
  else
    keldrav::pageKeyboard->press(*press);
  return 1;
}

// A character typed as text (the page's text field, a phone's keyboard), queued: 1 when it
// became a key of the program.
EMSCRIPTEN_KEEPALIVE int keldrav_type(const char* character) {
  if (keldrav::pageKeyboard == nullptr)
    return 0;
  const auto press = keldrav::typedKeyPress(character);
  if (!press)
    return 0;
  keldrav::pageKeyboard->queue(*press);
  return 1;
}

// For automation: the text of the screen as a snapshot gives it.
EMSCRIPTEN_KEEPALIVE const char* keldrav_screen_text() {
  static std::string text;
  text = keldrav::textSnapshot(keldrav::copyVideoState());
  return text.c_str();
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
