/*
 * Shows what a move, turn, mirror, scale or insert would do while the cursor moves. The
 * dyn_*_preview callbacks read the cursor as a point, build a world matrix and pass it to
 * draw_moved, which records it and draws the box and the objects through it. A step with nothing
 * to show ends in wnd_redraw_may_continue() instead. They share xform_state, which must hold the
 * reference points and the base point beforehand; scaling also needs the measure that
 * view_dyn_update leaves in g_scale for view_dyn_step.
 */
#include "ui/prompts/xform_preview.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "geom/kernel/lines.h"
#include "geom/model/o_extents.h"
#include "geom/model/scene_state.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"

XFORM_STATE xform_state{};
XFORM_PREVIEW_SEAMS xform_preview_seams{};

void xform_state_reset() { xform_state = XFORM_STATE{}; }

namespace {

// The rotate preview's decimal count of the angle text.
int xform_angle_decimals = 2;
// The extents box display: on, line width, the two dash lengths.
struct EXTENTS_BOX_STYLE {
  int on = 1;
  int width = 1;
  std::uint8_t dash1 = 2;
  std::uint8_t dash2 = 2;
};
EXTENTS_BOX_STYLE extents_box_style{};

constexpr int kXpColour = 240;
constexpr int kXpGap = 242;

// The scale preview's reference: the base and the corner farthest from it in
// the view plane, the distance and the unit direction between them.
struct ScaleRef {
  D_POINT base_view;
  D_POINT corner_view;
  D_POINT corner_world;
  double distance = 0;
  double dx = 0, dy = 0;
} g_scale;

MAT4 xp_identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}

// The matrix of the coordinate mode the points were given in.
MAT4 coordinate_matrix() {
  // ucs_pair[1] leads from the user frame to world coordinates, the way back from ucs_pair[0] that
  // ref_box uses; in other modes the points are taken as world ones.
  return inp_point_state.coord_mode_effective == 2 ? view_coords_state.ucs_pair[1] : xp_identity();
}

// The reference box in the coordinate mode's frame, drawn through
// coordinate_matrix(). The commands give it in world coordinates; in the user
// frame it becomes the frame's box about the world box's corners, so it is
// shown where the objects are rather than offset by the frame.
void ref_box(D_POINT box[2]) {
  box[0] = xform_state.xform_ref_points[0];
  box[1] = xform_state.xform_ref_points[1];
  if (inp_point_state.coord_mode_effective != 2) return;
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i choose the point that gives x, y and z: i = 5 takes x and z from the
    // second point and y from the first. All eight corners are needed, since a turned frame can
    // make any of them the outermost.
    const D_POINT corner{xform_state.xform_ref_points[i & 1].x, xform_state.xform_ref_points[(i >> 1) & 1].y,
                         xform_state.xform_ref_points[(i >> 2) & 1].z};
    D_POINT in_frame;
    mat4_xform_point(&view_coords_state.ucs_pair[0], &corner, &in_frame);
    if (i == 0)
      box[0] = box[1] = in_frame;
    else
      vec3_bbox_extend(&in_frame, &box[0], &box[1]);
  }
}

bool xp_cursor(int x, int y, D_POINT* out) {
  anchors_state.inp_first_draw = 0;
  double p[3] = {0, 0, 0};
  const int ok = req_call_preview_2(x, y, p);
  *out = {p[0], p[1], p[2]};
  return ok != 0;
}

// The reference box and the selection drawn through m.
int draw_moved(const MAT4& m) {
  xform_state.xform_last_matrix = m;
  xform_state.xform_last_drawn = 1;
  const MAT4 c = coordinate_matrix();
  // The corners are in the coordinate mode's frame while m works on world points, so the box goes
  // through c first and m after it. The objects need m alone.
  MAT4 box = c;
  mat4_premultiply(&box, &m);
  D_POINT corners[2];
  ref_box(corners);
  if (!view_draw_extents_box(&corners[0], &corners[1], &box)) return 0;
  if (xform_state.xform_preview_list)
    return view_draw_list_sel(-1, xform_state.xform_preview_list, 1, &m, nullptr, CLR_HIGHLIGHT);
  return sel_draw_list(-1, nullptr, &m);
}

void first_call_box() {
  if (!xform_state.xform_first_call) return;
  // Cleared here so the box at its resting place is drawn on one step after the command sets the
  // flag, not on every move.
  xform_state.xform_first_call = 0;
  const MAT4 c = coordinate_matrix();
  D_POINT corners[2];
  ref_box(corners);
  view_draw_extents_box(&corners[0], &corners[1], &c);
}

void text_at(const D_POINT& world, int align, const char* text) {
  std::int16_t sx = 0, sy = 0;
  view_project_point(&world, &sx, &sy);
  view_draw_text_current(sx, sy, align, 0, text);
}

}  // namespace

int view_draw_extents_box(const D_POINT* low, const D_POINT* high, const MAT4* matrix) {
  // Off counts as success: a 0 would make draw_moved stop before the objects.
  if (!extents_box_style.on) return 1;
  return view_draw_box(-1, low, high, matrix, extents_box_style.width, extents_box_style.dash1,
                       extents_box_style.dash2, kXpColour, kXpGap);
}

void inp_set_ref_points(const D_POINT* first, const D_POINT* second) {
  xform_state.xform_ref_points[0] = *first;
  xform_state.xform_ref_points[1] = *second;
}

int sel_extents_center(int set_base, D_POINT* first, D_POINT* second) {
  D_POINT lo, hi;
  if (!list_extents_tr(&scene_state.scene_selection, nullptr, &lo, &hi)) return 0;
  *first = lo;
  *second = hi;
  inp_set_ref_points(&lo, &hi);
  if (set_base) {
    xform_state.xform_base_point = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    xform_state.xform_preview_mode = 1;
    inp_set_last_point(&xform_state.xform_base_point);
  }
  return 1;
}

int dyn_move_preview(int x, int y) {
  xform_state.xform_last_drawn = 0;
  first_call_box();
  D_POINT p;
  if (!xp_cursor(x, y, &p) || xform_state.xform_preview_mode == 0) return wnd_redraw_may_continue();
  if (xform_state.xform_preview_mode == 2)
    p = {xform_state.xform_base_point.x + p.x, xform_state.xform_base_point.y + p.y,
         xform_state.xform_base_point.z + p.z};
  D_POINT a, b;
  view_world_to_view(&xform_state.xform_base_point, &a);
  view_world_to_view(&p, &b);
  // Depth is left out of the test, so a move straight along the line of sight shows neither line
  // nor text.
  if (std::fabs(a.x - b.x) <= geo_tolerance && std::fabs(a.y - b.y) <= geo_tolerance) return wnd_redraw_may_continue();
  if (!inp_rubber_line_default(-1, &xform_state.xform_base_point, &p, kXpColour, kXpColour)) return 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", vec3_distance(&xform_state.xform_base_point, &p));
  // Trailing zeros say nothing.
  for (std::size_t n = std::char_traits<char>::length(text); n > 1 && text[n - 1] == '0'; --n) text[n - 1] = '\0';
  // 12.500000 has become 12.5 by now, but 100.000000 stops at "100.", and its point goes here. The
  // zeros of 100 are kept because the loop ends at the point.
  if (std::size_t n = std::char_traits<char>::length(text); n > 0 && text[n - 1] == '.') text[n - 1] = '\0';
  const D_POINT mid = {(xform_state.xform_base_point.x + p.x) / 2, (xform_state.xform_base_point.y + p.y) / 2,
                       (xform_state.xform_base_point.z + p.z) / 2};
  text_at(mid, 17, text);
  MAT4 m = xp_identity();
  const D_POINT d = {p.x - xform_state.xform_base_point.x, p.y - xform_state.xform_base_point.y,
                     p.z - xform_state.xform_base_point.z};
  mat4_translate(&m, &d);
  return draw_moved(m);
}

int dyn_rotate_cursor_angle(int x, int y, double* angle) {
  D_POINT p;
  if (!xp_cursor(x, y, &p)) return 0;
  if (xform_preview_seams.dyn_rotate_angle) return xform_preview_seams.dyn_rotate_angle(x, y, angle);
  MAT4 to_frame;
  // The inverse itself is not used; the call tells whether the frame can be inverted. One that
  // cannot falls through to the angle about the base point.
  if (cons_state.xform_rotate_frame && mat4_invert(cons_state.xform_rotate_frame, &to_frame)) {
    // Measured as a picked answer would be: the cursor's view ray met in the frame's plane.
    D_POINT v;
    view_world_to_view(&p, &v);
    return meas_angle_in_frame(&v, cons_state.xform_rotate_frame, angle);
  }
  *angle = std::atan2(p.y - xform_state.xform_base_point.y, p.x - xform_state.xform_base_point.x);
  // atan2 answers from -pi to pi; the angle is handed on from 0 up to a whole turn, so -90 degrees
  // becomes 270.
  if (*angle < 0) *angle += GEO_TWO_PI;
  return 1;
}

int dyn_rotate_preview(int x, int y) {
  xform_state.xform_last_drawn = 0;
  first_call_box();
  double a = 0;
  if (!dyn_rotate_cursor_angle(x, y, &a)) return wnd_redraw_may_continue();
  MAT4 to_frame;
  const bool framed = cons_state.xform_rotate_frame && mat4_invert(cons_state.xform_rotate_frame, &to_frame);
  // No turn at all, or a whole one: nothing to show.
  if (std::fabs(a) < 1e-6 || std::fabs(a - GEO_TWO_PI) < 1e-6) return wnd_redraw_may_continue();
  // Shows the shorter way round: 270 degrees becomes -90, which is the same turn.
  if (a > GEO_PI) a -= GEO_TWO_PI;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f\xb0", xform_angle_decimals, a / GEO_DEG_TO_RAD);
  std::int16_t sx = static_cast<std::int16_t>(x), sy = static_cast<std::int16_t>(y);
  view_draw_text_current(sx, sy, 16, 0, text);
  D_POINT axis, centre = xform_state.xform_base_point;
  if (framed) {
    const MAT4& f = *cons_state.xform_rotate_frame;
    // The matrix is row-major, so the third column is the frame's z axis and the fourth its
    // origin, which replaces the base point as centre.
    axis = {f.m[2], f.m[6], f.m[10]};
    centre = {f.m[3], f.m[7], f.m[11]};
  } else {
    inp_work_plane_normal(&axis);
  }
  MAT4 m = xp_identity();
  if (!mat4_rotate_about_line(&m, &centre, &axis, a)) return wnd_redraw_may_continue();
  return draw_moved(m);
}

// xform_mirror_count picks the mirror: 1 gives a reflection through the cursor, 2 a plane through
// the first point and the cursor that stands upright on the work plane, more a plane through both
// stored points and the cursor.
int dyn_mirror_preview(int x, int y) {
  xform_state.xform_last_drawn = 0;
  first_call_box();
  D_POINT c;
  if (!xp_cursor(x, y, &c) || xform_state.xform_mirror_count <= 0) return wnd_redraw_may_continue();
  MAT4 m = xp_identity();
  if (xform_state.xform_mirror_count == 1) {
    // The point reflection through the cursor.
    const D_POINT back = {-c.x, -c.y, -c.z};
    // For a cursor at x = 5 a point at x = 2 goes to -3, then 3, then 8: the order of the three
    // steps makes the cursor the fixed point.
    mat4_translate(&m, &back);
    mat4_scale_uniform(&m, -1);
    mat4_translate(&m, &c);
    return draw_moved(m);
  }
  const D_POINT& a = xform_state.xform_mirror_points[0];
  D_POINT third;
  if (xform_state.xform_mirror_count == 2) {
    D_POINT n;
    inp_work_plane_normal(&n);
    third = {a.x + n.x, a.y + n.y, a.z + n.z};
  } else {
    third = xform_state.xform_mirror_points[1];
  }
  if (!view_mark_segment_all(-1, &a, &c, kXpColour)) return 0;
  D_POINT n;
  double d;
  // No plane comes from points on one line, such as a cursor on the first point; the segment alone
  // is shown then.
  if (!plane_from_3_points(&a, &c, &third, &n, &d)) return wnd_redraw_may_continue();
  // x' = x - 2 (n.x + d) n.
  const double r[3][3] = {{1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.z},
                          {-2 * n.y * n.x, 1 - 2 * n.y * n.y, -2 * n.y * n.z},
                          {-2 * n.z * n.x, -2 * n.z * n.y, 1 - 2 * n.z * n.z}};
  // The formula needs a unit normal. For the plane x = 5, n = (1, 0, 0) and d = -5, so the factor
  // is -1, the shift 10, and x = 2 goes to 8.
  const double t[3] = {-2 * d * n.x, -2 * d * n.y, -2 * d * n.z};
  // Row-major, the translation in the last column.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m.m[row * 4 + col] = r[row][col];
    m.m[row * 4 + 3] = t[row];
  }
  return draw_moved(m);
}

int view_dyn_update() {
  view_world_to_view(&xform_state.xform_base_point, &g_scale.base_view);
  g_scale.base_view.z = 0;
  g_scale.distance = 0;
  const MAT4 cm = coordinate_matrix();
  D_POINT box[2];
  ref_box(box);
  for (int i = 0; i < 8; ++i) {
    const D_POINT corner = {box[i & 1].x, box[(i >> 1) & 1].y, box[(i >> 2) & 1].z};
    D_POINT w, v;
    mat4_xform_point(&cm, &corner, &w);
    view_world_to_view(&w, &v);
    const double d = std::hypot(v.x - g_scale.base_view.x, v.y - g_scale.base_view.y);
    if (d > g_scale.distance) {
      g_scale.distance = d;
      g_scale.corner_view = v;
      g_scale.corner_world = w;
    }
  }
  // dx and dy keep old values here; the small distance left behind makes view_dyn_step refuse
  // them.
  if (g_scale.distance < geo_tolerance) return 0;
  g_scale.dx = (g_scale.corner_view.x - g_scale.base_view.x) / g_scale.distance;
  g_scale.dy = (g_scale.corner_view.y - g_scale.base_view.y) / g_scale.distance;
  return 1;
}

int view_dyn_step(const D_POINT* point, double* factor, D_POINT* foot) {
  if (g_scale.distance < geo_tolerance) return 0;
  D_POINT v;
  view_world_to_view(point, &v);
  // The point is projected on the direction: base (0, 0) and corner (3, 4) give distance 5 and
  // direction (0.6, 0.8), so (6, 8) lies 10 along and gives factor 2, while (-3, -4) gives -1.
  const double along = (v.x - g_scale.base_view.x) * g_scale.dx + (v.y - g_scale.base_view.y) * g_scale.dy;
  *factor = along / g_scale.distance;
  if (foot) {
    const D_POINT on_line{g_scale.base_view.x + along * g_scale.dx, g_scale.base_view.y + along * g_scale.dy, v.z};
    view_view_to_world(&on_line, foot);
  }
  return 1;
}

int dyn_scale_preview(int x, int y) {
  xform_state.xform_last_drawn = 0;
  // Tested before first_call_box, which clears the flag. The measure is taken once and reused on
  // later steps; if it fails, view_dyn_step refuses below.
  if (xform_state.xform_first_call) {
    first_call_box();
    view_dyn_update();
  }
  D_POINT p;
  double f = 0;
  if (!xp_cursor(x, y, &p) || !view_dyn_step(&p, &f, nullptr)) return wnd_redraw_may_continue();
  if (std::fabs(f) < geo_tolerance) return wnd_redraw_may_continue();
  char text[64];
  std::snprintf(text, sizeof text, "%g", f);
  view_draw_text_current(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 16, 0, text);
  xform_state.xform_scale_factor = f;
  if (std::fabs(f - 1) < 1e-6) return wnd_redraw_may_continue();
  // The rubber rectangle from the base (beyond it: from the reference corner) to the cursor.
  const D_POINT& from = f < 0 ? g_scale.corner_world : xform_state.xform_base_point;
  if (!view_mark_segment_all(-1, &from, &p, kXpColour)) return 0;
  MAT4 m = xp_identity();
  const D_POINT back = {-xform_state.xform_base_point.x, -xform_state.xform_base_point.y,
                        -xform_state.xform_base_point.z};
  // Moving the base to the origin and back keeps it in place: with base 10 and factor 2, x = 12
  // becomes 2, 4 and then 14.
  mat4_translate(&m, &back);
  mat4_scale_uniform(&m, f);
  mat4_translate(&m, &xform_state.xform_base_point);
  return draw_moved(m);
}

int dyn_insert_preview(int x, int y) {
  xform_state.xform_last_drawn = 0;
  xform_state.xform_first_call = 0;  // the box at the base point would only flicker there
  D_POINT p;
  if (!xp_cursor(x, y, &p)) return wnd_redraw_may_continue();
  MAT4 m = xp_identity();
  // No test for a small offset, unlike the move: with the cursor at the base point the object is
  // still drawn, in place.
  const D_POINT d = {p.x - xform_state.xform_base_point.x, p.y - xform_state.xform_base_point.y,
                     p.z - xform_state.xform_base_point.z};
  mat4_translate(&m, &d);
  return draw_moved(m);
}
