// SPDX-License-Identifier: GPL-2.0-or-later
// The line input: the prompt and "? ", the editor of one answer line on the screen, and the
// answer taken out of the line.
#include "console/line_input.h"

#include <algorithm>
#include <cstdint>

#include "base/program_end.h"
#include "console/key_poll.h"
#include "console/screen.h"
#include "pc/machine.h"
#include "pc/pc_keys.h"
#include "pc/system_output.h"
#include "pc/video_memory.h"

namespace keldrav {

namespace {

constexpr std::size_t kMaxLineLength = 255;

bool isWordCharacter(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
         (character >= '0' && character <= '9');
}

// One answer line being edited, and where on the screen it stands.
class AnswerLine {
 public:
  explicit AnswerLine(Step step) : step_(step) {
    VideoAccess video;
    // A prompt that filled its row leaves the cursor past the edge; the line starts below.
    if (video->cursorColumn > video->columns())
      lineBreak();
    startRow_ = video->cursorRow;
    startColumn_ = video->cursorColumn;
    width_ = video->columns();
  }

  std::string edit() {
    for (;;) {
      const Key key = nextKey();
      const Edit edit = editOf(key);
      if (edit == Edit::Accept)
        return text_;
      perform(edit, key.code);
    }
  }

 private:
  // Waits for the next key that means something, with the cursor mark shown meanwhile.
  Key nextKey() {
    if (!machine().stdinIsConsole()) {
      const std::optional<std::uint8_t> byte = machine().readStdinByte();
      if (!byte)
        raiseError(ErrorNumber::InputPastEndOfFile, step_);
      return {Key::Kind::Character, *byte};
    }
    showMark(true);
    for (;;) {
      const Key key = readKey();
      switch (key.kind) {
        case Key::Kind::None:
          continue;
        case Key::Kind::EndOfInput:
          showMark(false);
          raiseError(ErrorNumber::InputPastEndOfFile, step_);
        case Key::Kind::Shutdown:
          showMark(false);
          throw ProgramEnd{0, false};
        case Key::Kind::Character:
        case Key::Kind::Extended:
        case Key::Kind::Break:
          showMark(false);
          return key;
      }
    }
  }

  // What a key does to the line. Many keys share an edit: a Ctrl letter and a cursor key.
  enum class Edit {
    Accept,
    Type,
    Backspace,
    Delete,
    EraseLine,
    EraseToEnd,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    Tab,
    SwitchInsert,
    InsertOff,
    Nothing,
    Bell,
    Break,
  };

  // nextKey gives characters, extended keys and Ctrl-Break only.
  static Edit editOf(const Key& key) {
    if (key.kind == Key::Kind::Break)
      return Edit::Break;
    return key.kind == Key::Kind::Extended ? editOfScan(key.code) : editOfCharacter(key.code);
  }

  static Edit editOfCharacter(std::uint8_t code) {
    using charCode::ctrl;
    switch (code) {
      case charCode::Enter:
        return Edit::Accept;
      case ctrl('C'):
        return Edit::Break;
      case charCode::Backspace:
        return Edit::Backspace;
      case charCode::Esc:
      case ctrl('U'):
        return Edit::EraseLine;
      case ctrl('E'):
        return Edit::EraseToEnd;
      case ctrl(']'):
        return Edit::Left;
      case ctrl('\\'):
        return Edit::Right;
      case ctrl('K'):
        return Edit::Home;
      case ctrl('N'):
        return Edit::End;
      case ctrl('F'):
        return Edit::WordRight;
      case ctrl('B'):
        return Edit::WordLeft;
      case charCode::Tab:
        return Edit::Tab;
      case ctrl('R'):
        return Edit::SwitchInsert;
      case ctrl('J'):
        return Edit::InsertOff;
      case ctrl('T'):
        return Edit::Nothing;  // no function key carries a text here: no label line to show
      case ctrl('G'):
      case ctrl('L'):
      case ctrl('^'):
      case ctrl('_'):
        return Edit::Bell;
      default:
        return Edit::Type;
    }
  }

  static Edit editOfScan(std::uint8_t code) {
    if ((code >= scan::F1 && code <= scan::F10) || code == scan::F11 || code == scan::F12)
      return Edit::Nothing;
    switch (code) {
      case scan::Home:
        return Edit::Home;
      case scan::End:
        return Edit::End;
      case scan::Left:
        return Edit::Left;
      case scan::Right:
        return Edit::Right;
      case scan::Ins:
        return Edit::SwitchInsert;
      case scan::Del:
        return Edit::Delete;
      case scan::CtrlLeft:
        return Edit::WordLeft;
      case scan::CtrlRight:
        return Edit::WordRight;
      case scan::CtrlEnd:
        return Edit::EraseToEnd;
      default:
        return Edit::Bell;  // the other keys the reader knows: Up, Down, Alt keys and the like
    }
  }

  // Typed characters, Backspace, Del, Tab and Ctrl-T leave insert mode as it is; the keys
  // that move the cursor or erase switch it off.
  void perform(Edit edit, std::uint8_t code) {
    switch (edit) {
      case Edit::Type:
        type(static_cast<char>(code));
        return;
      case Edit::Backspace:
        backspace();
        return;
      case Edit::Delete:
        if (cursor_ < text_.size())
          remove(cursor_);
        return;
      case Edit::Tab:
        tab();
        return;
      case Edit::SwitchInsert:
        insert_ = !insert_;
        return;
      case Edit::Nothing:
        return;
      case Edit::Bell:
        machine().bell();
        return;
      case Edit::Break:
        breakOff();
      default:
        break;
    }
    insert_ = false;
    switch (edit) {
      case Edit::EraseLine:
        erase(0);
        return;
      case Edit::EraseToEnd:
        erase(cursor_);
        return;
      case Edit::Left:
        left();
        return;
      case Edit::Right:
        right();
        return;
      case Edit::Home:
        moveTo(0);
        return;
      case Edit::End:
        moveTo(text_.size());
        return;
      case Edit::WordLeft:
        wordLeft();
        return;
      case Edit::WordRight:
        wordRight();
        return;
      default:
        return;  // Ctrl-J: nothing but insert mode off
    }
  }

  // A typed character: replaces the one under the cursor or, in insert mode and at the end,
  // makes the line longer, which it may not beyond 255 characters.
  bool type(char character) {
    const bool grows = insert_ || cursor_ == text_.size();
    if (grows && text_.size() == kMaxLineLength) {
      machine().bell();
      return false;
    }
    const std::size_t oldLength = text_.size();
    if (grows) {
      text_.insert(cursor_, 1, character);
    } else {
      text_[cursor_] = character;
    }
    ++cursor_;
    redraw(cursor_ - 1, oldLength);
    return true;
  }

  void backspace() {
    if (text_.empty())
      return;
    if (cursor_ == 0) {
      remove(0);  // at the start it deletes the character under the cursor
      return;
    }
    --cursor_;
    remove(cursor_);
  }

  void remove(std::size_t index) {
    const std::size_t oldLength = text_.size();
    text_.erase(index, 1);
    redraw(index, oldLength);
  }

  // Deletes from index to the end; the cursor goes to index.
  void erase(std::size_t index) {
    const std::size_t oldLength = text_.size();
    text_.erase(index);
    cursor_ = index;
    redraw(index, oldLength);
  }

  void left() {
    if (cursor_ > 0)
      moveTo(cursor_ - 1);
  }

  void right() {
    if (cursor_ < text_.size()) {
      moveTo(cursor_ + 1);
    } else {
      type(' ');
    }
  }

  void wordRight() {
    std::size_t index = cursor_;
    while (index < text_.size() && isWordCharacter(text_[index]))
      ++index;
    while (index < text_.size() && !isWordCharacter(text_[index]))
      ++index;
    moveTo(index);
  }

  void wordLeft() {
    std::size_t index = cursor_;
    while (index > 0 && !isWordCharacter(text_[index - 1]))
      --index;
    while (index > 0 && isWordCharacter(text_[index - 1]))
      --index;
    moveTo(index);
  }

  // Blanks up to the next multiple of 8; the first blank that does not fit stops it.
  void tab() {
    const std::size_t blanks = 8 - cursor_ % 8;
    for (std::size_t i = 0; i < blanks; ++i) {
      if (!type(' '))
        return;
    }
  }

  void moveTo(std::size_t index) {
    cursor_ = index;
    placeCursor(index);
  }

  // Writes the line again from its first changed character, blanks where it got shorter,
  // and puts the cursor back at its index.
  void redraw(std::size_t from, std::size_t oldLength) {
    const std::size_t end = std::max(text_.size(), oldLength);
    for (std::size_t index = from; index < end; ++index) {
      placeCursor(index);
      writeCharacter(index < text_.size() ? static_cast<std::uint8_t>(text_[index]) : ' ');
    }
    placeCursor(cursor_);
  }

  // Puts the screen cursor on the cell of a line index, scrolling the text window up when
  // the line goes past its bottom row.
  void placeCursor(std::size_t index) {
    const int offset = startColumn_ - 1 + static_cast<int>(index);
    int row = startRow_ + offset / width_;
    while (row > VideoState::kWindowBottomRow && startRow_ > 1) {
      VideoAccess video;
      video->cursorRow = VideoState::kWindowBottomRow;
      lineBreak();
      --startRow_;
      --row;
    }
    VideoAccess video;
    video->cursorRow = std::min(row, VideoState::kRows);
    video->cursorColumn = offset % width_ + 1;
  }

  void showMark(bool shown) {
    VideoAccess video;
    video->cursorMarkShown = shown;
    video->cursorMarkInsert = insert_;
  }

  // Ctrl-C or Ctrl-Break: "*Break*" right after the typed text, and the program ends.
  [[noreturn]] void breakOff() {
    placeCursor(text_.size());
    machine().discardKeys();
    writeSystemText("*Break*");
    throw ProgramEnd{kBreakStatus, true};
  }

  Step step_;
  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  int startRow_ = 1;
  int startColumn_ = 1;
  int width_ = VideoState::kTextColumns;
};

}  // namespace

std::string readLine(std::string_view prompt, Step step) {
  for (;;) {
    // The prompt wraps at the edge but never starts with a line break of its own.
    for (char character : prompt)
      writeCharacter(static_cast<std::uint8_t>(character));
    writeCharacter('?');
    writeCharacter(' ');
    const std::string line = editLine(step);
    lineBreak();
    if (std::optional<std::string> answer = takeTextItem(line))
      return *answer;
    lineBreak();
    printText("Redo from start", true);
  }
}

std::string editLine(Step step) {
  return AnswerLine(step).edit();
}

std::optional<std::string> takeTextItem(std::string_view line) {
  std::size_t index = line.find_first_not_of(" \t\n");
  if (index == std::string_view::npos)
    return std::string{};
  if (line[index] == '"') {
    const std::size_t close = line.find('"', index + 1);
    if (close == std::string_view::npos)
      return std::string(line.substr(index + 1));
    const std::size_t rest = line.find_first_not_of(' ', close + 1);
    if (rest != std::string_view::npos)
      return std::nullopt;
    return std::string(line.substr(index + 1, close - index - 1));
  }
  const std::size_t comma = line.find(',', index);
  if (comma != std::string_view::npos)
    return std::nullopt;
  std::string_view answer = line.substr(index);
  answer.remove_suffix(answer.size() - (answer.find_last_not_of(' ') + 1));
  return std::string(answer);
}

}  // namespace keldrav
