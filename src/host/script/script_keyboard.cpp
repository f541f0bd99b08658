// SPDX-License-Identifier: GPL-2.0-or-later
// The key script's timing: keys up to the next wait arrive together; a wait holds back what
// follows until that many key checks have found the buffer empty.
#include "host/script/script_keyboard.h"

#include <algorithm>
#include <span>
#include <utility>

namespace keldrav {

ScriptKeyboard::ScriptKeyboard(const KeyScriptSource& script, Snapshot snapshot)
    : script_(script), snapshot_(std::move(snapshot)), reading_(script.text(), script.origin()) {}

void ScriptKeyboard::arrive() {
  head_ = tail_ = 0;
  while (emptyChecksToWait_ == 0 && !ended_) {
    if (tail_ == kQueuedPresses) {
      if (keysBeyondQueue_ == 0)
        beyondQueue_ = reading_;
      keysBeyondQueue_ += reading_.skipTypedRun();
    } else if (const std::size_t typed =
                   reading_.typedRun(std::span(queue_.data() + tail_, kQueuedPresses - tail_))) {
      tail_ += typed;  // the characters of a text arrive a run at a time
      continue;
    }
    const ScriptEvent* event = reading_.next();
    if (event == nullptr) {
      ended_ = true;
    } else if (event->kind == ScriptEvent::Kind::Press) {
      if (tail_ < kQueuedPresses) {
        queue_[tail_++] = event->press;
      } else {
        ++keysBeyondQueue_;
      }
    } else if (event->kind == ScriptEvent::Kind::Snap) {
      snapshot_(event->name);
    } else {
      emptyChecksToWait_ = event->count;
    }
  }
  givePassedBytesBack();
}

void ScriptKeyboard::catchUp() {
  // The copy reads the same checked bytes as the reading ahead of it; its snapshots have been
  // taken, and its waits hold nothing back (none of more than 0 checks comes before the keys'
  // end).
  head_ = tail_ = 0;
  while (tail_ < kQueuedPresses && keysBeyondQueue_ > 0) {
    const std::size_t room = std::min<std::uint64_t>(kQueuedPresses - tail_, keysBeyondQueue_);
    std::size_t typed = beyondQueue_->typedRun(std::span(queue_.data() + tail_, room));
    if (typed == 0) {
      const ScriptEvent* event = beyondQueue_->next();
      if (event == nullptr)
        break;
      if (event->kind != ScriptEvent::Kind::Press)
        continue;
      queue_[tail_] = event->press;
      typed = 1;
    }
    tail_ += typed;
    keysBeyondQueue_ -= typed;
  }
  if (keysBeyondQueue_ == 0)
    beyondQueue_.reset();
  givePassedBytesBack();
}

void ScriptKeyboard::givePassedBytesBack() const {
  script_.passed(beyondQueue_ ? beyondQueue_->offset() : reading_.offset());
}

KeyState ScriptKeyboard::checkKey(bool /*quiet*/) {
  // Nothing arrives while keys wait to be taken.
  if (head_ != tail_)
    return KeyState::Waiting;
  if (keysBeyondQueue_ > 0) {
    catchUp();
  } else {
    arrive();
  }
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
