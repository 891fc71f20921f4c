/*
 * Computes the translation that sets the selection's box beside a picked object's box, and draws
 * the result as the cursor moves. place_against_build measures both boxes in frame coordinates and
 * sets ready; the offset and the preview then read them from place_against_state. The side and the
 * shift are worked out in the frame, and from_frame carries the results back to the world. The
 * reference and moved fields have to be filled before the boxes are built.
 */
#include "ui/prompts/place_against.h"

#include <algorithm>
#include <cmath>

#include "geom/kernel/vec.h"
#include "geom/model/o_extents.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/ucs_frames.h"
#include "scene/objops/objops.h"
#include "ui/prompts/point_value.h"

PLACE_AGAINST_STATE place_against_state{};

namespace {

constexpr int kPaColour = 240;

// A box with no thickness, where low equals high, still counts as having extents.
bool pa_box_empty(const D_POINT& lo, const D_POINT& hi) { return lo.x > hi.x || lo.y > hi.y || lo.z > hi.z; }

// The picked object's box, measured where it stood when it moves with the
// selection.
bool pa_reference_box(const MAT4* to_frame, D_POINT* lo, D_POINT* hi) {
  PLACE_AGAINST_STATE& s = place_against_state;
  if (!s.reference) return false;
  MAT4 back;
  const bool take_back = s.reference_selected && mat4_invert(&s.moved, &back);
  // The object itself is moved back, measured and moved forward again. Nothing may return between
  // the two transforms, or the object would stay displaced.
  if (take_back) obj_transform_tree(s.reference, &back);
  const int ok = obj_extents_tr(s.reference, lo, hi, to_frame);
  if (take_back) obj_transform_tree(s.reference, &s.moved);
  return ok && !pa_box_empty(*lo, *hi);
}

// Distance from p to the segment a-b in the xy plane.
double pa_side_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // A side of no length would divide by zero; t = 0 measures to its single point instead.
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The frame vector for a cursor in the frame.
D_POINT pa_frame_offset(const D_POINT& c) {
  const PLACE_AGAINST_STATE& s = place_against_state;
  const D_POINT& rl = s.reference_box[0];
  const D_POINT& rh = s.reference_box[1];
  const D_POINT& sl = s.selection_box[0];
  const D_POINT& sh = s.selection_box[1];
  // Sides: 0 low x, 1 high x, 2 low y, 3 high y.
  const double d[4] = {pa_side_distance(c.x, c.y, rl.x, rl.y, rl.x, rh.y),
                       pa_side_distance(c.x, c.y, rh.x, rl.y, rh.x, rh.y),
                       pa_side_distance(c.x, c.y, rl.x, rl.y, rh.x, rl.y),
                       pa_side_distance(c.x, c.y, rl.x, rh.y, rh.x, rh.y)};
  // On a tie the lowest number wins, so a cursor exactly on a corner takes an x side rather than a
  // y side.
  const int side = static_cast<int>(std::min_element(d, d + 4) - d);
  D_POINT v{0, 0, 0};
  if (side < 2) {
    // With a reference from 0 to 10, a gap of 2 and a selection from 20 to 24, side 0 gives -26
    // and the selection lands at -6 to -2; side 1 gives -8 and it lands at 12 to 16.
    v.x = side == 0 ? rl.x - s.gap - sh.x : rh.x + s.gap - sl.x;
    v.y = std::clamp(c.y, rl.y, rh.y) - (sl.y + sh.y) / 2;
  } else {
    v.y = side == 2 ? rl.y - s.gap - sh.y : rh.y + s.gap - sl.y;
    v.x = std::clamp(c.x, rl.x, rh.x) - (sl.x + sh.x) / 2;
  }
  return v;
}

int pa_draw_rectangle(const D_POINT& lo, const D_POINT& hi, const D_POINT& shift) {
  const D_POINT corners[4] = {{lo.x + shift.x, lo.y + shift.y, lo.z},
                              {hi.x + shift.x, lo.y + shift.y, lo.z},
                              {hi.x + shift.x, hi.y + shift.y, lo.z},
                              {lo.x + shift.x, hi.y + shift.y, lo.z}};
  D_POINT world[4];
  for (int i = 0; i < 4; ++i) mat4_xform_point(&place_against_state.from_frame, &corners[i], &world[i]);
  const int first[4] = {0, 1, 2, 3}, second[4] = {1, 2, 3, 0};
  return view_draw_edge_list(-1, world, first, second, 4, kPaColour);
}

}  // namespace

void place_against_state_reset() { place_against_state = PLACE_AGAINST_STATE{}; }

int place_against_build(const MAT4* to_frame) {
  PLACE_AGAINST_STATE& s = place_against_state;
  // Cleared first, so that a failed build cannot leave boxes from an earlier one in use.
  s.ready = 0;
  s.to_frame = *to_frame;
  if (!mat4_invert(to_frame, &s.from_frame)) return 0;
  D_POINT sel_lo, sel_hi;
  if (!pa_reference_box(to_frame, &s.reference_box[0], &s.reference_box[1])) return 0;
  scene_bbox(&sel_lo, &sel_hi, to_frame);
  if (pa_box_empty(sel_lo, sel_hi)) return 0;
  s.selection_box[0] = sel_lo;
  s.selection_box[1] = sel_hi;
  s.ready = 1;
  return 1;
}

int place_against_boxes() {
  MAT4 to_frame;
  ucs_get_matrix_second(&to_frame);
  return place_against_build(&to_frame);
}

int place_against_offset(const D_POINT* cursor, D_POINT* offset) {
  const PLACE_AGAINST_STATE& s = place_against_state;
  *offset = {0, 0, 0};
  if (!s.ready) return 0;
  D_POINT c;
  mat4_xform_point(&s.to_frame, cursor, &c);
  const D_POINT v = pa_frame_offset(c);
  // The shift is a direction, not a position. Taking the difference of two transformed points
  // cancels the frame's own origin and leaves only its axes' effect.
  const D_POINT origin{0, 0, 0};
  D_POINT tip, base;
  mat4_xform_point(&s.from_frame, &v, &tip);
  mat4_xform_point(&s.from_frame, &origin, &base);
  vec3_sub(&tip, &base, offset);
  return 1;
}

int place_against_preview(int x, int y) {
  const PLACE_AGAINST_STATE& s = place_against_state;
  // The boxes are measured once per placing and the reference rectangle, which stays put, is drawn
  // once; later calls draw only what follows the cursor.
  if (cons_state.cons_first_draw) {
    place_against_boxes();
    if (s.ready) pa_draw_rectangle(s.reference_box[0], s.reference_box[1], D_POINT{0, 0, 0});
    cons_state.cons_first_draw = 0;
  }
  double p[3] = {0, 0, 0};
  if (!req_call_preview_2(x, y, p)) return wnd_redraw_may_continue();
  if (!s.ready) return 1;
  const D_POINT cursor{p[0], p[1], p[2]};
  D_POINT c;
  mat4_xform_point(&s.to_frame, &cursor, &c);
  const D_POINT shift = pa_frame_offset(c);
  // A 0 from the drawing ends the preview here, before the costlier outline of the selection.
  if (!pa_draw_rectangle(s.selection_box[0], s.selection_box[1], shift)) return 0;
  D_POINT offset;
  place_against_offset(&cursor, &offset);
  MAT4 drawn;
  mat4_identity(&drawn);
  mat4_translate(&drawn, &offset);
  return sel_draw_list(-1, nullptr, &drawn);
}
