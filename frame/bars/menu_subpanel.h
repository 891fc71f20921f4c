// The menu sub-panel of the service panel: the current window kind's
// sub-panel menu as a list of rows (commands with a picture, separators, and
// submenus that open like an accordion, one open submenu a level). Picking a
// row sends its command to the frame as a menu command.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/panels/panel_store.h"
#include "platform/ui/ui.h"

// Display flags of a row: the entry's flags masked with 0x0856, and these.
enum : std::uint16_t {
  ROW_OWN_ICON = 0x0008,
  ROW_HOT = 0x0020,
  ROW_PRESSED = 0x0080,
};


// The rows in display order: entry index and indent.
struct SUBPAN_ROW {
  std::int32_t entry;
  int indent;
};
std::vector<SUBPAN_ROW> subpan_rows(const BLIST_HEAD* entries);
// The current kind's entry list; null without a current kind.
BLIST_HEAD* subpan_entries();
void subpan_row_height();
// The large-rows flag from the service panel's placement word (its pictures bit).
void subpan_set_large_rows(std::uint16_t placement);
// The entry whose row holds the point, 0 none.
std::int32_t subpan_hit(const plat::UiRect& client, int x, int y);
struct SUBPAN_ROW_INFO {
  int picture;
  std::int32_t command;
  std::uint16_t flags;
  char label[PANEL_TEXT_BUFFER];
};
int subpan_entry_info(std::int32_t entry, SUBPAN_ROW_INFO* out);
// Refreshes the disabled and checked bits; 1 when some entry is enabled.
int subpan_update_states(int* changed, BLIST_HEAD* entries);
void subpan_click(std::int32_t entry);
void subpan_release_pending();
