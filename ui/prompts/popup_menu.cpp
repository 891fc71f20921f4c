#include "ui/prompts/popup_menu.h"

#include <cstdlib>
#include <string>

#include "core/app/app_record.h"
#include "core/app/post_input.h"
#include "core/msg/txt.h"
#include "frame/bars/bar_windows.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/command_panel.h"
#include "frame/bars/named_resources.h"
#include "frame/commands/cmdreg.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/pending_cmd.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "platform/ui/window.h"
#include "ui/cmdline/cmdline.h"
#include "ui/scene/scene_view.h"

namespace {

std::int32_t popup_submenu_flag = 0;

constexpr std::int32_t kPopupIdLast = 999;

// What the last menu was built from: the read that waited then and copies
// of its lists, so that a choice is checked against them and nothing else.
struct PopupBuiltMenu {
  std::uint32_t read = 0;
  bool live = false;
  std::vector<std::int32_t> options, extra;
};
PopupBuiltMenu g_popup_built;

std::vector<std::int32_t> popup_copy_list(const std::int32_t* list) {
  const int n = popup_list_length(list);
  return n ? std::vector<std::int32_t>(list, list + n) : std::vector<std::int32_t>{};
}

// The menu text with '&' before the hot letter (the record keeps it without).
std::string popup_menu_text(const KEYWORD_RECORD* k) {
  std::string text = k && k->prompt ? k->prompt : "";
  const int at = k ? k->hot_pos : 0;
  if (at > 0 && static_cast<std::size_t>(at) <= text.size()) text.insert(static_cast<std::size_t>(at - 1), 1, '&');
  return text;
}

void popup_remember_lists() {
  g_popup_built.read = cmdline_state.cmdline_read_serial;
  g_popup_built.live = cmdline_state.cmdline_waiting != 0;
  g_popup_built.options = popup_copy_list(ui_record ? ui_record->option_ids : nullptr);
  g_popup_built.extra = popup_copy_list(ui_record ? ui_record->last_row : nullptr);
}

void popup_chosen(int command) { popup_on_command(command); }

void popup_show_at(std::vector<plat::UiMenuItem> items, int x, int y) {
  if (items.empty()) return;
  plat::ui().popup_menu_to(plat::ui().main_window(), items, x - 4, y - 4, &popup_chosen);
}

// The entry of a list by its menu id; null when the id lies outside it or
// names a separator or a greyed entry.
const KEYWORD_RECORD* popup_entry_at(const std::vector<std::int32_t>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  const std::int32_t v = list[static_cast<std::size_t>(index)];
  if (v <= 0 || v == IDLIST_SEPARATOR) return nullptr;
  return keyword_find(v);
}

void popup_refit_panel() {
  optlist_refresh();
  const PANEL* p = panel_rec<PANEL>(bars_state.named_resources.command_panel);
  if (!p || !p->window) return;
  cmdpanel_relayout(p->window, p->placement & 0x0F);
  plat::wnd_invalidate(p->window);
}

// The Scene window's context menu at a point of its client area: the view
// one (2) is the whole prompt menu, the plain one the extra list.
void popup_scene_context_menu(int choice, int x, int y) {
  if (plat::WindowHandle scene = frame_host().scene_window()) plat::wnd_client_to_screen(scene, &x, &y);
  if (choice == 2) popup_show_full(x, y);
  else popup_show_extra(x, y);
}

// A prompt-menu id (900..999) arriving as a frame command, as a menu pick
// delivers it: answered as the menu's choice would be; taken either way, so
// that no menu-command table runs it.
int popup_frame_command(std::int32_t id) {
  if (id < POPUP_ID_ENTER || id > kPopupIdLast) return 0;
  popup_on_command(id);
  return 1;
}

}  // namespace

int popup_list_length(const std::int32_t* list) {
  int n = 0;
  while (list && list[n] != IDLIST_END && n < 4096) ++n;
  return n;
}

void popup_build_menu(std::vector<plat::UiMenuItem>& menu, const std::int32_t* list, int first_id) {
  const int n = popup_list_length(list);
  for (int i = 0; i < n; ++i) {
    const std::int32_t v = list[i];
    const std::int32_t id = std::abs(v);
    const int command = first_id + i;
    if (id == IDLIST_SEPARATOR) {
      menu.push_back({command, {}, true, false, false});
      continue;
    }
    const KEYWORD_RECORD* k = keyword_find(id);
    menu.push_back({command, popup_menu_text(k), false, v < 0, k && (k->state & 1)});
  }
}

std::vector<plat::UiMenuItem> popup_full_items() {
  std::vector<plat::UiMenuItem> menu;
  if (!ui_record) return menu;
  const std::int32_t* options = ui_record->option_ids;
  const std::int32_t* extra = ui_record->last_row;
  const bool enter = ui_record->first_row != 0;
  const bool has_options = popup_list_length(options) > 0, has_extra = popup_list_length(extra) > 0;
  if (!enter && !has_options && !has_extra) return menu;
  const plat::UiMenuItem separator{0, {}, true, false, false};
  if (enter) menu.push_back({POPUP_ID_ENTER, txt_load(4174), false, false, false});
  if (popup_submenu_flag) {
    if (has_extra) {
      plat::UiMenuItem sub{0, txt_load(4175), false, false, false};
      popup_build_menu(sub.submenu, extra, POPUP_ID_EXTRA);
      menu.push_back(std::move(sub));
    }
    if (has_options) {
      if (!menu.empty()) menu.push_back(separator);
      popup_build_menu(menu, options, POPUP_ID_OPTION);
    }
    return menu;
  }
  if (enter && (has_options || has_extra)) menu.push_back(separator);
  if (has_options) {
    popup_build_menu(menu, options, POPUP_ID_OPTION);
    if (has_extra) menu.push_back(separator);
  }
  if (has_extra) popup_build_menu(menu, extra, POPUP_ID_EXTRA);
  return menu;
}

void popup_show_extra(int x, int y) {
  if (!ui_record || !popup_list_length(ui_record->last_row)) return;
  std::vector<plat::UiMenuItem> menu;
  popup_build_menu(menu, ui_record->last_row, POPUP_ID_EXTRA);
  popup_remember_lists();
  g_popup_built.options.clear();
  popup_show_at(std::move(menu), x, y);
}

void popup_show_full(int x, int y) {
  std::vector<plat::UiMenuItem> menu = popup_full_items();
  if (menu.empty()) return;
  popup_remember_lists();
  popup_show_at(std::move(menu), x, y);
}

int popup_on_command(int id) {
  // A choice for a request that has ended, or from a menu built for another, is dropped.
  if (!g_popup_built.live || !cmdline_state.cmdline_waiting || g_popup_built.read != cmdline_state.cmdline_read_serial)
    return 0;
  const int options = static_cast<int>(g_popup_built.options.size()), extra = static_cast<int>(g_popup_built.extra.size());
  const KEYWORD_RECORD* k = nullptr;
  if (id == POPUP_ID_ENTER) {
    if (!ui_record || !ui_record->first_row) return 0;
    // The reader takes the posted text on a new line: the default typed there goes.
    txtparam_set_string("", 1);
    g_popup_built.live = false;
    return 1;
  }
  if (id >= POPUP_ID_OPTION && id < POPUP_ID_OPTION + options) k = popup_entry_at(g_popup_built.options, id - POPUP_ID_OPTION);
  else if (id >= POPUP_ID_EXTRA && id < POPUP_ID_EXTRA + extra) k = popup_entry_at(g_popup_built.extra, id - POPUP_ID_EXTRA);
  if (!k || !k->keyword) return 0;
  txtparam_set_string(k->keyword, 1);
  g_popup_built.live = false;
  return 1;
}

int popup_option_count(const std::int32_t* list) {
  return ui_record && list && list == ui_record->option_ids ? popup_list_length(list) : 0;
}

void popup_update_count() {
  if (!ui_record) return;
  UI_RECORD& ui = *ui_record;
  const int count = popup_list_length(ui.option_ids) + (ui.last_row ? 1 : 0) + (ui.first_row ? 1 : 0);
  if (count > 0 || ui.list_shown) {
    ui.row_count = count;
    ui.list_shown = count > 0;
    popup_refit_panel();
  }
}

void popup_clear_count() {
  if (!ui_record) return;
  ui_record->row_count = 0;
  ui_record->list_shown = 0;
  popup_refit_panel();
}

void popup_release() { g_popup_built = {}; }

void popup_menus_install() {
  scene_view_seams.context_menu = &popup_scene_context_menu;
  frame_seams.command_loop.prompt_menu_show = [](int full, int x, int y) {
    if (full) popup_show_full(x, y);
    else popup_show_extra(x, y);
  };
  frame_seams.commands.recent_history = &popup_frame_command;
  cmdline_seams.prompt_options_update = &popup_update_count;
  cmdline_seams.prompt_options_clear = &popup_clear_count;
  ui_resource_seams.prompt_menus_release = &popup_release;
}

void popup_set_submenu_flag(std::int32_t on) { popup_submenu_flag = on; }
