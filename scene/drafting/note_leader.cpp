/*
 * Finds where a note's leader meets its text. The strokes of the note are measured into a box in
 * the text's own frame, the leader's target is brought into that frame, and the middle of the box
 * side facing it goes back through the placement into points[1].
 */
#include "scene/drafting/note_leader.h"

#include <cstring>

#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/shape_font.h"

void leader_attach_point(const D_POINT* box_hi, const D_POINT* box_lo, const MAT4* text_matrix, const D_POINT* target,
                         D_POINT* out) {
  MAT4 back;
  if (!mat4_invert(text_matrix, &back)) {
    *out = *target;
    return;
  }
  D_POINT t;
  mat4_xform_point(&back, target, &t);
  const double x0 = box_lo->x, x1 = box_hi->x, y0 = box_lo->y, y1 = box_hi->y, tol = geo_tolerance;
  const bool left = t.x < x0 - tol, right = t.x > x1 + tol, below = t.y < y0 - tol, above = t.y > y1 + tol;
  // Beyond a corner the side with the larger overshoot wins, and a near tie within the tolerance
  // goes to left or right. For a box 0..10 by 0..4 and a target at (-3, 9), 5 above beats 3 left,
  // giving (5, 4).
  enum { kNone, kLeft, kRight, kBelow, kAbove } side = kNone;
  if (left && above)
    side = (x0 - t.x) + tol < t.y - y1 ? kAbove : kLeft;
  else if (right && above)
    side = (t.x - x1) + tol < t.y - y1 ? kAbove : kRight;
  else if (right && below)
    side = y0 - t.y > (t.x - x1) + tol ? kBelow : kRight;
  else if (left && below)
    side = (x0 - t.x) + tol < y0 - t.y ? kBelow : kLeft;
  else if (left)
    side = kLeft;
  else if (right)
    side = kRight;
  else if (below)
    side = kBelow;
  else if (above)
    side = kAbove;
  D_POINT a;
  switch (side) {
    case kLeft: a = {x0, (y0 + y1) / 2, 0}; break;
    case kRight: a = {x1, (y0 + y1) / 2, 0}; break;
    case kBelow: a = {(x0 + x1) / 2, y0, 0}; break;
    case kAbove: a = {(x0 + x1) / 2, y1, 0}; break;
    // A target within the box, tolerance included, is its own attach point, so the leader has no
    // length.
    default:
      *out = *target;
      return;
  }
  mat4_xform_point(text_matrix, &a, out);
}

int note_text_box(const ENT_HEADER* note, D_POINT* lo, D_POINT* hi) {
  if (!note || note->type != OT_NOTE) return 0;
  const auto* n = ent_data_as<NOTE_REC>(note);
  DRAFT_BOX box;
  const TEXT_STYLE style = n->style;
  draft_draw_text_blocks(n->font, n->text, &style, nullptr, &draft_box_segment, &box);
  // Without strokes the box holds no extents, so lo and hi stay unwritten.
  if (!box.drawn) return 0;
  *lo = box.lo;
  *hi = box.hi;
  return 1;
}

int note_update_leader(ENT_HEADER* note) {
  D_POINT lo, hi;
  if (!note_text_box(note, &lo, &hi)) return 0;
  auto* n = ent_data_as<NOTE_REC>(note);
  const MAT4 placement = n->placement;
  MAT4 back;
  // Tested here because leader_attach_point would answer with the target itself; this way
  // points[1] keeps its old value.
  if (!mat4_invert(&placement, &back)) return 0;
  const D_POINT target = n->points[0];
  D_POINT attach;
  leader_attach_point(&hi, &lo, &placement, &target, &attach);
  n->points[1] = attach;
  return 1;
}
