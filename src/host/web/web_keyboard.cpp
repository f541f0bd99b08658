// The page's keyboard buffer and the browser's turns.
#include "host/web/web_keyboard.h"

#include "host/web/web_page.h"

namespace keldrav {

namespace {

// After this many quiet checks in a row found nothing, the program waits for a key, looking
// again at least this often.
constexpr int kQuietChecksBeforeRest = 100;
constexpr int kRestMilliseconds = 250;

}  // namespace

KeyState WebKeyboard::checkKey(bool quiet) {
  if (quiet && keys_.empty()) {
    if (++quietEmptyChecks_ >= kQuietChecksBeforeRest)
      page::waitForKey(kRestMilliseconds);
    else
      page::yieldIfDue();
  } else {
    quietEmptyChecks_ = 0;
    page::yieldIfDue();
  }
  if (!keys_.empty())
    return KeyState::Waiting;
  caughtUp_ = true;
  return KeyState::Empty;
}

KeyPress WebKeyboard::takeKey() {
  if (keys_.empty())
    return {};
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

void WebKeyboard::discardKeys() {
  keys_.clear();
}

void PageBell::ring() {
  page::bell();
}

void WebKeyboard::press(KeyPress key) {
  caughtUp_ = false;
  if (keys_.size() < kBufferSize) {
    keys_.push_back(key);
    return;
  }
  page::bell();
}

KeyState TurnTakingKeys::checkKey(bool quiet) {
  page::yieldIfDue();
  return keys_.checkKey(quiet);
}

}  // namespace keldrav
