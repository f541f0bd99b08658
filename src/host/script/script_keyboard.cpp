// SPDX-License-Identifier: GPL-2.0-or-later
// The key script's timing: keys up to the next wait arrive together; a wait holds back what
// follows until that many key checks have found the buffer empty.
#include "host/script/script_keyboard.h"

#include <span>
#include <utility>

#include "host/process/run_stop.h"

namespace keldrav {

ScriptKeyboard::ScriptKeyboard(const KeyScriptSource& script, Snapshot snapshot)
    : script_(script),
      snapshot_(std::move(snapshot)),
      reading_(script.reading()),
      readsPastTheQueue_(script.checked().mostPressesBeforeASnapshot >= kQueuedPresses) {}

inline const ScriptEvent* ScriptKeyboard::nextEvent(KeyScriptParser& reading) {
  const ScriptEvent* event = reading.next();
  if (event == nullptr && reading.problem())
    throw RunStop{*reading.problem()};
  return event;
}

void ScriptKeyboard::arrive() {
  // Called with the queue empty: from its front, a queue's worth at most, up to the next wait.
  head_ = tail_ = 0;
  arrivalOnHold_ = false;
  while (emptyChecksToWait_ == 0 && !ended_) {
    const bool queueFull = tail_ == kQueuedPresses;
    if (queueFull && !readsPastTheQueue_) {
      arrivalOnHold_ = true;
      return;
    }
    // Where the first key beyond the queue begins, until there is one.
    if (queueFull && beyondQueue_ == 0)
      beyondQueueFrom_ = reading_->place();
    // The characters of a text arrive a run at a time.
    if (!queueFull) {
      if (const std::size_t typed =
              reading_->typedRun(std::span(queue_.data() + tail_, kQueuedPresses - tail_))) {
        tail_ += typed;
        continue;
      }
    } else if (const std::size_t typed = reading_->skipTypedRun()) {
      beyondQueue_ += typed;
      continue;
    }
    const ScriptEvent* event = nextEvent(*reading_);
    if (event == nullptr) {
      ended_ = true;
      break;
    }
    switch (event->kind) {
      case ScriptEvent::Kind::Press:
        if (!queueFull) {
          queue_[tail_++] = event->press;
        } else {
          ++beyondQueue_;
        }
        break;
      case ScriptEvent::Kind::Snap:
        snapshot_(event->name);
        break;
      case ScriptEvent::Kind::Wait:
        emptyChecksToWait_ = event->count;
        break;
    }
  }
}

KeyState ScriptKeyboard::checkKey(bool /*quiet*/) {
  // Nothing arrives while keys wait to be taken.
  if (head_ != tail_)
    return KeyState::Waiting;
  arrive();
  if (keysWaiting())
    return KeyState::Waiting;
  if (emptyChecksToWait_ > 0) {
    --emptyChecksToWait_;
    return KeyState::Empty;
  }
  return KeyState::EndOfInput;
}

KeyPress ScriptKeyboard::takeKey() {
  if (head_ != tail_)
    return queue_[head_++];
  return takeBeyondQueue();
}

KeyPress ScriptKeyboard::takeBeyondQueue() {
  if (beyondQueue_ == 0)
    return {};  // nothing arrived: the program takes only after a check found a key
  if (!catchUp_)
    catchUp_ = script_.reading(beyondQueueFrom_);
  for (;;) {
    const ScriptEvent* event = nextEvent(*catchUp_);
    if (event == nullptr)
      throw RunStop{scriptChanged(script_.origin())};
    if (event->kind == ScriptEvent::Kind::Press) {
      // The event lives in the reading: the press is taken before the reading may go.
      const KeyPress press = event->press;
      if (--beyondQueue_ == 0)
        catchUp_.reset();
      return press;
    }
  }
}

void ScriptKeyboard::discardKeys() {
  head_ = tail_ = 0;
  beyondQueue_ = 0;
  catchUp_.reset();
  // Keys that arrived and were not read yet go too, up to the next wait.
  while (arrivalOnHold_)
    arrive();
  head_ = tail_ = 0;
}

}  // namespace keldrav
