// SPDX-License-Identifier: GPL-2.0-or-later
// The raise of a run-time error.
#include "base/run_time_error.h"

namespace keldrav {

void raiseError(ErrorNumber number, Step step) {
  throw RunTimeError{number, step};
}

}  // namespace keldrav
