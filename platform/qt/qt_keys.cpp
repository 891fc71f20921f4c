// The key table keeps Qt's keys as plain numbers; this checks each against Qt.
#include "platform/qt/qt_keys.h"

#include <Qt>

namespace plat::qtui {
namespace {

// A linear scan is enough at compile time, and it works whether or not the table is sorted, which
// is checked separately. A missing code gives -1, which equals no Qt key, so a dropped row fails
// the assert that names it.
constexpr int qt_of(int vk) {
  for (const KeyRow& row : keys_detail::kKeyTable)
    if (row.vk == vk) return row.qt;
  return -1;
}

// For 'C', 0x43, the table must hold Key_A + 2, which is Key_C.
constexpr bool letters_and_digits_match() {
  for (int c = '0'; c <= '9'; ++c)
    if (qt_of(c) != Qt::Key_0 + (c - '0')) return false;
  for (int c = 'A'; c <= 'Z'; ++c)
    if (qt_of(c) != Qt::Key_A + (c - 'A')) return false;
  return true;
}

// The last step, n = 23, ties 0x87 to Key_F24.
constexpr bool function_keys_match() {
  for (int n = 0; n < 24; ++n)
    if (qt_of(0x70 + n) != Qt::Key_F1 + n) return false;
  return true;
}

// Starting at -1 lets a first row of 0 pass; the strict comparison also rejects duplicate codes,
// which a halving search could resolve to either row.
constexpr bool ascending() {
  int last = -1;
  for (const KeyRow& row : keys_detail::kKeyTable) {
    if (row.vk <= last) return false;
    last = row.vk;
  }
  return true;
}

static_assert(ascending(), "the key table is looked up by halving");
static_assert(letters_and_digits_match() && function_keys_match());
static_assert(qt_of(0x00) == 0 && qt_of(0x08) == Qt::Key_Backspace && qt_of(0x09) == Qt::Key_Tab &&
              qt_of(0x0D) == Qt::Key_Return && qt_of(0x10) == Qt::Key_Shift && qt_of(0x11) == Qt::Key_Control &&
              qt_of(0x12) == Qt::Key_Alt && qt_of(0x13) == Qt::Key_Pause && qt_of(0x14) == Qt::Key_CapsLock &&
              qt_of(0x1B) == Qt::Key_Escape && qt_of(0x20) == Qt::Key_Space && qt_of(0x21) == Qt::Key_PageUp &&
              qt_of(0x22) == Qt::Key_PageDown && qt_of(0x23) == Qt::Key_End && qt_of(0x24) == Qt::Key_Home &&
              qt_of(0x25) == Qt::Key_Left && qt_of(0x26) == Qt::Key_Up && qt_of(0x27) == Qt::Key_Right &&
              qt_of(0x28) == Qt::Key_Down && qt_of(0x2C) == Qt::Key_Print && qt_of(0x2D) == Qt::Key_Insert &&
              qt_of(0x2E) == Qt::Key_Delete && qt_of(0x2F) == Qt::Key_Help && qt_of(0x5D) == Qt::Key_Menu &&
              qt_of(0x6A) == Qt::Key_Asterisk && qt_of(0x6B) == Qt::Key_Plus && qt_of(0x6D) == Qt::Key_Minus &&
              qt_of(0x6E) == Qt::Key_Period && qt_of(0x6F) == Qt::Key_Slash && qt_of(0x90) == Qt::Key_NumLock &&
              qt_of(0x91) == Qt::Key_ScrollLock);
// Pins the base kQ itself: these Qt keys sit at small offsets from one high base, here 5 for the
// keypad Enter and 2 for Backtab.
static_assert(keys_detail::kQ + 0x05 == Qt::Key_Enter && keys_detail::kQ + 0x02 == Qt::Key_Backtab);

}  // namespace
}  // namespace plat::qtui
