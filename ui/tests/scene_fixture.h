// The views both Scene tests start from: views 1 and 2 side by side in the
// built-in frame over the Scene client, view 1 current, each mapping its
// own rectangle; and a point request run on an empty line.
#pragma once

#include "input/click/click_latch.h"
#include "macro/scanner.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"
#include "ui/scene/scene_view.h"

namespace scene_test {

inline void two_views() {
  views_init();
  view_hist_init(1);
  for (int v = 0; v < 2; ++v) views_state.view_array[v].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  view_set_current(0);
  hover_state = {};
  scene_frame = {};
  scene_frame.columns = 2;
  view_layout_by_client();
  for (int v = 0; v < 2; ++v) {
    const std::int16_t* r = views_state.view_screen_rects[v];
    view_init_plan(&views_state.view_array[v].proj, r[0], r[1], r[2], r[3]);
  }
  inp_click_clear();
}

inline int ask_point() {
  req_reset();
  req_set_flags(REQ_F_POINT);
  req_set_prompt("P>");
  cmd_line.line[0] = '\0';
  cmd_line.pc = 0;
  return req_run();
}

}  // namespace scene_test
