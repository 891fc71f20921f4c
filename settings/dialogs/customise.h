// Menu customisation: the action chooser's stored layout and the menu
// parameters dialog.
#pragma once

#include <cstdint>
#include <string>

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
