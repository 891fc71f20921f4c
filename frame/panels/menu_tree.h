// The program's own menus: a small tree of items (text, id, state, item data,
// popup) that the panel items are turned into and made from, and that the
// frame's toolkit turns into its menus. Menus of the language library are read
// from their resource form (lang/lang_api.h). Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/panels/resources.h"

// State and type bits of an item, with the Windows values.
enum : unsigned {
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_OWNERDRAW = 0x0100,
  MF_SEPARATOR = 0x0800,
};

struct MENU_TREE;
struct MENU_NODE {
  std::string text;
  std::int32_t id = 0;
  unsigned state = 0;       // MF_* bits
  std::uint32_t data = 0;   // the item data
  std::unique_ptr<MENU_TREE> popup;
};
struct MENU_TREE {
  std::vector<MENU_NODE> items;
};
using HMENU = MENU_TREE*;

HMENU menu_create();
void menu_destroy(HMENU menu);
int menu_item_count(HMENU menu);
// The item at a position; null outside the menu.
MENU_NODE* menu_item_at(HMENU menu, int position);
// Appends an item; the new position. A popup passes into the menu's keeping.
int menu_append_string(HMENU menu, std::int32_t id, const char* text, unsigned state);
int menu_append_separator(HMENU menu);
int menu_append_popup(HMENU menu, HMENU popup, const char* text);

// A menu from its resource form, read within length; null when the bytes are
// not a well-formed menu.
HMENU menu_from_resource(const void* data, int length);
// The named menu resource of a module; null when it has none.
HMENU menu_load(const RES_MODULE* module, const char* name);
