// The one table of keys the program knows: Windows virtual-key codes (as stored
// files and menu items keep them), each with its display name, whether typing
// it gives a character, and the Qt key it stands for (as an integer, so this
// stays toolkit-free; platform/qt checks the numbers against Qt's enum).
// Key words, as menu items store them: low byte the virtual key, 0x0100 Alt,
// 0x0200 Ctrl, 0x0400 Shift.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plat {

struct KeyRow {
  int vk;
  std::string_view name;  // the display name ("Ctrl+" + name in menus)
  bool typing;            // a plain press types a character (Esc counts)
  int qt;                 // Qt::Key value; 0 none
};

namespace keys_detail {
inline constexpr int kQ = 0x01000000;  // Qt's keys beyond the characters start here

// The Qt numbers are checked against Qt's enum in platform/qt.
inline constexpr KeyRow kKeyTable[] = {
    {0x00, "", false, 0},
    {0x08, "Backspace", false, kQ + 0x03},
    {0x09, "Tab", false, kQ + 0x01},
    {0x0D, "Enter", false, kQ + 0x04},
    {0x10, "Shift", false, kQ + 0x20},
    {0x11, "Ctrl", false, kQ + 0x21},
    {0x12, "Alt", false, kQ + 0x23},
    {0x13, "Pause", false, kQ + 0x08},
    {0x14, "CapsLock", false, kQ + 0x24},
    {0x1B, "Esc", true, kQ + 0x00},
    {0x20, "Space", false, 0x20},
    {0x21, "PageUp", false, kQ + 0x16},
    {0x22, "PageDown", false, kQ + 0x17},
    {0x23, "End", false, kQ + 0x11},
    {0x24, "Home", false, kQ + 0x10},
    {0x25, "Left", false, kQ + 0x12},
    {0x26, "Up", false, kQ + 0x13},
    {0x27, "Right", false, kQ + 0x14},
    {0x28, "Down", false, kQ + 0x15},
    {0x2C, "Print", false, kQ + 0x09},
    {0x2D, "Ins", false, kQ + 0x06},
    {0x2E, "Del", false, kQ + 0x07},
    {0x2F, "Help", false, kQ + 0x58},
    {0x30, "0", true, '0'},
    {0x31, "1", true, '1'},
    {0x32, "2", true, '2'},
    {0x33, "3", true, '3'},
    {0x34, "4", true, '4'},
    {0x35, "5", true, '5'},
    {0x36, "6", true, '6'},
    {0x37, "7", true, '7'},
    {0x38, "8", true, '8'},
    {0x39, "9", true, '9'},
    {0x41, "A", true, 'A'},
    {0x42, "B", true, 'B'},
    {0x43, "C", true, 'C'},
    {0x44, "D", true, 'D'},
    {0x45, "E", true, 'E'},
    {0x46, "F", true, 'F'},
    {0x47, "G", true, 'G'},
    {0x48, "H", true, 'H'},
    {0x49, "I", true, 'I'},
    {0x4A, "J", true, 'J'},
    {0x4B, "K", true, 'K'},
    {0x4C, "L", true, 'L'},
    {0x4D, "M", true, 'M'},
    {0x4E, "N", true, 'N'},
    {0x4F, "O", true, 'O'},
    {0x50, "P", true, 'P'},
    {0x51, "Q", true, 'Q'},
    {0x52, "R", true, 'R'},
    {0x53, "S", true, 'S'},
    {0x54, "T", true, 'T'},
    {0x55, "U", true, 'U'},
    {0x56, "V", true, 'V'},
    {0x57, "W", true, 'W'},
    {0x58, "X", true, 'X'},
    {0x59, "Y", true, 'Y'},
    {0x5A, "Z", true, 'Z'},
    {0x5D, "Menu", false, kQ + 0x55},
    {0x6A, "Num*", false, 0x2A},
    {0x6B, "Num+", false, 0x2B},
    {0x6D, "Num-", false, 0x2D},
    {0x6E, "Num.", false, 0x2E},
    {0x6F, "Num/", false, 0x2F},
    {0x70, "F1", false, kQ + 0x30},
    {0x71, "F2", false, kQ + 0x31},
    {0x72, "F3", false, kQ + 0x32},
    {0x73, "F4", false, kQ + 0x33},
    {0x74, "F5", false, kQ + 0x34},
    {0x75, "F6", false, kQ + 0x35},
    {0x76, "F7", false, kQ + 0x36},
    {0x77, "F8", false, kQ + 0x37},
    {0x78, "F9", false, kQ + 0x38},
    {0x79, "F10", false, kQ + 0x39},
    {0x7A, "F11", false, kQ + 0x3A},
    {0x7B, "F12", false, kQ + 0x3B},
    {0x7C, "F13", false, kQ + 0x3C},
    {0x7D, "F14", false, kQ + 0x3D},
    {0x7E, "F15", false, kQ + 0x3E},
    {0x7F, "F16", false, kQ + 0x3F},
    {0x80, "F17", false, kQ + 0x40},
    {0x81, "F18", false, kQ + 0x41},
    {0x82, "F19", false, kQ + 0x42},
    {0x83, "F20", false, kQ + 0x43},
    {0x84, "F21", false, kQ + 0x44},
    {0x85, "F22", false, kQ + 0x45},
    {0x86, "F23", false, kQ + 0x46},
    {0x87, "F24", false, kQ + 0x47},
    {0x90, "NumLock", false, kQ + 0x25},
    {0x91, "ScrollLock", false, kQ + 0x26},
};
}  // namespace keys_detail

// The keys the program names in code.
enum : unsigned {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
  VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
  VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DIVIDE = 0x6F,
  VK_F1 = 0x70, VK_F4 = 0x73, VK_F12 = 0x7B,
};

enum : unsigned { KEY_ALT = 0x0100, KEY_CTRL = 0x0200, KEY_SHIFT = 0x0400, KEY_MODIFIERS = 0x0700 };

// Every row, in ascending virtual-key order; the first is code 0, empty name.
std::span<const KeyRow> key_table();
// The row of a virtual key; null when the program does not know it.
const KeyRow* key_row(int vk);

// The virtual key a name stands for, case-insensitive: the display names
// ("Enter", "Del", "Num+", "F1", "A", "5") and a few longer ones the answer
// scripts use ("return", "escape", "delete", "insert", "multiply"...); 0 unknown.
int vk_from_name(std::string_view name);
// The display name of a virtual key; empty when unknown.
std::string_view vk_name(int vk);
// Whether a plain press of the key types a character; false for 0 and unknown keys.
bool vk_is_typing(int vk);

// Qt::Key of a virtual key and back; 0 when none. The keypad's Enter and
// Backtab map back to Enter and Tab.
int qt_key_of_vk(int vk);
int vk_of_qt_key(int qt_key);

struct KeyChord {
  int vk = 0;
  bool ctrl = false, alt = false, shift = false;
  bool operator==(const KeyChord&) const = default;
};

// A key press or release as the window system reports it.
struct KeyMessage {
  KeyChord key;
  bool down = true;
};

// "Ctrl+Alt+Q", "F1", "Ctrl+End", "Shift+Enter", "Ctrl+Num+": modifiers in any
// order and case, then one key name. False (out unchanged) when not a key.
bool key_chord_parse(std::string_view text, KeyChord& out);
// The display text: the modifier name ("Ctrl", "Alt", "Shift", "Ctrl+Alt",
// "Alt+Shift", "Ctrl+Shift", "Ctrl+Alt+Shift"), '+', the key name; the key name
// alone without modifiers. Empty for key 0.
std::string key_chord_text(const KeyChord& key);

// Between chords and stored key words.
// Inline: every key press of the accelerators goes through it.
inline std::uint16_t key_word_of(const KeyChord& key) {
  return static_cast<std::uint16_t>((key.vk & 0xFF) | (key.alt ? KEY_ALT : 0u) | (key.ctrl ? KEY_CTRL : 0u) |
                                    (key.shift ? KEY_SHIFT : 0u));
}
KeyChord key_chord_of(std::uint16_t word);
// The name of a modifier combination (bits of KEY_MODIFIERS); empty for none.
std::string_view key_modifier_name(unsigned modifiers);

}  // namespace plat
