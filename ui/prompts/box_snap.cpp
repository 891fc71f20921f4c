/*
 * Previews an interactive move by placing the selection's rectangle at the cursor and pulling it
 * onto the reference object's rectangle when the two come close. At the first draw the callback
 * has the box frame chosen and both rectangles measured; later movements work from those stored
 * points. Snapping is decided in x and y of the box frame, corners before sides, and the result is
 * turned back into a world vector. All of this passes through box_snap_state, so the build must
 * come before the first offset.
 */
#include "ui/prompts/box_snap.h"

#include <cmath>

#include "geom/kernel/vec.h"
#include "geom/model/o_extents.h"
#include "input/cursor_filter.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/ucs_frames.h"
#include "scene/objops/objops.h"
#include "ui/prompts/point_value.h"

BOX_SNAP_STATE box_snap_state{};

namespace {

constexpr int kBoxSnapColour = 240;

MAT4 bs_identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}

bool bs_box_empty(const D_POINT& lo, const D_POINT& hi) { return lo.x > hi.x || lo.y > hi.y || lo.z > hi.z; }

// The rectangle of a box as four corners at its low height.
void bs_rectangle(const D_POINT& lo, const D_POINT& hi, D_POINT* out) {
  out[0] = {lo.x, lo.y, lo.z};
  out[1] = {hi.x, lo.y, lo.z};
  out[2] = {hi.x, hi.y, lo.z};
  out[3] = {lo.x, hi.y, lo.z};
}

// The fraction of the smaller side, or of the larger when the smaller is
// degenerate; -1 when both are.
double bs_handle_of(const D_POINT* r, double fraction) {
  // The corner order of bs_rectangle makes 0-1 the width and 0-3 the height. With a fraction of
  // 0.25, a 10 by 4 rectangle gives 1 and a 10 by 0 one gives 2.5.
  const double w = std::fabs(r[1].x - r[0].x), h = std::fabs(r[3].y - r[0].y);
  const double small = std::fmin(w, h), large = std::fmax(w, h);
  if (small >= geo_tolerance) return fraction * small;
  if (large >= geo_tolerance) return fraction * large;
  return -1;
}

// The reference object's box in the frame, measured where it stood before
// the move when it moves with the selection.
bool bs_reference_box(const MAT4* to_box, D_POINT* lo, D_POINT* hi) {
  BOX_SNAP_STATE& s = box_snap_state;
  if (!s.reference) return false;
  MAT4 back;
  // The object itself is moved back, measured and moved forward again, so nothing may return
  // between the two transforms. If the matrix has no inverse, the object is measured where it
  // stands now.
  const bool take_back = s.reference_selected == 1 && mat4_invert(&s.moved, &back);
  if (take_back) obj_transform_tree(s.reference, &back);
  const int ok = obj_extents_tr(s.reference, lo, hi, to_box);
  if (take_back) obj_transform_tree(s.reference, &s.moved);
  return ok && !bs_box_empty(*lo, *hi);
}

// The first moved corner near a reference corner, x and y each closer than
// the handle size.
bool bs_corner_snap(D_POINT* snap) {
  const BOX_SNAP_STATE& s = box_snap_state;
  // The first pair found wins, even if a later pair is nearer.
  for (int m = 8; m < 12; ++m)
    for (int r = 0; r < 4; ++r)
      if (std::fabs(s.points[r].x - s.points[m].x) < s.handle && std::fabs(s.points[r].y - s.points[m].y) < s.handle) {
        *snap = {s.points[r].x - s.points[m].x, s.points[r].y - s.points[m].y, 0};
        return true;
      }
  return false;
}

// A moved corner near a reference side, else a reference corner near a
// moved side (the vector then turned round, as the selection is what moves).
bool bs_side_snap(D_POINT* snap) {
  const D_POINT* p = box_snap_state.points;
  for (int m = 8; m < 12; ++m)
    for (int r = 0; r < 4; ++r)
      if (box_snap_side_test(&p[r], snap, &p[(r + 1) % 4], &p[m])) return true;
  // The test gives the vector that takes the reference corner to the moved side. With that corner
  // at x 5 and the side at x 4.8 it is -0.2, so the selection has to move by +0.2.
  for (int r = 0; r < 4; ++r)
    for (int m = 0; m < 4; ++m)
      if (box_snap_side_test(&p[8 + m], snap, &p[8 + (m + 1) % 4], &p[r])) {
        *snap = {-snap->x, -snap->y, 0};
        return true;
      }
  return false;
}

int bs_draw_rectangle(const D_POINT* box_points) {
  D_POINT world[4];
  for (int i = 0; i < 4; ++i) mat4_xform_point(&box_snap_state.from_box, &box_points[i], &world[i]);
  const int first[4] = {0, 1, 2, 3}, second[4] = {1, 2, 3, 0};
  return view_draw_edge_list(-1, world, first, second, 4, kBoxSnapColour);
}

}  // namespace

void box_snap_state_reset() { box_snap_state = BOX_SNAP_STATE{}; }

int box_snap_build(const MAT4* to_box) {
  BOX_SNAP_STATE& s = box_snap_state;
  s.to_box = *to_box;
  if (!mat4_invert(to_box, &s.from_box)) {
    s.from_box = bs_identity();
    return 0;
  }
  D_POINT ref_lo, ref_hi, sel_lo, sel_hi;
  const bool have_ref = bs_reference_box(to_box, &ref_lo, &ref_hi);
  scene_bbox(&sel_lo, &sel_hi, to_box);
  const bool have_sel = !bs_box_empty(sel_lo, sel_hi);
  if (!have_ref && !have_sel) return 0;
  // A missing rectangle stands where the other is, so nothing snaps to it by chance.
  bs_rectangle(have_ref ? ref_lo : sel_lo, have_ref ? ref_hi : sel_hi, &s.points[0]);
  bs_rectangle(have_sel ? sel_lo : ref_lo, have_sel ? sel_hi : ref_hi, &s.points[4]);
  for (int i = 0; i < 4; ++i) s.points[8 + i] = s.points[4 + i];
  double handle = have_ref ? bs_handle_of(&s.points[0], s.fraction) : -1;
  // A reference shrunk to a point borrows the selection's size; without a reference the next line
  // sets 0, which no distance is below.
  if (handle < 0) handle = bs_handle_of(&s.points[4], s.fraction);
  s.handle = handle < 0 || !have_ref ? 0 : handle;
  return 1;
}

void box_snap_setup() {
  MAT4 to_box;
  ucs_get_matrix_second(&to_box);
  const int k = ucs_check_axes_square();
  // For 2 the frame's z is kept as it is; 0 and 1 align it to (1,0,0) or (0,1,0), because the
  // rectangles are taken in x and y of the box frame.
  if (k != 2) {
    const D_POINT axis{k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, 0};
    mat4_align_z_to_dir(&to_box, &axis, 0);
  }
  box_snap_build(&to_box);
}

int box_snap_side_test(const D_POINT* a, D_POINT* offset, const D_POINT* b, const D_POINT* p) {
  const double dx = b->x - a->x, dy = b->y - a->y;
  const double length2 = dx * dx + dy * dy;
  if (length2 < geo_tolerance * geo_tolerance) return 0;
  // t is the foot's place along the side, 0 at a and 1 at b. For a (0,0), b (10,0) and p (4,0.3),
  // t is 0.4, the foot is (4,0) and the offset (0,-0.3), taken only if the handle is above 0.3.
  const double t = ((p->x - a->x) * dx + (p->y - a->y) * dy) / length2;
  if (t < -geo_tolerance || t > 1 + geo_tolerance) return 0;
  const D_POINT foot{a->x + t * dx, a->y + t * dy, 0};
  const D_POINT to_line{foot.x - p->x, foot.y - p->y, 0};
  // Strictly inside, so that a handle size of 0 never snaps.
  if (std::hypot(to_line.x, to_line.y) >= box_snap_state.handle) return 0;
  *offset = to_line;
  return 1;
}

void box_snap_offset(const D_POINT* cursor, D_POINT* offset) {
  BOX_SNAP_STATE& s = box_snap_state;
  D_POINT at;
  mat4_xform_point(&s.to_box, cursor, &at);
  // Corners 4 and 6 are opposite, so their mean is the centre, and local is the shift that brings
  // it onto the cursor.
  const D_POINT centre{(s.points[4].x + s.points[6].x) / 2, (s.points[4].y + s.points[6].y) / 2, s.points[4].z};
  D_POINT local{at.x - centre.x, at.y - centre.y, at.z - centre.z};
  for (int i = 0; i < 4; ++i)
    s.points[8 + i] = {s.points[4 + i].x + local.x, s.points[4 + i].y + local.y, s.points[4 + i].z + local.z};
  D_POINT snap{0, 0, 0};
  if (bs_corner_snap(&snap) || bs_side_snap(&snap)) {
    for (int i = 8; i < 12; ++i) {
      s.points[i].x += snap.x;
      s.points[i].y += snap.y;
    }
    local.x += snap.x;
    local.y += snap.y;
  }
  const D_POINT origin{0, 0, 0};
  D_POINT tip, base;
  // A shift has no position, so the frame's translation must drop out: the image of the origin is
  // subtracted from the image of the shift.
  mat4_xform_point(&s.from_box, &local, &tip);
  mat4_xform_point(&s.from_box, &origin, &base);
  *offset = {tip.x - base.x, tip.y - base.y, tip.z - base.z};
}

int box_snap_preview_cb(int x, int y) {
  BOX_SNAP_STATE& s = box_snap_state;
  if (cons_state.cons_first_draw) {
    box_snap_setup();
    bs_draw_rectangle(&s.points[0]);
    cons_state.cons_first_draw = 0;
  }
  double p[3] = {0, 0, 0};
  if (!req_call_preview_2(x, y, p)) return wnd_redraw_may_continue();
  const D_POINT cursor{p[0], p[1], p[2]};
  D_POINT offset;
  box_snap_offset(&cursor, &offset);
  const D_POINT mid{(s.points[8].x + s.points[10].x) / 2, (s.points[8].y + s.points[10].y) / 2,
                    (s.points[8].z + s.points[10].z) / 2};
  D_POINT centre;
  mat4_xform_point(&s.from_box, &mid, &centre);
  ucs_convert_by_mode(&centre, &centre);
  const double numbers[3] = {centre.x, centre.y, centre.z};
  req_set_default_numbers(3, numbers);
  // The offset counts from rectangle 4..7, not from the last preview, so the matrix starts afresh
  // at each movement.
  s.drawn = bs_identity();
  mat4_translate(&s.drawn, &offset);
  if (!bs_draw_rectangle(&s.points[8])) return 0;
  return sel_draw_list(-1, nullptr, &s.drawn);
}
