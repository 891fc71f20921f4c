#include "render/draw/view_redraws.h"

#include "render/screen/screen_maps.h"
#include "render/views/view_frames.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

namespace {

bool redraws_view_shown(int view) {
  return view >= 0 && view < VIEW_COUNT && (views_state.view_array[view].flags & VIEW_OPEN);
}

}  // namespace

int view_redraw(int view, int projected, int with_frame) {
  (void)projected;
  if (view < 0 || view >= VIEW_COUNT) return 0;
  if (with_frame && redraws_view_shown(view)) {
    view_frame_redraw(view);
    redraw_flush_dirty();
  }
  return view_regen(view);
}

void view_frame_redraw(int view) {
  if (!redraws_view_shown(view)) return;
  draw_batch_begin();
  view_frame_repaint(view);
  draw_batch_end();
}

void views_repaint_all() {
  for (int v = 0; v < VIEW_COUNT; ++v) view_frame_redraw(v);
  view_refresh_all();
}
