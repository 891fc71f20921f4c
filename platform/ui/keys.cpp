/*
 * Translates between virtual-key codes, display names, Qt keys, chords and stored key words, with
 * kKeyTable as the shared source. Lookups by code use binary search, so the rows must stay in
 * ascending vk order; lookups by name or Qt key scan and take the first match. Chord parsing and
 * formatting build on the name lookups, and the aliases are read only when no display name fits.
 */
#include "platform/ui/keys.h"

#include <algorithm>
#include <cctype>

namespace plat {
namespace {

// Longer names the answer scripts and older key lists use.
constexpr struct {
  std::string_view name;
  int vk;
} kAliases[] = {{"return", 0x0D},   {"escape", 0x1B},   {"insert", 0x2D},      {"delete", 0x2E},
                {"multiply", 0x6A}, {"add", 0x6B},      {"subtract", 0x6D},    {"decimal", 0x6E},
                {"divide", 0x6F},   {"control", 0x11},  {"pgup", 0x21},        {"pgdn", 0x22},
                {"apps", 0x5D},     {"printscreen", 0x2C}};

// Indexed by the modifier bits shifted down by 8, so bit 0 is Alt, bit 1 Ctrl and bit 2 Shift.
// Ctrl with Shift is 0x0600, index 6, "Ctrl+Shift"; the order must follow the KEY_ values.
constexpr std::string_view kModifierNames[8] = {"",         "Alt",       "Ctrl",       "Ctrl+Alt",
                                                "Shift",    "Alt+Shift", "Ctrl+Shift", "Ctrl+Alt+Shift"};

bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower takes only unsigned char values or EOF, and a plain char above 0x7F may be
           // negative, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool starts_with_text(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && same_text(s.substr(0, prefix.size()), prefix);
}

}  // namespace

std::span<const KeyRow> key_table() { return keys_detail::kKeyTable; }

const KeyRow* key_row(int vk) {
  const auto it = std::lower_bound(std::begin(keys_detail::kKeyTable), std::end(keys_detail::kKeyTable), vk,
                                   [](const KeyRow& row, int key) { return row.vk < key; });
  return it != std::end(keys_detail::kKeyTable) && it->vk == vk ? &*it : nullptr;
}

int vk_from_name(std::string_view name) {
  if (name.empty()) return 0;
  for (const KeyRow& row : keys_detail::kKeyTable)
    if (same_text(row.name, name)) return row.vk;
  for (const auto& alias : kAliases)
    if (same_text(alias.name, name)) return alias.vk;
  return 0;
}

std::string_view vk_name(int vk) {
  const KeyRow* row = key_row(vk);
  return row ? row->name : std::string_view();
}

bool vk_is_typing(int vk) {
  const KeyRow* row = key_row(vk);
  return row && row->typing;
}

int qt_key_of_vk(int vk) {
  const KeyRow* row = vk ? key_row(vk) : nullptr;
  return row ? row->qt : 0;
}

int vk_of_qt_key(int qt_key) {
  if (qt_key == 0) return 0;
  if (qt_key == keys_detail::kQ + 0x05) return 0x0D;  // the keypad's Enter
  if (qt_key == keys_detail::kQ + 0x02) return 0x09;  // Backtab is Shift+Tab
  // The keypad's operators are listed under plain character codes, so 0x2A ('*') comes back as
  // 0x6A, "Num*".
  for (const KeyRow& row : keys_detail::kKeyTable)
    if (row.qt == qt_key) return row.vk;
  return 0;
}

bool key_chord_parse(std::string_view text, KeyChord& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  KeyChord key;
  // Modifiers end with '+'; the rest is the key's name, which may hold a '+' itself ("Num+").
  for (bool more = true; more;) {
    more = false;
    // Passes repeat until none strips a prefix, which leaves the order of modifiers free.
    // "Ctrl+Num+" loses "Ctrl+", then "Num+" matches no prefix and is looked up as 0x6B.
    for (std::string_view mod : {"ctrl+", "control+", "alt+", "shift+"}) {
      // A modifier with nothing after it is not stripped, so "Ctrl+" alone reaches the name lookup
      // and fails there.
      if (!starts_with_text(text, mod) || text.size() == mod.size()) continue;
      // The first letter picks the flag: 'a' Alt, 's' Shift, otherwise Ctrl for both of its
      // spellings.
      bool& flag = mod[0] == 'a' ? key.alt : mod[0] == 's' ? key.shift : key.ctrl;
      // A modifier given twice, even as "Ctrl+Control+A", rejects the whole text.
      if (flag) return false;
      flag = true;
      text.remove_prefix(mod.size());
      more = true;
    }
  }
  key.vk = vk_from_name(text);
  // Shift, Ctrl and Alt are only ever modifiers of a chord.
  if (key.vk == 0 || (key.vk >= 0x10 && key.vk <= 0x12)) return false;
  out = key;
  return true;
}

std::string key_chord_text(const KeyChord& key) {
  const std::string_view name = vk_name(key.vk);
  if (key.vk == 0 || name.empty()) return std::string();
  const std::string_view mods = key_modifier_name(key_word_of(key) & KEY_MODIFIERS);
  std::string text(mods);
  if (!text.empty()) text += '+';
  text += name;
  return text;
}

KeyChord key_chord_of(std::uint16_t word) {
  KeyChord key;
  key.vk = word & 0xFF;
  key.alt = word & KEY_ALT;
  key.ctrl = word & KEY_CTRL;
  key.shift = word & KEY_SHIFT;
  return key;
}

std::string_view key_modifier_name(unsigned modifiers) { return kModifierNames[(modifiers >> 8) & 7]; }

}  // namespace plat
