// SPDX-License-Identifier: GPL-2.0-or-later
// Where the host's keys come from: the window's keyboard, the page's or a key script.
#pragma once

#include "pc/machine.h"

namespace keldrav {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // One key check of the program. quiet: nothing was written to the screen or the port
  // since the previous check, so a waiting program may be put to sleep briefly.
  virtual KeyState checkKey(bool quiet) = 0;
  virtual KeyPress takeKey() = 0;
  virtual void discardKeys() = 0;
};

}  // namespace keldrav
