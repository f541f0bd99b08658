// Key scripts: a text file of key tokens, waits and snapshots that stands in for the keyboard
// in headless runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/machine/start_result.h"
#include "pc/machine.h"

namespace keldrav {

struct ScriptEvent {
  enum class Kind { Press, Wait, Snap };
  Kind kind = Kind::Press;
  KeyPress press;      // Press
  unsigned count = 0;  // Wait: key checks that must find nothing
  std::string name;    // Snap: the snapshot's name
};

// The events of a script, or one line naming what does not parse (with its line number).
StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script);

}  // namespace keldrav
