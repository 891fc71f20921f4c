#include "frame/bars/service_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "frame/bars/menu_subpanel.h"
#include "frame/bars/named_resources.h"
#include "frame/panels/panel_registry.h"

SERVPANEL servpanel{};
std::int32_t panel_child_id_next = 2000;

namespace {

SUBPANEL* current_subpanel() { return panel_rec<SUBPANEL>(servpanel.current); }

void put_i32(std::uint8_t* out, std::int32_t v) { std::memcpy(out, &v, 4); }
std::int32_t get_i32(const std::uint8_t* in) {
  std::int32_t v;
  std::memcpy(&v, in, 4);
  return v;
}

void set_size(std::intptr_t a, std::intptr_t b, int width, int height) {
  if (a) *reinterpret_cast<int*>(a) = width;
  if (b) *reinterpret_cast<int*>(b) = height;
}

}  // namespace

int servpanel_fit_rects(const plat::UiRect& client, plat::UiRect* splitter, plat::UiRect* lower) {
  if (!servpanel.lower_shown) {
    *splitter = {client.left, client.top, client.right, client.top};
    *lower = *splitter;
    return 0;
  }
  const int top = std::max(client.bottom - servpanel.lower_height, client.top + SPLITTER_HEIGHT);
  *splitter = {client.left, top - SPLITTER_HEIGHT, client.right, top};
  *lower = {client.left, top, client.right, std::max(client.bottom, top)};
  return 1;
}

void servpanel_drag_to(int bottom, int offset, int mouse_y) {
  servpanel.lower_height = std::max(bottom + offset - mouse_y, 0);
}

int servpanel_block_write(std::uint8_t* out) {
  out[0] = 1;
  put_i32(out + 1, servpanel.height);
  put_i32(out + 5, servpanel.width);
  return SERVPANEL_BLOCK_SIZE;
}

int servpanel_block_read(const std::uint8_t* in, int length) {
  if (!in || length < SERVPANEL_BLOCK_SIZE) return 0;
  const std::int32_t height = get_i32(in + 1), width = get_i32(in + 5);
  if (height < 0 || width < 0) return 0;
  servpanel.height = height;
  servpanel.width = width;
  return 1;
}

std::intptr_t servpanel_handler(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b) {
  SUBPANEL* sub = current_subpanel();
  if (servpanel.current && (!sub || !sub->handler)) return 0;
  switch (request) {
    case PANEL_REQ_CREATE: {
      servpanel.panel = panel;
      return servpanel_create_window(reinterpret_cast<PANEL_CREATE_REC*>(a));
    }
    case PANEL_REQ_NAME:
      if (a && b > 0) std::snprintf(reinterpret_cast<char*>(a), static_cast<std::size_t>(b), "ServPanel");
      return 1;
    case PANEL_REQ_CAPTION:
      if (a && b > 0) std::snprintf(reinterpret_cast<char*>(a), static_cast<std::size_t>(b), "%s", txt_load(6098));
      return 1;
    case PANEL_REQ_SIZE_BAND_H: set_size(a, b, 0, servpanel.height); return 1;
    case PANEL_REQ_SIZE_BAND_V: set_size(a, b, servpanel.width, 0); return 1;
    case PANEL_REQ_SIZE_FLOAT: set_size(a, b, servpanel.width, 400); return 1;
    case PANEL_REQ_REFRESH: return sub ? sub->handler(servpanel.current, PANEL_REQ_REFRESH, 0, 0) : 1;
    case PANEL_REQ_RESIZE_H:
      if (b) servpanel.height = *reinterpret_cast<int*>(b);
      return 1;
    case PANEL_REQ_RESIZE_V:
      if (a) servpanel.width = *reinterpret_cast<int*>(a);
      return 1;
    case PANEL_REQ_PLACING: {
      if (sub) sub->handler(servpanel.current, PANEL_REQ_PLACING, a, b);
      subpan_large_rows = (a & PANEL_PICTURES) ? 1 : 0;
      subpan_row_height();
      return 1;
    }
    case PANEL_REQ_CONTEXT_MENU:
      if (a) *reinterpret_cast<HMENU*>(a) = named_resources.context_menus[CTX_ADDMENU];
      return 1;
    case PANEL_REQ_SAVE: {
      std::uint8_t block[SERVPANEL_BLOCK_SIZE];
      servpanel_block_write(block);
      return a && bfs_write(reinterpret_cast<BFS*>(a), SERVPANEL_BLOCK_SIZE, block) ? 1 : 0;
    }
    case PANEL_REQ_LOAD: {
      std::uint8_t block[SERVPANEL_BLOCK_SIZE];
      if (!a) return 0;
      const auto got = bfs_read(reinterpret_cast<BFS*>(a), block, SERVPANEL_BLOCK_SIZE);
      return servpanel_block_read(block, static_cast<int>(got));
    }
    default: return 1;
  }
}

int servpanel_show_by_name(const char* name) {
  if (!name || !panel_item_hwnd(servpanel.panel)) return 0;
  const BLIST_HEAD* subs = panel_list(PANEL_LIST_SUBPANELS);
  for (std::int32_t i = subs ? subs->first : 0; i;) {
    SUBPANEL* sub = panel_rec<SUBPANEL>(i);
    if (!sub || !sub->handler) return 0;
    char buffer[PANEL_TEXT_BUFFER] = "";
    if (!sub->handler(i, PANEL_REQ_NAME, reinterpret_cast<std::intptr_t>(buffer), sizeof buffer)) return 0;
    if (strcasecmp(buffer, name) == 0) return servpanel_show_subpanel(servpanel.window, i);
    i = sub->next;
  }
  return 0;
}
