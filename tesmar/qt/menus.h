// Menus of the program's resources as a tree: items with their command id,
// text and key text (after a tab), separators and popups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/keys.h"

class QWidget;

namespace tesmar::qt {

struct MenuNode {
  enum Kind { Item, Separator, Popup } kind = Item;
  int id = 0;
  std::string text;  // Windows-1251, without the key
  std::string key;   // the key text after the tab ("Ctrl+S"), may be empty
  std::vector<MenuNode> children;
};

// Decodes a menu resource; false when it is damaged.
bool decode_menu(std::string_view data, std::vector<MenuNode>& out);
// The menu of the program's resources by its number; empty when missing.
std::vector<MenuNode> program_menu(int number);

// An entry of a key table: the key and the command it runs.
struct AccelEntry {
  plat::KeyChord key;
  int id = 0;
  std::string text;  // the key as written ("Ctrl+S")
};
// Decodes a key table; false when it is damaged or names a key the key table
// cannot read.
bool decode_accelerators(std::string_view data, std::vector<AccelEntry>& out);
// The key table of the program's resources by its number; empty when missing.
std::vector<AccelEntry> program_accelerators(int number);

// The command the user picks in a popup menu of the resources at the cursor:
// unattended, the answer script's next menu step; 0 when nothing is chosen.
int pick_menu_command(QWidget* owner, int menu_number);

}  // namespace tesmar::qt
