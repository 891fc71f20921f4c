// Two plan views side by side in a 40 x 12 Scene window, each's world window
// its own pixels: view 0 on the left, view 1 on the right.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_rec.h"

namespace two_views {

inline void make(int current) {
  pal_init();
  ASSERT_EQ(pic_alloc(40, 12), 1);
  pic_clear(0);
  views_init();
  for (int v = 0; v < 2; ++v) {
    VIEW_REC& rec = views_state.view_array[v];
    rec.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    const std::int16_t left = static_cast<std::int16_t>(20 * v);
    views_state.view_screen_rects[v][0] = left, views_state.view_screen_rects[v][1] = 0;
    views_state.view_screen_rects[v][2] = static_cast<std::int16_t>(left + 19);
    views_state.view_screen_rects[v][3] = 11;
    ASSERT_EQ(view_init_plan(&rec.proj, left, 0, static_cast<std::int16_t>(left + 20), 12), 1);
    int bits = 0;
    ASSERT_EQ(view_set_window(&rec.proj, &bits, 0, 0, 20, 12), 1);
  }
  view_set_current(current);
  redraw_state = REDRAW_STATE{};
}

inline void release() {
  pic_free();
  views_free();
}

// Pixels of a colour in the left and the right view.
inline std::vector<int> count(int colour) {
  std::vector<int> n(2, 0);
  for (int y = 0; y < screen_maps.height; ++y)
    for (int x = 0; x < screen_maps.width; ++x)
      if (screen_maps.screen_map[y * screen_maps.stride + x] == colour) ++n[x / 20];
  return n;
}

}  // namespace two_views
