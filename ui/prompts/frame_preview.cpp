/*
 * Builds coordinate frames from picked points and shows them as a labelled three-axis tripod.
 * frame_points_prompt runs its own dialogue: one point gives a frame on the work plane, or a
 * keyword leads on to an origin and a direction; the frame and its inverse end up in
 * frame_preview_state. frame_preview is a separate cursor callback, in which the mode decides what
 * the cursor stands for and geo_frame_from_points or frame_preview_rotate supplies the matrix. It
 * relies on first_call being set before its first run, since the tripod's size is worked out only
 * then.
 */
#include "ui/prompts/frame_preview.h"

#include <cmath>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "input/anchors.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"

FRAME_PREVIEW_STATE frame_preview_state;

void frame_preview_state_reset() { frame_preview_state = FRAME_PREVIEW_STATE{}; }

namespace {

constexpr int kTripodColour = 240;
// The tripod's axes are this many pixels long.
constexpr double kTripodPixels = 60;

D_POINT frame_sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Matrices are stored row by row, so column 0 is entries 0, 4 and 8; columns 0 to 2 hold the axes
// and entries 3, 7 and 11 the origin.
void frame_set_column(MAT4* m, int c, const D_POINT& v) {
  (*m)[c] = v.x;
  (*m)[4 + c] = v.y;
  (*m)[8 + c] = v.z;
}

// The frame at the point whose z is the work-plane axis.
void frame_on_work_plane(const D_POINT* p, MAT4* out) {
  // The matrix is built the other way round, moving p to the origin and turning the axis onto z,
  // and its inverse is the wanted frame. If either step fails, the frame is an unturned one at p.
  D_POINT axis;
  inp_work_plane_normal(&axis);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT minus{-p->x, -p->y, -p->z};
  mat4_translate(&m, &minus);
  if (!mat4_align_z_to_dir(&m, &axis, 0) || !mat4_invert(&m, out)) {
    mat4_identity(out);
    mat4_translate(out, p);
  }
}

void frame_set_result(const MAT4& frame) {
  frame_preview_state.result = frame;
  // A frame that cannot be inverted gets the identity, so result_inverse never keeps the inverse
  // of an earlier frame.
  if (!mat4_invert(&frame, &frame_preview_state.result_inverse)) mat4_identity(&frame_preview_state.result_inverse);
}

// The angle of the cursor about the frame's origin in its xy plane, 0..2 pi.
double frame_cursor_angle(const D_POINT& c) {
  MAT4 to_frame;
  if (!mat4_invert(&frame_preview_state.frame, &to_frame)) return 0;
  D_POINT local;
  mat4_xform_point(&to_frame, &c, &local);
  // atan2 answers from -pi to pi; a negative angle gets a full turn added, so -pi/2 becomes 3
  // pi/2.
  double a = std::atan2(local.y, local.x);
  if (a < 0) a += GEO_TWO_PI;
  return a;
}

// The direction step's rubber band: the line from the origin and the frame it would give.
int frame_direction_preview(int x, int y) {
  D_POINT c;
  cursor_model_point(x, y, &c);
  // Slot 0 holds the origin that frame_points_prompt stored before it entered the direction step.
  const D_POINT* origin = view_slot(0);
  if (!origin || !inp_rubber_line_default(-1, origin, &c, kTripodColour, kTripodColour)) return 0;
  MAT4 frame;
  if (vec3_distance(origin, &c) <= geo_tolerance || !ucs_frame_along(origin, &c, &frame))
    return wnd_redraw_may_continue();
  // The pixel size turns the length into model units, so the tripod looks equally long at any
  // zoom: at 0.5 units per pixel an axis is 30 units.
  const double s = kTripodPixels * anchors_state.view_pixel_size;
  const D_POINT o{0, 0, 0}, e{s, s, s};
  return frame_tripod_draw(&o, &e, -1, &frame) ? wnd_redraw_may_continue() : 0;
}

int frame_ask_point(int text, const std::int32_t* options, ReqPointFn draw, D_POINT* out) {
  const int r = inp_get_point(0, 0, options, options, txt_load(text), draw);
  // out is written only when a point was given; on any other result the caller's value stays.
  if (r == REQ_LABEL || r == REQ_POINT) *out = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  return r;
}

}  // namespace

int frame_tripod_draw(const D_POINT* origin, const D_POINT* extents, int highlight, const MAT4* matrix) {
  const D_POINT& o = *origin;
  const D_POINT& e = *extents;
  // The extents are the coordinates of the axis tips, not lengths from the origin; the two agree
  // only while the origin is zero, as it is for the callers here.
  D_POINT pts[4] = {o, {e.x, o.y, o.z}, {o.x, e.y, o.z}, {o.x, o.y, e.z}};
  if (matrix)
    for (D_POINT& p : pts) mat4_xform_point(matrix, &p, &p);
  const int first[3] = {0, 0, 0}, second[3] = {1, 2, 3};
  if (!view_draw_edge_list(-1, pts, first, second, 3, kTripodColour)) return 0;
  // The highlight counts axes from 0 while pts[0] is the origin, hence the + 1; -1 highlights
  // none.
  if (highlight >= 0 && highlight <= 2 &&
      !view_draw_segment(&pts[0], &pts[highlight + 1], -1, 3, 0, 0, kTripodColour, kTripodColour))
    return 0;
  static const char* const kLabels[3] = {"X", "Y", "Z"};
  const std::uint8_t colours[3] = {kTripodColour, 242, 242};
  for (int i = 0; i < 3; ++i)
    if (!view_draw_text_all(-1, &pts[i + 1], kLabels[i], 0, colours, 0)) return 0;
  return wnd_redraw_may_continue();
}

int geo_frame_from_points(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, int axis_a, int axis_b,
                          int offset, MAT4* frame) {
  // Only the origin moves and the axes already in the frame stay, so p1 and p2 are not read and
  // may be null.
  if (offset) {
    (*frame)[3] = p0->x;
    (*frame)[7] = p0->y;
    (*frame)[11] = p0->z;
    return 1;
  }
  if (axis_a < 1 || axis_a > 3 || axis_b < 1 || axis_b > 3 || axis_a == axis_b) return 0;
  D_POINT ea = frame_sub(*p1, *p0), eb = frame_sub(*p2, *p0);
  if (!vec3_normalize(&ea)) return 0;
  // b square to a, in the plane of the three points.
  const double along = vec3_dot(&eb, &ea);
  // With p0 at the origin, p1 = (2, 0, 0) and p2 = (3, 4, 0), along is 3 and b becomes (0, 4, 0),
  // then (0, 1, 0). What is left before scaling is the distance of p2 from the first axis, so
  // three points in line are refused.
  eb = {eb.x - along * ea.x, eb.y - along * ea.y, eb.z - along * ea.z};
  if (std::sqrt(vec3_dot(&eb, &eb)) <= geo_tolerance || !vec3_normalize(&eb)) return 0;
  // The axis numbers add up to 6, so axes 1 and 3 leave 2.
  const int c = 6 - axis_a - axis_b;
  // Right-handed: the third axis follows a and b in cyclic order, else the other way.
  const bool cyclic = (axis_b - axis_a + 3) % 3 == 1;
  D_POINT ec;
  if (cyclic) vec3_cross(&ea, &eb, &ec);
  else vec3_cross(&eb, &ea, &ec);
  // Built aside and copied at the end, so a refused set of points leaves the caller's frame as it
  // was.
  MAT4 m;
  mat4_identity(&m);
  frame_set_column(&m, axis_a - 1, ea);
  frame_set_column(&m, axis_b - 1, eb);
  frame_set_column(&m, c - 1, ec);
  m[3] = p0->x;
  m[7] = p0->y;
  m[11] = p0->z;
  *frame = m;
  return 1;
}

int frame_preview_rotate(double angle, MAT4* out) {
  // No turn and a full turn are both refused with out untouched; frame_preview then draws no
  // tripod.
  if (std::fabs(angle) <= geo_angle_tolerance || std::fabs(angle - GEO_TWO_PI) <= geo_angle_tolerance) return 0;
  // The frame turned about its own z axis: F · Rz, seen in the current coordinates.
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, -3, angle);
  mat4_premultiply(&m, &frame_preview_state.frame);
  MAT4 ucs;
  ucs_get_matrix_first(&ucs);
  mat4_premultiply(&m, &ucs);
  *out = m;
  return 1;
}

int frame_tripod_show(const MAT4* frame) {
  // The pixel size must be brought up to date before it is used for the length.
  view_update_pixel_size();
  const double s = kTripodPixels * anchors_state.view_pixel_size;
  const D_POINT o{0, 0, 0}, e{s, s, s};
  return frame_tripod_draw(&o, &e, -1, frame) ? wnd_redraw_may_continue() : 0;
}

int frame_preview(int x, int y) {
  FRAME_PREVIEW_STATE& s = frame_preview_state;
  if (s.first_call) {
    view_update_pixel_size();
    const double size = kTripodPixels * anchors_state.view_pixel_size;
    s.extents = {size, size, size};
    s.origin = {0, 0, 0};
    if (s.mode == 6) {
      // At step 2 the frame already stored is the one to turn, and the line between the two slots
      // is drawn; otherwise a new frame is set at the last marked point.
      if (s.step == 2) {
        const D_POINT* a = view_slot(0);
        const D_POINT* b = view_slot(1);
        if (a && b && !inp_rubber_line_default(-1, a, b, kTripodColour, kTripodColour)) return 0;
      } else {
        frame_on_work_plane(&view_coords_state.last_point_mark.world, &s.frame);
      }
    }
    s.first_call = 0;
  }
  D_POINT c;
  cursor_model_point(x, y, &c);
  if (s.mode == 6) {
    MAT4 turned;
    if (!frame_preview_rotate(frame_cursor_angle(c), &turned)) return wnd_redraw_may_continue();
    return frame_tripod_draw(&s.origin, &s.extents, -1, &turned);
  }
  int highlight = -1, offset = 0;
  switch (s.mode) {
    case 1: s.points[0] = c; break;
    case 2:
      s.points[1] = c;
      highlight = s.axis_a - 1;
      break;
    case 3:
      s.points[2] = c;
      highlight = s.axis_b - 1;
      break;
    case 4:
      // Here the cursor point counts as an offset from base, not as a position.
      s.points[0] = {s.base.x + c.x, s.base.y + c.y, s.base.z + c.z};
      if (!inp_rubber_line_default(-1, &s.base, &s.points[0], kTripodColour, kTripodColour)) return 0;
      offset = 1;
      break;
    case 5:
      // The move from points[1] to the cursor is applied to points[2]: from (1, 1, 0) to (4, 1, 0)
      // it takes (10, 0, 0) to (13, 0, 0).
      s.points[0] = {s.points[2].x + c.x - s.points[1].x, s.points[2].y + c.y - s.points[1].y,
                     s.points[2].z + c.z - s.points[1].z};
      if (!inp_rubber_line_default(-1, &s.points[1], &c, kTripodColour, kTripodColour)) return 0;
      offset = 1;
      break;
    default: return wnd_redraw_may_continue();
  }
  if (s.mode == 1) {
    // One point: the frame moves with it.
    geo_frame_from_points(&s.points[0], nullptr, nullptr, s.axis_a, s.axis_b, 1, &s.frame);
  } else {
    // The answer is not checked: when the points give no frame, s.frame is left alone and the
    // tripod is drawn as it last stood.
    geo_frame_from_points(&s.points[0], &s.points[1], &s.points[2], s.axis_a, s.axis_b, offset, &s.frame);
  }
  return frame_tripod_draw(&s.origin, &s.extents, highlight, &s.frame);
}

int frame_points_prompt() {
  FRAME_PREVIEW_STATE& s = frame_preview_state;
  mac_block_counter(1);
  // Closes the counted block on every way out of the loop below.
  struct Close {
    ~Close() { mac_block_counter(0); }
  } close;
  static const std::int32_t kOptions[] = {KW_FRAME_TWO_POINTS, IDLIST_END};
  s.step = 0;
  for (;;) {
    D_POINT p{};
    if (s.step == 0) {
      const int r = frame_ask_point(TXT_FRAME_POINT, kOptions, nullptr, &p);
      if (r == REQ_LABEL || r == REQ_POINT) {
        MAT4 frame;
        frame_on_work_plane(&p, &frame);
        frame_set_result(frame);
        return REQ_LABEL;
      }
      if (r == REQ_KEYWORD && inp_answer.chosen_id == KW_FRAME_TWO_POINTS) {
        s.step = 1;
        continue;
      }
      return r;
    }
    if (s.step == 1) {
      const int r = frame_ask_point(TXT_FRAME_ORIGIN, nullptr, nullptr, &p);
      if (r != REQ_LABEL && r != REQ_POINT) return r;
      // Must be stored before step 2, whose rubber band and final frame both start from this slot.
      view_slot_set(0, &p);
      s.step = 2;
      continue;
    }
    const int r = frame_ask_point(TXT_FRAME_DIRECTION, nullptr, &frame_direction_preview, &p);
    if (r != REQ_LABEL && r != REQ_POINT) return r;
    const D_POINT origin = *view_slot(0);
    // Coinciding points give no direction. The step stays at 2, so only the direction is asked
    // again and the origin is kept.
    if (vec3_distance(&origin, &p) <= geo_tolerance) {
      msg_show(13001, txt_load(TXT_FRAME_SAME_POINTS), 0);
      continue;
    }
    view_slot_set(1, &p);
    MAT4 frame;
    ucs_frame_along(&origin, &p, &frame);
    frame_set_result(frame);
    return REQ_LABEL;
  }
}
