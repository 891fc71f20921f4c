// The prompt's option menus: while a request waits, a right click in the
// Scene window (or the command window's menu) pops up what the prompt takes:
// an Enter entry when an empty answer is allowed (id 900), the option list
// (901 + i) and the extra list (950 + i; for point prompts the snap modes and
// measures). Choosing an entry types the option's keyword as the answer. The
// lists are the ones the command-line reader keeps in ui_record while it
// waits (first_row, option_ids, last_row); the same lists give the count the
// tool panel uses to show its prompt-options area.
//
// A choice is taken only while the request that built its menu still waits,
// and only for an id of that menu's lists: a late choice does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

enum : int {
  POPUP_ID_ENTER = 900,
  POPUP_ID_OPTION = 901,
  POPUP_ID_EXTRA = 950,
};

// Set by commands around a request: the extra list goes into a submenu (off at start).
void popup_set_submenu_flag(std::int32_t on);

// The ids before 0x7fff; 0 for no list.
int popup_list_length(const std::int32_t* list);
// Appends one item per id (separators included, each uses up one id) from
// first_id: the option's menu text with '&' before its hot letter, greyed for
// a negative id, checked when the keyword says so.
void popup_build_menu(std::vector<plat::UiMenuItem>& menu, const std::int32_t* list, int first_id);
// The whole prompt menu as popup_show_full shows it; empty when the prompt
// offers nothing.
std::vector<plat::UiMenuItem> popup_full_items();
// Pops up the extra list alone, or the whole prompt menu, at (x - 4, y - 4)
// of the screen.
void popup_show_extra(int x, int y);
void popup_show_full(int x, int y);
// A chosen id: 1 when it was one of the waiting prompt's (the answer is
// stored), 0 otherwise.
int popup_on_command(int id);
// The option list's length when list is the current option list, else 0.
int popup_option_count(const std::int32_t* list);
// The item count and shown flag of the tool panel's prompt-options area.
void popup_update_count();
void popup_clear_count();
// Destroys what the menus keep (at shutdown).
void popup_release();

// Fills the Scene window's and the frame's menu seams and the command line's
// count seams with the routines above.
void popup_menus_install();
