// The headless keyboard: a key script played into the keyboard buffer at the program's key
// checks. Once the script is used up and the buffer is empty, it reports the end of input.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/machine/key_source.h"
#include "host/script/key_script.h"

namespace keldrav {

class ScriptKeyboard : public KeySource {
 public:
  // The script's next event, nothing at its end; read only as the keys are needed.
  using Events = std::function<std::optional<ScriptEvent>()>;
  // A new reading of the script from its start.
  using Reading = std::function<Events()>;
  using Snapshot = std::function<void(const std::string& name)>;

  ScriptKeyboard(const Reading& script, Snapshot snapshot);

  KeyState checkKey(bool quiet) override;
  KeyPress takeKey() override;
  void discardKeys() override;

 private:
  // Moves the script on to its next wait: keys into the buffer, snapshots taken.
  void arrive();

  // Two readings of the script keep its memory the same however many keys arrive at once:
  // one goes ahead to the next wait (keys arrive, snapshots are taken), the other follows
  // behind with the keys the program takes.
  Events arrivals_;
  Events takes_;
  bool ended_ = false;
  std::uint64_t waiting_ = 0;  // keys arrived and not yet taken
  unsigned emptyChecksToWait_ = 0;
  Snapshot snapshot_;
};

}  // namespace keldrav
