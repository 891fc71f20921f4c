// Menus of the program's resources as a tree: items with their command id,
// text and key text (after a tab), separators and popups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace tesmar::qt
