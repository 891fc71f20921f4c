/*
 * Draws the rubber shapes of the rectangle, polygon and box commands and guards the state they
 * share. A ModcmdDialogue gives a command a fresh cons_state.cons_ctx and puts the old one back at
 * the end, and it also holds the command's undo step. The command fills in the context's arrays;
 * while cons_first_draw is set, a preview works out its fixed values and clears the flag, then
 * later calls reuse them. A change to the fixed input therefore needs the flag set again.
 */
#include "commands/modelling/cons_preview.h"

#include <cmath>
#include <vector>

#include "core/msg/msg.h"
#include "input/anchors.h"
#include "input/cons_preview.h"
#include "input/cursor_filter.h"
#include "macro/cmdloop.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/prompts/rubber_draw.h"


// The old context is saved before it is cleared, so dialogues can nest, each restoring what it
// found.
ModcmdDialogue::ModcmdDialogue() : saved_ctx_(cons_state.cons_ctx), saved_flag_(cons_state.cons_first_draw) {
  cons_state.cons_ctx = CONS_CTX{};
  cons_state.cons_first_draw = 1;
}

// A step neither committed nor cancelled is cancelled here, so an early return from a command does
// not leave it open.
ModcmdDialogue::~ModcmdDialogue() {
  if (open_) undo_cancel_step();
  cons_state.cons_ctx = saved_ctx_;
  cons_state.cons_first_draw = saved_flag_;
}

void ModcmdDialogue::begin(std::int32_t command) {
  undo_begin_step(command);
  open_ = true;
}

void ModcmdDialogue::commit() {
  if (open_) undo_commit_step();
  open_ = false;
}

// Hands the result straight back, so a command can cancel and return its code in one statement;
// without an open step it does just that.
int ModcmdDialogue::cancel(int result) {
  if (open_) undo_cancel_step();
  open_ = false;
  return result;
}

// True when cmd_check_break gives nonzero, the answer on which the chamfer prompt asks again.
bool ModcmdDialogue::refused(int text, const char* argument) {
  msg_show(text, argument, 0);
  return cmd_check_break() != 0;
}

namespace {

// Returns a reference, so a coordinate chosen by number can be assigned; a k other than 0 or 1
// means z.
double& cp_coord(D_POINT& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

MAT4 cp_identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}

// The cursor in the coordinate mode's coordinates.
D_POINT cp_cursor_in_mode(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  ucs_convert_by_mode(&p, &p);
  return p;
}

// Joins each point to the next and the last to the first: four points give the edges 0-1, 1-2, 2-3
// and 3-0.
int cp_draw_loop(const D_POINT* points, int count) {
  std::vector<int> first(count), second(count);
  for (int i = 0; i < count; ++i) {
    first[i] = i;
    second[i] = (i + 1) % count;
  }
  return view_draw_edge_list(-1, points, first.data(), second.data(), count, PREVIEW_COLOUR);
}

}  // namespace

int rect_preview(int x, int y) {
  CONS_CTX& c = cons_state.cons_ctx;
  // Without the command's arrays there is nothing to draw. direction must hold five points: the
  // fixed corner, then the four corners written here.
  if (!c.mode || !c.direction) return wnd_redraw_may_continue();
  if (cons_state.cons_first_draw) {
    // k is the coordinate held constant, and the other two follow in cyclic order: k = 2 gives 2,
    // 0, 1.
    const int k = ucs_check_axes_square();
    c.mode[0] = static_cast<std::uint16_t>(k);
    c.mode[1] = static_cast<std::uint16_t>((k + 1) % 3);
    c.mode[2] = static_cast<std::uint16_t>((k + 2) % 3);
    cons_state.cons_first_draw = 0;
  }
  D_POINT p = c.direction[0];
  D_POINT w = cp_cursor_in_mode(x, y);
  // Flattens the cursor onto the fixed corner's plane. With k = 2, p = (1,1,0) and w = (4,3,0) the
  // corners become (1,1), (4,1), (4,3) and (1,3), in order round the rectangle.
  cp_coord(w, c.mode[0]) = cp_coord(p, c.mode[0]);
  D_POINT corners[4] = {p, p, w, p};
  cp_coord(corners[1], c.mode[1]) = cp_coord(w, c.mode[1]);
  cp_coord(corners[3], c.mode[2]) = cp_coord(w, c.mode[2]);
  for (int i = 0; i < 4; ++i) ucs_point_by_mode(&corners[i], &c.direction[1 + i]);
  return cp_draw_loop(c.direction + 1, 4);
}

int polygon_preview(int x, int y) {
  CONS_CTX& c = cons_state.cons_ctx;
  // mode[3] is the number of sides n. The arrays must be sized for it: 5 + 2n entries in mode, n +
  // 1 points in direction and two values in measure, so 17 and 7 for a hexagon.
  if (!c.mode || !c.direction || !c.measure || c.mode[3] < 3) return wnd_redraw_may_continue();
  const int n = c.mode[3];
  const double half = GEO_PI / n;
  if (cons_state.cons_first_draw) {
    const int k = ucs_check_axes_square();
    c.mode[0] = static_cast<std::uint16_t>(k);
    c.mode[1] = static_cast<std::uint16_t>((k + 1) % 3);
    c.mode[2] = static_cast<std::uint16_t>((k + 2) % 3);
    for (int i = 0; i < n; ++i) {
      // The edge list lives in mode after its five settings: n first corners, then n second
      // corners, the last wrapping to 0.
      c.mode[5 + i] = static_cast<std::uint16_t>(i);
      c.mode[5 + n + i] = static_cast<std::uint16_t>((i + 1) % n);
    }
    mat4_identity(&c.a);
    // One corner's turn, 2 pi / n, is kept apart from the shift to the centre, so the loop below
    // can turn an offset and place it separately.
    mat4_rotate_axis(&c.a, -(k + 1), 2 * half);
    mat4_identity(&c.b);
    mat4_translate(&c.b, &c.direction[0]);
    c.measure[0] = std::sin(half);
    c.measure[1] = std::cos(half);
    cons_state.cons_first_draw = 0;
  }
  const int k = c.mode[0], i = c.mode[1], j = c.mode[2];
  D_POINT v;
  const D_POINT q = cp_cursor_in_mode(x, y);
  vec3_sub(&q, &c.direction[0], &v);
  cp_coord(v, k) = 0;
  // In this mode the cursor marks the middle of a side. The offset is turned by half a side and
  // divided by the cosine to reach the corner: for a square (1,0) becomes (1,1).
  if (c.mode[4] == 2) {
    const double s = c.measure[0], co = c.measure[1];
    const double vi = cp_coord(v, i), vj = cp_coord(v, j);
    cp_coord(v, i) = (vi * co - vj * s) / co;
    cp_coord(v, j) = (vi * s + vj * co) / co;
  }
  std::vector<int> first(n), second(n);
  // v stays relative to the centre throughout; each pass places a shifted copy of it and then
  // turns v on to the next corner.
  for (int m = 0; m < n; ++m) {
    D_POINT placed;
    mat4_xform_point(&c.b, &v, &placed);
    ucs_point_by_mode(&placed, &c.direction[1 + m]);
    D_POINT next;
    mat4_xform_vector(&c.a, &v, &next);
    v = next;
    first[m] = c.mode[5 + m];
    second[m] = c.mode[5 + n + m];
  }
  return view_draw_edge_list(-1, c.direction + 1, first.data(), second.data(), n, PREVIEW_COLOUR);
}

// The foot may lie beyond a or b, as t is not limited to 0..1. For a = (0,0,0), b = (10,0,0) and p
// = (3,4,0), t is 30 / 100 and the foot (3,0,0). Points closer than the tolerance give no
// direction: null is returned and out left alone.
D_POINT* point_foot_on_line(const D_POINT* p, const D_POINT* a, const D_POINT* b, D_POINT* out) {
  D_POINT d;
  vec3_sub(b, a, &d);
  const double dd = vec3_dot(&d, &d);
  if (std::sqrt(dd) < geo_tolerance) return nullptr;
  const double t = (vec3_dot(&d, p) - vec3_dot(&d, a)) / dd;
  *out = {a->x + t * d.x, a->y + t * d.y, a->z + t * d.z};
  return out;
}

// Shifts the segment square to itself until its line passes through p: with the points above, the
// ends become (0,4,0) and (10,4,0). Both ends are copied first, so the outputs may be the inputs.
int segment_through_point(const D_POINT* a, const D_POINT* b, const D_POINT* p, D_POINT* a_out, D_POINT* b_out) {
  D_POINT foot;
  if (!point_foot_on_line(p, a, b, &foot)) return 0;
  D_POINT v;
  vec3_sub(p, &foot, &v);
  const D_POINT a0 = *a, b0 = *b;
  vec3_add(&a0, &v, a_out);
  vec3_add(&b0, &v, b_out);
  return 1;
}

namespace {

// The preview axis in world coordinates (unit; the frame's own length otherwise).
D_POINT cp_preview_axis() {
  const int kind = anchors_state.preview_frame.kind;
  D_POINT local{0, 0, 0};
  // Kinds 0 to 2 pick the frame's own x, y or z axis. The others use z, reversed for kinds from 5
  // up when measure[0] is negative.
  if (kind >= 0 && kind < 3)
    cp_coord(local, kind) = 1;
  else
    local.z = kind >= 5 && cons_state.cons_ctx.measure ? (cons_state.cons_ctx.measure[0] < 0 ? -1 : 1) : 1;
  D_POINT axis;
  mat4_xform_vector(&anchors_state.preview_frame.matrix, &local, &axis);
  vec3_normalize(&axis);
  return axis;
}

}  // namespace

int box_length_from_point(const D_POINT* view_point, double* length, int draw, D_POINT* point_out) {
  const D_POINT axis = cp_preview_axis();
  const D_POINT a = *view_slot(0);
  // A second point one unit along the axis, so the two define the line measured on.
  D_POINT e;
  vec3_add(&a, &axis, &e);
  double v = 0;
  if (!meas_dist_along_line(view_point, &a, &e, &v, nullptr, draw, nullptr, nullptr)) v = 0;
  // No length along the axis. If the axis also shrinks to a spot in the view, the distance from
  // the base point is tried instead, since the cursor cannot show a position along it.
  if (std::fabs(v) < geo_tolerance) {
    D_POINT va, ve;
    view_world_to_view(&a, &va);
    view_world_to_view(&e, &ve);
    if (std::hypot(ve.x - va.x, ve.y - va.y) < geo_tolerance &&
        !meas_dist_from_point(view_point, &v, nullptr, draw, &a))
      v = 0;
  }
  *length = v;
  // Filled even when the length is too small and 0 is returned, as is *length.
  if (point_out) *point_out = {a.x + axis.x * v, a.y + axis.y * v, a.z + axis.z * v};
  return std::fabs(v) >= geo_tolerance ? 1 : 0;
}

int box_preview(int x, int y) {
  BOX_PREVIEW_STATE& s = modelling_state.box_preview_state;
  const int kind = anchors_state.preview_frame.kind;
  // The corners are brought into the preview frame once, so a box is stretched there along its own
  // axes. Kind 4 keeps world coordinates and an identity inverse; kind 3 leaves the second corner
  // unconverted, because the cursor replaces it.
  if (cons_state.cons_first_draw) {
    s.corner[0] = *view_slot(0);
    s.corner[1] = *view_slot(1);
    s.inverse = cp_identity();
    if (kind != 4) {
      mat4_invert(&anchors_state.preview_frame.matrix, &s.inverse);
      mat4_xform_point(&s.inverse, view_slot(0), &s.corner[0]);
      if (kind != 3) mat4_xform_point(&s.inverse, view_slot(1), &s.corner[1]);
    }
    s.base = s.corner[0];
    if (kind >= 5 && cons_state.cons_ctx.direction)
      mat4_xform_point(&s.inverse, &cons_state.cons_ctx.direction[0], &s.base);
    cons_state.cons_first_draw = 0;
  }
  if (kind == 4) {
    // The picked edge and its shifted copy make the quad; the copy's ends are stored in reverse so
    // the loop runs round without crossing.
    D_POINT cursor, quad[4] = {s.corner[0], s.corner[1], s.corner[1], s.corner[0]};
    cursor_model_point(x, y, &cursor);
    if (!segment_through_point(&s.corner[0], &s.corner[1], &cursor, &quad[3], &quad[2]))
      return wnd_redraw_may_continue();
    s.drawn = quad[2];
    return cp_draw_loop(quad, 4);
  }
  if (kind >= 5) {
    D_POINT view, at;
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &view);
    double length = 0;
    box_length_from_point(&view, &length, 0, &at);
    // The second corner moved as far along the axis: the base's box swept by the length.
    D_POINT moved, shift;
    mat4_xform_point(&s.inverse, &at, &moved);
    vec3_sub(&moved, &s.corner[0], &shift);
    vec3_add(&s.corner[1], &shift, &s.drawn);
  } else {
    D_POINT cursor, q;
    cursor_model_point(x, y, &cursor);
    mat4_xform_point(&s.inverse, &cursor, &q);
    s.drawn = s.corner[1];
    // Kind 3 takes the whole cursor point as the opposite corner. Kinds 0 to 2 let one coordinate
    // follow it: for kind 2, a corner (4,3,0) and a cursor at local z = 5 give (4,3,5).
    if (kind == 3)
      s.drawn = q;
    else
      cp_coord(s.drawn, kind) = cp_coord(q, kind);
  }
  if (s.full) return draw_box_preview(&s.base, &s.drawn, &anchors_state.preview_frame.matrix);
  const int drawn = view_draw_box(-1, &s.base, &s.drawn, &anchors_state.preview_frame.matrix, 1, 2, 2, PREVIEW_COLOUR,
                                  PREVIEW_COLOUR);
  return drawn ? wnd_redraw_may_continue() : 0;
}

int box_preview_full(int x, int y) {
  // Set for this one call and cleared after it, so a later box_preview returns to its plain
  // drawing.
  modelling_state.box_preview_state.full = 1;
  const int r = box_preview(x, y);
  modelling_state.box_preview_state.full = 0;
  return r;
}
