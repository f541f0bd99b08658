// The key script's timing: keys up to the next wait arrive together; a wait holds back what
// follows until that many key checks have found the buffer empty.
#include "host/script/script_keyboard.h"

#include <utility>

namespace keldrav {

ScriptKeyboard::ScriptKeyboard(Events events, Snapshot snapshot, BellOutput bellOutput)
    : events_(std::move(events)),
      snapshot_(std::move(snapshot)),
      bellOutput_(std::move(bellOutput)) {}

void ScriptKeyboard::arrive() {
  while (emptyChecksToWait_ == 0 && !ended_) {
    const std::optional<ScriptEvent> next = events_();
    if (!next) {
      ended_ = true;
      break;
    }
    const ScriptEvent& event = *next;
    switch (event.kind) {
      case ScriptEvent::Kind::Press:
        buffer_.push_back(event.press);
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
  if (!buffer_.empty())
    return KeyState::Waiting;
  if (emptyChecksToWait_ > 0) {
    --emptyChecksToWait_;
    return KeyState::Empty;
  }
  return KeyState::EndOfInput;
}

KeyPress ScriptKeyboard::takeKey() {
  const KeyPress press = buffer_.front();
  buffer_.pop_front();
  return press;
}

void ScriptKeyboard::discardKeys() {
  buffer_.clear();
}

void ScriptKeyboard::bell() {
  ++bells_;
  bellOutput_();
}

}  // namespace keldrav
