// The page's keyboard table and the layout's characters.
#include "host/web/web_keys.h"

#include <array>
#include <string>

#include "host/machine/pc_keyboard.h"
#include "pc/code_page_437.h"

namespace keldrav {

namespace {

// One row of the table: a KeyboardEvent.code, which names a place on the keyboard whatever the
// layout, and the PC key at that place.
struct PageKey {
  std::string_view code;
  // Some keys carry 0xE0 in the high byte: NumpadEnter is 0xE01C and Enter 0x1C, so the low byte
  // alone does not tell them apart. No row uses 0, which pcKeyOfCode returns when it finds
  // nothing.
  std::uint16_t pcKey;
};

// The order of the rows does not matter as long as each code stands once. The letters have to keep
// the names KeyA to KeyZ, since layoutPosition builds these names to look them up.
constexpr std::array kPageKeys{
    PageKey{"Escape", 0x01},
    PageKey{"Digit1", 0x02},
    PageKey{"Digit2", 0x03},
    PageKey{"Digit3", 0x04},
    PageKey{"Digit4", 0x05},
    PageKey{"Digit5", 0x06},
    PageKey{"Digit6", 0x07},
    PageKey{"Digit7", 0x08},
    PageKey{"Digit8", 0x09},
    PageKey{"Digit9", 0x0A},
    PageKey{"Digit0", 0x0B},
    PageKey{"Minus", 0x0C},
    PageKey{"Equal", 0x0D},
    PageKey{"Backspace", 0x0E},
    PageKey{"Tab", 0x0F},
    PageKey{"KeyQ", 0x10},
    PageKey{"KeyW", 0x11},
    PageKey{"KeyE", 0x12},
    PageKey{"KeyR", 0x13},
    PageKey{"KeyT", 0x14},
    PageKey{"KeyY", 0x15},
    PageKey{"KeyU", 0x16},
    PageKey{"KeyI", 0x17},
    PageKey{"KeyO", 0x18},
    PageKey{"KeyP", 0x19},
    PageKey{"BracketLeft", 0x1A},
    PageKey{"BracketRight", 0x1B},
    PageKey{"Enter", 0x1C},
    PageKey{"KeyA", 0x1E},
    PageKey{"KeyS", 0x1F},
    PageKey{"KeyD", 0x20},
    PageKey{"KeyF", 0x21},
    PageKey{"KeyG", 0x22},
    PageKey{"KeyH", 0x23},
    PageKey{"KeyJ", 0x24},
    PageKey{"KeyK", 0x25},
    PageKey{"KeyL", 0x26},
    PageKey{"Semicolon", 0x27},
    PageKey{"Quote", 0x28},
    PageKey{"Backquote", 0x29},
    PageKey{"Backslash", 0x2B},
    PageKey{"KeyZ", 0x2C},
    PageKey{"KeyX", 0x2D},
    PageKey{"KeyC", 0x2E},
    PageKey{"KeyV", 0x2F},
    PageKey{"KeyB", 0x30},
    PageKey{"KeyN", 0x31},
    PageKey{"KeyM", 0x32},
    PageKey{"Comma", 0x33},
    PageKey{"Period", 0x34},
    PageKey{"Slash", 0x35},
    PageKey{"NumpadMultiply", 0x37},
    PageKey{"Space", 0x39},
    PageKey{"F1", 0x3B},
    PageKey{"F2", 0x3C},
    PageKey{"F3", 0x3D},
    PageKey{"F4", 0x3E},
    PageKey{"F5", 0x3F},
    PageKey{"F6", 0x40},
    PageKey{"F7", 0x41},
    PageKey{"F8", 0x42},
    PageKey{"F9", 0x43},
    PageKey{"F10", 0x44},
    PageKey{"ScrollLock", 0x46},
    PageKey{"Numpad7", 0x47},
    PageKey{"Numpad8", 0x48},
    PageKey{"Numpad9", 0x49},
    PageKey{"NumpadSubtract", 0x4A},
    PageKey{"Numpad4", 0x4B},
    PageKey{"Numpad5", 0x4C},
    PageKey{"Numpad6", 0x4D},
    PageKey{"NumpadAdd", 0x4E},
    PageKey{"Numpad1", 0x4F},
    PageKey{"Numpad2", 0x50},
    PageKey{"Numpad3", 0x51},
    PageKey{"Numpad0", 0x52},
    PageKey{"NumpadDecimal", 0x53},
    PageKey{"IntlBackslash", 0x56},
    PageKey{"F11", 0x57},
    PageKey{"F12", 0x58},
    PageKey{"NumpadEnter", 0xE01C},
    PageKey{"NumpadDivide", 0xE035},
    PageKey{"PrintScreen", 0xE037},
    PageKey{"Pause", 0xE046},
    PageKey{"Home", 0xE047},
    PageKey{"ArrowUp", 0xE048},
    PageKey{"PageUp", 0xE049},
    PageKey{"ArrowLeft", 0xE04B},
    PageKey{"ArrowRight", 0xE04D},
    PageKey{"End", 0xE04F},
    PageKey{"ArrowDown", 0xE050},
    PageKey{"PageDown", 0xE051},
    PageKey{"Insert", 0xE052},
    PageKey{"Delete", 0xE053},
};

// The one character a key event's key names, if it names a character rather than a key
// ("Enter", "ArrowUp", "Dead").
std::optional<char32_t> characterOf(std::string_view key) {
  // Characters are counted after decoding, not bytes: an "é" of two bytes is one character, while
  // "Enter" is five and gives nothing, as does an empty key.
  const auto characters = decodeUtf8(key);
  if (!characters || characters->size() != 1)
    return std::nullopt;
  return characters->front();
}

// With Ctrl and Alt a letter is the one the user's layout puts on the key.
std::uint16_t layoutPosition(std::uint16_t pcKey, std::optional<char32_t> character) {
  if (!character)
    return pcKey;
  char32_t letter = *character;
  // The table's names have capital letters, so a small one is folded first: 'q' (0x71) less 0x20
  // is 'Q' (0x51).
  if (letter >= U'a' && letter <= U'z')
    letter -= U'a' - U'A';
  // Digits, signs and accented letters have no code made from the character, so they stay at the
  // place that was pressed.
  if (letter < U'A' || letter > U'Z')
    return pcKey;
  // On a French layout the key at KeyQ types "a": the letter becomes 'A', the code "KeyA", and the
  // result 0x1E instead of 0x10.
  return pcKeyOfCode(std::string("Key") + static_cast<char>(letter));
}

}  // namespace

// A search from the front through the whole table; 0 stands for a code that has no PC key.
std::uint16_t pcKeyOfCode(std::string_view code) {
  for (const PageKey& page : kPageKeys) {
    if (page.code == code)
      return page.pcKey;
  }
  return 0;
}

// A key that types text takes its character from the layout, and any other key or combination is
// worked out by biosKeyPress from its place and modifiers. Nothing means that the event makes no
// key for the program.
std::optional<KeyPress> pageKeyPress(std::string_view code, std::string_view key, int modifiers) {
  const std::uint16_t pcKey = pcKeyOfCode(code);
  const std::optional<char32_t> character = characterOf(key);
  const bool ctrl = (modifiers & kPageCtrl) != 0;
  const bool alt = (modifiers & kPageAlt) != 0;
  const bool altGraph = (modifiers & kPageAltGraph) != 0;
  // Some systems report AltGr as Ctrl and Alt together; its character is the layout's.
  const bool layoutText = altGraph || (!ctrl && !alt);
  // A dead key has typed no character yet. With Ctrl or Alt alone it goes on below and counts by
  // its place.
  if (key == "Dead" && layoutText)
    return std::nullopt;
  // A key outside the table (0) may still type: its character is enough, and its scan code is then
  // 0.
  if ((pcKey == 0 || isTextKey(pcKey)) && layoutText && character) {
    const auto pcCharacter = codeOfUnicode(*character);
    if (!pcCharacter)
      return std::nullopt;
    // The scan code has 8 bits, so the mask drops a 0xE0 high byte: 0xE035 would give 0x35.
    return KeyPress{*pcCharacter, static_cast<std::uint8_t>(pcKey & 0xFF)};
  }
  // Ctrl and Alt are dropped under AltGr, which may have been reported as both. For keypad keys
  // numLock is worked out again below: "7" without Shift gives true, "Home" without Shift false,
  // and "Home" with Shift true, since Shift turns Num Lock's effect round.
  KeyModifiers pcModifiers{.shift = (modifiers & kPageShift) != 0,
                           .ctrl = ctrl && !altGraph,
                           .alt = alt && !altGraph,
                           .numLock = (modifiers & kPageNumLock) != 0};
  // A keypad key names its digit when Num Lock (with Shift, not) makes it one, and its cursor
  // key otherwise: the real state of Num Lock, whether or not the browser reports it.
  if (isKeypadKey(pcKey) && key != "Unidentified")
    pcModifiers.numLock = character.has_value() != pcModifiers.shift;
  // The layout's letter counts even when the code is unknown: 0 with "c" and Ctrl still finds
  // KeyC, 0x2E.
  return biosKeyPress(layoutPosition(pcKey, character), pcModifiers);
}

}  // namespace keldrav
