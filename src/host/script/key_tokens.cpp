// SPDX-License-Identifier: GPL-2.0-or-later
// A key script's words: every named key, function key, Ctrl and Alt key, keypad key and
// command, with the press each gives.
#include "host/script/key_tokens.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "pc/pc_keys.h"

namespace keldrav {

namespace {

// The named keys and their places: from Left on also after Ctrl-, and Break only after it.
constexpr std::array<std::string_view, 16> kKeyNames{
    "Esc", "Enter", "Backspace", "Tab",  "Space", "Up",   "Down", "Ins",
    "Del", "Left",  "Right",     "Home", "End",   "PgUp", "PgDn", "Break"};
// Each place stands at the index its name has in kKeyNames, because heldKey finds the name and
// uses that index here. Reordering one array alone would give the wrong keys.
constexpr std::array<KeyPlace, 16> kKeyPlaces{
    scan::Esc,   scan::Enter, scan::Backspace, scan::Tab,   scan::Space,  place::Up,
    place::Down, place::Ins,  place::Del,      place::Left, place::Right, place::Home,
    place::End,  place::PgUp, place::PgDn,     place::Pause};
// The index of Left, so moving a name across it changes which names Ctrl- accepts.
constexpr std::size_t kFirstAfterCtrl = 9;
constexpr std::size_t kOnlyAfterCtrl = 15;

// The keypad's keys 0 to 9.
constexpr std::array<KeyPlace, 10> kKeypadDigits{scan::Ins,  scan::End,     scan::Down,  scan::PgDn,
                                                 scan::Left, scan::Keypad5, scan::Right, scan::Home,
                                                 scan::Up,   scan::PgUp};

// Passes an absent press on as no token, so a combination that keyPressAt has no press for makes
// the whole word unknown.
std::optional<WordToken> press(std::optional<KeyPress> key) {
  return key ? std::optional(WordToken{WordToken::Kind::Press, *key, {}}) : std::nullopt;
}

// key:CC:SS, any press by its character code and scan code in hexadecimal.
std::optional<WordToken> anyKey(std::string_view word) {
  // "key:", two digits, a colon and two digits make 9 characters. The size is tested first, so
  // word[6] and both substr calls stay within the word.
  if (word.size() != 9 || !word.starts_with("key:") || word[6] != ':')
    return std::nullopt;
  const std::optional<int> character = wholeNumber(word.substr(4, 2), 16);
  const std::optional<int> scanCode = wholeNumber(word.substr(7, 2), 16);
  if (!character || !scanCode)
    return std::nullopt;
  // Two hexadecimal digits reach 255 at most, so neither cast loses anything: key:1B:01 gives
  // character 27 and scan code 1.
  return press(
      KeyPress{static_cast<std::uint8_t>(*character), static_cast<std::uint8_t>(*scanCode)});
}

// A key after the modifiers its prefix names (none, Ctrl-, Alt-, Shift-): F1 to F12 with any
// of them, a letter with Ctrl or Alt, a digit with Alt, a named key as the table allows.
std::optional<WordToken> heldKey(std::string_view key, Modifiers held) {
  // A lone F is left to the letter branch, so Ctrl-F is a letter while Ctrl-F1 is a function key.
  if (key.size() > 1 && key[0] == 'F') {
    const std::optional<int> number = wholeNumber(key.substr(1));
    if (!number || *number < 1 || *number > 12)
      return std::nullopt;
    // F1 to F10 are counted up from scan::F1, so F4 is scan::F1 + 3; F11 and F12 do not follow on
    // and are named.
    const KeyPlace place = *number <= 10   ? static_cast<KeyPlace>(scan::F1 + *number - 1)
                           : *number == 11 ? scan::F11Key
                                           : scan::F12Key;
    return press(keyPressAt(place, held));
  }
  // Shift goes with function keys alone: Shift-Tab gives nothing.
  if (held.shift)
    return std::nullopt;
  const bool plain = !held.ctrl && !held.alt;
  if (key.size() == 1 && !plain) {
    const char c = key[0];
    const bool letter = c >= 'A' && c <= 'Z';
    if (!letter && !(held.alt && c >= '0' && c <= '9'))
      return std::nullopt;
    // The place is looked up by the small letter, so Ctrl-C asks for the place of 'c'. A script's
    // Ctrl-c has already been refused.
    const auto character = static_cast<std::uint8_t>(letter ? c - 'A' + 'a' : c);
    return press(keyPressAt(*placeOfCharacter(character), held));
  }
  const std::size_t at = static_cast<std::size_t>(
      std::find(kKeyNames.begin(), kKeyNames.end(), key) - kKeyNames.begin());
  // With no modifier every name but Break passes. Otherwise Ctrl must be held and the index be 9
  // or more: Ctrl-Left (9) and Ctrl-Break (15) pass, Ctrl-Up (5) and Alt-Left do not.
  if (at == kKeyNames.size() || (plain ? at == kOnlyAfterCtrl : !held.ctrl || at < kFirstAfterCtrl))
    return std::nullopt;
  return press(keyPressAt(kKeyPlaces[at], held));
}

}  // namespace

std::optional<WordToken> wordToken(std::string_view word) {
  if (word == "NumLock")
    return WordToken{WordToken::Kind::NumLock, {}, {}};
  if (word == "wait")
    return WordToken{WordToken::Kind::Wait, {}, {}};
  if (word == "snap")
    return WordToken{WordToken::Kind::Snap, {}, {}};
  // Built once, at the first call. Each digit keeps both its presses, because Num Lock's state is
  // not known from the word.
  static const std::array<WordToken, 10> keypad = [] {
    std::array<WordToken, 10> tokens;
    for (std::size_t digit = 0; digit < 10; ++digit)
      tokens[digit] = {WordToken::Kind::Keypad, *keyPressAt(kKeypadDigits[digit], {}),
                       *keyPressAt(kKeypadDigits[digit], {.numLock = true})};
    return tokens;
  }();
  if (word.size() == 3 && word.starts_with("Kp") && word[2] >= '0' && word[2] <= '9')
    return keypad[word[2] - '0'];
  if (std::optional<WordToken> any = anyKey(word))
    return any;
  // One prefix is taken off and heldKey knows none, so Ctrl-Alt-X gives nothing.
  for (const auto& [prefix, held] :
       {std::pair{std::string_view("Ctrl-"), Modifiers{.ctrl = true}},
        std::pair{std::string_view("Alt-"), Modifiers{.alt = true}},
        std::pair{std::string_view("Shift-"), Modifiers{.shift = true}}}) {
    if (word.starts_with(prefix))
      return heldKey(word.substr(prefix.size()), held);
  }
  return heldKey(word, {});
}

std::optional<int> wholeNumber(std::string_view text, int base) {
  unsigned value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // The whole text must be digits of the base, with no sign: 007 is 7, while 12x and -1 are
  // refused. 3000000000 fits an unsigned but not an int, hence the last test.
  if (text.empty() || error != std::errc() || stop != end ||
      value > static_cast<unsigned>(std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(value);
}

KeyPress typedPress(std::uint8_t code) {
  static const std::array<KeyPress, 256> presses = [] {
    std::array<KeyPress, 256> all{};
    for (int value = 0; value < 256; ++value) {
      const auto typed = static_cast<std::uint8_t>(value);
      const bool capital = value >= 'A' && value <= 'Z';
      // Guards the dereference below: a place is asked for just for letters and the blank. A
      // capital keeps its own character code but takes the small letter's scan code.
      const bool keyed = capital || (value >= 'a' && value <= 'z') || value == ' ';
      const auto plain = static_cast<std::uint8_t>(capital ? value - 'A' + 'a' : value);
      all[typed] = {typed, keyed ? scanCodeAt(*placeOfCharacter(plain)) : scan::None};
    }
    return all;
  }();
  return presses[code];
}

}  // namespace keldrav
