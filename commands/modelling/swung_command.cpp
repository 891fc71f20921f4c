/*
 * Builds a swung surface from a planar profile and a planar trajectory whose planes are
 * perpendicular. The line where the planes meet is the axis; the user places a centre on it,
 * outside the trajectory's extent, and that centre fixes a local frame. Copies of both curves are
 * taken into the frame, the surface is built there and then carried back to world space. One undo
 * step spans the whole dialogue, and every way out of the command goes through the same closing
 * lambda.
 */
#include "commands/modelling/swung_command.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/modelling/modelling_state.h"
#include "commands/modelling/profile_select.h"
#include "commands/modelling/sweep_common.h"
#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/lines.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/surface/swung_surface.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_value.h"

namespace {

constexpr std::int32_t kSwung = 1086, kSwKwUndo = 17007;
constexpr int kSwTexts = 12736, kSwPrompts = 15554, kSwMsg = 13001;

void sw_refuse(int field) { msg_show(kSwMsg, txt_res_field(kSwTexts, field), 0); }

// Gives an empty vector when collecting fails; the callers then fall back to a zero extent, an
// unflipped axis or a reach of 1.
std::vector<D_POINT> sw_points(ENT_HEADER* curve) {
  std::vector<D_POINT> out;
  BARR pts;
  if (!obj_collect_curves(&pts, curve, 0)) return out;
  for (std::int32_t i = 0; i < pts.count; ++i) out.push_back(curve_pt_at(&pts, i).p);
  barr_free(&pts);
  return out;
}

// One planar curve: 3 with it and its plane, else the prompt's result.
int sw_pick(int missing, ENT_HEADER** curve, double plane[4]) {
  for (;;) {
    ENT_LIST list{};
    int planar = 0;
    const std::string prompt = std::string(txt_res_field(kSwPrompts, 0)) + txt_res_field(kSwPrompts, 4);
    const int r = profile_select_ex(0, 1, &list, &planar, plane, nullptr, nullptr, prompt.c_str(), nullptr);
    if (r != REQ_LABEL) return r;
    *curve = list.first;
    for (ENT_HEADER* e = list.first; e; e = e->links[1].next) obj_unhighlight_redraw(e);
    sweep_list_clear(&list);
    if (*curve && planar == 1) return REQ_LABEL;
    sw_refuse(missing);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

// Filled in stages: the picks give the planes (normal in the first three numbers, offset in the
// fourth), the planes give a and axis, and sw_extent derives s0, the axis point at the
// trajectory's low end, and length.
struct SwungSetup {
  ENT_HEADER* profile = nullptr;
  ENT_HEADER* trajectory = nullptr;
  double pp[4] = {}, tp[4] = {};
  D_POINT a{}, axis{};  // a point of the axis and its unit direction
  D_POINT s0{};
  double length = 0;
};

// The trajectory's extent along the axis.
void sw_extent(SwungSetup* s) {
  double lo = 1e300, hi = -1e300;
  for (const D_POINT& p : sw_points(s->trajectory)) {
    D_POINT d;
    vec3_sub(&p, &s->a, &d);
    const double t = vec3_dot(&d, &s->axis);
    lo = std::fmin(lo, t);
    hi = std::fmax(hi, t);
  }
  // Without points the bounds are still crossed, so the extent shrinks to zero at a. Projections
  // -2, 3 and 5 would put s0 two units before a, with length 7.
  if (lo > hi) lo = hi = 0;
  D_POINT step;
  vec3_scale(&s->axis, lo, &step);
  vec3_add(&s->a, &step, &s->s0);
  s->length = hi - lo;
}

// The centre's distance from the extent's start: 3 with it, else the prompt's result.
int sw_ask_centre(const SwungSetup& s, double* v) {
  static const std::int32_t keys[] = {kSwKwUndo, IDLIST_END};
  const double e = geo_tolerance;
  for (;;) {
    D_POINT picked{};
    double value = *v;
    const int r = req_get_point_ex(0, keys, keys, txt_res_field(kSwTexts, 3), 0, nullptr, nullptr, &picked, &value);
    bool inside = false;
    if (r == REQ_POINT) {
      // The picked point's foot on the axis, by its parameter along the extent.
      D_POINT d;
      vec3_sub(&picked, &s.s0, &d);
      value = vec3_dot(&d, &s.axis);
      const double u = s.length > 0 ? value / s.length : 0;
      // A pick is judged relative to the length: with length 10, a foot at 4 gives u = 0.4 and is
      // refused, while -3, 0 or 10 pass. A zero length gives u = 0, so no pick is refused.
      inside = u > geo_angle_tolerance && u < 1 - geo_angle_tolerance;
    } else if (r != REQ_LABEL) {
      return r;
    } else {
      inside = value > e && value < s.length - e;
    }
    if (inside) {
      sw_refuse(4);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    *v = value;
    return REQ_LABEL;
  }
}

}  // namespace

// Puts the origin at centre, x along the axis towards the trajectory, z on the trajectory's normal
// and y across both. axis must be a unit vector perpendicular to the normal, as nothing is
// normalised here. Returns 0, with to_world untouched, when the trajectory reaches to both sides
// of the centre.
int swung_frame(const D_POINT* centre, const D_POINT* axis, const D_POINT* trajectory_normal, ENT_HEADER* trajectory,
                MAT4* to_world) {
  D_POINT x = *axis;
  bool below = false, above = false;
  for (const D_POINT& p : sw_points(trajectory)) {
    D_POINT d;
    vec3_sub(&p, centre, &d);
    const double t = vec3_dot(&d, &x);
    below = below || t < -geo_tolerance;
    above = above || t > geo_tolerance;
  }
  if (below && above) return 0;
  if (below) vec3_scale(&x, -1, &x);
  D_POINT z = *trajectory_normal, y;
  vec3_cross(&z, &x, &y);
  const D_POINT axes[3] = {x, y, z};
  mat4_identity(to_world);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) to_world->m[4 * row + col] = vec3_coord(&axes[col], row);
    to_world->m[4 * row + 3] = vec3_coord(centre, row);
  }
  return 1;
}

// Finds where the profile's polyline meets the local plane z = 0 and returns the largest x there,
// by sign and not by size: -5 and 2 give 2. With no such point, or a largest x within tolerance of
// zero, the result is 1.
double swung_profile_reach(ENT_HEADER* profile, const MAT4* to_local) {
  const double e = geo_tolerance;
  double m = -1e300;
  bool found = false;
  const std::vector<D_POINT> pts = sw_points(profile);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    D_POINT p0, p1;
    mat4_xform_point(to_local, &pts[i - 1], &p0);
    mat4_xform_point(to_local, &pts[i], &p1);
    double x = 0;
    if (std::fabs(p1.z) < e) {
      x = p1.x;
    } else if (std::fabs(p0.z) < e) {
      x = p0.x;
    } else if ((p0.z < 0) != (p1.z < 0)) {
      // Both ends are off the plane on opposite sides, so the divisor cannot vanish. From x = 2, z
      // = -1 to x = 6, z = 3 this gives x = 3.
      x = p0.x - p0.z / (p1.z - p0.z) * (p1.x - p0.x);
    } else {
      continue;
    }
    m = found ? std::fmax(m, x) : x;
    found = true;
  }
  return found && std::fabs(m) > e ? m : 1.0;
}

int cmd_swungsurf() {
  undo_begin_step(kSwung);
  const D_POINT last = inp_point_state.last_point;
  const auto end = [&](int r) {
    inp_point_state.last_point = last;
    if (r != 3) undo_cancel_step();
    return r;
  };
  SwungSetup s;
  for (;;) {
    int r = sw_pick(0, &s.profile, s.pp);
    if (r != REQ_LABEL) return end(r);
    r = sw_pick(1, &s.trajectory, s.tp);
    // A keyword at the second pick goes back to choosing the profile.
    if (r == REQ_KEYWORD) continue;
    if (r != REQ_LABEL) return end(r);
    const D_POINT np{s.pp[0], s.pp[1], s.pp[2]}, nt{s.tp[0], s.tp[1], s.tp[2]};
    if (std::fabs(vec3_dot(&np, &nt)) >= geo_angle_tolerance) {
      sw_refuse(2);
      if (cmd_check_break()) return end(0);
      continue;
    }
    vec3_cross(&nt, &np, &s.axis);
    // The third plane passes through the world origin across the axis, so a is the axis point
    // nearest that origin.
    if (!vec3_normalize(&s.axis) || !planes3_intersect(&np, s.pp[3], &nt, s.tp[3], &s.axis, 0, &s.a)) return end(0);
    break;
  }
  sw_extent(&s);
  const D_POINT nt{s.tp[0], s.tp[1], s.tp[2]};
  // The proposed centre lies one full length before the extent: with length 7 the trajectory then
  // covers x = 7 to 14 in the local frame.
  double v = -s.length;
  int r = sw_ask_centre(s, &v);
  if (r != REQ_LABEL) return end(r);
  D_POINT centre, step;
  vec3_scale(&s.axis, v, &step);
  vec3_add(&s.s0, &step, &centre);
  MAT4 to_world, to_local;
  if (!swung_frame(&centre, &s.axis, &nt, s.trajectory, &to_world)) {
    sw_refuse(6);
    return end(0);
  }
  if (!mat4_invert(&to_world, &to_local)) return end(0);
  const double m = swung_profile_reach(s.profile, &to_local);
  // The curves are built on in the frame as copies; the scene's stay where they are.
  ENT_HEADER* profile = nullptr;
  ENT_HEADER* trajectory = nullptr;
  ENT_HEADER* made = nullptr;
  if (obj_copy_tree(s.profile, &profile, 0, nullptr) && obj_copy_tree(s.trajectory, &trajectory, 0, nullptr) &&
      obj_transform_tree(profile, &to_local) && obj_transform_tree(trajectory, &to_local))
    made = swung_surface_build(profile, trajectory, m);
  if (profile) obj_destroy(profile, nullptr);
  if (trajectory) obj_destroy(trajectory, nullptr);
  if (!made || !obj_transform_tree(made, &to_world)) {
    if (made) obj_destroy(made, nullptr);
    return end(0);
  }
  // The sources go only once the surface stands in its final place, and still inside the open undo
  // step.
  if (modelling_state.modcmd_delete_sources) {
    const int batch = view_redraw_begin();
    for (ENT_HEADER* e : {s.profile, s.trajectory})
      if (!(e->flags2 & ENT2_KEEP)) obj_delete_from_scene(e);
    if (batch) view_redraw_end();
  }
  obj_set_modified(made);
  obj_add_to_scene(made);
  undo_note_added(made);
  undo_commit_step();
  return end(3);
}

void swung_command_set_handler() { cmd_set_handler(kSwung, &cmd_swungsurf); }
