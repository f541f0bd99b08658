// The key script's timing: keys up to the next wait arrive together; a wait holds back what
// follows until that many key checks have found the buffer empty.
#include "host/script/script_keyboard.h"

#include <utility>

namespace keldrav {

ScriptKeyboard::ScriptKeyboard(const Reading& script, Snapshot snapshot)
    : arrivals_(script()), takes_(script()), snapshot_(std::move(snapshot)) {}

void ScriptKeyboard::arrive() {
  while (emptyChecksToWait_ == 0 && !ended_) {
    const std::optional<ScriptEvent> next = arrivals_();
    if (!next) {
      ended_ = true;
      break;
    }
    const ScriptEvent& event = *next;
    switch (event.kind) {
      case ScriptEvent::Kind::Press:
        ++waiting_;
        break;
      case ScriptEvent::Kind::Snap:
        snapshot_(event.name);
        break;
      case ScriptEvent::Kind::Wait:
        emptyChecksToWait_ = event.count;
        break;
    }
  }
}

KeyState ScriptKeyboard::checkKey(bool /*quiet*/) {
  arrive();
  if (waiting_ > 0)
    return KeyState::Waiting;
  if (emptyChecksToWait_ > 0) {
    --emptyChecksToWait_;
    return KeyState::Empty;
  }
  return KeyState::EndOfInput;
}

KeyPress ScriptKeyboard::takeKey() {
  --waiting_;
  for (;;) {
    const std::optional<ScriptEvent> next = takes_();
    if (!next)
      return {};  // only a script cut short under the run ends behind its arrivals
    if (next->kind == ScriptEvent::Kind::Press)
      return next->press;
  }
}

void ScriptKeyboard::discardKeys() {
  while (waiting_ > 0)
    takeKey();
}

}  // namespace keldrav
