// SPDX-License-Identifier: GPL-2.0-or-later
// The key script's timing: keys up to the next wait arrive together; a wait holds back what
// follows until that many key checks have found the buffer empty.
#include "host/script/script_keyboard.h"

#include <utility>

namespace keldrav {

ScriptKeyboard::ScriptKeyboard(const KeyScriptSource& script, Snapshot snapshot)
    : script_(script), snapshot_(std::move(snapshot)), reading_(script.text()) {}

void ScriptKeyboard::arrive() {
  head_ = tail_ = 0;
  while (emptyChecksToWait_ == 0) {
    // Where the first key beyond a full queue begins, until there is one.
    if (tail_ == kQueuedPresses && keysBeyondQueue_ == 0)
      beyondQueue_ = reading_;
    if (tail_ == kQueuedPresses)
      keysBeyondQueue_ += reading_.skipTypedRun();
    const ScriptEvent* event = reading_.next();
    if (event == nullptr)
      break;
    if (event->kind == ScriptEvent::Kind::Press) {
      if (tail_ < kQueuedPresses) {
        queue_[tail_++] = event->press;
      } else {
        ++keysBeyondQueue_;
      }
    } else if (event->kind == ScriptEvent::Kind::Snap) {
      snapshot_(std::string(event->name));
    } else {
      emptyChecksToWait_ = event->count;
    }
  }
  script_.passed(beyondQueue_ ? beyondQueue_->offset() : reading_.offset());
}

void ScriptKeyboard::catchUp() {
  // The copy reads the same checked bytes as the reading ahead of it: its snapshots have been
  // taken, and it meets no wait of more than 0 checks before the last of the keys.
  head_ = tail_ = 0;
  for (const ScriptEvent* event;
       tail_ < kQueuedPresses && keysBeyondQueue_ > 0 && (event = beyondQueue_->next());) {
    if (event->kind == ScriptEvent::Kind::Press) {
      queue_[tail_++] = event->press;
      --keysBeyondQueue_;
    }
  }
  if (keysBeyondQueue_ == 0)
    beyondQueue_.reset();
}

KeyState ScriptKeyboard::checkKey(bool /*quiet*/) {
  // Nothing arrives while keys wait to be taken.
  if (head_ != tail_)
    return KeyState::Waiting;
  // A wait with nothing held back beyond the queue reads nothing: a play's pass waits for
  // its count alone.
  if (emptyChecksToWait_ > 0 && keysBeyondQueue_ == 0) {
    --emptyChecksToWait_;
    return KeyState::Empty;
  }
  keysBeyondQueue_ > 0 ? catchUp() : arrive();
  if (head_ != tail_)
    return KeyState::Waiting;
  if (emptyChecksToWait_ > 0) {
    --emptyChecksToWait_;
    return KeyState::Empty;
  }
  return KeyState::EndOfInput;
}

KeyPress ScriptKeyboard::takeKey() {
  // The program takes only after a check found a key.
  return head_ != tail_ ? queue_[head_++] : KeyPress{};
}

void ScriptKeyboard::discardKeys() {
  head_ = tail_ = 0;
  keysBeyondQueue_ = 0;
  beyondQueue_.reset();
}

}  // namespace keldrav
