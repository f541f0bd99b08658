// SPDX-License-Identifier: GPL-2.0-or-later
// The program run on the host machine, and what stops it.
#include "host/run/program_run.h"

#include <utility>

#include "app/program_flow.h"
#include "host/process/end_request.h"
#include "pc/video_memory.h"

namespace keldrav {

// Joins the program to the host: the constructor installs the machine and then resets the video
// state, program() sets the keys and the bell before it starts the program, and untilStopped()
// turns two stop exceptions into a result.
ProgramRun::ProgramRun(HostMachine& host, const KeyScriptSource* script,
                       ScriptKeyboard::Snapshot snapshot)
    : host_(host) {
  installMachine(host_);
  resetVideoState();
  if (script != nullptr)
    scriptKeys_.emplace(*script, std::move(snapshot));
}

KeySource& ProgramRun::scriptKeys() {
  if (scriptKeys_)
    return *scriptKeys_;
  return noKeys_;
}

int ProgramRun::program(KeySource& keys, Bell& bell) {
  host_.useKeys(keys);
  host_.useBell(bell);
  return programMain();
}

StartResult<int> untilStopped(const std::function<StartResult<int>()>& run) {
  try {
    return run();
  } catch (const HostFailure& stop) {
    return stop.error;
  } catch (const TerminationRequested&) {
    return 0;  // the signal stays pending
  }
}

}  // namespace keldrav
