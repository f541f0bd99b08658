// SPDX-License-Identifier: GPL-2.0-or-later
// Keys the host types for the user before the keyboard's own: to load a signal file named on
// the command line, the keys a person presses from the title to the load screen's answer.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "host/machine/key_source.h"
#include "pc/machine.h"

namespace keldrav {

// The keys that load the file of this name (UTF-8, a DOS name) from the title on: any key past
// the title, Esc out of drawing, Esc out of playing, C and Enter at the menu, then the name and
// Enter at the load screen. The program plays the file at once after them.
std::vector<KeyPress> keysToLoad(std::string_view name);

// The typed keys, taken in order before any of the keyboard's; the keyboard behind them as
// it is once they are used up. typed is called when the last of them has been taken.
class TypedKeys final : public KeySource {
 public:
  TypedKeys(std::vector<KeyPress> keys, KeySource& keyboard, std::function<void()> typed);

  KeyState checkKey(bool quiet) override;
  KeyPress takeKey() override;
  void discardKeys() override;

 private:
  void usedUp();

  std::vector<KeyPress> keys_;
  std::size_t next_ = 0;
  KeySource& keyboard_;
  std::function<void()> typed_;
};

}  // namespace keldrav
