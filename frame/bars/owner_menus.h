// The frame's owner-drawn menus: every item gets an icon column, a bold or
// normal text, its key text and the state its menu-command item's state hook
// gives. The toolkit's menu style calls the measure and draw functions with
// the item it is about to show.
#pragma once

#include <cstdint>

#include "frame/panels/menu_tree.h"
#include "platform/ui/ui.h"

// The popup menu prepared last (the current one); reset forgets it.
HMENU menu_current_popup_value();
void menu_current_popup_reset();

// Makes every item owner-drawn (submenus first) and remembers the menu.
void menu_prepare_items(HMENU menu);
// Enables, greys, checks the items from their menu-command items; 1 when at
// least one item is enabled. With current_panel_menu set, submenus count as enabled.
int menu_update_states(HMENU menu, int current_panel_menu);
void menu_mark_current(HMENU menu);
// The image of a prompt menu item: 900 the empty answer; 901..949 the prompt's
// options; 950..999 its context menu's; -1 none.
int menu_item_image(std::int32_t menu_id, int selected);

struct MENUCMD_ITEM;
// The shared image list index a state hook gives for its item (query 3: an
// image record and a picture in it); -1 when it gives none.
int menu_hook_image(const MENUCMD_ITEM* item, std::int32_t menu_id, std::uint16_t state);

// An item as the style shows it.
struct OWNER_MENU_ITEM {
  HMENU menu;          // the menu holding it; null: the current popup
  int position;        // in that menu
  bool selected;
  bool is_default;
};
// What an item shows, resolved from its panel item, its menu and its
// menu-command item.
struct OWNER_MENU_LOOK {
  char text[258];
  char key[52];
  int image;          // shared image list index; -1 none
  bool own_icon;      // the state hook draws the image (query 5)
  bool checked, disabled, on_bar;
  bool has_image;
  std::int32_t id;
};
int menu_item_look(const OWNER_MENU_ITEM& item, OWNER_MENU_LOOK* out);
// Width and height of the item (18 high; text, tab and key text in the menu
// font, plus 31 with an image or 16 without, plus 7; on the bar the text and
// 23 with an image).
void menu_measure_item(const OWNER_MENU_ITEM& item, plat::Surface2D* measure, int* width, int* height);
void menu_draw_item(const OWNER_MENU_ITEM& item, plat::Surface2D* surface, const plat::UiRect& rect);
// A text with "&" before its hot letter drawn at (x, y): enabled in the
// colour given; disabled ones embossed (selected: once in the shadow colour).
void menu_draw_text(plat::Surface2D* surface, const char* text, int x, int y, std::uint32_t colour, bool selected,
                    bool enabled);
