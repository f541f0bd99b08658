// SPDX-License-Identifier: GPL-2.0-or-later
// The headless keyboard: a key script played into the keyboard buffer at the program's key
// checks. Once the script is used up and the buffer is empty, it reports the end of input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/machine/key_source.h"
#include "host/script/key_script_parser.h"
#include "host/script/key_script_source.h"

namespace keldrav {

class ScriptKeyboard : public KeySource {
 public:
  using Snapshot = std::function<void(const std::string& name)>;

  // Presses that have arrived and wait to be taken, held in memory at most.
  static constexpr std::size_t kQueuedPresses = 4096;

  // Plays a checked script, which must outlive the keyboard.
  ScriptKeyboard(const KeyScriptSource& script, Snapshot snapshot);

  KeyState checkKey(bool quiet) override;
  KeyPress takeKey() override;
  void discardKeys() override;

 private:
  // Moves the script on to its next wait: keys into the queue, snapshots taken.
  void arrive();
  // Fills the queue with keys that arrived beyond it, read again.
  void catchUp();

  const KeyScriptSource& script_;
  Snapshot snapshot_;
  // One reading goes ahead to the next wait: keys arrive, snapshots are taken. The program
  // takes the keys from a queue of those that arrived; the keys that arrive beyond a full
  // queue are counted, and a copy of the reading made where they begin reads them again once
  // the queue is empty.
  KeyScriptParser reading_;
  std::optional<KeyScriptParser> beyondQueue_;
  std::uint64_t keysBeyondQueue_ = 0;
  // Keys come only into an empty queue, so it fills from its front and never wraps: the keys
  // waiting are those from head_ to tail_.
  std::array<KeyPress, kQueuedPresses> queue_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  unsigned emptyChecksToWait_ = 0;
};

}  // namespace keldrav
