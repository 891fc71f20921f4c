#include "platform/qt/qt_keys.h"

#include <Qt>
#include <cctype>
#include <string>

namespace plat::qtui {
namespace {

struct KeyRow {
  int vk;
  int qt;
  std::string_view name;
};

// Letters and digits share their codes (VK 'A' is Qt::Key_A, VK '0' Qt::Key_0)
// and are handled apart; the rest is this table.
constexpr KeyRow kKeys[] = {
    {0x08, Qt::Key_Backspace, "backspace"}, {0x09, Qt::Key_Tab, "tab"},
    {0x0D, Qt::Key_Return, "enter"},        {0x10, Qt::Key_Shift, "shift"},
    {0x11, Qt::Key_Control, "ctrl"},        {0x12, Qt::Key_Alt, "alt"},
    {0x13, Qt::Key_Pause, "pause"},         {0x14, Qt::Key_CapsLock, "capslock"},
    {0x1B, Qt::Key_Escape, "esc"},          {0x20, Qt::Key_Space, "space"},
    {0x21, Qt::Key_PageUp, "pageup"},       {0x22, Qt::Key_PageDown, "pagedown"},
    {0x23, Qt::Key_End, "end"},             {0x24, Qt::Key_Home, "home"},
    {0x25, Qt::Key_Left, "left"},           {0x26, Qt::Key_Up, "up"},
    {0x27, Qt::Key_Right, "right"},         {0x28, Qt::Key_Down, "down"},
    {0x2C, Qt::Key_Print, "print"},         {0x2D, Qt::Key_Insert, "insert"},
    {0x2E, Qt::Key_Delete, "delete"},       {0x2F, Qt::Key_Help, "help"},
    {0x5D, Qt::Key_Menu, "menu"},           {0x6A, Qt::Key_Asterisk, "multiply"},
    {0x6B, Qt::Key_Plus, "add"},            {0x6D, Qt::Key_Minus, "subtract"},
    {0x6E, Qt::Key_Period, "decimal"},      {0x6F, Qt::Key_Slash, "divide"},
    {0x90, Qt::Key_NumLock, "numlock"},     {0x91, Qt::Key_ScrollLock, "scrolllock"},
};
constexpr int kVkF1 = 0x70, kQtF1 = Qt::Key_F1, kFunctionKeys = 24;

}  // namespace

int qt_key_from_vk(int vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  if (vk >= kVkF1 && vk < kVkF1 + kFunctionKeys) return kQtF1 + (vk - kVkF1);
  for (const KeyRow& row : kKeys)
    if (row.vk == vk) return row.qt;
  return 0;
}

int vk_from_qt_key(int qt_key) {
  if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)) return qt_key;
  if (qt_key >= kQtF1 && qt_key < kQtF1 + kFunctionKeys) return kVkF1 + (qt_key - kQtF1);
  if (qt_key == Qt::Key_Enter) return 0x0D;  // the keypad's Enter is Enter too
  if (qt_key == Qt::Key_Backtab) return 0x09;
  for (const KeyRow& row : kKeys)
    if (row.qt == qt_key) return row.vk;
  return 0;
}

int vk_from_name(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0])))
    return std::toupper(static_cast<unsigned char>(lower[0]));
  if (lower.size() >= 2 && lower[0] == 'f') {
    int n = 0;
    for (std::size_t i = 1; i < lower.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return 0;
      n = n * 10 + (lower[i] - '0');
    }
    return n >= 1 && n <= kFunctionKeys ? kVkF1 + n - 1 : 0;
  }
  if (lower == "return") return 0x0D;
  if (lower == "escape") return 0x1B;
  for (const KeyRow& row : kKeys)
    if (row.name == lower) return row.vk;
  return 0;
}

}  // namespace plat::qtui
