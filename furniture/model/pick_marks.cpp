/*
 * Keeps one global list of labelled marks and draws them through the rubber-band marker slot.
 * MarkListAlloc has to come first, since AddMark refuses marks without a list; AddMark then stores
 * and draws each mark. While the cursor moves, MarkHoverCallback asks MarkNearest for the closest
 * mark and draws its label, and MarkListFree ends the use.
 */
#include "furniture/model/pick_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text/resfield.h"
#include "input/rubber.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"

PICK_MARK_LIST pick_marks;

namespace {

constexpr int kMkMarkerSlot = 1, kMkCursorColour = 240, kMkLabelColours = 57601;

void mk_list_release() {
  delete[] pick_marks.marks;
  pick_marks = PICK_MARK_LIST{};
}

// With point x 100 and direction x 300 the label stands at x 110.
void mk_label_point(const PICK_MARK& m, D_POINT* out) {
  out->x = m.point.x + 0.05 * (m.direction.x - m.point.x);
  out->y = m.point.y + 0.05 * (m.direction.y - m.point.y);
  out->z = m.point.z + 0.05 * (m.direction.z - m.point.z);
}

}  // namespace

void MarkListAlloc(int capacity) {
  mk_list_release();
  // The old list is already gone here, so a capacity of 0 or less leaves no list and AddMark
  // returns 0.
  if (capacity <= 0) return;
  pick_marks.marks = new PICK_MARK[std::size_t(capacity)]();
  pick_marks.capacity = capacity;
}

void MarkListFree() {
  mk_list_release();
  inp_marker_redraw(kMkMarkerSlot);
}

// For p (0, 0), q (100, 0) and t 0.5 the point is (50, 0) and the second (50, 100). Both results
// come from local copies, so an output may be the same object as p or q.
void MarkPointAlong(const D_POINT* p, const D_POINT* q, double t, D_POINT* point, D_POINT* second) {
  const D_POINT d{q->x - p->x, q->y - p->y, q->z - p->z};
  const D_POINT at{p->x + t * d.x, p->y + t * d.y, p->z + t * d.z};
  *point = at;
  // d × (0, 0, −1) = (−d.y, d.x, 0)
  if (second) *second = D_POINT{at.x - d.y, at.y + d.x, at.z};
}

// The x text alone decides the count; a y field that is missing becomes 0. Note that ys comes
// before xs in the parameters.
int MarkShapeFromTexts(std::int32_t* ys, int x_text, int y_text, std::int32_t* xs, int max) {
  const int n = txt_res_field_count(x_text, ',');
  if (n <= 0 || n > max) return 0;
  for (int i = 0; i < n; ++i) {
    // One field at a time: the texts share one buffer.
    const char* x = txt_res_field(x_text, i, ',');
    xs[i] = x ? std::atoi(x) : 0;
    const char* y = txt_res_field(y_text, i, ',');
    ys[i] = y ? std::atoi(y) : 0;
  }
  return n;
}

int AddMark(const D_POINT* from, const D_POINT* towards, double t, const char* label, int x_text, int y_text,
            MarkShapeFn shape, D_POINT* out, int with_direction, double x_scale, double y_scale, int colour_code) {
  // A full list takes no more marks.
  if (!pick_marks.marks || pick_marks.count >= pick_marks.capacity) return 0;
  // The slot belongs to the list only once count is raised at the end.
  PICK_MARK& m = pick_marks.marks[pick_marks.count];
  std::memset(m.label, 0, sizeof m.label);
  if (label) std::strncpy(m.label, label, sizeof m.label - 1);
  inp_marker_redraw(kMkMarkerSlot);
  std::int32_t xs[MARK_SHAPE_MAX] = {}, ys[MARK_SHAPE_MAX] = {};
  int n = 0;
  const int fields = txt_res_field_count(x_text, ',');
  // The texts win over the shape function, which is asked only when the x text has no fields or
  // more than MARK_SHAPE_MAX.
  if (fields >= 1 && fields <= MARK_SHAPE_MAX) n = MarkShapeFromTexts(ys, x_text, y_text, xs, MARK_SHAPE_MAX);
  else if (shape) n = std::min(shape(xs, ys, MARK_SHAPE_MAX), MARK_SHAPE_MAX);
  if (n > 0) {
    for (int i = 0; i < n; ++i) {
      // The cast cuts towards zero: 7 scaled by 0.5 gives 3, and -7 gives -3.
      xs[i] = std::int32_t(xs[i] * x_scale);
      ys[i] = std::int32_t(ys[i] * y_scale);
    }
    inp_rubber_polyline(kMkMarkerSlot, xs, ys, n);
  }
  std::uint8_t first = 0, second = 0;
  color_pair_decode(colour_code, &first, &second);
  rubber_set_color_a(kMkMarkerSlot, first);
  rubber_set_color_b(kMkMarkerSlot, second);
  if (towards) {
    MarkPointAlong(from, towards, t, &m.point, &m.direction);
    // The direction is stored even when it is not drawn, because the hover label is placed along
    // it.
    inp_rubber_point_or_line(kMkMarkerSlot, &m.point, with_direction ? &m.direction : nullptr);
  } else {
    // With equal point and direction the label falls exactly on the mark.
    m.point = m.direction = *from;
    inp_rubber_point_or_line(kMkMarkerSlot, &m.point, nullptr);
  }
  ++pick_marks.count;
  if (out) *out = m.point;
  return 1;
}

int MarkNearest(const D_POINT* cursor) {
  pick_marks.nearest = -1;
  double best = MARK_HOVER_RADIUS;
  for (int i = 0; i < pick_marks.count; ++i) {
    D_POINT world;
    ucs_point_by_global(&pick_marks.marks[i].point, &world);
    const double d = std::hypot(world.x - cursor->x, world.y - cursor->y);
    // The strict comparison leaves out a mark at exactly 300 and keeps the earlier of two equal
    // ones.
    if (d < best) {
      best = d;
      pick_marks.nearest = i;
    }
  }
  return pick_marks.nearest;
}

int MarkHoverCallback(int x, int y) {
  pick_marks.nearest = -1;
  D_POINT cursor_ucs, cursor;
  view_screen_to_ucs_point(std::int16_t(x), std::int16_t(y), &cursor_ucs);
  // MarkNearest converts the marks with the same call, so the distances are taken in one
  // coordinate system; the drawing below uses the unconverted point.
  ucs_point_by_global(&cursor_ucs, &cursor);
  const int i = MarkNearest(&cursor);
  if (i < 0) return 1;
  const std::uint8_t colours[2] = {kMkCursorColour, kMkCursorColour};
  view_mark_point_all(-1, &cursor_ucs, 5, 7, colours);
  D_POINT at;
  mk_label_point(pick_marks.marks[i], &at);
  view_draw_measure_label(-1, &at, pick_marks.marks[i].label, kMkLabelColours);
  return 1;
}
