// The open modeless dialogs: a list their owners keep, shown as the
// window-list submenu of the main menu (ids 1020 + k, at most 30 items; the
// list dialog reaches the rest) and served by the frame's window commands.
// Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

struct MODELESS_DLG {
  int kind;           // the owner's word
  std::string title;
  plat::WindowHandle window;
  int hidden;         // not in the menu, skipped by the operations below
};
constexpr int MODELESS_MENU_FIRST_ID = 1020;
constexpr int MODELESS_MENU_MAX = 30;

// The list; owners add and remove their entries.
std::vector<MODELESS_DLG>& modeless_list();
void modeless_add(int kind, const char* title, plat::WindowHandle window, int hidden = 0);
// 1 when the window was listed.
int modeless_remove(plat::WindowHandle window);

// The listed, not hidden dialog that is the active window, or null.
plat::WindowHandle modeless_active();
int modeless_count();
void modeless_minimize_all();
void modeless_restore_all();
void modeless_hide_all();
// Restores and activates the n-th not hidden entry (from 0); 1, or 0 when it
// has no window.
int modeless_activate_nth(int n);
// Rebuilds the submenu at the place product information 24 gives (high word:
// the bar's submenu, low word: the submenu in it): its first five items stay,
// then "&<c>) <title>" per not hidden entry, c from '1'..'9', ':', then 'A'
// on. 0 when the main menu or the submenu is missing.
int modeless_menu_rebuild();
// Destroys every listed dialog's window (hidden ones are only dropped),
// empties the list and rebuilds the submenu.
void modeless_close_all();
// The list of not hidden entries to choose one from; the chosen is activated.
void modeless_choose();

// Fills the frame's dialog seams: the kit's palette, the modeless list and
// the style dialogs' value lists and the material organiser's menu command.
void modeless_seams_install();
