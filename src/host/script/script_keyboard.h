// SPDX-License-Identifier: GPL-2.0-or-later
// The headless keyboard: a key script played into the keyboard buffer at the program's key
// checks. Once the script is used up and the buffer is empty, it reports the end of input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

  // Plays a checked script. A problem on the way (the script changed since it was checked)
  // ends the run with that problem (RunStop).
  ScriptKeyboard(const KeyScriptSource& script, Snapshot snapshot);

  KeyState checkKey(bool quiet) override;
  KeyPress takeKey() override;
  void discardKeys() override;

 private:
  // Moves the script on to its next wait: keys into the buffer, snapshots taken.
  void arrive();
  const ScriptEvent* nextEvent(KeyScriptParser& reading);
  // A key that arrived past a full queue, read again.
  KeyPress takeBeyondQueue();
  bool keysWaiting() const { return head_ != tail_ || beyondQueue_ > 0; }

  const KeyScriptSource& script_;
  Snapshot snapshot_;
  // One reading goes ahead to the next wait: keys arrive, snapshots are taken. The program
  // takes the keys from a queue of those that arrived. When more keys arrive together than the
  // queue holds, the reading stops at the full queue and goes on once it is empty; unless a
  // snapshot must be taken after them, when the reading goes on to it and the keys beyond the
  // queue are read again from where they begin once their turn comes.
  std::unique_ptr<KeyScriptParser> reading_;
  bool readsPastTheQueue_;
  bool arrivalOnHold_ = false;  // stopped at a full queue, before the next wait
  // Keys arrive only into an empty queue (while some wait to be taken, the reading is
  // stopped at a wait, at the end or at a full queue), so the queue fills from its front and
  // never wraps: the keys waiting are those from head_ to tail_.
  std::array<KeyPress, kQueuedPresses> queue_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  std::uint64_t beyondQueue_ = 0;             // keys arrived past a full queue, not yet taken
  ScriptPlace beyondQueueFrom_;               // where the first of them begins
  std::unique_ptr<KeyScriptParser> catchUp_;  // reading them again
  bool ended_ = false;
  unsigned emptyChecksToWait_ = 0;
};

}  // namespace keldrav
