// SPDX-License-Identifier: GPL-2.0-or-later
// The keys the host types, written as a key script would write them.
#include "host/run/typed_keys.h"

#include <string>
#include <utility>

#include "host/script/key_script_parser.h"

namespace keldrav {

std::vector<KeyPress> keysToLoad(std::string_view name) {
  // A DOS name holds neither a quotation mark nor a backslash, so it goes between quotes as it
  // is.
  const std::string script = "Enter Esc Esc \"c\" Enter \"" + std::string(name) + "\" Enter";
  std::vector<KeyPress> keys;
  if (auto events = parseKeyScript(script)) {
    for (const ScriptEvent& event : *events)
      keys.push_back(event.press);
  }
  return keys;
}

TypedKeys::TypedKeys(std::vector<KeyPress> keys, KeySource& keyboard, std::function<void()> typed)
    : keys_(std::move(keys)), keyboard_(keyboard), typed_(std::move(typed)) {
  if (keys_.empty())
    usedUp();
}

KeyState TypedKeys::checkKey(bool quiet) {
  if (next_ < keys_.size())
    return KeyState::Waiting;
  return keyboard_.checkKey(quiet);
}

KeyPress TypedKeys::takeKey() {
  if (next_ >= keys_.size())
    return keyboard_.takeKey();
  const KeyPress key = keys_[next_++];
  if (next_ == keys_.size())
    usedUp();
  return key;
}

void TypedKeys::discardKeys() {
  if (next_ < keys_.size()) {
    next_ = keys_.size();
    usedUp();
  }
  keyboard_.discardKeys();
}

void TypedKeys::usedUp() {
  if (typed_)
    std::exchange(typed_, nullptr)();
}

}  // namespace keldrav
