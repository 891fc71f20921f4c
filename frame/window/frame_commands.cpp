/*
 * Turns menu ids into actions on the frame and its children. An id goes first to the recent-file
 * lists, then to the user menu, then to the mode's menu-command tables; the window, help and close
 * routines here are chosen by id range only when no tables are connected. Children are reached
 * through frame_host(), and their kinds are found from their window classes in the panel store.
 * The seams are function pointers tested before the call, so a command whose seam is not set does
 * nothing. The Scene window's title and the mail address are built here as well.
 */
#include "frame/window/frame_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/appsvc.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "frame/help.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/reg_gate.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "platform/files/paths.h"
#include "platform/ui/window.h"

namespace {

constexpr int kTitleSize = 260;
constexpr unsigned kShiftKey = 4;

// The position of a window's kind among the registered ones (0-based); -1 none.
int kind_position_of(plat::WindowHandle child) {
  // The lookup answers a record index while the menu ids count positions, so the list is walked
  // until the index turns up: the third registered kind gives 2. Index 0 ends the list and
  // therefore never matches.
  const std::int32_t kind = ui_window_kind_by_class(frame_host().child_class(child).c_str());
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  int position = 0;
  for (std::int32_t i = kinds ? kinds->first : 0; i; ++position) {
    if (i == kind) return position;
    const WINDOW_KIND* k = panel_rec<WINDOW_KIND>(i);
    if (!k) break;
    i = k->next;
  }
  return -1;
}

std::int32_t kind_count() {
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  return kinds ? kinds->count : 0;
}

// Every child of the kind at a position (-1: every child), minimised or restored.
int show_children(int position, bool minimize) {
  for (plat::WindowHandle child : frame_host().children()) {
    // A child of an unregistered kind has position -1, so it is skipped when one kind is asked for
    // and included only when every child is.
    if (position >= 0 && kind_position_of(child) != position) continue;
    if (minimize) frame_host().minimize_child(child);
    else frame_host().restore_child(child);
  }
  return 1;
}

bool in_range(std::int32_t id, std::int32_t first, std::int32_t last) { return id >= first && id <= last; }

bool is_frame_command(std::int32_t id) {
  // The base id itself counts too. With 48 kinds the close range is 1050 to 1098, which ends
  // before the minimise range begins at 1100.
  auto by_kind = [id](std::int32_t base) { return in_range(id, base, base + FRAME_WINDOW_KINDS_MAX); };
  return in_range(id, MENU_DIALOG_RESTORE_FIRST, MENU_DIALOG_RESTORE_LAST) || by_kind(MENU_WINDOW_CLOSE_BY_KIND) ||
         by_kind(MENU_WINDOW_MINIMIZE_BY_KIND) || by_kind(MENU_WINDOW_RESTORE_BY_KIND) ||
         in_range(id, MENU_DIALOGS_FIRST, MENU_DIALOGS_LAST) || in_range(id, MENU_ARRANGE_FIRST, MENU_ARRANGE_LAST);
}

void open_address(const std::string& target) {
  // One argument for xdg-open, whatever the address holds.
  shell_open(("\"" + target + "\"").c_str(), nullptr, 1);
}

void about_box() {
  char name[kTitleSize];
  app_product_info(0, name);
  std::string text = app_record ? app_record->title_line : "";
  if (app_record && app_record->build_line[0]) text += std::string("\n") + app_record->build_line;
  plat::ui().message_box(nullptr, text.c_str(), name, plat::MB_OK | plat::MB_ICONINFORMATION);
}

}  // namespace

int frame_on_command(std::uint32_t id, plat::WindowHandle control) {
  // The id is the low 16 bits; whatever the caller has above them is dropped before the id is
  // compared with the menu ranges.
  const auto menu_id = static_cast<std::int32_t>(id & 0xFFFF);
  if (frame_seams.commands.recent_history && frame_seams.commands.recent_history(menu_id)) return 0;
  if (umenu_run(menu_id)) return 0;
  // Connected tables take every id that is left, the window, help and close ids among them, so the
  // range tests below run only without tables.
  if (frame_seams.menucmd.dispatch) {
    frame_seams.menucmd.dispatch(menucmd_current_mode, nullptr, id & 0xFFFF, control);
  } else if (is_frame_command(menu_id)) {
    frame_window_command(menu_id);
  } else if (in_range(menu_id, MENU_HELP_FIRST, MENU_HELP_LAST)) {
    frame_help_command(menu_id);
  } else if (menu_id == MENU_CLOSE_FRAME || menu_id == MENU_CLOSE_CHECK) {
    frame_close_command(menu_id);
  }
  return 0;
}

int frame_show_context_menu(plat::WindowHandle window, std::uint32_t packed_point) {
  // Each half is read as signed because a point left of or above the origin is negative: 0xFFF6 in
  // the low half is x = -10.
  const auto x = static_cast<std::int16_t>(packed_point & 0xFFFF);
  const auto y = static_cast<std::int16_t>(packed_point >> 16);
  return frame_show_context_menu_ex(window, kShiftKey, x, y);
}

int frame_show_context_menu_ex(plat::WindowHandle window, unsigned key_flags, int x, int y) {
  // The menu opens at the screen point under the window's client point.
  if (window) plat::wnd_client_to_screen(window, &x, &y);
  if (frame_seams.command_loop.prompt_menu_show)
    frame_seams.command_loop.prompt_menu_show((key_flags & kShiftKey) ? 0 : 1, x, y);
  return 1;
}

int frame_close_children(std::int32_t kind_filter) {
  const std::int32_t scene_kind = ui_window_kind_by_class("Scene");
  // children() returns a list of its own, so a child that closes during the loop does not disturb
  // the walk.
  for (plat::WindowHandle child : frame_host().children()) {
    const std::int32_t kind = ui_window_kind_by_class(frame_host().child_class(child).c_str());
    // The Scene kind is passed over even when the filter names it; such a call closes nothing and
    // still answers 1.
    if (kind == scene_kind || (kind_filter && kind != kind_filter)) continue;
    // Children closed before the refusal stay closed; only the remaining ones are not asked.
    if (!frame_host().request_close(child)) return 0;
  }
  return 1;
}

int frame_window_command(std::int32_t id) {
  // The upper bounds below follow the number of registered kinds. With 5 kinds, 1055 closes the
  // last kind, while 1056 matches no range and ends in the 0 at the bottom.
  const std::int32_t kinds = kind_count();
  // The reverse of kind_position_of: from a 0-based position to the record index, or 0 when there
  // is no such kind.
  auto kind_at = [](int position) {
    const BLIST_HEAD* list = panel_list(PANEL_LIST_WINDOW_KINDS);
    std::int32_t index = 0;
    return list && blist_nth(list, &panel_store->records, position, &index) ? index : 0;
  };
  if (id == MENU_WINDOW_CLOSE_BY_KIND) return frame_close_children(0);
  if (id > MENU_WINDOW_CLOSE_BY_KIND && id <= MENU_WINDOW_CLOSE_BY_KIND + kinds) {
    // The base id means every kind, so the kinds start one above it: 1052 gives position 1, the
    // second kind.
    const std::int32_t kind = kind_at(id - MENU_WINDOW_CLOSE_BY_KIND - 1);
    return kind ? frame_close_children(kind) : 0;
  }
  if (id == MENU_WINDOW_MINIMIZE_BY_KIND) return show_children(-1, true);
  if (id > MENU_WINDOW_MINIMIZE_BY_KIND && id <= MENU_WINDOW_MINIMIZE_BY_KIND + kinds)
    return show_children(id - MENU_WINDOW_MINIMIZE_BY_KIND - 1, true);
  if (id == MENU_WINDOW_RESTORE_BY_KIND) return show_children(-1, false);
  if (id > MENU_WINDOW_RESTORE_BY_KIND && id <= MENU_WINDOW_RESTORE_BY_KIND + kinds)
    return show_children(id - MENU_WINDOW_RESTORE_BY_KIND - 1, false);
  switch (id) {
    case 1201:
      if (frame_seams.dialogs.modeless_destroy_all) frame_seams.dialogs.modeless_destroy_all();
      return 1;
    case 1202:
    case 1203:
    case 1204:
      // The ids 1202, 1203 and 1204 share one routine, which gets 0, 1 or 2.
      if (frame_seams.dialogs.modeless_show_all) frame_seams.dialogs.modeless_show_all(id - 1202);
      return 1;
    case 1205:
      if (frame_seams.dialogs.modeless_list) frame_seams.dialogs.modeless_list();
      return 1;
    case 1206:
      if (frame_seams.reports.runner_clear) frame_seams.reports.runner_clear();
      return 1;
    case 1320: frame_host().arrange_children(FrameHost::Arrange::tile_horizontally); return 1;
    case 1321: frame_host().arrange_children(FrameHost::Arrange::tile_vertically); return 1;
    case 1322: frame_host().arrange_children(FrameHost::Arrange::cascade); return 1;
    case 1323: frame_host().arrange_children(FrameHost::Arrange::icons); return 1;
    case 1324: frame_host().activate_next_child(false); return 1;
    case 1325: frame_host().activate_next_child(true); return 1;
    case 1326: {
      plat::WindowHandle active = frame_host().active_child();
      if (!active) return 0;
      // The Scene window goes only with the program, after the save question.
      if (active == frame_state.scene_window) {
        frame_on_close();
        return 1;
      }
      return frame_host().request_close(active) ? 1 : 0;
    }
    default: break;
  }
  if (in_range(id, MENU_DIALOG_RESTORE_FIRST, MENU_DIALOG_RESTORE_LAST)) {
    // The dialogs count from 0 with no id for all of them, unlike the kinds: 1023 restores dialog
    // 3.
    if (frame_seams.dialogs.modeless_restore) frame_seams.dialogs.modeless_restore(id - MENU_DIALOG_RESTORE_FIRST);
    return 1;
  }
  return 0;
}

void frame_help_command(std::int32_t id) {
  char text[kTitleSize];
  switch (id) {
    case 1330:
    case 1331:
    case 1333: help_open_start(2); break;
    case 1332: help_show_context(help_current_topic_value()); break;
    case 1334:
      app_product_info(20, text);
      // An empty product text means there is no address, and nothing is opened.
      if (text[0]) open_address(text);
      break;
    case 1335:
      app_product_info(21, text);
      if (text[0]) open_address(mailto_url(text));
      break;
    case 1336:
      // A hook replaces the about box entirely. Without one about_run is tried, and the plain
      // message box appears only when that is not set or reports failure.
      if (auto hook = hook_get<HookVoidFn>(HOOK_ABOUT_BOX)) {
        hook();
      } else {
        app_product_info(11, text);
        if (!frame_seams.dialogs.about_run || !frame_seams.dialogs.about_run(text)) about_box();
      }
      break;
    default: break;
  }
}

int frame_close_command(std::int32_t id) {
  if (id == MENU_CLOSE_FRAME) {
    frame_on_close();
    return 1;
  }
  if (id == MENU_CLOSE_CHECK) {
    frame_state.close_check = !frame_state.close_check;
    return 1;
  }
  return 0;
}

std::string scene_window_title(const char* text) {
  char title[kTitleSize] = "";
  if (text && *text) {
    std::snprintf(title, sizeof title, "%s", text);
  } else if (app_record && !plat::path_file_name(app_record->scene_file).empty()) {
    std::snprintf(title, sizeof title, "%s", app_record->scene_file);
  } else {
    txt_lang_string(5059, title, sizeof title);
  }
  // The hook edits the title in place in the 260-byte buffer. The last byte is set to zero
  // afterwards, so the copy below ends inside the buffer even if the hook filled it.
  if (auto hook = hook_get<HookSceneTitleFn>(HOOK_WINDOW_TITLE)) hook(title, sizeof title);
  title[sizeof title - 1] = '\0';
  std::string result = title;
  // The mark is added to the string after the hook has run, so the hook never sees it and the
  // buffer's size cannot cut it off.
  if (scene_is_changed()) result += " *";
  return result;
}

void scene_window_set_title(const char* text) {
  if (frame_state.scene_window) frame_host().set_child_title(frame_state.scene_window, scene_window_title(text).c_str());
}

int cmd_nosuchfeature() {
  char caption[kTitleSize];
  app_product_info(0, caption);
  plat::ui().message_box(nullptr, txt_load(5367), caption, plat::MB_OK | plat::MB_ICONERROR);
  return 0;
}

int cmd_preprint() {
  if (frame_seams.reports.print_preview_run) frame_seams.reports.print_preview_run(0);
  return 3;
}

std::string mailto_url(const char* address) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "mailto:";
  for (const char* p = address ? address : ""; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // The byte is made unsigned first because isalnum is undefined for negative values. The loop
    // stops at the zero byte, which strchr would otherwise find at the end of its list.
    if (std::isalnum(c) || std::strchr("-._~@", c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // The high four bits come first, then the low four: a plus sign, 0x2B, becomes %2B.
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}
