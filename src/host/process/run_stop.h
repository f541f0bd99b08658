// SPDX-License-Identifier: GPL-2.0-or-later
// A part of the host that cannot go on once the program runs (a snapshot that cannot be
// written, a key script that changed under the run) ends the run at once: this is thrown
// through the program to the entry, which writes the line and ends with the status.
#pragma once

#include <string>

#include "host/process/start_result.h"

namespace keldrav {

struct RunStop {
  StartError error;
};

}  // namespace keldrav
