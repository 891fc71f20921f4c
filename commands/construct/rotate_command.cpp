#include "commands/construct/rotate_command.h"

#include <cmath>
#include <cstdio>

#include "commands/construct/move_command.h"
#include "commands/xform_apply.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/cons_preview.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "scene/outline/meas_curve.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rotation_axis.h"
#include "ui/prompts/xform_preview.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

std::int16_t rotate_copies_remembered = 1;

namespace {

constexpr std::int32_t kRtRotate = 13, kRtPmove = 242;
constexpr std::int32_t kRtTurn = 17118, kRtCopy = 17103, kRtCopies = 17484;
constexpr int kRtPromptSelect = 16002, kRtPromptCount = 15739, kRtPromptTurnCopy = 15730;
constexpr int kPmPromptSelect = 15732, kPmPromptCurve = 15693, kPmPromptStep = 5905;
constexpr int kPmMsgNotFlat = 12550, kPmMsgNoPlane = 5906, kPmMsgShortStep = 5907, kPmMsgCopies = 5908;

struct RtLastPointKept {
  D_POINT kept = inp_point_state.last_point;
  ~RtLastPointKept() { inp_set_last_point(&kept); }
};

void rt_marks(int copy, int count) {
  keyword_set_checked(kRtTurn, !copy);
  keyword_set_checked(kRtCopy, copy && count == 1);
  keyword_set_checked(kRtCopies, copy && count > 1);
}

int rt_cancel(int r) {
  sel_unhighlight_all();
  undo_cancel_step();
  return r;
}

// The selection with its keywords until objects are chosen; 3 or the result
// that ended it.
int rt_select(int* copy, int* count) {
  static const std::int32_t options[] = {kRtTurn, kRtCopy, kRtCopies, IDLIST_END};
  int r = 0;
  for (bool first = true;; first = false) {
    rt_marks(*copy, *count);
    r = sel_select_objects(0, options, first ? options : nullptr, txt_load(kRtPromptSelect), 0);
    if (r != REQ_KEYWORD) return r;
    const std::int32_t id = inp_answer.chosen_id;
    if (id == kRtCopy || id == kRtTurn) {
      *copy = id == kRtCopy;
      *count = 1;
    } else if (id == kRtCopies) {
      *copy = 1;
      r = move_ask_copies(kRtPromptCount, &rotate_copies_remembered, count);
      if (r != REQ_LABEL) return r;
    } else {
      return r;
    }
  }
}

}  // namespace

int cmd_rotate() {
  RtLastPointKept kept;
  undo_begin_step(kRtRotate);
  sel_reset_request();
  mac_block_counter(1);
  for (std::int32_t id : {kRtTurn, kRtCopy, kRtCopies}) keyword_set_checked(id, 0);
  int copy = 0, count = 1;
  int r = rt_select(&copy, &count);
  for (std::int32_t id : {kRtTurn, kRtCopy, kRtCopies}) keyword_set_checked(id, 0);
  mac_block_counter(0);
  if (r == REQ_DONE) {
    undo_cancel_step();
    return r;
  }
  if (r != REQ_LABEL) return rt_cancel(r);
  D_POINT lo, hi;
  sel_extents_center(1, &lo, &hi);
  MAT4 frame;
  r = ask_rotation_axis(&frame);
  if (r != REQ_LABEL) return rt_cancel(r);
  cons_state.cons_ctx = {};
  double angle = 0;
  {
    const XformRotateFrameScope scope(&frame);
    xform_state.xform_first_call = 1;
    r = ask_angle_echo(&angle, 0, &dyn_rotate_preview, nullptr, nullptr);
  }
  if (r != REQ_LABEL) return rt_cancel(r);
  static const std::int32_t list[] = {kRtTurn, kRtCopy, IDLIST_END};
  r = req_ask(list, list, txt_load(kRtPromptTurnCopy), 0x500);
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kRtCopy) {
    r = move_ask_copies(kRtPromptCount, &rotate_copies_remembered, &count);
    if (r != REQ_LABEL) return rt_cancel(r);
    copy = 1;
  } else if (r == REQ_KEYWORD && inp_answer.chosen_id == kRtTurn) {
    copy = 0;
    count = 1;
  } else if (r != REQ_EMPTY && r != REQ_DONE) {
    return rt_cancel(r);
  }
  if (count == 0) return rt_cancel(REQ_LABEL);
  MAT4 back;
  if (!mat4_invert(&frame, &back)) return rt_cancel(0);
  for (int k = 1; k <= count; ++k) {
    // Each copy is turned from the objects as they were: k copies at a .. k·a.
    MAT4 m = back;
    mat4_rotate_axis(&m, -3, k * angle);
    mat4_premultiply(&m, &frame);
    if (!sel_transform_all(&m, copy, 0)) return rt_cancel(0);
  }
  undo_commit_step();
  return REQ_LABEL;
}

// ---- pmove ----

namespace {

// What the step question's rubber band and the placement share: the curve's
// start S, the selection's box and the plane normal N, all in user
// coordinates, and the measured length.
struct PmPath {
  D_POINT start;
  D_POINT box[2];
  D_POINT normal;
  double length;
  MAT4 to_user, to_world;
};
PmPath pm_path;

D_POINT pm_user(const D_POINT& world) {
  D_POINT out;
  mat4_xform_point(&pm_path.to_user, &world, &out);
  return out;
}

int pm_point_at(double t, D_POINT* user) {
  D_POINT p;
  if (!meas_curve_point_at(t, &p)) return 0;
  *user = pm_user(p);
  return 1;
}

bool pm_parallel(const D_POINT& a, const D_POINT& b) {
  D_POINT ua = a, ub = b, c;
  if (!vec3_normalize_tol(&ua) || !vec3_normalize_tol(&ub)) return true;
  vec3_cross(&ua, &ub, &c);
  return std::sqrt(vec3_dot(&c, &c)) <= geo_angle_tolerance;
}

// The side direction at C from the samples before (b) and after (f); at the
// curve's end the forward sample falls on C and the two backward ones (b, b2,
// twice as far) give the direction. 0 when none can be formed.
int pm_side(const D_POINT& c, const D_POINT& b, const D_POINT& b2, const D_POINT& f, D_POINT* h) {
  D_POINT d1, d2;
  vec3_sub(&b, &c, &d1);
  vec3_sub(&f, &c, &d2);
  const D_POINT& n = pm_path.normal;
  const bool no_forward = vec3_equal_tol(&f, &c, geo_tolerance);
  if (no_forward) {
    // The tangent towards c from two chords, without the lean of one.
    const D_POINT t = {3 * c.x - 4 * b.x + b2.x, 3 * c.y - 4 * b.y + b2.y, 3 * c.z - 4 * b.z + b2.z};
    vec3_cross(&n, &t, h);
  } else if (vec3_equal_tol(&b, &c, geo_tolerance) || pm_parallel(d1, d2)) {
    vec3_cross(&n, &d2, h);
  } else {
    *h = {d1.x + d2.x, d1.y + d2.y, d1.z + d2.z};
    D_POINT side, uh = *h;
    vec3_cross(&n, &d2, &side);
    if (vec3_normalize_tol(&side) && vec3_normalize_tol(&uh) && vec3_dot(&uh, &side) < -geo_angle_tolerance)
      *h = {-h->x, -h->y, -h->z};
  }
  return vec3_normalize_tol(h);
}

}  // namespace

int pmove_place_copies(double step, int preview) {
  if (!(step > 0) || !(pm_path.length > 0)) return 0;
  const double s = step / pm_path.length;
  // A whole multiple of the step places its last copy on the end.
  const int count = static_cast<int>(pm_path.length / step + 1e-9);
  const D_POINT& start = pm_path.start;
  const D_POINT& n = pm_path.normal;
  D_POINT first, near, farther;
  if (!pm_point_at(s, &first) || !pm_point_at(0.01 * s, &near) || !pm_point_at(0.02 * s, &farther)) return 0;
  // The tangent at the start from two chords: a chord alone leans by half
  // the turn it spans, and the copies' side directions, read from both
  // sides of their points, do not; 4 (P1 - S) - (P2 - S) takes the lean out.
  D_POINT t0, d = {4 * near.x - farther.x - 3 * start.x, 4 * near.y - farther.y - 3 * start.y,
                   4 * near.z - farther.z - 3 * start.z};
  vec3_cross(&n, &d, &t0);
  if (!vec3_normalize_tol(&t0)) return 0;
  if (preview) {
    D_POINT a, b;
    mat4_xform_point(&pm_path.to_world, &start, &a);
    mat4_xform_point(&pm_path.to_world, &first, &b);
    if (!draw_line_preview(&a, &b)) return 0;
  }
  int placed = 0;
  for (int k = 1; k <= count; ++k) {
    D_POINT c, f, b, b2, h;
    if (!pm_point_at(k * s, &c) || !pm_point_at((k + 0.01) * s, &f) || !pm_point_at((k - 0.01) * s, &b) ||
        !pm_point_at((k - 0.02) * s, &b2))
      break;
    if (!pm_side(c, b, b2, f, &h)) break;
    D_POINT cross;
    vec3_cross(&t0, &h, &cross);
    const double phi = std::atan2(vec3_dot(&cross, &n), vec3_dot(&t0, &h));
    // Turned about the plane normal through the start, then carried to C;
    // worked in user coordinates and taken back to the model.
    MAT4 m;
    mat4_identity(&m);
    if (!mat4_rotate_about_line(&m, &start, &n, phi)) break;
    const D_POINT shift = {c.x - start.x, c.y - start.y, c.z - start.z};
    mat4_translate(&m, &shift);
    mat4_premultiply(&m, &pm_path.to_world);
    if (preview) {
      if (!draw_box_preview(&pm_path.box[0], &pm_path.box[1], &m)) return 0;
      continue;
    }
    MAT4 world = pm_path.to_user;
    mat4_premultiply(&world, &m);
    if (!sel_transform_all(&world, 1, 0)) return 0;
    ++placed;
  }
  if (!preview) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", placed);
    msg_show(kPmMsgCopies, text, 1);
  }
  return 1;
}

int rband_path_copies(int x, int y) {
  anchors_state.inp_first_draw = 0;
  double p[3] = {0, 0, 0};
  if (!req_call_preview_2(x, y, p)) return 0;
  const D_POINT world = {p[0], p[1], p[2]};
  const D_POINT user = pm_user(world);
  const double d = vec3_distance(&user, &pm_path.start);
  if (d < geo_tolerance) return 1;
  req_set_default_numbers(1, &d);
  return pmove_place_copies(d, 1);
}

namespace {

// The plane normal of the curve (user coordinates); a straight curve gets
// the plane through it and a helper axis. 3, or 0 after its message.
int pm_normal(ENT_HEADER* curve, D_POINT* n) {
  double plane[4], line[6];
  const int r = obj_plane_get(curve, plane, line);
  D_POINT world_n;
  if (r == 1) {
    world_n = {plane[0], plane[1], plane[2]};
  } else if (r == 2) {
    const D_POINT p = {line[0], line[1], line[2]}, dir = {line[3] * 100, line[4] * 100, line[5] * 100};
    const D_POINT q2 = {p.x + dir.x, p.y + dir.y, p.z + dir.z};
    // The helper axis is the one the line is least along, so that no axis
    // direction (also a negative one) puts it on the line.
    const double ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    D_POINT q3 = p;
    if (ax <= ay && ax <= az)
      q3.x += 100;
    else if (ay <= az)
      q3.y += 100;
    else
      q3.z += 100;
    if (!vec3_plane_normal(&p, &q2, &q3, &world_n)) {
      msg_show(kPmMsgNoPlane, nullptr, 0);
      return 0;
    }
  } else {
    return 0;
  }
  mat4_xform_vector(&pm_path.to_user, &world_n, n);
  return vec3_normalize_tol(n) ? REQ_LABEL : 0;
}

}  // namespace

int pmove_dialogue(ENT_HEADER* curve) {
  std::uint16_t kind = 0;
  if (!geo_curve_endpoints(curve, &kind)) return 0;
  if (!(kind & CURVE_FLAT)) {
    msg_show(kPmMsgNotFlat, nullptr, 0);
    return 0;
  }
  pm_path = {};
  ucs_get_matrix_second(&pm_path.to_user);
  ucs_get_matrix_first(&pm_path.to_world);
  if (pm_normal(curve, &pm_path.normal) != REQ_LABEL) return 0;
  cons_state.cons_ctx = {};
  scene_bbox(&pm_path.box[0], &pm_path.box[1], &pm_path.to_user);
  if (!meas_curve_prepare(curve, &pm_path.length)) return 0;
  struct Released {
    ~Released() { meas_curve_release(); }
  } released;
  D_POINT s_world;
  if (!meas_curve_point_at(0, &s_world)) return 0;
  inp_set_last_point(&s_world);
  pm_path.start = pm_user(s_world);
  double step = 0;
  mac_block_counter(1);
  int r = 0;
  for (;;) {
    r = req_get_point_ex(0, nullptr, nullptr, txt_load(kPmPromptStep), 6, nullptr, &rband_path_copies, nullptr, &step);
    if (r == REQ_POINT) {
      const D_POINT picked = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      step = vec3_distance(&picked, &s_world);
      r = REQ_LABEL;
    }
    if (r != REQ_LABEL) break;
    if (step >= geo_tolerance) break;
    msg_show(kPmMsgShortStep, nullptr, 0);
    if (cmd_check_break()) {
      r = REQ_BREAK;
      break;
    }
  }
  mac_block_counter(0);
  if (r != REQ_LABEL) {
    sel_unhighlight_all();
    return r == REQ_BREAK ? 0 : r;
  }
  if (!pmove_place_copies(step, 0)) {
    sel_unhighlight_all();
    return 0;
  }
  return REQ_LABEL;
}

int cmd_pmove() {
  RtLastPointKept kept;
  sel_reset_request();
  int r = sel_pick_objects_prompt(txt_load(kPmPromptSelect));
  if (r != REQ_LABEL) return r;
  sel_unhighlight_all();
  undo_begin_step(kRtPmove);
  OMOD_TYPESET types{};
  for (int t : {OT_PATH, OT_LINE, OT_ARC, OT_CIRCLE, OT_SPLINE, OT_POLYLINE}) typeset_add(&types, t);
  ENT_HEADER* curve = nullptr;
  r = inp_pick_object_filtered(&types, 0, txt_load(kPmPromptCurve), nullptr, &curve);
  if (r == REQ_LABEL) r = pmove_dialogue(curve);
  if (r == REQ_LABEL)
    undo_commit_step();
  else
    undo_cancel_step();
  sel_unhighlight_all();
  return r;
}

void rotate_set_handlers() {
  cmd_set_handler(kRtRotate, &cmd_rotate);
  cmd_set_handler(kRtPmove, &cmd_pmove);
}
