// SPDX-License-Identifier: GPL-2.0-or-later
// The streaming parser of key scripts: blanks, comments, quoted texts and words, a piece of the
// script at a time.
#include "host/script/key_script_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "host/script/key_tokens.h"
#include "pc/code_page_437.h"

namespace keldrav {

namespace {

bool isBlank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

// A character of a quoted text that is the press of its own code: printable ASCII but for the
// quote and the backslash.
bool isPlainTyped(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

// The bytes that end a word: blanks, line breaks and NUL.
constexpr std::array<bool, 256> kEndsWord = [] {
  std::array<bool, 256> ends{};
  for (const unsigned char byte : {'\0', ' ', '\t', '\n', '\r'})
    ends[byte] = true;
  return ends;
}();

bool endsWord(char character) {
  return kEndsWord[static_cast<unsigned char>(character)];
}

// A token as an error line quotes it: at most 40 bytes, each byte that is not printable ASCII
// written as \xNN, and "..." when it is cut.
std::string quotedToken(std::string_view token) {
  constexpr std::size_t kQuoted = 40;
  std::string out = "'";
  for (const char c : token.substr(0, kQuoted)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      out += escapedByte(byte);
    }
  }
  out += token.size() > kQuoted ? "'..." : "'";
  return out;
}

// A snapshot name names a file in the snapshot directory and nothing else.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name.size() <= kLongestSnapshotName && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos;
}

// The number of bytes of the UTF-8 sequence a byte begins; 1 for a byte that begins none, which
// the decoding then refuses.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

// Eight bytes as one number, the first the lowest, whatever the processor's byte order.
std::uint64_t littleEndianWord(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int at = 7; at >= 0; --at)
      swapped = swapped << 8 | static_cast<unsigned char>(bytes[at]);
    word = swapped;
  }
  return word;
}

// Eight bytes at a time: each test below sets the high bit of the bytes it finds. A borrow can
// set it in a byte above one that is found, never below, so the lowest bit set is exact.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = kEveryByte * 0x80;

// The bytes below a value of at most 0x80.
constexpr std::uint64_t bytesBelow(std::uint64_t word, std::uint8_t value) {
  return (word - kEveryByte * value) & ~word & kHighBits;
}

constexpr std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t value) {
  return bytesBelow(word ^ (kEveryByte * value), 1);
}

// The place of the first byte that a test found.
std::size_t firstFound(std::uint64_t found) {
  return static_cast<std::size_t>(std::countr_zero(found)) / 8;
}

// The end of a run of plain typed characters that begins at `at`, no further than limit.
inline const char* plainRunEnd(const char* at, const char* const limit) {
  for (; limit - at >= 8; at += 8) {
    const std::uint64_t word = littleEndianWord(at);
    // Adding one carries a byte from 0x7F up into the high bit, and a byte from 0xFF into the
    // next, which is above it.
    const std::uint64_t others = bytesBelow(word, 0x20) |
                                 (((word + kEveryByte) | word) & kHighBits) |
                                 bytesEqual(word, '"') | bytesEqual(word, '\\');
    if (others != 0)
      return at + firstFound(others);
  }
  while (at != limit && isPlainTyped(static_cast<unsigned char>(*at)))
    ++at;
  return at;
}

// The end of a word that begins at `at`, no further than limit.
inline const char* wordEnd(const char* at, const char* const limit) {
  for (; limit - at >= 8; at += 8) {
    // The bytes that end a word are among those up to the blank; a control character among
    // them is part of the word, and the bytes from it on are looked at one by one.
    if (const std::uint64_t low = bytesBelow(littleEndianWord(at), ' ' + 1)) {
      at += firstFound(low);
      break;
    }
  }
  while (at != limit && !endsWord(*at))
    ++at;
  return at;
}

// The end of a comment that runs on from `at`, no further than limit: a line break or a NUL.
inline const char* commentEnd(const char* at, const char* const limit) {
  const auto endsComment = [](char character) {
    return character == '\n' || character == '\r' || character == '\0';
  };
  while (limit - at >= 8) {
    // The bytes that end a comment are among those up to CR; a tab among them does not.
    const std::uint64_t low = bytesBelow(littleEndianWord(at), '\r' + 1);
    if (low == 0) {
      at += 8;
      continue;
    }
    at += firstFound(low);
    if (endsComment(*at))
      return at;
    ++at;
  }
  while (at != limit && !endsComment(*at))
    ++at;
  return at;
}

}  // namespace

void ScriptFingerprint::add(std::string_view bytes) {
  // Whole words are mixed in as they complete, each into the digest of its place among four,
  // so the digest does not depend on where the pieces end; the four mixes of four words in a
  // row do not wait for one another.
  const auto mix = [](std::uint64_t& digest, std::uint64_t word) {
    digest = std::rotl(digest ^ word, 23) * 0x9E3779B97F4A7C15u;
  };
  std::size_t partial = length_ % 8;
  std::uint64_t words = length_ / 8;  // the words before the one being filled
  length_ += bytes.size();
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  for (; partial != 0 && at != end; ++at) {
    pending_ |= std::uint64_t{static_cast<unsigned char>(*at)} << (8 * partial);
    if (++partial == 8) {
      mix(digests_[words++ % 4], pending_);
      pending_ = 0;
      partial = 0;
    }
  }
  for (; end - at >= 8 && words % 4 != 0; at += 8)
    mix(digests_[words++ % 4], littleEndianWord(at));
  auto [first, second, third, fourth] = digests_;
  for (; end - at >= 32; at += 32, words += 4) {
    mix(first, littleEndianWord(at));
    mix(second, littleEndianWord(at + 8));
    mix(third, littleEndianWord(at + 16));
    mix(fourth, littleEndianWord(at + 24));
  }
  digests_ = {first, second, third, fourth};
  for (; end - at >= 8; at += 8)
    mix(digests_[words++ % 4], littleEndianWord(at));
  for (unsigned shift = 0; at != end; ++at, shift += 8)
    pending_ |= std::uint64_t{static_cast<unsigned char>(*at)} << shift;
}

ScriptPieces textPieces(std::string_view text, std::uint64_t from) {
  if (from > text.size())
    from = text.size();
  return [rest = text.substr(static_cast<std::size_t>(from))]() mutable
         -> StartResult<std::string_view> { return std::exchange(rest, {}); };
}

KeyScriptParser::KeyScriptParser(ScriptPieces pieces, std::string origin, ScriptPlace from)
    : pieces_(std::move(pieces)),
      origin_(std::move(origin)),
      pieceOffset_(from.offset),
      line_(from.line),
      afterCarriageReturn_(from.afterCarriageReturn),
      inQuote_(from.inQuote),
      numLock_(from.numLock) {}

ScriptPlace KeyScriptParser::place() const {
  return {pieceOffset_ + static_cast<std::uint64_t>(at_ - pieceStart_), line_, afterCarriageReturn_,
          inQuote_, numLock_};
}

bool KeyScriptParser::refill() {
  while (at_ == end_) {
    if (ended_ || problem_)
      return false;
    StartResult<std::string_view> piece = pieces_();
    if (!piece) {
      problem_ = piece.error();
      return false;
    }
    pieceOffset_ += static_cast<std::uint64_t>(end_ - pieceStart_);
    pieceStart_ = at_ = end_ = nullptr;
    if (piece->empty()) {
      ended_ = true;
      if (expected_ && fingerprint_ != *expected_)
        problem_ = scriptChanged(origin_);
      return false;
    }
    fingerprint_.add(*piece);
    if (pieceOffset_ + piece->size() > kLongestScript) {
      problem_ = scriptError("the key script is longer than 1 GiB");
      return false;
    }
    if (expected_ && fingerprint_.length() > expected_->length()) {
      problem_ = scriptChanged(origin_);
      return false;
    }
    pieceStart_ = at_ = piece->data();
    end_ = at_ + piece->size();
  }
  return true;
}

StartError scriptChanged(const std::string& origin) {
  return usageError((origin.empty() ? "" : origin + ": ") +
                    "the key script changed after it was checked");
}

StartError KeyScriptParser::scriptError(const std::string& what) const {
  return usageError((origin_.empty() ? "" : origin_ + ": ") + what);
}

bool KeyScriptParser::fail(const std::string& what) {
  if (!problem_)
    problem_ = scriptError("key script line " + std::to_string(line_) + ": " + what);
  return false;
}

const ScriptEvent* KeyScriptParser::next() {
  for (;;) {
    if (at_ == end_ && !refill()) {
      if (inQuote_ && !problem_)
        fail("unclosed quoted text");
      return nullptr;
    }
    if (inQuote_) {
      // Most characters of a text are printable ASCII, each the press of its code.
      const auto byte = static_cast<unsigned char>(*at_);
      if (isPlainTyped(byte)) {
        ++at_;
        event_.kind = ScriptEvent::Kind::Press;
        event_.press = typedCharacterPresses()[byte];
        return &event_;
      }
      if (quotedCharacter())
        return &event_;
      if (problem_)
        return nullptr;
      continue;  // the text has ended
    }
    if (skippedSpace())
      continue;
    const char character = *at_;
    if (character == '"') {
      ++at_;
      afterCarriageReturn_ = false;
      inQuote_ = true;
    } else if (character == '\0') {
      fail("NUL byte in the script");
      return nullptr;
    } else if (wordEvent()) {
      return &event_;
    } else if (problem_) {
      return nullptr;
    }
  }
}

std::size_t KeyScriptParser::textRun(std::span<KeyPress> into) {
  const char* const run = at_;
  at_ = plainRunEnd(run, run + std::min(static_cast<std::size_t>(end_ - run), into.size()));
  const std::array<KeyPress, 256>& presses = typedCharacterPresses();
  const auto count = static_cast<std::size_t>(at_ - run);
  for (std::size_t at = 0; at != count; ++at)
    into[at] = presses[static_cast<unsigned char>(run[at])];
  return count;
}

std::size_t KeyScriptParser::skipTextRun() {
  const char* const run = at_;
  at_ = plainRunEnd(run, end_);
  return static_cast<std::size_t>(at_ - run);
}

// The blanks or the comment at hand skipped: false when the byte at hand begins neither.
inline bool KeyScriptParser::skippedSpace() {
  const char character = *at_;
  if (character == ' ') {
    // Most blanks are one space between two words.
    ++at_;
    afterCarriageReturn_ = false;
  } else if (isBlank(character)) {
    skipBlanks();
  } else if (character == '#') {
    skipComment();
  } else {
    return false;
  }
  return true;
}

// CR, LF and CR LF each end a line.
void KeyScriptParser::skipBlanks() {
  do {
    // The scans keep their place in a local, which the compiler holds in a register.
    const char* at = at_;
    for (; at != end_; ++at) {
      const char character = *at;
      if (character == '\n') {
        line_ += afterCarriageReturn_ ? 0 : 1;
        afterCarriageReturn_ = false;
      } else if (character == '\r') {
        ++line_;
        afterCarriageReturn_ = true;
      } else if (character == ' ' || character == '\t') {
        afterCarriageReturn_ = false;
      } else {
        break;
      }
    }
    at_ = at;
    if (at != end_)
      return;
  } while (refill());
}

// A comment runs to the end of its line; a NUL in it is left for the parse to refuse.
void KeyScriptParser::skipComment() {
  afterCarriageReturn_ = false;
  do {
    at_ = commentEnd(at_, end_);
    if (at_ != end_)
      return;
  } while (refill());
}

// One character of a quoted text as its press: true with the event; false for the closing
// quote, which ends the text, and at a problem.
bool KeyScriptParser::quotedCharacter() {
  afterCarriageReturn_ = false;
  const auto lead = static_cast<unsigned char>(*at_);
  if (lead == '"') {
    ++at_;
    inQuote_ = false;
    return false;
  }
  if (lead == '\n' || lead == '\r')
    return fail("unclosed quoted text");
  if (lead == '\0')
    return fail("NUL byte in the script");
  std::uint8_t code = lead;
  ++at_;
  if (lead == '\\') {
    // \" and \\ stand for the quote and the backslash; a backslash before anything else for
    // itself.
    if (at_ == end_ && !refill() && problem_)
      return false;
    if (at_ != end_ && (*at_ == '"' || *at_ == '\\'))
      code = static_cast<std::uint8_t>(*at_++);
  } else if (lead < 0x20 || lead == 0x7F) {
    return fail("character not in code page 437 in quoted text");
  } else if (lead >= 0x80) {
    std::array<char, 4> sequence{static_cast<char>(lead)};
    const std::size_t length = sequenceLength(lead);
    std::size_t count = 1;
    while (count < length) {
      if (at_ == end_ && !refill()) {
        if (problem_)
          return false;
        break;
      }
      const auto follow = static_cast<unsigned char>(*at_);
      if (follow < 0x80 || follow >= 0xC0)
        break;
      sequence[count++] = *at_++;
    }
    const std::optional<Utf8Character> decoded =
        firstUtf8Character(std::string_view(sequence.data(), count));
    if (!decoded || decoded->length != count)
      return fail("quoted text is not valid UTF-8");
    const std::optional<std::uint8_t> found = codeOfUnicode(decoded->character);
    if (!found)
      return fail("character not in code page 437 in quoted text");
    code = *found;
  }
  event_.kind = ScriptEvent::Kind::Press;
  event_.press = typedCharacterPresses()[code];
  return true;
}

// A word, up to a blank, a NUL or the end of the script. The view is valid until the parser
// reads on.
inline bool KeyScriptParser::word(std::string_view& out) {
  afterCarriageReturn_ = false;
  // Nearly every word ends within the piece at hand, and is taken where it is.
  const char* const start = at_;
  const bool longerThanAWord = static_cast<std::size_t>(end_ - start) > kLongestWord;
  const char* const ends = wordEnd(start, longerThanAWord ? start + kLongestWord : end_);
  if (ends == end_ || !endsWord(*ends))
    return cutWord(out);
  at_ = ends;
  out = std::string_view(start, static_cast<std::size_t>(ends - start));
  if (*ends == '\0')
    return fail("NUL byte in the script");
  return true;
}

// A word and its name. Nearly every word is short and ends within the piece at hand: its name
// is then made of the same reads of eight bytes that find its end.
inline bool KeyScriptParser::namedWord(std::string_view& out, WordName& name) {
  const char* const start = at_;
  if (static_cast<std::size_t>(end_ - start) > kLongestName) {
    const std::uint64_t first = littleEndianWord(start);
    const std::uint64_t second = littleEndianWord(start + 8);
    // Bytes up to the blank: the end of the word, or a control character that is part of it.
    const std::uint64_t firstLow = bytesBelow(first, ' ' + 1);
    const std::uint64_t secondLow = bytesBelow(second, ' ' + 1);
    const std::size_t length = firstLow != 0    ? firstFound(firstLow)
                               : secondLow != 0 ? 8 + firstFound(secondLow)
                                                : kLongestName + 1;
    if (length <= kLongestName && endsWord(start[length])) {
      const auto bytesBefore = [](std::size_t count) {
        return (std::uint64_t{1} << (8 * count)) - 1;
      };
      name = length < 8 ? WordName{first & bytesBefore(length), 0, length}
                        : WordName{first, second & bytesBefore(length - 8), length};
      afterCarriageReturn_ = false;
      at_ = start + length;
      out = std::string_view(start, length);
      if (*at_ == '\0')
        return fail("NUL byte in the script");
      return true;
    }
  }
  if (!word(out))
    return false;
  name = wordName(out);
  return true;
}

// A word cut by the end of a piece, or too long to be one.
bool KeyScriptParser::cutWord(std::string_view& out) {
  std::size_t gathered = 0;  // bytes put together from earlier pieces
  for (;;) {
    const char* const start = at_;
    const std::size_t room = kLongestWord + 1 - gathered;
    const char* const limit = static_cast<std::size_t>(end_ - at_) > room ? at_ + room : end_;
    at_ = wordEnd(at_, limit);
    const auto count = static_cast<std::size_t>(at_ - start);
    if (gathered + count > kLongestWord) {
      std::string token(wordBytes_.data(), gathered);
      token.append(start, count);
      return fail("token longer than " + std::to_string(kLongestWord) + " bytes " +
                  quotedToken(token));
    }
    if (at_ != end_) {
      if (gathered == 0) {
        out = std::string_view(start, count);
      } else {
        std::memcpy(wordBytes_.data() + gathered, start, count);
        out = std::string_view(wordBytes_.data(), gathered + count);
      }
      break;
    }
    std::memcpy(wordBytes_.data() + gathered, start, count);
    gathered += count;
    if (!refill()) {
      out = std::string_view(wordBytes_.data(), gathered);
      return !problem_;
    }
  }
  if (*at_ == '\0')
    return fail("NUL byte in the script");
  return true;
}

// A word token and its argument as the event: true with the event, false for NumLock (which
// only changes what follows) and at a problem.
inline bool KeyScriptParser::wordEvent() {
  std::string_view token;
  WordName name;
  if (!namedWord(token, name))
    return false;
  const WordToken* found = namedToken(name);
  if (found == nullptr) {
    const std::optional<KeyPress> press = keyByForm(token);
    if (!press)
      return fail("unknown token " + quotedToken(token));
    event_.kind = ScriptEvent::Kind::Press;
    event_.press = *press;
    return true;
  }
  switch (found->kind) {
    case WordToken::Kind::Press:
      event_.kind = ScriptEvent::Kind::Press;
      event_.press = found->press;
      return true;
    case WordToken::Kind::Keypad:
      event_.kind = ScriptEvent::Kind::Press;
      event_.press = numLock_ ? found->numLockPress : found->press;
      return true;
    case WordToken::Kind::NumLock:
      numLock_ = !numLock_;
      return false;
    case WordToken::Kind::Wait: {
      std::string_view text;
      if (!argument("wait", text))
        return false;
      const std::optional<int> count = wholeNumber(text);
      if (!count)
        return fail("wait needs a whole number, not " + quotedToken(text));
      event_.kind = ScriptEvent::Kind::Wait;
      event_.count = static_cast<unsigned>(*count);
      return true;
    }
    case WordToken::Kind::Snap: {
      std::string_view text;
      if (!argument("snap", text))
        return false;
      if (!isPlainFileName(text))
        return fail("snap needs a plain file name, not " + quotedToken(text));
      event_.kind = ScriptEvent::Kind::Snap;
      event_.name.assign(text);
      return true;
    }
  }
  return false;
}

// The word that follows wait or snap, past blanks and comments.
bool KeyScriptParser::argument(std::string_view token, std::string_view& out) {
  while ((at_ != end_ || refill()) && skippedSpace()) {
  }
  if (problem_)
    return false;
  if (at_ == end_ || *at_ == '"')
    return fail(std::string(token) + " needs an argument");
  return word(out);
}

StartResult<CheckedScript> checkKeyScript(KeyScriptParser& parser) {
  CheckedScript checked;
  std::uint64_t arriving = 0;  // presses since the last wait
  for (;;) {
    arriving += parser.skipTypedRun();
    const ScriptEvent* event = parser.next();
    if (event == nullptr)
      break;
    switch (event->kind) {
      case ScriptEvent::Kind::Press:
        ++arriving;
        break;
      case ScriptEvent::Kind::Wait:
        if (event->count > 0)
          arriving = 0;
        break;
      case ScriptEvent::Kind::Snap:
        checked.mostPressesBeforeASnapshot = std::max(checked.mostPressesBeforeASnapshot, arriving);
        break;
    }
  }
  if (parser.problem())
    return *parser.problem();
  checked.fingerprint = parser.fingerprint();
  return checked;
}

StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script) {
  return parseKeyScript(textPieces(script));
}

StartResult<std::vector<ScriptEvent>> parseKeyScript(ScriptPieces pieces) {
  KeyScriptParser parser(std::move(pieces));
  std::vector<ScriptEvent> events;
  while (const ScriptEvent* event = parser.next())
    events.push_back(*event);
  if (parser.problem())
    return *parser.problem();
  return events;
}

}  // namespace keldrav
