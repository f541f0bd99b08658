// SPDX-License-Identifier: GPL-2.0-or-later
// The host's keyboard buffer and its quiet checks.
#include "host/machine/key_buffer.h"

namespace keldrav {

// Keeps keys in order of arrival and counts the quiet checks in a row that found none, which tells
// the caller when to wait.
bool KeyBuffer::push(KeyPress key) {
  if (keys_.size() >= kSize)
    return false;
  keys_.push_back(key);
  return true;
}

KeyPress KeyBuffer::take() {
  if (keys_.empty())
    return {};
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyBuffer::checkWaits(bool quiet) {
  if (!quiet || !keys_.empty()) {
    quietEmptyChecks_ = 0;
    return false;
  }
  return ++quietEmptyChecks_ >= kQuietChecksBeforeWait;
}

void KeyBuffer::waitEnded() {
  // A wait that ended without a key keeps the count, so the next quiet check asks to wait again.
  if (!keys_.empty())
    quietEmptyChecks_ = 0;
}

}  // namespace keldrav
