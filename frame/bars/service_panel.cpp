#include "frame/bars/service_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "frame/bars/bar_draw.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/menu_subpanel.h"
#include "frame/panels/panel_registry.h"

namespace {




}  // namespace

int servpanel_fit_rects(const plat::UiRect& client, plat::UiRect* splitter, plat::UiRect* lower) {
  if (!bars_state.servpanel.lower_shown) {
    *splitter = {client.left, client.top, client.right, client.top};
    *lower = *splitter;
    return 0;
  }
  const int top = std::max(client.bottom - bars_state.servpanel.lower_height, client.top + SPLITTER_HEIGHT);
  *splitter = {client.left, top - SPLITTER_HEIGHT, client.right, top};
  *lower = {client.left, top, client.right, std::max(client.bottom, top)};
  return 1;
}

void servpanel_drag_to(int bottom, int offset, int mouse_y) {
  bars_state.servpanel.lower_height = std::max(bottom + offset - mouse_y, 0);
}

int servpanel_block_write(std::uint8_t* out) {
  out[0] = 1;
  bars::put_i32(out + 1, bars_state.servpanel.height);
  bars::put_i32(out + 5, bars_state.servpanel.width);
  return SERVPANEL_BLOCK_SIZE;
}

int servpanel_block_read(const std::uint8_t* in, int length) {
  if (!in || length < SERVPANEL_BLOCK_SIZE) return 0;
  const std::int32_t height = bars::get_i32(in + 1), width = bars::get_i32(in + 5);
  if (height < 0 || width < 0) return 0;
  bars_state.servpanel.height = height;
  bars_state.servpanel.width = width;
  return 1;
}
