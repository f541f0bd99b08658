// SPDX-License-Identifier: GPL-2.0-or-later
// The page's keyboard buffer and the browser's turns.
#include "host/web/web_keyboard.h"

#include "host/web/web_page.h"

namespace keldrav {

KeyState WebKeyboard::checkKey(bool quiet) {
  handOnQueued();
  // At most one queued key has been moved over by now, and a wait starts only if the buffer's own
  // count of empty checks asks for it.
  if (keys_.checkWaits(quiet)) {
    page::waitForKey();
    // The key that ended the wait may have gone to queued_, so it is moved before the buffer is
    // looked at.
    handOnQueued();
    keys_.waitEnded();
  } else {
    page::yieldIfDue();
    handOnQueued();
  }
  if (!keys_.empty())
    return KeyState::Waiting;
  caughtUp_ = true;
  return KeyState::Empty;
}

KeyPress WebKeyboard::takeKey() {
  return keys_.take();
}

void WebKeyboard::discardKeys() {
  keys_.clear();
}

void WebKeyboard::handOnQueued() {
  if (keys_.empty() && !queued_.empty()) {
    keys_.push(queued_.front());
    queued_.pop_front();
  }
}

void PageBell::ring() {
  page::bell();
}

void WebKeyboard::press(KeyPress key) {
  caughtUp_ = false;
  // This bypasses queued_, so a pressed key can overtake queued ones.
  if (!keys_.push(key))
    page::bell();
}

void WebKeyboard::queue(KeyPress key) {
  caughtUp_ = false;
  queued_.push_back(key);
}

KeyState TurnTakingKeys::checkKey(bool quiet) {
  page::yieldIfDue();
  return keys_.checkKey(quiet);
}

}  // namespace keldrav
