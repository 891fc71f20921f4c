/*
 * Changes the 2D windows of the selected views and, for box fits and steps back, their cameras
 * too. Each operation runs a lambda through each_selected, which filters the views. view_zoom_to,
 * view_zoom_factor and view_zoom_window push the old state, set the window and leave the ending to
 * window_end. view_zoom_box tries its fit on a copy and pushes only once the fit holds;
 * view_zoom_previous pops instead of pushing.
 */
#include "render/views/view_zoom_ops.h"

#include <algorithm>
#include <cmath>

#include "core/msg/msg.h"
#include "geom/model/scene_state.h"
#include "render/displist/dl_extents.h"
#include "render/redraw/redraw.h"
#include "render/views/camera_store.h"
#include "render/views/display_switches.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"

namespace {

constexpr int kMsgWindowLimited = 13220;
constexpr int kMsgNoPrevious = 12532;
constexpr double kPointWidening = 10;

template <typename Fn>
void each_selected(int selector, Fn fn) {
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    unsigned view = 0;
    // A view the selector names is still skipped when it is hidden or takes no part in drawing.
    if (!view_select(slot, selector, &view)) continue;
    const VIEW_REC& r = views_state.view_array[view];
    if (!(r.flags & VIEW_DRAWN) || (r.flags & VIEW_HIDDEN)) continue;
    fn(static_cast<int>(view));
  }
}

bool shown(int view) {
  const std::uint8_t f = views_state.view_array[view].flags;
  return (f & VIEW_OPEN) && !(f & VIEW_HIDDEN);
}

// Pops the newest history entry and discards it. Call it only after a push, or an older state is
// lost.
void drop_top(int view) {
  VIEW_HIST_REC gone{};
  int camera = 0;
  view_hist_pop(view, &gone, &camera);
}

// The ending every window change shares; test_shown 0 reports and redraws
// whether or not the view is on the screen. 1 when the window moved.
int window_end(int view, int bits, bool test_shown) {
  const bool moved = (bits & VIEW_WIN_CHANGED) != 0;
  if (!test_shown || shown(view)) {
    if (bits & VIEW_WIN_LIMITED) msg_show_number(kMsgWindowLimited, view + 1);
    if (moved) view_redraw_one(view);
  }
  // The caller pushed before the change; for an unmoved window that entry would step back to the
  // same picture.
  if (!moved) drop_top(view);
  view_hist_save(view);
  return moved;
}

// One side of a fitted window: the margin on each side, then 10 more on each
// side while it is still no wider than the tolerance (a single point).
void widen(double& low, double& high, double margin) {
  // With margin 0.05, 0..100 becomes -5..105. A single point at 7 gains nothing from the margin,
  // so it becomes -3..17.
  const double extra = margin * (high - low);
  low -= extra;
  high += extra;
  if (high - low <= geo_tolerance) {
    low -= kPointWidening;
    high += kPointWidening;
  }
}

}  // namespace

void view_zoom_to(int selector, int /*skip*/, int plain, int no_margin, int drop_history) {
  const double margin = no_margin ? 0 : display_zoom_margin();
  each_selected(selector, [&](int view) {
    VIEW_REC& r = views_state.view_array[view];
    view_displist_extents(&r, plain ? 0 : 1);
    double low[2] = {VIEW_BOX2D_EMPTY, VIEW_BOX2D_EMPTY}, high[2] = {-VIEW_BOX2D_EMPTY, -VIEW_BOX2D_EMPTY};
    if (r.box_2d[0] < VIEW_BOX2D_EMPTY) {
      low[0] = r.box_2d[0], low[1] = r.box_2d[1];
      high[0] = r.box_2d[2], high[1] = r.box_2d[3];
    }
    // The cameras the view shows are part of what it shows.
    if (!plain) camera_extents_in_view(view, low, high);
    // Still inverted means there is nothing to fit; leaving before the push keeps the history
    // unchanged.
    if (low[0] > high[0] || low[1] > high[1]) return;
    double x0 = low[0], y0 = low[1], x1 = high[0], y1 = high[1];
    widen(x0, x1, margin);
    widen(y0, y1, margin);
    view_hist_push(view, 0);
    int bits = 0;
    view_set_window(&r.proj, &bits, x0, y0, x1, y1);
    // window_end has already dropped the entry of an unmoved window, so a second drop is right
    // only after a move.
    if (window_end(view, bits, true) && drop_history) drop_top(view);
  });
}

void view_zoom_box(int selector, const D_POINT* box_min, const D_POINT* box_max, int /*skip*/) {
  each_selected(selector, [&](int view) {
    VIEW_REC& r = views_state.view_array[view];
    // Fitting a copy leaves the view and its history untouched when the fit is refused, and lets
    // the push below still see the old projection.
    VIEW_PROJ fitted = r.proj;
    int moved = 0;
    if (!view_fit_box(&fitted, box_min, box_max, &moved)) return;
    view_hist_push(view, moved ? 1 : 0);
    r.proj = fitted;
    const VP2_MAP& w = r.proj.window;
    float* b = r.box_2d;
    // The drawn box grows to cover the new window. The inner min and max allow for a window whose
    // corners run backwards.
    b[0] = std::min(b[0], static_cast<float>(std::min(w.wx0, w.wx1)));
    b[1] = std::min(b[1], static_cast<float>(std::min(w.wy0, w.wy1)));
    b[2] = std::max(b[2], static_cast<float>(std::max(w.wx0, w.wx1)));
    b[3] = std::max(b[3], static_cast<float>(std::max(w.wy0, w.wy1)));
    // A moved eye makes the projected display list stale, so the view is rebuilt; otherwise a
    // redraw is enough.
    if (moved)
      view_regen(view);
    else if (shown(view))
      view_redraw_one(view);
    view_hist_save(view);
  });
}

void view_zoom_scene(int selector, int skip) {
  int defaults = 0;
  if (!scene_extents_recompute(&defaults)) return;
  // A copy, so each view is fitted to the same corners even if the scene extents are written
  // meanwhile.
  const D_POINT box[2] = {scene_state.scene_extents[0], scene_state.scene_extents[1]};
  view_zoom_box(selector, &box[0], &box[1], skip);
}

void view_zoom_factor(int selector, double factor, int /*skip*/) {
  // Written this way round, the test refuses NaN as well as zero and negative factors.
  if (!(factor > 0)) return;
  each_selected(selector, [factor](int view) {
    VIEW_REC& r = views_state.view_array[view];
    const VP2_MAP& w = r.proj.window;
    const D_POINT centre{(w.wx0 + w.wx1) / 2, (w.wy0 + w.wy1) / 2, 0};
    view_hist_push(view, 0);
    int bits = 0;
    view_window_zoom(&r, &bits, factor, &centre);
    window_end(view, bits, true);
  });
}

void view_zoom_window(int selector, double x1, double y1, double x2, double y2, int /*skip*/) {
  if (std::fabs(x1 - x2) < geo_tolerance && std::fabs(y1 - y2) < geo_tolerance) return;
  const double left = std::min(x1, x2), right = std::max(x1, x2);
  const double bottom = std::min(y1, y2), top = std::max(y1, y2);
  each_selected(selector, [&](int view) {
    view_hist_push(view, 0);
    int bits = 0;
    view_set_window(&views_state.view_array[view].proj, &bits, left, bottom, right, top);
    window_end(view, bits, false);
  });
}

int view_zoom_previous(int selector, int /*skip*/) {
  int stepped = 0;
  each_selected(selector, [&stepped](int view) {
    VIEW_HIST_REC rec{};
    int camera = 0;
    if (!view_hist_pop(view, &rec, &camera)) return;
    stepped = 1;
    VIEW_PROJ& p = views_state.view_array[view].proj;
    if (camera)
      view_setup(&p, &rec.def, &viewdef_state.view_scene_extents[0], &viewdef_state.view_scene_extents[1]);
    int bits = 0;
    // The stored corners go in after the camera, so they decide the window whatever view_setup
    // left there.
    view_set_window(&p, &bits, rec.corners[0], rec.corners[1], rec.corners[2], rec.corners[3]);
    if (camera) {
      view_regen(view);
    } else {
      view_redraw_one(view);
      if (shown(view)) view_hist_save(view);
    }
  });
  if (!stepped) msg_show(kMsgNoPrevious, nullptr, 1);
  return stepped;
}
