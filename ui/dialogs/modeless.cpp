/*
 * Keeps one process-wide list of open modeless dialogs and answers the frame's window commands
 * from it. Owners push an entry and later remove it by window handle; hidden entries stay listed
 * but are passed over when dialogs are counted, shown, numbered or chosen. A dialog's position
 * among the shown entries is the shared key: the menu id offset, the chooser's row and the
 * argument of modeless_activate_nth count the same way, so all three must skip hidden entries
 * alike. Adding or removing an entry leaves the submenu as it was; modeless_menu_rebuild must be
 * called to bring it up to date.
 */
#include "ui/dialogs/modeless.h"

#include <cstdio>
#include <cstring>

#include "core/app/product.h"
#include "frame/panels/menu_tree.h"
#include "frame/seams.h"
#include "frame/window/frame_state.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/palette.h"
#include "ui/dialogs/matbranch.h"
#include "ui/values/pval.h"

namespace {

constexpr int kProductMenuPlace = 24;
constexpr int kKeptItems = 5;

std::vector<MODELESS_DLG> g_modeless;

template <typename F>
void each_shown(F&& f) {
  for (MODELESS_DLG& d : g_modeless)
    if (!d.hidden) f(d);
}

void show_all(int state) {
  each_shown([&](MODELESS_DLG& d) { plat::ui().window_show_state(d.window, state); });
}

// The menu stops at k = 29, which gives 65 + 19 = 84, 'T'.
char accelerator(int k) { return static_cast<char>(k < 10 ? 49 + k : 65 + (k - 10)); }

}  // namespace

std::vector<MODELESS_DLG>& modeless_list() { return g_modeless; }

void modeless_add(int kind, const char* title, plat::WindowHandle window, int hidden) {
  g_modeless.push_back({kind, title ? title : "", window, hidden});
}

int modeless_remove(plat::WindowHandle window) {
  for (auto it = g_modeless.begin(); it != g_modeless.end(); ++it) {
    if (it->window != window) continue;
    g_modeless.erase(it);
    return 1;
  }
  return 0;
}

// Null also when the active window belongs to something outside the list, or to a hidden entry.
plat::WindowHandle modeless_active() {
  plat::WindowHandle active = plat::ui().active_window();
  plat::WindowHandle found = nullptr;
  each_shown([&](MODELESS_DLG& d) {
    if (active && d.window == active) found = active;
  });
  return found;
}

int modeless_count() {
  int n = 0;
  each_shown([&](MODELESS_DLG&) { ++n; });
  return n;
}

void modeless_minimize_all() { show_all(0); }
void modeless_restore_all() { show_all(1); }
void modeless_hide_all() { show_all(2); }

int modeless_activate_nth(int n) {
  int k = 0;
  for (MODELESS_DLG& d : g_modeless) {
    // A hidden entry ends the test before k++ runs, so k counts shown entries alone. With shown,
    // hidden, shown and n = 1, the third entry is reached.
    if (d.hidden || k++ != n) continue;
    // A vanished window ends the search with 0 instead of falling through to the next entry, which
    // would activate a dialog the user did not choose.
    if (!d.window || !plat::ui().window_exists(d.window)) return 0;
    plat::ui().window_show_state(d.window, 1);
    plat::ui().window_activate(d.window);
    return 1;
  }
  return 0;
}

int modeless_menu_rebuild() {
  char info[260] = {};
  app_product_info(kProductMenuPlace, info);
  std::int32_t place = 0;
  std::memcpy(&place, info, sizeof place);
  // The two words are places counted in the menu tree: 0x00030002 means item 2 in the popup of bar
  // item 3.
  MENU_NODE* bar_item = menu_item_at(frame_state.main_menu, (place >> 16) & 0xFFFF);
  MENU_NODE* item = bar_item && bar_item->popup ? menu_item_at(bar_item->popup.get(), place & 0xFFFF) : nullptr;
  if (!item || !item->popup) return 0;
  MENU_TREE* submenu = item->popup.get();
  // Drops the entries of the previous rebuild; without this each call would append the dialogs
  // again.
  if (submenu->items.size() > kKeptItems) submenu->items.resize(kKeptItems);
  int k = 0;
  each_shown([&](MODELESS_DLG& d) {
    // The frame routes 1020..1049; more are reached by the list dialog.
    if (k >= MODELESS_MENU_MAX) return;
    char text[300];
    std::snprintf(text, sizeof text, "&%c) %s", accelerator(k), d.title.c_str());
    menu_append_string(submenu, MODELESS_MENU_FIRST_ID + k, text, 0);
    ++k;
  });
  ++frame_state.menu_changes;
  return 1;
}

void modeless_close_all() {
  for (MODELESS_DLG& d : g_modeless) {
    // The handle may outlive its window, hence the existence test before destroying.
    if (!d.hidden && d.window && plat::ui().window_exists(d.window)) plat::ui().window_destroy(d.window);
    d.title.clear();
    d.kind = 0;
  }
  g_modeless.clear();
  // Rebuilt after the list is cleared, so the submenu is cut back to its fixed items.
  modeless_menu_rebuild();
}

void modeless_choose() {
  plat::UiListDialog list;
  // Rows go in without the menu's limit of 30 and in the order modeless_activate_nth counts, so
  // the chosen row is passed on unchanged.
  each_shown([&](MODELESS_DLG& d) { list.items.push_back({d.title, 0}); });
  if (list.items.empty()) return;
  list.selected = 0;
  const int chosen = plat::ui().choose_list_item(plat::ui().main_window(), list);
  if (chosen >= 0) modeless_activate_nth(chosen);
}

void modeless_seams_install() {
  frame_seams.dialogs.kit_init = &ui_palette_init;
  frame_seams.dialogs.kit_free = &ui_palette_free;
  frame_seams.dialogs.modeless_restore = [](int position) { modeless_activate_nth(position); };
  frame_seams.dialogs.modeless_destroy_all = &modeless_close_all;
  frame_seams.dialogs.modeless_show_all = &show_all;
  // The window list dialog; the plain chooser while its class is missing.
  frame_seams.dialogs.modeless_list = [] {
    if (RunAdmListDialog() == DLG_END_FAILED) modeless_choose();
  };
  frame_seams.dialogs.modeless_count = &modeless_count;
  frame_seams.menuid.modeless_held = &dlg_modeless_waiting;
  frame_seams.drafting.style_lists_build = &style_lists_init;
  frame_seams.menuid.material_organiser = [](std::uint32_t) { cmd_mat_organizer_branch(); };
}
