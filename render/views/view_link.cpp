/*
 * Finds the open views that share a screen direction and sets their windows so that the scene
 * lines up across them. Aligning and the linked zoom both ask views_linked for the shared axis,
 * work out a new window, push the view's history, set the window and pass the outcome to settle,
 * which keeps or takes back that push. The zoom measures the scene and forms its groups before it
 * moves a window. The views themselves are in views_state.
 */
#include "render/views/view_link.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/model/scene_state.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"

namespace {

constexpr double kUnitTolerance = 1e-6;

bool usable(int v) {
  if (v < 0 || v >= VIEW_COUNT) return false;
  return (views_state.view_array[v].flags & VIEW_OPEN) != 0;
}

// After setting a view's window: drawn and saved when it moved, else the
// pushed history taken back.
void settle(int v, bool moved) {
  // Relies on one view_hist_push for v made just before. The popped record is dropped, because the
  // window did not move and nothing has to be restored from it.
  if (moved) {
    view_redraw_one(v);
    view_hist_save(v);
  } else {
    VIEW_HIST_REC rec;
    int changed = 0;
    view_hist_pop(v, &rec, &changed);
  }
}

// The scene extents box as seen in a view: its centre and size in view x, y.
bool scene_in_view(const VIEW_REC& view, double centre[2], double size[2]) {
  const D_POINT* e = scene_state.scene_extents;
  // Written as a negated test so that a NaN bound counts as no scene, like a lower bound above its
  // upper one. A flat box, with equal bounds, passes.
  if (!(e[0].x <= e[1].x && e[0].y <= e[1].y && e[0].z <= e[1].z)) return false;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  // The bits of i pick the bounds: i = 5 takes the upper x, the lower y and the upper z. A turned
  // view can have its extreme at any corner, so two corners would not do.
  for (int i = 0; i < 8; ++i) {
    const D_POINT corner = {i & 1 ? e[1].x : e[0].x, i & 2 ? e[1].y : e[0].y, i & 4 ? e[1].z : e[0].z};
    D_POINT p;
    mat4_xform_point(&view.proj.to_view, &corner, &p);
    lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
  }
  for (int k = 0; k < 2; ++k) {
    centre[k] = (lo[k] + hi[k]) / 2;
    size[k] = hi[k] - lo[k];
  }
  return true;
}

}  // namespace

int views_linked(int a, int b, double* offset) {
  if (a == b || !usable(a) || !usable(b)) return 0;
  const VIEW_REC& va = views_state.view_array[a];
  const VIEW_REC& vb = views_state.view_array[b];
  const VP2_MAP& ma = va.proj.window;
  const VP2_MAP& mb = vb.proj.window;
  int axis = 0;
  // Edges must match exactly. Two views with the same rectangle pass both tests and are linked
  // along y, as this one comes first.
  if (ma.dy0 == mb.dy0 && ma.dy1 == mb.dy1) axis = 2;
  else if (ma.dx0 == mb.dx0 && ma.dx1 == mb.dx1) axis = 1;
  if (!axis) return 0;
  // The screen axis of a, through the world, in b's view space.
  const D_POINT unit = {axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0, 0};
  const D_POINT zero = {0, 0, 0};
  D_POINT w0, w1, b0, b1;
  mat4_xform_point(&va.proj.to_world, &zero, &w0);
  mat4_xform_point(&va.proj.to_world, &unit, &w1);
  mat4_xform_point(&vb.proj.to_view, &w0, &b0);
  mat4_xform_point(&vb.proj.to_view, &w1, &b1);
  // Subtracting the images of origin and unit point removes the shift between the views. A
  // mirrored axis gives along = -1, which is 2 away from 1 and fails; a tilt into the depth shows
  // up in across.
  const D_POINT d = {b1.x - b0.x, b1.y - b0.y, b1.z - b0.z};
  const double along = axis == 1 ? d.x : d.y;
  const double across = std::hypot(axis == 1 ? d.y : d.x, d.z);
  if (std::fabs(along - 1) > kUnitTolerance || across > kUnitTolerance) return 0;
  if (offset) *offset = axis == 1 ? b0.x : b0.y;
  return axis;
}

int views_align_to(int n) {
  if (!usable(n)) return 0;
  const VP2_MAP& mn = views_state.view_array[n].proj.window;
  int aligned = 0;
  // View n is never linked to itself, so its window stays put while the others are fitted to it.
  for (int i = 0; i < VIEW_COUNT; ++i) {
    double offset = 0;
    const int axis = views_linked(n, i, &offset);
    if (!axis) continue;
    VIEW_REC& vi = views_state.view_array[i];
    const VP2_MAP& mi = vi.proj.window;
    const double w = mi.wx1 - mi.wx0, h = mi.wy1 - mi.wy0;
    if (!(w > 0 && h > 0)) continue;
    const double aspect = w / h;
    double x0, y0, x1, y1;
    // The shared range is copied and the other one follows from the aspect, about its old middle.
    // With n at x 10..30, offset 5 and a 40 by 20 window, x becomes 15..35 and y spans 10.
    if (axis == 1) {
      x0 = mn.wx0 + offset, x1 = mn.wx1 + offset;
      const double cy = (mi.wy0 + mi.wy1) / 2, half = (x1 - x0) / 2 / aspect;
      y0 = cy - half, y1 = cy + half;
    } else {
      y0 = mn.wy0 + offset, y1 = mn.wy1 + offset;
      const double cx = (mi.wx0 + mi.wx1) / 2, half = aspect * (y1 - y0) / 2;
      x0 = cx - half, x1 = cx + half;
    }
    view_hist_push(i, 0);
    int bits = 0;
    const int ok = view_set_window(&vi.proj, &bits, x0, y0, x1, y1);
    settle(i, ok && (bits & VIEW_WIN_CHANGED));
    aligned = 1;
  }
  return aligned;
}

void views_zoom_linked() {
  struct Seen {
    double centre[2], size[2];
    int pw, ph;
    int group = -1;
  };
  Seen seen[VIEW_COUNT];
  bool have[VIEW_COUNT] = {};
  for (int v = 0; v < VIEW_COUNT; ++v) {
    if (!usable(v)) continue;
    const VP2_MAP& m = views_state.view_array[v].proj.window;
    seen[v].pw = m.dx1 - m.dx0;
    seen[v].ph = m.dy1 - m.dy0;
    have[v] = seen[v].pw > 0 && seen[v].ph > 0 && scene_in_view(views_state.view_array[v], seen[v].centre, seen[v].size);
  }
  std::vector<double> scales;
  for (int v = 0; v < VIEW_COUNT; ++v) {
    if (!have[v] || seen[v].group >= 0) continue;
    const int g = static_cast<int>(scales.size());
    seen[v].group = g;
    // World units per pixel, the larger of the two directions: a scene 200 by 100 in 100 by 100
    // pixels needs 2.
    double scale = std::max(seen[v].size[1] / seen[v].ph, seen[v].size[0] / seen[v].pw);
    // Only views linked directly to v join its group; links of links are not followed.
    for (int u = v + 1; u < VIEW_COUNT; ++u) {
      if (!have[u] || seen[u].group >= 0 || !views_linked(v, u, nullptr)) continue;
      seen[u].group = g;
      scale = std::max(scale, std::max(seen[u].size[1] / seen[u].ph, seen[u].size[0] / seen[u].pw));
    }
    scales.push_back(scale);
  }
  for (int v = 0; v < VIEW_COUNT; ++v) {
    // A scene that shrinks to a point has scale 0 and would give an empty window, so the group is
    // left alone.
    if (!have[v] || !(scales[static_cast<std::size_t>(seen[v].group)] > 0)) continue;
    const double scale = scales[static_cast<std::size_t>(seen[v].group)];
    const double hw = scale * seen[v].pw / 2, hh = scale * seen[v].ph / 2;
    view_hist_push(v, 0);
    int bits = 0;
    const int ok = view_set_window(&views_state.view_array[v].proj, &bits, seen[v].centre[0] - hw,
                                   seen[v].centre[1] - hh, seen[v].centre[0] + hw, seen[v].centre[1] + hh);
    settle(v, ok && (bits & VIEW_WIN_CHANGED));
  }
}
