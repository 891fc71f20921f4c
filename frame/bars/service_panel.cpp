/*
 * Divides a panel's client rectangle into an upper area, a splitter band and a lower pane, paints
 * the band, and stores the docked height and width as a nine-byte block. panel_band_layout does
 * the geometry from the shared bars_state.servpanel, and servpanel_fit_rects turns its hidden
 * parts into empty rectangles. A drag changes only lower_height, so the layout must be asked for
 * again before the new height shows.
 */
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

void panel_band_layout(const plat::UiRect& client, plat::UiRect* upper, plat::UiRect* band, plat::UiRect* pane) {
  *upper = *band = *pane = client;
  if (!bars_state.servpanel.lower_shown) {
    *band = *pane = PANEL_HIDDEN_RECT;
    return;
  }
  // Raised so that the band always fits below the client's top.
  const int top = std::max(client.bottom - bars_state.servpanel.lower_height, client.top + SPLITTER_HEIGHT);
  *pane = {client.left, top, client.right, client.bottom};
  *band = {client.left, top - SPLITTER_HEIGHT, client.right, top};
  // A client 0..100 with lower_height 30 gives top 70, band 64..70 and pane 70..100. In a client
  // 0..4 top is raised to 6, past the bottom, so nothing fits.
  if (top > client.bottom) {
    *band = *pane = PANEL_HIDDEN_RECT;
    return;
  }
  if (top == client.bottom) *pane = PANEL_HIDDEN_RECT;
  upper->bottom = band->top;
}

void panel_band_draw_grip(plat::Surface2D* surface, const plat::UiRect& band) {
  if (!surface || band.right <= band.left) return;
  static constexpr int kRows[SPLITTER_HEIGHT] = {plat::COLOR_BTNFACE,   plat::COLOR_BTNHIGHLIGHT, plat::COLOR_BTNFACE,
                                                 plat::COLOR_BTNFACE,   plat::COLOR_BTNSHADOW,    plat::COLOR_BTNSHADOW};
  for (int y = 0; y < SPLITTER_HEIGHT; ++y)
    surface->fill_rect({band.left, band.top + y, band.right, band.top + y + 1}, bars::sys_colour(kRows[y]));
}

int servpanel_fit_rects(const plat::UiRect& client, plat::UiRect* splitter, plat::UiRect* lower) {
  plat::UiRect upper{};
  panel_band_layout(client, &upper, splitter, lower);
  if (splitter->left < 0) {
    *splitter = {client.left, client.top, client.right, client.top};
    *lower = *splitter;
    return 0;
  }
  // Only the pane is hidden here: it becomes an empty strip right under the band, with usable left
  // and right edges.
  if (lower->left < 0) *lower = {client.left, splitter->bottom, client.right, splitter->bottom};
  return 1;
}

void servpanel_drag_to(int bottom, int offset, int mouse_y) {
  // With bottom 500, offset 3 and the mouse at 403 the pane becomes 100 high. Too large a height
  // is cut down later, in panel_band_layout.
  bars_state.servpanel.lower_height = std::max(bottom + offset - mouse_y, 0);
}

int servpanel_block_write(std::uint8_t* out) {
  out[0] = 1;
  bars::put_i32(out + 1, bars_state.servpanel.height);
  bars::put_i32(out + 5, bars_state.servpanel.width);
  return SERVPANEL_BLOCK_SIZE;
}

int panel_sizes_save(BFS* stream) {
  std::uint8_t block[SERVPANEL_BLOCK_SIZE];
  servpanel_block_write(block);
  return stream && bfs_write(stream, 1, block) && bfs_write(stream, 4, block + 1) && bfs_write(stream, 4, block + 5)
             ? 1
             : 0;
}

int panel_sizes_load(BFS* stream) {
  std::uint8_t block[SERVPANEL_BLOCK_SIZE];
  if (!stream || !bfs_read_exact(stream, 1, block) || !bfs_read_exact(stream, 4, block + 1) ||
      !bfs_read_exact(stream, 4, block + 5))
    return 0;
  return servpanel_block_read(block, SERVPANEL_BLOCK_SIZE);
}

int servpanel_block_read(const std::uint8_t* in, int length) {
  if (!in || length < SERVPANEL_BLOCK_SIZE) return 0;
  const std::int32_t height = bars::get_i32(in + 1), width = bars::get_i32(in + 5);
  // Both are tested before either is stored, so a refused block cannot leave a new height beside
  // an old width.
  if (height < 0 || width < 0) return 0;
  bars_state.servpanel.height = height;
  bars_state.servpanel.width = width;
  return 1;
}
