// SPDX-License-Identifier: GPL-2.0-or-later
// The installed machine.
#include "pc/machine.h"

#include <cassert>

namespace keldrav {

namespace {
Machine* installedMachine = nullptr;
}

// Keeps only the address, so the installed object must outlive every later use through machine().
void installMachine(Machine& installed) {
  installedMachine = &installed;
}

Machine& machine() {
  assert(installedMachine != nullptr);
  return *installedMachine;
}

}  // namespace keldrav
