// SPDX-License-Identifier: GPL-2.0-or-later
// The parser of key scripts: blanks, comments, quoted texts and words.
#include "host/script/key_script_parser.h"

#include <algorithm>

#include "host/script/key_tokens.h"
#include "pc/code_page_437.h"

namespace keldrav {

namespace {

// A token as an error line quotes it: at most 40 bytes, each byte that is not printable ASCII
// written as \xNN, and "..." when it is cut.
std::string quotedToken(std::string_view token) {
  constexpr std::size_t kQuoted = 40;
  std::string out = "'";
  for (const char c : token.substr(0, kQuoted)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : escapedByte(byte);
  }
  return out + (token.size() > kQuoted ? "'..." : "'");
}

bool isBlank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

StartError scriptError(std::string_view origin, const std::string& what) {
  return usageError((origin.empty() ? "" : std::string(origin) + ": ") + what);
}

}  // namespace

KeyScriptParser::KeyScriptParser(std::string_view script, std::string_view origin)
    : script_(script), origin_(origin), end_(std::min(script.size(), kLongestScript)) {}

bool KeyScriptParser::fail(const std::string& what) {
  if (!problem_)
    problem_ = scriptError(origin_, "key script line " + std::to_string(line_) + ": " + what);
  return false;
}

const ScriptEvent* KeyScriptParser::next() {
  while (!problem_) {
    if (at_ == end_) {
      if (script_.size() > end_)
        problem_ = scriptError(origin_, "the key script is longer than 1 GiB");
      if (inQuote_)
        fail("unclosed quoted text");
      return nullptr;
    }
    if (inQuote_) {
      if (quotedCharacter())
        return &event_;
    } else if (script_[at_] == '"') {
      ++at_;
      inQuote_ = true;
    } else if (script_[at_] == '\0') {
      fail("NUL byte in the script");
    } else if (!skippedSpace() && wordEvent()) {
      return &event_;
    }
  }
  return nullptr;
}

// The blanks or the comment at hand skipped: false when the byte at hand begins neither. CR,
// LF and CR LF each end a line; a comment runs to the end of its line, and a NUL in it is left
// for the parse to refuse.
bool KeyScriptParser::skippedSpace() {
  const char character = script_[at_];
  if (character == '#') {
    while (at_ != end_ && script_[at_] != '\n' && script_[at_] != '\r' && script_[at_] != '\0')
      ++at_;
    return true;
  }
  if (!isBlank(character))
    return false;
  if (character == '\r' || (character == '\n' && (at_ == 0 || script_[at_ - 1] != '\r')))
    ++line_;
  ++at_;
  return true;
}

// One character of a quoted text as its press: true with the event; false for the closing
// quote, which ends the text, and at a problem.
bool KeyScriptParser::quotedCharacter() {
  const auto lead = static_cast<unsigned char>(script_[at_++]);
  std::uint8_t code = lead;
  if (lead == '"') {
    inQuote_ = false;
    return false;
  }
  if (lead == '\n' || lead == '\r')
    return fail("unclosed quoted text");
  if (lead == '\0')
    return fail("NUL byte in the script");
  if (lead == '\\') {
    // \" and \\ stand for the quote and the backslash; a backslash before anything else for
    // itself.
    if (at_ != end_ && (script_[at_] == '"' || script_[at_] == '\\'))
      code = static_cast<std::uint8_t>(script_[at_++]);
  } else if (lead < 0x20 || lead == 0x7F) {
    return fail("character not in code page 437 in quoted text");
  } else if (lead >= 0x80) {
    const std::optional<Utf8Character> decoded =
        firstUtf8Character(script_.substr(at_ - 1, std::min<std::size_t>(4, end_ - at_ + 1)));
    if (!decoded)
      return fail("quoted text is not valid UTF-8");
    at_ += decoded->length - 1;
    const std::optional<std::uint8_t> found = codeOfUnicode(decoded->character);
    if (!found)
      return fail("character not in code page 437 in quoted text");
    code = *found;
  }
  event_ = {ScriptEvent::Kind::Press, typedPress(code)};
  return true;
}

// A word, up to a blank, a NUL or the end of the script; a longer word than any token is
// refused at its first byte too many.
bool KeyScriptParser::word(std::string_view& out) {
  const std::size_t from = at_;
  const std::size_t limit = from + std::min(kLongestWord + 1, end_ - from);
  while (at_ != limit && !isBlank(script_[at_]) && script_[at_] != '\0')
    ++at_;
  out = script_.substr(from, at_ - from);
  if (out.size() > kLongestWord)
    return fail("token longer than " + std::to_string(kLongestWord) + " bytes " + quotedToken(out));
  if (at_ != end_ && script_[at_] == '\0')
    return fail("NUL byte in the script");
  return true;
}

// A word token and its argument as the event: true with the event, false for NumLock (which
// only changes what follows) and at a problem.
bool KeyScriptParser::wordEvent() {
  std::string_view text;
  if (!word(text))
    return false;
  const std::optional<WordToken> token = wordToken(text);
  if (!token)
    return fail("unknown token " + quotedToken(text));
  switch (token->kind) {
    case WordToken::Kind::NumLock:
      numLock_ = !numLock_;
      return false;
    case WordToken::Kind::Wait: {
      if (!argument("wait", text))
        return false;
      const std::optional<int> count = wholeNumber(text);
      if (!count)
        return fail("wait needs a whole number, not " + quotedToken(text));
      event_ = {ScriptEvent::Kind::Wait, {}, static_cast<unsigned>(*count)};
      return true;
    }
    case WordToken::Kind::Snap:
      if (!argument("snap", text))
        return false;
      // A snapshot name names a file in the snapshot directory and nothing else.
      if (text.size() > kLongestSnapshotName || text == "." || text == ".." ||
          text.find('/') != std::string_view::npos)
        return fail("snap needs a plain file name, not " + quotedToken(text));
      event_ = {ScriptEvent::Kind::Snap, {}, 0, text};
      return true;
    default:
      const bool keypad = token->kind == WordToken::Kind::Keypad && numLock_;
      event_ = {ScriptEvent::Kind::Press, keypad ? token->numLockPress : token->press};
      return true;
  }
}

// The word that follows wait or snap, past blanks and comments.
bool KeyScriptParser::argument(std::string_view token, std::string_view& out) {
  while (at_ != end_ && skippedSpace()) {
  }
  if (at_ == end_ || script_[at_] == '"')
    return fail(std::string(token) + " needs an argument");
  return word(out);
}

StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script) {
  KeyScriptParser parser(script);
  std::vector<ScriptEvent> events;
  while (const ScriptEvent* event = parser.next())
    events.push_back(*event);
  if (parser.problem())
    return *parser.problem();
  return events;
}

}  // namespace keldrav
