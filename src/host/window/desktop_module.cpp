// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop module's entry.
#include "host/window/desktop_module.h"

// Gives the loader one table of the module's functions; it is static, so the pointer outlives the
// call.
extern "C" const keldrav::DesktopModule* keldravDesktopModule() {
  static constexpr keldrav::DesktopModule module{keldrav::runInWindow, keldrav::openSoundCard,
                                                 keldrav::showProblemBox};
  return &module;
}
