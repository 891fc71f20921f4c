// The one key table: names both ways, key chords as menus and scripts write
// them, and stored key words.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/keys.h"

namespace {

using namespace plat;

TEST(Keys, ChordTextsReadAndWriteBack) {
  const struct {
    const char* text;
    // The initialisers run key code, Ctrl, Alt, Shift.
    KeyChord key;
    const char* shown;  // the display text
  } cases[] = {
      {"Ctrl+Alt+Q", {'Q', true, true, false}, "Ctrl+Alt+Q"},
      {"F1", {0x70, false, false, false}, "F1"},
      {"Ctrl+End", {0x23, true, false, false}, "Ctrl+End"},
      {"shift+enter", {0x0D, false, false, true}, "Shift+Enter"},
      {"Shift+Alt+ctrl+del", {0x2E, true, true, true}, "Ctrl+Alt+Shift+Del"},
      {"Ctrl+Num+", {0x6B, true, false, false}, "Ctrl+Num+"},
      {"Num-", {0x6D, false, false, false}, "Num-"},
      {"Alt+F4", {0x73, false, true, false}, "Alt+F4"},
      {" Alt+Shift+Ins ", {0x2D, false, true, true}, "Alt+Shift+Ins"},
      {"esc", {0x1B, false, false, false}, "Esc"},
      {"Control+Return", {0x0D, true, false, false}, "Ctrl+Enter"},
      {"F24", {0x87, false, false, false}, "F24"},
  };
  // Each text is read, shown and read again, and the chord also goes through its stored word and
  // back. The shown form is the fixed one: names in any case and order, as in
  // "Shift+Alt+ctrl+del", come back as "Ctrl+Alt+Shift+Del". "Ctrl+Num+" matters because its last
  // plus belongs to the key's name and does not separate anything.
  for (const auto& c : cases) {
    KeyChord key;
    ASSERT_TRUE(key_chord_parse(c.text, key)) << c.text;
    EXPECT_EQ(key, c.key) << c.text;
    EXPECT_EQ(key_chord_text(key), c.shown) << c.text;
    EXPECT_EQ(key_chord_of(key_word_of(key)), key) << c.text;
    KeyChord again;
    ASSERT_TRUE(key_chord_parse(key_chord_text(key), again)) << c.text;
    EXPECT_EQ(again, key) << c.text;
  }
  for (const char* bad : {"", "Ctrl+", "Ctrl+Ctrl+A", "F0", "F25", "AB", "Ctrl+Alt", "Hyper+A", "Ctrl A", "+"}) {
    // The chord starts with a known key, to show that a refused text leaves the caller's value
    // alone. F0 and F25 lie just outside the range F1 to F24.
    KeyChord key{'Z', false, false, false};
    EXPECT_FALSE(key_chord_parse(bad, key)) << bad;
    EXPECT_EQ(key.vk, 'Z') << bad;
  }
}

TEST(Keys, TableRowsAndTypingMarks) {
  // The menu names of the keys, with the typing mark on Esc, digits and letters only.
  const struct {
    int vk;
    const char* name;
    bool typing;
  } rows[] = {{0x08, "Backspace", false}, {0x09, "Tab", false},     {0x0D, "Enter", false},  {0x1B, "Esc", true},
              {0x20, "Space", false},     {0x21, "PageUp", false},  {0x22, "PageDown", false}, {0x2D, "Ins", false},
              {0x2E, "Del", false},       {'0', "0", true},         {'9', "9", true},        {'A', "A", true},
              {'Z', "Z", true},           {0x6A, "Num*", false},    {0x6F, "Num/", false},   {0x7B, "F12", false}};
  for (const auto& r : rows) {
    EXPECT_EQ(vk_name(r.vk), r.name) << r.vk;
    EXPECT_EQ(vk_is_typing(r.vk), r.typing) << r.name;
    EXPECT_EQ(vk_from_name(r.name), r.vk) << r.name;
  }
  EXPECT_FALSE(vk_is_typing(0));
  EXPECT_FALSE(vk_is_typing(0xFF));
  EXPECT_EQ(vk_name(0x07), "");
  // Every row reads back from its own name and from its Qt key.
  for (const KeyRow& row : key_table()) {
    // A row without a key code has nothing to look up.
    if (row.vk == 0) continue;
    EXPECT_EQ(vk_from_name(row.name), row.vk) << row.name;
    // Two rows that shared a Qt key could not both come back to their own code, so this also
    // guards against duplicates when a row is added; the name check above does the same for names.
    EXPECT_EQ(vk_of_qt_key(qt_key_of_vk(row.vk)), row.vk) << row.name;
  }
  EXPECT_EQ(key_modifier_name(KEY_CTRL | KEY_ALT), "Ctrl+Alt");
  EXPECT_EQ(key_modifier_name(KEY_ALT | KEY_SHIFT), "Alt+Shift");
  // A chord without a key has no text, not even a stray plus.
  EXPECT_EQ(key_chord_text(KeyChord{}), "");
}

}  // namespace
