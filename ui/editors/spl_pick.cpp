/*
 * Finds the control or fit point under the pointer and redraws what a drag of one changes. Both
 * picks project the shape to screen pixels and take the first piece that crosses the pick square.
 * During a drag, spl_drag_preview changes the record in spl_edit_state, asks spl_drag_pieces which
 * ranges that touches, and hands them to the polygon and curve drawers, which read the same
 * record. A 0 from a drawer means stop and goes straight up to the caller. The drag needs the
 * record, sel[0] and sel[1] set beforehand.
 */
#include "ui/editors/spl_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geom/curves/spline_edit.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "ui/prompts/rubber_draw.h"

SPL_EDIT_STATE spl_edit_state;

namespace {

constexpr int kStepsPerSpan = 16;
constexpr int kAllViews = -1;

struct Screen {
  float x, y;
};

Screen screen_of(const D_POINT& p) {
  std::int16_t sx = 0, sy = 0;
  view_project_point(&p, &sx, &sy);
  return {static_cast<float>(sx), static_cast<float>(sy)};
}

void pick_square(std::int16_t sx, std::int16_t sy, float low[2], float high[2]) {
  // The size is held to at least 1 so that the square keeps some width: a pick_size of 5 reaches
  // 2.5 pixels each way, 0 reaches 0.5.
  const float h = static_cast<float>(std::max<int>(1, view_coords_state.pick_size)) / 2;
  low[0] = sx - h;
  low[1] = sy - h;
  high[0] = sx + h;
  high[1] = sy + h;
}

bool in_square(const Screen& p, const float low[2], const float high[2]) {
  return p.x >= low[0] && p.x <= high[0] && p.y >= low[1] && p.y <= high[1];
}

double dist2d(const Screen& a, float x, float y) { return std::hypot(a.x - x, a.y - y); }

D_POINT curve_at(const SPLINE* s, double t) {
  double xyz[3];
  curve_point_at(s, t, xyz, 0);
  return {xyz[0], xyz[1], xyz[2]};
}

// The parameter of fit point k (the display points of the control-point form).
double fit_param(const SPLINE* s, int k) { return s->params[std::clamp(k, 0, std::max(0, s->fit_count - 1))]; }

int draw(const D_POINT& a, const D_POINT& b, int view) { return view_mark_segment_all(view, &a, &b, SPL_PREVIEW_COLOUR); }

}  // namespace

int spl_working_count(const SPLINE* s) { return (s->flags & SPL_RATIONAL) ? s->ctrl_count : s->fit_count; }

int spl_pick_control_point(std::int16_t sx, std::int16_t sy, const SPLINE* s, int* index) {
  float low[2], high[2];
  pick_square(sx, sy, low, high);
  const int n = s->ctrl_count;
  if (n < 1) return 0;
  std::vector<Screen> pts;
  for (int k = 0; k < n; ++k) {
    D_POINT p;
    hpoint_to_point(&s->ctrl[k], &p, nullptr);
    pts.push_back(screen_of(p));
  }
  if (n == 1) {
    *index = 0;
    return in_square(pts[0], low, high) ? 1 : 0;
  }
  for (int k = 1; k < n; ++k) {
    const float a[2] = {pts[k - 1].x, pts[k - 1].y}, b[2] = {pts[k].x, pts[k].y};
    // What counts is the segment crossing the square, not a vertex lying in it. A leg from x = 0
    // to x = 100 clicked at 30 gives its start; equal distances give the lower index.
    if (!rectf_clip_segment(low, high, a, b)) continue;
    *index = dist2d(pts[k], sx, sy) < dist2d(pts[k - 1], sx, sy) ? k : k - 1;
    return 1;
  }
  return 0;
}

int spl_pick_fit_point(std::int16_t sx, std::int16_t sy, const SPLINE* s, int* index) {
  float low[2], high[2];
  pick_square(sx, sy, low, high);
  const int n = s->fit_count;
  if (n < 1) return 0;
  if (n == 1) {
    *index = 0;
    return in_square(screen_of(s->fit_points[0]), low, high) ? 1 : 0;
  }
  // The curve's samples span by span; the lengths along it in the view.
  for (int m = 0; m + 1 < n; ++m) {
    std::vector<Screen> run;
    const double a = fit_param(s, m), b = fit_param(s, m + 1);
    for (int k = 0; k <= kStepsPerSpan; ++k) run.push_back(screen_of(curve_at(s, a + (b - a) * k / kStepsPerSpan)));
    // Length in pixels from fit point m to the start of the chord being tested.
    double since = 0;
    for (int k = 1; k <= kStepsPerSpan; ++k) {
      const Screen& p = run[static_cast<std::size_t>(k - 1)];
      const Screen& q = run[static_cast<std::size_t>(k)];
      const float pa[2] = {p.x, p.y}, pb[2] = {q.x, q.y};
      if (rectf_clip_segment(low, high, pa, pb)) {
        // Both lengths follow the samples and leave them for the pointer at the hit chord. With 16
        // chords of 10 pixels and a 5-pixel square at 125, chord 13 is hit: before is 120 + 5 =
        // 125, after is 5 + 30 = 35, so point m + 1 is taken. A tie stays with m.
        const double before = since + dist2d(p, sx, sy);
        double after = dist2d(q, sx, sy);
        for (int j = k + 1; j <= kStepsPerSpan; ++j)
          after += std::hypot(run[static_cast<std::size_t>(j)].x - run[static_cast<std::size_t>(j - 1)].x,
                              run[static_cast<std::size_t>(j)].y - run[static_cast<std::size_t>(j - 1)].y);
        *index = m + (after < before ? 1 : 0);
        return 1;
      }
      since += std::hypot(q.x - p.x, q.y - p.y);
    }
  }
  return 0;
}

int spl_preview_fit_range(int view, int from, int to) {
  const SPLINE* s = spl_edit_state.rec;
  if (!s) return 1;
  const int n = s->fit_count;
  // Clamping lets callers overshoot, for instance with the point count itself as the end; an empty
  // range draws nothing and still answers 1.
  from = std::max(0, from);
  to = std::min(to, n - 1);
  for (int m = from; m < to; ++m) {
    if (s->degree < n) {
      const double a = fit_param(s, m), b = fit_param(s, m + 1);
      D_POINT prev = curve_at(s, a);
      for (int k = 1; k <= kStepsPerSpan; ++k) {
        const D_POINT next = curve_at(s, a + (b - a) * k / kStepsPerSpan);
        if (!draw(prev, next, view)) return 0;
        prev = next;
      }
    } else if (!draw(s->fit_points[m], s->fit_points[m + 1], view)) {
      return 0;
    }
  }
  return 1;
}

int spl_preview_polygon(int from, int view, int to) {
  const SPLINE* s = spl_edit_state.rec;
  if (!s) return 1;
  from = std::max(0, from);
  to = std::min(to, s->ctrl_count - 1);
  for (int k = from; k < to; ++k) {
    D_POINT a, b;
    hpoint_to_point(&s->ctrl[k], &a, nullptr);
    hpoint_to_point(&s->ctrl[k + 1], &b, nullptr);
    if (!draw(a, b, view)) return 0;
  }
  return 1;
}

int spl_preview_wrapped(int a, int b, int c) {
  // Here a is the end and b the start. With a < b the range runs over the seam: 6, 18, 20 asks for
  // 0..6 and 18..20, while 9, 1, 20 asks for 1..9.
  if (a < b) return spl_preview_fit_range(kAllViews, 0, a) && spl_preview_fit_range(kAllViews, b, c);
  return spl_preview_fit_range(kAllViews, b, a);
}

void spl_drag_pieces(const SPLINE* s, int i, SPL_DRAG_PIECES* out) {
  *out = SPL_DRAG_PIECES{};
  const int n = spl_working_count(s), p = s->degree;
  const bool closed = (s->flags & SPL_CLOSED) != 0;
  if (s->flags & SPL_RATIONAL) {
    // Either end of a closed polygon lies at the seam, so the first and the last leg are both
    // redrawn: with n = 6 these are 0..1 and 4..5.
    if (closed && (i == 0 || i == n - 1)) {
      out->polygon_count = 2;
      out->polygon[0][0] = 0;
      out->polygon[0][1] = 1;
      out->polygon[1][0] = n - 2;
      out->polygon[1][1] = n - 1;
    } else {
      out->polygon_count = 1;
      out->polygon[0][0] = std::max(0, i - 1);
      out->polygon[0][1] = std::min(i + 1, n - 1);
    }
  }
  // The change is taken to reach p + 1 points to either side: with p = 3 and n = 20, point 5 gives
  // 1..9.
  int start = i - p - 1, end = i + p + 1;
  if (end + std::abs(start) + 1 >= n) {
    start = 0;
    end = n;
  } else if (!closed) {
    // Near an open start a fixed range serves: p = 3 gives 0..8, which covers the furthest reach
    // here, 7 for point 3.
    if (i <= p) {
      start = 0;
      end = 2 * p + 2;
    }
    if (end >= n) {
      start = std::max(0, start - (end - n));
      end = n;
    }
  } else {
    // A start before 0 is counted back from the seam: n = 20, p = 3 and point 2 give start 20 - 2
    // = 18 with end 6.
    if (start < 0) start = n - (p + 1 - i);
    if (end >= n) end %= n;
  }
  // The end is stored before the start, because spl_preview_wrapped knows a range over the seam by
  // its first value being the smaller.
  out->curve[0] = end;
  out->curve[1] = start;
  out->curve[2] = n;
}

int spl_drag_preview(int x, int y) {
  SPLINE* s = spl_edit_state.rec;
  if (!s) return 1;
  D_POINT c;
  cursor_model_point(x, y, &c);
  // Tested before the record is touched, so a cursor position that is not finite leaves the spline
  // as it was.
  if (!vec3_is_finite(&c)) return 1;
  const int i = spl_edit_state.sel[0];
  if (spl_edit_state.sel[1] == 0) {
    if (i < 0 || i >= s->fit_count) return 1;
    const D_POINT f = s->fit_points[i];
    // The cursor coordinates serve as a vector here: fit point (5, 0, 0) and cursor (1, 2, 0) draw
    // a line from (4, -2, 0) to (6, 2, 0), and the tangent set is (10, 20, 0).
    const D_POINT a = {f.x - c.x, f.y - c.y, f.z - c.z}, b = {f.x + c.x, f.y + c.y, f.z + c.z};
    if (!draw(a, b, kAllViews)) return 0;
    const D_POINT t = {c.x * 10, c.y * 10, c.z * 10};
    if (!spline_set_tangent(s, i, &t)) return 1;
  } else if (!spline_move_point(s, i, &c)) {
    return 1;
  }
  // The pieces are drawn from the changed record. Nothing here puts the old shape back, so a
  // caller that may cancel needs its own copy.
  SPL_DRAG_PIECES pieces;
  spl_drag_pieces(s, i, &pieces);
  for (int k = 0; k < pieces.polygon_count; ++k)
    if (!spl_preview_polygon(pieces.polygon[k][0], 4, pieces.polygon[k][1])) return 0;
  return spl_preview_wrapped(pieces.curve[0], pieces.curve[1], pieces.curve[2]);
}
