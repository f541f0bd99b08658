// The keyboard tables: where each host key sits on the PC keyboard, and what the BIOS of an
// enhanced keyboard gives for each PC key.
#include "host/window/keyboard_map.h"

#include <cstdint>

namespace keldrav {

namespace {

// Host key to the PC key at its place: its set-1 scan code, 0xE0xx for the keys an enhanced
// keyboard added (the separate cursor block, keypad Enter and /, Print Screen, Break).
struct HostKey {
  SDL_Scancode scancode;
  std::uint16_t pcKey;
};

constexpr HostKey kHostKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0xE01C},
    {SDL_SCANCODE_KP_DIVIDE, 0xE035},
    {SDL_SCANCODE_PRINTSCREEN, 0xE037},
    {SDL_SCANCODE_PAUSE, 0xE046},
    {SDL_SCANCODE_HOME, 0xE047},
    {SDL_SCANCODE_UP, 0xE048},
    {SDL_SCANCODE_PAGEUP, 0xE049},
    {SDL_SCANCODE_LEFT, 0xE04B},
    {SDL_SCANCODE_RIGHT, 0xE04D},
    {SDL_SCANCODE_END, 0xE04F},
    {SDL_SCANCODE_DOWN, 0xE050},
    {SDL_SCANCODE_PAGEDOWN, 0xE051},
    {SDL_SCANCODE_INSERT, 0xE052},
    {SDL_SCANCODE_DELETE, 0xE053},
};

// What the BIOS gives for a PC key, as its words scan << 8 | character: plain, with Shift,
// with Ctrl, with Alt (Alt before Ctrl before Shift). Keypad keys give the shift column when
// Num Lock is on, the plain column when Shift is held as well. Text keys are the printable
// keys, whose plain and shifted characters the user's layout decides.
constexpr std::uint16_t kNone = 0xFFFF;

struct PcKey {
  std::uint16_t key;
  std::uint16_t plain;
  std::uint16_t shift;
  std::uint16_t ctrl;
  std::uint16_t alt;
  bool keypad;
  bool text;
};

constexpr PcKey kPcKeys[] = {
    {0x01, 0x011B, 0x011B, 0x011B, 0x0100, false, false},    // Esc
    {0x02, 0x0231, 0x0221, kNone, 0x7800, false, true},      // 1 !
    {0x03, 0x0332, 0x0340, 0x0300, 0x7900, false, true},     // 2 @  (Ctrl-2 is NUL)
    {0x04, 0x0433, 0x0423, kNone, 0x7A00, false, true},      // 3 #
    {0x05, 0x0534, 0x0524, kNone, 0x7B00, false, true},      // 4 $
    {0x06, 0x0635, 0x0625, kNone, 0x7C00, false, true},      // 5 %
    {0x07, 0x0736, 0x075E, 0x071E, 0x7D00, false, true},     // 6 ^
    {0x08, 0x0837, 0x0826, kNone, 0x7E00, false, true},      // 7 &
    {0x09, 0x0938, 0x092A, kNone, 0x7F00, false, true},      // 8 *
    {0x0A, 0x0A39, 0x0A28, kNone, 0x8000, false, true},      // 9 (
    {0x0B, 0x0B30, 0x0B29, kNone, 0x8100, false, true},      // 0 )
    {0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, false, true},     // - _
    {0x0D, 0x0D3D, 0x0D2B, kNone, 0x8300, false, true},      // = +
    {0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00, false, false},    // Backspace
    {0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500, false, false},    // Tab
    {0x10, 0x1071, 0x1051, 0x1011, 0x1000, false, true},     // Q
    {0x11, 0x1177, 0x1157, 0x1117, 0x1100, false, true},     // W
    {0x12, 0x1265, 0x1245, 0x1205, 0x1200, false, true},     // E
    {0x13, 0x1372, 0x1352, 0x1312, 0x1300, false, true},     // R
    {0x14, 0x1474, 0x1454, 0x1414, 0x1400, false, true},     // T
    {0x15, 0x1579, 0x1559, 0x1519, 0x1500, false, true},     // Y
    {0x16, 0x1675, 0x1655, 0x1615, 0x1600, false, true},     // U
    {0x17, 0x1769, 0x1749, 0x1709, 0x1700, false, true},     // I
    {0x18, 0x186F, 0x184F, 0x180F, 0x1800, false, true},     // O
    {0x19, 0x1970, 0x1950, 0x1910, 0x1900, false, true},     // P
    {0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00, false, true},     // [ {
    {0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00, false, true},     // ] }
    {0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00, false, false},    // Enter
    {0x1E, 0x1E61, 0x1E41, 0x1E01, 0x1E00, false, true},     // A
    {0x1F, 0x1F73, 0x1F53, 0x1F13, 0x1F00, false, true},     // S
    {0x20, 0x2064, 0x2044, 0x2004, 0x2000, false, true},     // D
    {0x21, 0x2166, 0x2146, 0x2106, 0x2100, false, true},     // F
    {0x22, 0x2267, 0x2247, 0x2207, 0x2200, false, true},     // G
    {0x23, 0x2368, 0x2348, 0x2308, 0x2300, false, true},     // H
    {0x24, 0x246A, 0x244A, 0x240A, 0x2400, false, true},     // J
    {0x25, 0x256B, 0x254B, 0x250B, 0x2500, false, true},     // K
    {0x26, 0x266C, 0x264C, 0x260C, 0x2600, false, true},     // L
    {0x27, 0x273B, 0x273A, kNone, 0x2700, false, true},      // ; :
    {0x28, 0x2827, 0x2822, kNone, 0x2800, false, true},      // ' "
    {0x29, 0x2960, 0x297E, kNone, 0x2900, false, true},      // ` ~
    {0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, false, true},     // \ |
    {0x2C, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, false, true},     // Z
    {0x2D, 0x2D78, 0x2D58, 0x2D18, 0x2D00, false, true},     // X
    {0x2E, 0x2E63, 0x2E43, 0x2E03, 0x2E00, false, true},     // C
    {0x2F, 0x2F76, 0x2F56, 0x2F16, 0x2F00, false, true},     // V
    {0x30, 0x3062, 0x3042, 0x3002, 0x3000, false, true},     // B
    {0x31, 0x316E, 0x314E, 0x310E, 0x3100, false, true},     // N
    {0x32, 0x326D, 0x324D, 0x320D, 0x3200, false, true},     // M
    {0x33, 0x332C, 0x333C, kNone, 0x3300, false, true},      // , <
    {0x34, 0x342E, 0x343E, kNone, 0x3400, false, true},      // . >
    {0x35, 0x352F, 0x353F, kNone, 0x3500, false, true},      // / ?
    {0x37, 0x372A, 0x372A, 0x9600, 0x3700, false, false},    // keypad *
    {0x39, 0x3920, 0x3920, 0x3920, 0x3920, false, true},     // Space
    {0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800, false, false},    // F1
    {0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900, false, false},    // F2
    {0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00, false, false},    // F3
    {0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00, false, false},    // F4
    {0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00, false, false},    // F5
    {0x40, 0x4000, 0x5900, 0x6300, 0x6D00, false, false},    // F6
    {0x41, 0x4100, 0x5A00, 0x6400, 0x6E00, false, false},    // F7
    {0x42, 0x4200, 0x5B00, 0x6500, 0x6F00, false, false},    // F8
    {0x43, 0x4300, 0x5C00, 0x6600, 0x7000, false, false},    // F9
    {0x44, 0x4400, 0x5D00, 0x6700, 0x7100, false, false},    // F10
    {0x46, kNone, kNone, 0x0000, kNone, false, false},       // Scroll Lock: Ctrl gives Break
    {0x47, 0x4700, 0x4737, 0x7700, kNone, true, false},      // keypad 7 Home
    {0x48, 0x4800, 0x4838, 0x8D00, kNone, true, false},      // keypad 8 Up
    {0x49, 0x4900, 0x4939, 0x8400, kNone, true, false},      // keypad 9 PgUp
    {0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00, false, false},    // keypad -
    {0x4B, 0x4B00, 0x4B34, 0x7300, kNone, true, false},      // keypad 4 Left
    {0x4C, 0x4C00, 0x4C35, 0x8F00, kNone, true, false},      // keypad 5
    {0x4D, 0x4D00, 0x4D36, 0x7400, kNone, true, false},      // keypad 6 Right
    {0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00, false, false},    // keypad +
    {0x4F, 0x4F00, 0x4F31, 0x7500, kNone, true, false},      // keypad 1 End
    {0x50, 0x5000, 0x5032, 0x9100, kNone, true, false},      // keypad 2 Down
    {0x51, 0x5100, 0x5133, 0x7600, kNone, true, false},      // keypad 3 PgDn
    {0x52, 0x5200, 0x5230, 0x9200, kNone, true, false},      // keypad 0 Ins
    {0x53, 0x5300, 0x532E, 0x9300, kNone, true, false},      // keypad . Del
    {0x56, 0x565C, 0x567C, kNone, kNone, false, true},       // the 102nd key
    {0x57, 0x8500, 0x8700, 0x8900, 0x8B00, false, false},    // F11
    {0x58, 0x8600, 0x8800, 0x8A00, 0x8C00, false, false},    // F12
    {0xE01C, 0xE00D, 0xE00D, 0xE00A, 0xA600, false, false},  // keypad Enter
    {0xE035, 0xE02F, 0xE02F, 0x9500, 0xA400, false, false},  // keypad /
    {0xE037, kNone, kNone, 0x7200, kNone, false, false},     // Print Screen: Ctrl only
    {0xE046, kNone, kNone, 0x0000, kNone, false, false},     // Pause: Ctrl gives Break
    {0xE047, 0x47E0, 0x47E0, 0x77E0, 0x9700, false, false},  // Home
    {0xE048, 0x48E0, 0x48E0, 0x8DE0, 0x9800, false, false},  // Up
    {0xE049, 0x49E0, 0x49E0, 0x84E0, 0x9900, false, false},  // PgUp
    {0xE04B, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00, false, false},  // Left
    {0xE04D, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00, false, false},  // Right
    {0xE04F, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00, false, false},  // End
    {0xE050, 0x50E0, 0x50E0, 0x91E0, 0xA000, false, false},  // Down
    {0xE051, 0x51E0, 0x51E0, 0x76E0, 0xA100, false, false},  // PgDn
    {0xE052, 0x52E0, 0x52E0, 0x92E0, 0xA200, false, false},  // Ins
    {0xE053, 0x53E0, 0x53E0, 0x93E0, 0xA300, false, false},  // Del
};

std::uint16_t pcKeyAt(SDL_Scancode scancode) {
  for (const HostKey& host : kHostKeys) {
    if (host.scancode == scancode)
      return host.pcKey;
  }
  return 0;
}

const PcKey* pcKeyOf(std::uint16_t key) {
  for (const PcKey& pc : kPcKeys) {
    if (pc.key == key)
      return &pc;
  }
  return nullptr;
}

// With Ctrl and Alt a letter is the one the user's layout puts on the key.
SDL_Scancode layoutPosition(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key.sym - SDLK_a));
  }
  return key.scancode;
}

}  // namespace

std::optional<KeyPress> pcKeyPress(const SDL_Keysym& key) {
  const PcKey* pc = pcKeyOf(pcKeyAt(layoutPosition(key)));
  if (pc == nullptr)
    return std::nullopt;
  std::uint16_t word = kNone;
  if ((key.mod & KMOD_ALT) != 0) {
    word = pc->alt;
  } else if ((key.mod & KMOD_CTRL) != 0) {
    word = pc->ctrl;
  } else {
    bool shifted = (key.mod & KMOD_SHIFT) != 0;
    if (pc->keypad && (key.mod & KMOD_NUM) != 0)
      shifted = !shifted;
    word = shifted ? pc->shift : pc->plain;
  }
  if (word == kNone)
    return std::nullopt;
  return KeyPress{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

bool takesLayoutText(const SDL_Keysym& key) {
  const PcKey* pc = pcKeyOf(pcKeyAt(key.scancode));
  return pc != nullptr && pc->text && (key.mod & (KMOD_CTRL | KMOD_LALT)) == 0;
}

std::uint8_t pcScanCode(SDL_Scancode scancode) {
  return static_cast<std::uint8_t>(pcKeyAt(scancode) & 0xFF);
}

}  // namespace keldrav
