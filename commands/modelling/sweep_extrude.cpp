#include "commands/modelling/sweep_extrude.h"

#include <cmath>
#include <vector>

#include "commands/modelling/sweep_common.h"
#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/mat4.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/screw_revolve.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "scene/objops/objops.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/prompts/xform_preview.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr int kExtrusion = 1004, kRevolve = 1005;
constexpr std::int32_t kKwBack = 17007, kListEnd = 32767;
// One minute of arc: a smaller revolution angle means a whole turn.
constexpr double kSweepMinAngle = GEO_PI / 10800;

enum : int {
  kMsgSameAxisPoints = 12582,
  kMsgNotOneChain = 12630,
  kMsgNotPlanar = 12631,
  kMsgStraightOnAxis = 12632,
  kMsgAxisOffPlane = 12633,
  kMsgTouchesAxis = 12634,
  kMsgBothSides = 12635,
  kPromptProfile = 15689,
  kPromptAngle = 15690,
  kPromptAxisFirst = 15594,
  kPromptAxisSecond = 15595,
  kPromptCaps = 15565,
};

D_POINT sw_answered_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The plane through three points ({n, d}, unit n); 0 when they are collinear.
int sw_plane_through(const D_POINT& a, const D_POINT& b, const D_POINT& c, double plane[4]) {
  D_POINT n;
  if (!vec3_plane_normal(&a, &b, &c, &n)) return 0;
  plane[0] = n.x, plane[1] = n.y, plane[2] = n.z;
  plane[3] = -vec3_dot(&n, &a);
  return 1;
}

double sw_plane_distance(const double plane[4], const D_POINT& p) {
  return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// The profile's plane for the axis a-b: its own, or for a straight profile
// the plane through its first segment and an axis point. 0 when there is none.
int sw_revolve_plane(ENT_HEADER* profile, const D_POINT& a, const D_POINT& b, double plane[4]) {
  double line[6];
  const int kind = obj_plane_get(profile, plane, line);
  if (kind == 1) return 1;
  if (kind != 2) return 0;
  D_POINT seg[2];
  if (!pipe_first_segment(profile, seg)) return 0;
  return sw_plane_through(seg[0], seg[1], a, plane) || sw_plane_through(seg[0], seg[1], b, plane);
}

// The axis frame: a at the origin, a-b along z, the profile plane y = 0.
void sw_axis_frame(const D_POINT& a, const D_POINT& b, const double plane[4], MAT4* m) {
  mat4_identity(m);
  const D_POINT back{-a.x, -a.y, -a.z};
  mat4_translate(m, &back);
  D_POINT dir;
  vec3_sub(&b, &a, &dir);
  mat4_align_z_to_dir(m, &dir, 0);
  const D_POINT n{plane[0], plane[1], plane[2]};
  D_POINT nm;
  mat4_xform_vector(m, &n, &nm);
  mat4_rotate_axis(m, -3, GEO_PI / 2 - std::atan2(nm.y, nm.x));
}

// The side test over the profile's points in the axis frame: 0 and the
// number of profile ends on the axis, or the message; *side +1 or -1.
int sw_side_test(const std::vector<D_POINT>& points, const MAT4& m, bool closed, int* on_axis, int* side) {
  *on_axis = 0;
  *side = 0;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    D_POINT p;
    mat4_xform_point(&m, &points[i], &p);
    if (std::fabs(p.x) < geo_tolerance) {
      if (closed || (i != 0 && i != n - 1)) return kMsgTouchesAxis;
      ++*on_axis;
      continue;
    }
    const int s = p.x > 0 ? 1 : -1;
    if (*side == 0)
      *side = s;
    else if (s != *side)
      return kMsgBothSides;
  }
  return 0;
}

// Message, then the break check: 1 go on asking, 0 stop.
bool sw_refuse(int message, const char* text = nullptr) {
  msg_show(message, text, 0);
  return !cmd_check_break();
}

}  // namespace

int cmd_extrusion() {
  SweepGuard guard(kExtrusion);
  return 0;
}

int cmd_revolve() {
  SweepGuard guard(kRevolve);
  static const std::int32_t kBack[] = {kKwBack, kListEnd};
  enum class Step { Pick, AxisFirst, AxisSecond, Angle, Caps, Build };
  ENT_HEADER* profile = nullptr;
  std::vector<D_POINT> points;
  bool closed = false;
  D_POINT a{}, b{};
  MAT4 m;
  int on_axis = 0;
  double angle = sweep_angle;
  Step step = Step::Pick;
  for (;;) {
    switch (step) {
      case Step::Pick: {
        guard.unhighlight();
        profile = nullptr;
        sel_reset_request();
        bitset_add(&sel_req.allowed_types, omod_table.none);
        bitset_add_list(&sel_req.allowed_types, {OT_PATH, OT_LINE, OT_ARC, OT_CIRCLE, OT_SPLINE, OT_POLYLINE});
        sel_req.root_finder = &sel_root_no_closed_polyline;
        const int r = inp_pick_object_ex(0, txt_load(kPromptProfile), nullptr, &profile);
        if (r != REQ_LABEL || !profile) return r == REQ_LABEL ? 0 : r;
        obj_highlight(profile);
        guard.note_picked(profile);
        std::uint16_t flags = 0;
        if (!sweep_shape_flags(profile, &flags)) return 0;
        int message = 0;
        if ((profile->type == OT_PATH || profile->type == OT_POLYLINE) && !(flags & CURVE_SIMPLE))
          message = kMsgNotOneChain;
        else if (!(flags & CURVE_FLAT))
          message = kMsgNotPlanar;
        if (message) {
          guard.unhighlight();
          if (!sw_refuse(message)) return 0;
          break;
        }
        closed = (flags & CURVE_CLOSED) != 0;
        BARR collected;
        if (!obj_collect_curves(&collected, profile, 0)) return 0;
        points.clear();
        for (std::int32_t i = 0; i < collected.count; ++i) points.push_back(curve_pt_at(&collected, i).p);
        barr_free(&collected);
        if (points.empty()) return 0;
        step = Step::AxisFirst;
        break;
      }
      case Step::AxisFirst: {
        const int r = inp_get_point(0, 1, kBack, kBack, txt_load(kPromptAxisFirst), nullptr);
        if (r == REQ_KEYWORD) {
          step = Step::Pick;
          break;
        }
        if (r != REQ_LABEL && r != REQ_EMPTY) return r;
        a = inp_point_state.last_point;
        view_slot_set(0, &a);
        step = Step::AxisSecond;
        break;
      }
      case Step::AxisSecond: {
        const int r = inp_get_point(0, 0, kBack, kBack, txt_load(kPromptAxisSecond), &rubber_cb_line);
        if (r == REQ_KEYWORD) {
          step = Step::AxisFirst;
          break;
        }
        if (r != REQ_LABEL) return r;
        b = sw_answered_point();
        if (vec3_equal_tol(&a, &b, geo_tolerance)) {
          if (!sw_refuse(kMsgSameAxisPoints)) return 0;
          break;
        }
        double plane[4];
        int message = 0, side = 0;
        if (!sw_revolve_plane(profile, a, b, plane)) {
          message = kMsgStraightOnAxis;
        } else if (std::fabs(sw_plane_distance(plane, a)) >= geo_tolerance ||
                   std::fabs(sw_plane_distance(plane, b)) >= geo_tolerance) {
          message = kMsgAxisOffPlane;
        } else {
          sw_axis_frame(a, b, plane, &m);
          message = sw_side_test(points, m, closed, &on_axis, &side);
        }
        if (message) {
          if (!sw_refuse(message)) return 0;
          step = Step::AxisFirst;
          break;
        }
        // The profile is carried over to positive x.
        if (side < 0) mat4_rotate_axis(&m, -3, GEO_PI);
        step = Step::Angle;
        break;
      }
      case Step::Angle: {
        D_POINT low, high;
        if (obj_extents(profile, &low, &high)) inp_set_ref_points(&low, &high);
        xform_base_point = a;
        xform_preview_mode = 2;
        xform_first_call = 1;
        view_slot_set(0, &a);
        view_slot_set(1, &b);
        angle = sweep_angle;
        const int r = req_get_point_ex(1, kBack, kBack, txt_load(kPromptAngle), 96, nullptr, &dyn_rotate_preview,
                                       nullptr, &angle);
        if (r == REQ_KEYWORD) {
          step = Step::AxisFirst;
          break;
        }
        if (r != REQ_LABEL) return r;
        if (!std::isfinite(angle)) return 0;
        if (std::fabs(angle) < kSweepMinAngle) angle = GEO_TWO_PI;
        sweep_angle = angle;
        step = std::fabs(angle) >= GEO_TWO_PI || (!closed && on_axis < 2) ? Step::Build : Step::Caps;
        if (step == Step::Build) sweep_revolve_caps = 0;
        break;
      }
      case Step::Caps: {
        int caps = sweep_revolve_caps;
        const int r = req_ask_yes_no(&caps, txt_load(kPromptCaps), 0, 0, 0, kBack, 0);
        if (r == REQ_KEYWORD) {
          step = Step::Angle;
          break;
        }
        if (r != REQ_LABEL) return r;
        sweep_revolve_caps = caps ? 1 : 0;
        step = Step::Build;
        break;
      }
      case Step::Build: {
        REVOLVE_REC rec{};
        rec.profile = profile;
        rec.angle = angle;
        rec.ends = sweep_revolve_caps;
        rec.on_axis = static_cast<std::int16_t>(on_axis);
        rec.to_axis = m;
        rec.closed = closed ? 1 : 0;
        const int built = revolve_make_body(&rec);
        if (rec.out) {
          MAT4 back;
          if (!mat4_invert(&m, &back) || !obj_transform_tree(rec.out, &back)) {
            obj_destroy(rec.out, nullptr);
            return 0;
          }
        }
        return sweep_finish(&guard, rec.out, built, nullptr, profile);
      }
    }
  }
}

void sweep_extrude_set_handlers() {
  cmd_set_handler(kExtrusion, &cmd_extrusion);
  cmd_set_handler(kRevolve, &cmd_revolve);
}
