// SPDX-License-Identifier: GPL-2.0-or-later
// One way to run the program, shared by keldrav's entry and the page's: the machine put in
// place with a fresh screen; the keys of a key script when there is one, each bell then a line
// on the console, or the host's own keys and bell; and a stop of the run caught as its error.
#pragma once

#include <functional>
#include <optional>

#include "host/machine/bell.h"
#include "host/machine/host_machine.h"
#include "host/machine/key_source.h"
#include "host/process/start_result.h"
#include "host/script/key_script_source.h"
#include "host/script/script_keyboard.h"

namespace keldrav {

class ProgramRun {
 public:
  // script: the checked key script that types the keys, or nothing; snapshot takes each of
  // its snapshots.
  ProgramRun(HostMachine& host, const KeyScriptSource* script, ScriptKeyboard::Snapshot snapshot);

  bool scripted() const { return scriptKeys_.has_value(); }
  // The script's keys; without a script, keys used up from the start, as a redirected input
  // that has ended.
  KeySource& scriptKeys();
  // The bell of a run that has no sound of its own: a line on the console.
  Bell& scriptBell() { return bellLine_; }

  // The program on these keys and this bell: its exit status.
  int program(KeySource& keys, Bell& bell);

 private:
  class NoKeys final : public KeySource {
   public:
    KeyState checkKey(bool /*quiet*/) override { return KeyState::EndOfInput; }
    KeyPress takeKey() override { return {}; }
    void discardKeys() override {}
  };

  HostMachine& host_;
  std::optional<ScriptKeyboard> scriptKeys_;
  NoKeys noKeys_;
  BellLine bellLine_;
};

// A run to its end: the program's exit status; or the error that stopped it (a snapshot that
// could not be written, a script that changed under the run), or the run's own failure to
// start; or 0 after a termination signal, by which the entry then ends the process.
StartResult<int> untilStopped(const std::function<StartResult<int>()>& run);

}  // namespace keldrav
