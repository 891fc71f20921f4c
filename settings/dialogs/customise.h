// Menu customisation: the action chooser's stored layout and the menu
// parameters dialog.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

// The action chooser's layout, kept in "ActsMap" as 20 bytes: the list's
// three column widths (below 0: the default width), then the dialog's width
// and height, each 32-bit little-endian.
struct ACTS_MAP {
  std::int32_t columns[3] = {-1, -1, -1};
  std::int32_t width = 600, height = 400;
  bool operator==(const ACTS_MAP&) const = default;
};
// The stored layout; the defaults while none is stored or a stored value is
// not 20 bytes long.
ACTS_MAP acts_map_read();
// 1 when written.
int acts_map_write(const ACTS_MAP& map);

// The longest text the menu parameters dialog gives back.
constexpr std::size_t MENU_PARAM_MAX = 256;
// The menu parameters dialog ("ME_MENUPARS") on copies of a menu's two
// texts: the first one is required (OK stays disabled while it is empty);
// OK writes both back, cut to MENU_PARAM_MAX characters. The dialog's result
// (1 OK, 2 Cancel, -1 without the template); the two numbers are not used.
int menu_params_dialog(plat::WindowHandle owner, std::string& first, std::string& second, int unused1, int unused2);

// The hotkey lists of the action editor: the modifiers (code in the high
// byte of a key word) and the keys an action may take, by virtual-key code
// and their names in the one key table. A key that needs a modifier (Esc, the
// digits and the letters) types a character by itself.
struct MENU_MODIFIER_ROW {
  unsigned code;
  std::string_view name;
};
struct MENU_KEY_ROW {
  int vk;
  std::string_view name;
  bool needs_modifier;
};
std::span<const MENU_MODIFIER_ROW> menu_hotkey_modifiers();
std::span<const MENU_KEY_ROW> menu_hotkey_keys();
// The key word of the chosen rows (0 for the empty key), or -1 when a key
// that needs a modifier comes without one and single-character hotkeys are
// off: then *warning is field 4 of text 13994 with the key's name and the
// name it is offered with ("Ctrl+Alt" before it), and *offered_modifier the
// row of "Ctrl+Alt" to preselect.
int menu_hotkey_compose(int modifier_row, int key_row, bool single_char_hotkeys, std::string* warning,
                        int* offered_modifier);

// Paints picture `image` of the shared image list for a control whose client
// area is `client`: a 16 x 15 square 4 pixels in from its top-left corner
// filled with the panels' background (the button face), the picture over it
// when image is 0 or more.
void menu_image_preview_paint(plat::Surface2D& surface, const plat::UiRect& client, int image);
