/*
 * Keeps one set of registers describing rubber-band shapes and puts them, followed by the function
 * that draws from them, into a slot of the draw queue. The setters change a register and record
 * it; the shape functions store and record their points, then queue a draw function together with
 * one that gives its extents. Draw functions get nothing but a view selector and read the rest
 * from the registers, so data has to be recorded ahead of its draw entry. The registers are shared
 * by all shapes: a colour or parameter stays in force until it is written again.
 */
#include "input/rubber.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "geom/kernel/viewdef.h"
#include "geom/model/body_check.h"
#include "input/drawq.h"
#include "render/aux/aux_draw.h"
#include "render/draw/lightset.h"
#include "render/redraw/redraw.h"
#include "render/views/view_rec.h"

namespace {

RUBBER_REGS rubber_regs = {};

RUBBER_REGS& R() { return rubber_regs; }

// Callers pass the address of the register itself, not of a local copy, since the registers are
// where the draw functions read.
void record(int slot, const void* field, std::size_t size) {
  drawq_put_data(slot, field, static_cast<std::int32_t>(size));
}

// Colour 244 follows the view: 245 in the current one, 246 elsewhere.
int view_colour(int colour, unsigned view) {
  if (colour != 244) return colour;
  // Looked up while drawing, so the same recorded 244 gives another colour once the current view
  // changes.
  return view == views_state.view_current_index ? 245 : 246;
}

// Runs draw(view) for each view the selector takes, one view at a time so the
// automatic colour can differ per view.
template <class Draw>
int each_view(int selector, Draw&& draw) {
  // A draw that returns 0 ends the round and the remaining views are not drawn. When the selector
  // takes no view the result is 1.
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    unsigned v = 0;
    if (!view_select(slot, selector, &v)) continue;
    if (!draw(v)) return 0;
  }
  return 1;
}

// Grows a box the caller has already started: low {0, 0} and high {10, 10} with a point projected
// to (12, -3) become {0, -3} and {12, 10}. A view number out of range or a point that cannot be
// projected leaves the box as it was.
void widen(int view, const D_POINT* p, float low[2], float high[2]) {
  float q[2];
  if (view < 0 || view >= VIEW_COUNT || !viewdef_project_point_f(&views_state.view_array[view].proj, p, q)) return;
  low[0] = std::min(low[0], q[0]);
  low[1] = std::min(low[1], q[1]);
  high[0] = std::max(high[0], q[0]);
  high[1] = std::max(high[1], q[1]);
}

void record_points(int slot, int both) {
  record(slot, &R().point1, both ? 2 * sizeof(D_POINT) : sizeof(D_POINT));
}

}  // namespace

// record_points hands over both points as one block starting at point1, which needs point2 to
// follow without a gap.
static_assert(offsetof(RUBBER_REGS, point2) == offsetof(RUBBER_REGS, point1) + sizeof(D_POINT));

// Colours are kept in one byte, so values must lie in 0 to 255; the automatic 244 fits.
void rubber_set_color_a(int slot, int colour) {
  R().colour_a = static_cast<std::uint8_t>(colour);
  record(slot, &R().colour_a, 1);
}
void rubber_set_color_b(int slot, int colour) {
  R().colour_b = static_cast<std::uint8_t>(colour);
  record(slot, &R().colour_b, 1);
}
void rubber_set_color_c(int slot, int colour) {
  R().colour_c = static_cast<std::uint8_t>(colour);
  record(slot, &R().colour_c, 1);
}
void rubber_set_param_a(int slot, std::int32_t value) {
  R().param_a = value;
  record(slot, &R().param_a, sizeof value);
}
void rubber_set_param_b(int slot, std::int32_t value) {
  R().param_b = value;
  record(slot, &R().param_b, sizeof value);
}
void rubber_set_param_c(int slot, std::int32_t value) {
  R().param_c = value;
  record(slot, &R().param_c, sizeof value);
}
void rubber_set_param_d(int slot, std::int32_t value) {
  R().param_d = value;
  record(slot, &R().param_d, sizeof value);
}
void rubber_set_param_e(int slot, int value) {
  R().param_e = static_cast<std::uint8_t>(value);
  record(slot, &R().param_e, 1);
}
void rubber_set_pair(int slot, int b1, int b2) {
  R().pair[0] = static_cast<std::uint8_t>(b1);
  R().pair[1] = static_cast<std::uint8_t>(b2);
  record(slot, R().pair, 2);
}
void rubber_set_seg_style(int slot, int style, std::int32_t p1, std::int32_t p2, std::int32_t p3) {
  R().seg_style = {static_cast<std::int16_t>(style), p1, p2, p3};
  record(slot, &R().seg_style, sizeof R().seg_style);
}

// Takes its colours from colour_a and colour_c; colour_b has no effect on this shape.
int rubber_draw_two_points(int selector) {
  return each_view(selector, [](unsigned v) {
    const int colours[2] = {view_colour(R().colour_a, v), view_colour(R().colour_c, v)};
    return view_draw_segment_styled(static_cast<int>(v), &R().point1, &R().point2, R().seg_style.style, colours);
  });
}

int rubber_draw_segment(int selector) {
  return each_view(selector, [](unsigned v) {
    return view_draw_segment(&R().point1, &R().point2, static_cast<int>(v), R().param_a, R().pair[0], R().pair[1],
                             view_colour(R().colour_a, v), view_colour(R().colour_b, v));
  });
}

int rubber_draw_marker(int selector) {
  return each_view(selector, [](unsigned v) {
    // The marker call takes three colours, and colour_c serves as both the second and the third.
    const std::uint8_t colours[3] = {static_cast<std::uint8_t>(view_colour(R().colour_a, v)),
                                     static_cast<std::uint8_t>(view_colour(R().colour_c, v)),
                                     static_cast<std::uint8_t>(view_colour(R().colour_c, v))};
    return view_mark_point_all(static_cast<int>(v), &R().point1, R().marker_kind, R().param_b, colours);
  });
}

int rubber_draw_text(int selector) {
  return each_view(selector, [](unsigned v) {
    const std::uint8_t colours[3] = {static_cast<std::uint8_t>(view_colour(R().colour_a, v)),
                                     static_cast<std::uint8_t>(view_colour(R().colour_b, v)),
                                     static_cast<std::uint8_t>(view_colour(R().colour_c, v))};
    return view_draw_text_at_point(static_cast<int>(v), &R().point1, R().param_b, R().param_c, R().param_d,
                                   R().label, colours);
  });
}

int rubber_draw_point_or_line(int selector) {
  return each_view(selector, [](unsigned v) {
    // A null second point tells the view code that there is just point1; the register itself may
    // still hold an older point.
    return view_draw_polyline_all(static_cast<int>(v), R().poly_x, R().poly_y, R().poly_count, &R().point1,
                                  R().has_point2 ? &R().point2 : nullptr, view_colour(R().colour_a, v),
                                  view_colour(R().colour_c, v));
  });
}

void rubber_extents_two_points(int view, float low[2], float high[2]) {
  widen(view, &R().point1, low, high);
  widen(view, &R().point2, low, high);
}

// Counts the anchor point alone; the size of the marker or text drawn there is not added.
void rubber_extents_one_point(int view, float low[2], float high[2]) { widen(view, &R().point1, low, high); }

void rubber_extents_point_or_line(int view, float low[2], float high[2]) {
  widen(view, &R().point1, low, high);
  // Without this test a point2 left over from an earlier shape would widen the box.
  if (R().has_point2) widen(view, &R().point2, low, high);
}

int inp_rubber_two_points(int slot, const D_POINT* p1, const D_POINT* p2) {
  R().point1 = *p1;
  R().point2 = *p2;
  record_points(slot, 1);
  return drawq_put_draw(slot, rubber_draw_two_points, rubber_extents_two_points);
}

int inp_rubber_segment(int slot, const D_POINT* p1, const D_POINT* p2) {
  R().point1 = *p1;
  R().point2 = *p2;
  record_points(slot, 1);
  return drawq_put_draw(slot, rubber_draw_segment, rubber_extents_two_points);
}

int inp_rubber_marker(int slot, const D_POINT* p, int kind) {
  R().point1 = *p;
  R().marker_kind = kind;
  record_points(slot, 0);
  record(slot, &R().marker_kind, sizeof R().marker_kind);
  return drawq_put_draw(slot, rubber_draw_marker, rubber_extents_one_point);
}

int inp_rubber_text(int slot, const D_POINT* p, const char* text) {
  R().point1 = *p;
  // Cuts the text to leave room for the terminator, and treats null as an empty text.
  const std::size_t n = text ? strnlen(text, RUBBER_LABEL_SIZE - 1) : 0;
  // The empty string stands in for null because memcpy must not be given a null pointer, even for
  // zero bytes.
  std::memcpy(R().label, text ? text : "", n);
  R().label[n] = '\0';
  record_points(slot, 0);
  // Records just the part in use: "abc" takes 4 bytes with its terminator.
  record(slot, R().label, n + 1);
  return drawq_put_draw(slot, rubber_draw_text, rubber_extents_one_point);
}

int inp_rubber_box_view(int slot, const D_POINT* p, const char* text, int style) {
  constexpr int kCentred = 14, kMargin = 2, kInk = 15, kPaper = 0;
  // Kept so that the caller's colours and parameters hold again afterwards. The point and the
  // label are not put back.
  const RUBBER_REGS saved = R();
  // Style 0 has 15 in colour_a and 0 in colour_b; another style swaps the two, while colour_c
  // stays 15.
  rubber_set_color_a(slot, style ? kPaper : kInk);
  rubber_set_color_b(slot, style ? kInk : kPaper);
  rubber_set_color_c(slot, kInk);
  rubber_set_param_b(slot, kCentred);
  rubber_set_param_c(slot, kMargin);
  rubber_set_param_d(slot, 0);
  const int drawn = inp_rubber_text(slot, p, text);
  // Put back through the setters rather than by copying saved over the registers, so that the slot
  // records the old values too, for the shapes that follow.
  rubber_set_color_a(slot, saved.colour_a);
  rubber_set_color_b(slot, saved.colour_b);
  rubber_set_color_c(slot, saved.colour_c);
  rubber_set_param_b(slot, saved.param_b);
  rubber_set_param_c(slot, saved.param_c);
  rubber_set_param_d(slot, saved.param_d);
  return drawn;
}

int inp_rubber_point_or_line(int slot, const D_POINT* p1, const D_POINT* p2) {
  // Recorded along with the points, since both the draw and the extents function decide by it
  // whether point2 counts.
  R().has_point2 = p2 ? 1 : 0;
  R().point1 = *p1;
  if (p2) R().point2 = *p2;
  record(slot, &R().has_point2, 1);
  record_points(slot, p2 != nullptr);
  return drawq_put_draw(slot, rubber_draw_point_or_line, rubber_extents_point_or_line);
}

// Queues no drawing of its own: it fills the line that rubber_draw_point_or_line draws at point1,
// so it has to come before that shape.
void inp_rubber_polyline(int slot, const std::int32_t* xs, const std::int32_t* ys, int n) {
  n = std::clamp(n, 0, RUBBER_MAX_POLYLINE);
  R().poly_count = n;
  // Recorded for 0 as well, so that an earlier line is no longer drawn. The arrays are not read
  // then and may be null.
  record(slot, &R().poly_count, sizeof R().poly_count);
  if (n == 0) return;
  std::memcpy(R().poly_x, xs, sizeof(std::int32_t) * static_cast<std::size_t>(n));
  std::memcpy(R().poly_y, ys, sizeof(std::int32_t) * static_cast<std::size_t>(n));
  record(slot, R().poly_x, sizeof(std::int32_t) * static_cast<std::size_t>(n));
  record(slot, R().poly_y, sizeof(std::int32_t) * static_cast<std::size_t>(n));
}

void rubber_record_arrow(int slot) {
  // An outline symmetric about y = 0: a shaft 3 to each side up to x = 15, then a head 7 to each
  // side with its tip at (25, 0). The list does not return to its first point, so the tail stays
  // open.
  static constexpr std::int32_t kXs[7] = {0, 15, 15, 25, 15, 15, 0};
  static constexpr std::int32_t kYs[7] = {3, 3, 7, 0, -7, -3, -3};
  rubber_set_param_e(slot, 0);
  rubber_set_color_a(slot, 15);
  rubber_set_color_b(slot, 242);
  rubber_set_color_c(slot, 242);
  rubber_set_param_a(slot, 0);
  rubber_set_param_b(slot, 0);
  rubber_set_param_c(slot, 0);
  rubber_set_param_d(slot, 1);
  rubber_set_pair(slot, 0, 0);
  rubber_set_seg_style(slot, 6, 10, 7, 3);
  inp_rubber_polyline(slot, kXs, kYs, 7);
  R().marker_kind = 2;
}

void inp_marker_redraw(int slot) {
  drawq_clear(slot);
  rubber_record_arrow(slot);
}

// Writes n + 1 points and returns n, so out needs room for up to 49. The points are made by
// turning the radius vector by a fixed step, which takes one sine and one cosine for the whole
// arc, and the matrix, when given, is applied to the finished points.
int rubber_arc_points(const MAT4* matrix, const ARC_DATA* arc, int whole, D_POINT* out) {
  constexpr double kTurn = 6.283185307179586;
  int n;
  double step;
  D_POINT start = arc->start, end = arc->end;
  if (whole) {
    // A whole circle ignores the stored ends and begins and ends at its rightmost point, which
    // closes it.
    start = {arc->centre.x + arc->radius, arc->centre.y, 0};
    end = start;
    n = 48;
    step = kTurn / 48;
  } else {
    // A full turn has 48 parts: half a turn gives 24, and 0.1 radians would give 0 and is raised
    // to 3. The upper limit keeps a sweep beyond one turn within the caller's 49 points.
    n = std::max(3, static_cast<int>(std::floor(std::fabs(arc->sweep) / kTurn * 48)));
    n = std::min(n, 48);
    // Keeps the sign of the sweep, so a negative one turns the other way; the count above uses its
    // size alone.
    step = arc->sweep / n;
  }
  const double c = std::cos(step), s = std::sin(step);
  double vx = start.x - arc->centre.x, vy = start.y - arc->centre.y;
  auto put = [&](int k, D_POINT p) {
    // p is a copy, so transforming it in place leaves the running vector in the arc's own plane.
    if (matrix) mat4_xform_point(matrix, &p, &p);
    out[k] = p;
  };
  put(0, {start.x, start.y, 0});
  for (int k = 1; k < n; ++k) {
    // Both coordinates are worked out from the old vector before either is stored; writing vx
    // first would spoil y.
    const double x = vx * c - vy * s, y = vy * c + vx * s;
    vx = x;
    vy = y;
    put(k, {arc->centre.x + vx, arc->centre.y + vy, 0});
  }
  // The last point is the given end, not the turned vector, so rounding gathered over the steps
  // leaves no gap.
  put(n, {end.x, end.y, 0});
  return n;
}

int inp_rubber_arc_segments(const MAT4* matrix, const ARC_DATA* arc, int whole) {
  // Room for the largest count, 48 segments and one closing point.
  D_POINT points[49];
  const int n = rubber_arc_points(matrix, arc, whole, points);
  // Neighbouring segments share a point, and all go into slot 1. What the single calls return is
  // dropped; the caller gets the number of segments.
  for (int k = 0; k < n; ++k) inp_rubber_segment(1, &points[k], &points[k + 1]);
  return n;
}

namespace {
// The light's point marker (the shape the light marking draws in the views).
constexpr int kLightMarker = 100;
}  // namespace

// Sets each register that rubber_draw_segment reads, so nothing left by an earlier shape shows in
// the line.
void rubber_light_segment(const D_POINT* a, const D_POINT* b) {
  const int slot = drawq_state_value().standard[0];
  rubber_set_color_a(slot, 240);
  rubber_set_color_b(slot, 242);
  rubber_set_param_a(slot, 1);
  rubber_set_pair(slot, 0, 0);
  inp_rubber_segment(slot, a, b);
}

// The marker does not read colour_b, which is therefore left alone; the colours and param_b it
// does read are set here, and the point and kind by inp_rubber_marker.
void rubber_light_marker(const D_POINT* p, int colour1, int colour2) {
  const int slot = drawq_state_value().standard[0];
  rubber_set_color_a(slot, colour1);
  rubber_set_color_c(slot, colour2);
  rubber_set_param_b(slot, 0);
  inp_rubber_marker(slot, p, kLightMarker);
}

void rubber_light_install() {
  light_mark_seams.rubber_segment = rubber_light_segment;
  light_mark_seams.rubber_marker = rubber_light_marker;
  // Where a checked body's faces cut each other, drawn the same way.
  body_check_seams.show_overlap = rubber_light_segment;
}

// Clears an entry only while it still holds the function put there by rubber_light_install, so one
// filled in by someone else since then stays. An entry added there needs its line here.
void rubber_light_remove() {
  if (light_mark_seams.rubber_segment == rubber_light_segment) light_mark_seams.rubber_segment = nullptr;
  if (light_mark_seams.rubber_marker == rubber_light_marker) light_mark_seams.rubber_marker = nullptr;
  if (body_check_seams.show_overlap == rubber_light_segment) body_check_seams.show_overlap = nullptr;
}

// Gives the live registers, not a copy: a value written through it is not recorded in a slot as
// the setters do.
RUBBER_REGS& rubber_regs_value() { return rubber_regs; }
