#include "frame/bars/command_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/app/app_record.h"
#include "core/app/post_input.h"
#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "frame/bars/menu_subpanel.h"
#include "frame/bars/named_resources.h"
#include "frame/commands/cmdreg.h"
#include "frame/panels/panel_registry.h"
#include "frame/seams.h"

CMDPANEL cmdpanel{};
int optlist_hot = -1;

namespace {

constexpr std::int32_t kOptionEnd = 32767;
constexpr std::int32_t kOptionSeparator = 32766;

void put_i32(std::uint8_t* out, std::int32_t v) { std::memcpy(out, &v, 4); }
std::int32_t get_i32(const std::uint8_t* in) {
  std::int32_t v;
  std::memcpy(&v, in, 4);
  return v;
}

int copy_text(std::intptr_t buffer, std::intptr_t size, const char* text) {
  if (!buffer || size <= 0) return 0;
  std::snprintf(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(size), "%s", text);
  return 1;
}

}  // namespace

int cmdpanel_line_height() {
  if (cmdpanel.line_height <= 0) {
    int cx = 0, cy = 0;
    plat::ui().text_size(ui_record ? ui_record->cmd_font_handle : nullptr, "W", &cx, &cy);
    cmdpanel.line_height = std::max(cy, 1);
  }
  return cmdpanel.line_height;
}

int cmdpanel_layout(int placement, const plat::UiRect& client, plat::UiRect* command, plat::UiRect* indicator) {
  plat::UiRect w = client, i = client;
  bool placed = false;
  if (cmdpanel.indicator_shown) {
    i = {i.left + 2, i.top + 2, i.right - 2, i.bottom - 2};
    if (placement < 2) {
      const int side = std::min(i.bottom - i.top, 100);
      if (side >= 20) {
        i = {i.left, i.top, i.left + side, i.top + side};
        w.left = i.right + 2;
        placed = w.right - w.left >= 20;
        if (!placed) w = client;
      }
    } else {
      const int side = std::min(i.right - i.left, 100);
      if (side >= 20) {
        i = {i.left, i.bottom - side, i.left + side, i.bottom};
        w.bottom = i.top - 2;
        placed = w.bottom - w.top >= 2 * cmdpanel_line_height() + 4;
        if (!placed) w = client;
      }
    }
  }
  if (!placed) i = {-1, -1, 0, 0};
  w = {w.left + 2, w.top + 2, w.right - 2, w.bottom - 2};
  if (command) *command = w;
  if (indicator) *indicator = i;
  return placed ? 1 : 0;
}

int cmdpanel_block_write(std::uint8_t* out) {
  out[0] = 1;
  put_i32(out + 1, cmdpanel.width);
  put_i32(out + 5, cmdpanel.lines);
  put_i32(out + 9, cmdpanel.indicator_shown);
  return CMDPANEL_BLOCK_SIZE;
}

int cmdpanel_block_read(const std::uint8_t* in, int length) {
  if (!in || length < CMDPANEL_BLOCK_SIZE) return 0;
  const std::int32_t width = get_i32(in + 1), lines = get_i32(in + 5), shown = get_i32(in + 9);
  if (width < 0 || lines < 2 || (shown != 0 && shown != 1)) return 0;
  cmdpanel.width = width;
  cmdpanel.lines = lines;
  cmdpanel.indicator_shown = shown;
  return 1;
}

std::intptr_t cmdpanel_handler(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b) {
  auto* width = reinterpret_cast<int*>(a);
  auto* height = reinterpret_cast<int*>(b);
  switch (request) {
    case PANEL_REQ_CREATE: {
      auto* rec = reinterpret_cast<PANEL_CREATE_REC*>(a);
      cmdpanel.panel = panel;
      return rec ? cmdpanel_create_window(rec) : 0;
    }
    case PANEL_REQ_NAME: return copy_text(a, b, "CmdPanel");
    case PANEL_REQ_CAPTION: return copy_text(a, b, txt_load(6097));
    case PANEL_REQ_SIZE_BAND_H:
      if (width) *width = 0;
      if (height) *height = cmdpanel.lines * cmdpanel_line_height() + 4;
      return 1;
    case PANEL_REQ_SIZE_BAND_V:
      if (width) *width = cmdpanel.width;
      if (height) *height = 0;
      return 1;
    case PANEL_REQ_SIZE_FLOAT:
    case PANEL_REQ_FLOAT_CLIENT: return 0;  // the command panel does not float
    case PANEL_REQ_REFRESH: cmdpanel_refresh_indicator(); return 1;
    case PANEL_REQ_RESIZE_H: {
      if (!height) return 0;
      const int line = cmdpanel_line_height();
      const int lines = *height / line;
      if (lines <= 1) return 0;
      cmdpanel.lines = lines;
      *height = lines * line + 4;
      return 1;
    }
    case PANEL_REQ_RESIZE_V:
      if (width) cmdpanel.width = *width;
      return 1;
    case PANEL_REQ_PLACING: cmdpanel.line_height = 0; cmdpanel_line_height(); return 1;
    case PANEL_REQ_CONTEXT_MENU:
      if (a) *reinterpret_cast<HMENU*>(a) = named_resources.context_menus[CTX_CMDPANEL];
      return 1;
    case PANEL_REQ_SAVE: {
      std::uint8_t block[CMDPANEL_BLOCK_SIZE];
      cmdpanel_block_write(block);
      return a && bfs_write(reinterpret_cast<BFS*>(a), CMDPANEL_BLOCK_SIZE, block) ? 1 : 0;
    }
    case PANEL_REQ_LOAD: {
      std::uint8_t block[CMDPANEL_BLOCK_SIZE];
      if (!a) return 0;
      const auto got = bfs_read(reinterpret_cast<BFS*>(a), block, CMDPANEL_BLOCK_SIZE);
      return cmdpanel_block_read(block, static_cast<int>(got));
    }
    default: return 1;
  }
}

int indicator_current_view(INDICATOR_VIEW* out) {
  return frame_seams.views.indicator_view && frame_seams.views.indicator_view(out);
}

// --- The prompt option list ---

namespace {

int option_count() {
  if (!ui_record || !ui_record->option_ids) return 0;
  int n = 0;
  while (ui_record->option_ids[n] != kOptionEnd && n < 4096) ++n;
  return n;
}

}  // namespace

int optlist_row_count() {
  if (!ui_record || !ui_record->row_count || !ui_record->list_shown) return 0;
  return option_count() + (ui_record->first_row ? 1 : 0) + (ui_record->last_row ? 1 : 0);
}

int optlist_row_info(int row, int hot, OPTLIST_ROW* out) {
  const int count = optlist_row_count();
  if (row < 0 || row >= count || !out) return 0;
  *out = OPTLIST_ROW{-1, "", 1, 0, 0, 0, nullptr};
  int r = row;
  if (ui_record->first_row) {
    if (r == 0) {
      out->text = txt_load2(4174);
      out->picture = 3;
      return 1;
    }
    --r;
  }
  if (r < option_count()) {
    const std::int32_t v = ui_record->option_ids[r];
    const std::int32_t id = std::abs(v);
    if (id == kOptionSeparator) {
      out->separator = 1;
      out->enabled = 0;
      return 1;
    }
    out->enabled = v > 0;
    if (const KEYWORD_RECORD* k = keyword_find(id)) {
      out->text = k->prompt ? k->prompt : "";
      out->checked = k->state & 1;
      out->picture = hot && k->image2 >= 0 ? k->image2 : k->image1;
      out->keyword = k->keyword;
    }
    return 1;
  }
  out->text = txt_load3(4175);
  out->last = 1;
  return 1;
}

int optlist_row_height() { return subpan_row_height_px; }

int optlist_row_at(const plat::UiRect& client, int x, int y) {
  if (x < client.left || x >= client.right || y < client.top) return -1;
  const int row = (y - client.top) / std::max(optlist_row_height(), 1);
  return row < optlist_row_count() ? row : -1;
}

int optlist_click(int row) {
  OPTLIST_ROW info;
  if (!optlist_row_info(row, 0, &info)) return 0;
  if (ui_record->first_row && row == 0) {
    txtparam_set_string("", 1);
    return 1;
  }
  if (info.last) {
    int x = 0, y = 0;
    plat::ui().cursor_position(&x, &y);
    if (frame_seams.command_loop.prompt_menu_show) frame_seams.command_loop.prompt_menu_show(0, x, y);
    return 1;
  }
  if (info.separator || !info.enabled || !info.keyword) return 0;
  txtparam_set_string(info.keyword, 0);
  return 1;
}
