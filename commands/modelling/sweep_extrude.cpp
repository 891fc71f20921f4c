#include "commands/modelling/sweep_extrude.h"

#include <cmath>
#include <optional>
#include <vector>

#include "commands/modelling/cons_preview.h"
#include "commands/modelling/profile_select.h"
#include "commands/modelling/sweep_common.h"
#include "core/containers/barr.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/mat4.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/curves/contour.h"
#include "geom/model/o_list.h"
#include "geom/surface/extrude_prism.h"
#include "geom/surface/screw_revolve.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "scene/drafting/outline.h"
#include "scene/objops/objops.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/prompts/xform_preview.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr int kSwExtrusion = 1004, kSwRevolve = 1005;
constexpr std::int32_t kSwKwBack = 17007, kSwListEnd = 32767;
// One minute of arc: a smaller revolution angle means a whole turn.
constexpr double kSwSweepMinAngle = GEO_PI / 10800;
constexpr int kSwPreviewColour = 240;

enum : int {
  kSwMsgSameAxisPoints = 12582,
  kSwMsgNotOneChain = 12630,
  kSwMsgNotPlanar = 12631,
  kSwMsgStraightOnAxis = 12632,
  kSwMsgAxisOffPlane = 12633,
  kSwMsgTouchesAxis = 12634,
  kSwMsgBothSides = 12635,
  kSwPromptProfile = 15689,
  kSwPromptAngle = 15690,
  kSwPromptAxisFirst = 15594,
  kSwPromptAxisSecond = 15595,
  kSwPromptCaps = 15565,
  kSwMsgZeroHeight = 12537,
  kSwMsgGeneral = 13001,
  kSwTextZeroVector = 5079,
  kSwTextInPlane = 5080,
  kSwPromptHeight = 15533,
  kSwPromptOffset = 15733,
  kSwPromptEnd = 15746,
  kSwPromptBase = 15747,
  kSwPromptSideAttr = 15914,
  kSwPromptCapAttr = 15915,
};
constexpr std::int32_t kSwKwVector = 17277, kSwKwSolid = 17329, kSwKwNoSolid = 17330, kSwKwAttributes = 17403,
                       kSwKwBasePoint = 17109;

D_POINT se_answered_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The plane through three points ({n, d}, unit n); 0 when they are collinear.
int se_plane_through(const D_POINT& a, const D_POINT& b, const D_POINT& c, double plane[4]) {
  D_POINT n;
  if (!vec3_plane_normal(&a, &b, &c, &n)) return 0;
  plane[0] = n.x, plane[1] = n.y, plane[2] = n.z;
  plane[3] = -vec3_dot(&n, &a);
  return 1;
}

double se_plane_distance(const double plane[4], const D_POINT& p) {
  return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// The profile's plane for the axis a-b: its own, or for a straight profile
// the plane through its first segment and an axis point. 0 when there is none.
int se_revolve_plane(ENT_HEADER* profile, const D_POINT& a, const D_POINT& b, double plane[4]) {
  double line[6];
  const int kind = obj_plane_get(profile, plane, line);
  if (kind == 1) return 1;
  if (kind != 2) return 0;
  D_POINT seg[2];
  if (!pipe_first_segment(profile, seg)) return 0;
  return se_plane_through(seg[0], seg[1], a, plane) || se_plane_through(seg[0], seg[1], b, plane);
}

// The axis frame: a at the origin, a-b along z, the profile plane y = 0.
void se_axis_frame(const D_POINT& a, const D_POINT& b, const double plane[4], MAT4* m) {
  mat4_identity(m);
  const D_POINT back{-a.x, -a.y, -a.z};
  mat4_translate(m, &back);
  D_POINT dir;
  vec3_sub(&b, &a, &dir);
  mat4_align_z_to_dir(m, &dir, 0);
  const D_POINT n{plane[0], plane[1], plane[2]};
  D_POINT nm;
  mat4_xform_normal(m, &n, &nm);
  mat4_rotate_axis(m, -3, GEO_PI / 2 - std::atan2(nm.y, nm.x));
}

// The side test over the profile's points in the axis frame: 0 and the
// number of profile ends on the axis, or the message; *side +1 or -1.
int se_side_test(const std::vector<D_POINT>& points, const MAT4& m, bool closed, int* on_axis, int* side) {
  *on_axis = 0;
  *side = 0;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    D_POINT p;
    mat4_xform_point(&m, &points[i], &p);
    if (std::fabs(p.x) < geo_tolerance) {
      if (closed || (i != 0 && i != n - 1)) return kSwMsgTouchesAxis;
      ++*on_axis;
      continue;
    }
    const int s = p.x > 0 ? 1 : -1;
    if (*side == 0)
      *side = s;
    else if (s != *side)
      return kSwMsgBothSides;
  }
  return 0;
}

// A list of the command's (link slot 1) emptied however the command ends.
struct SeListScope {
  ENT_LIST* list;
  ~SeListScope() { sweep_list_clear(list); }
};

// The frame of a plane: origin at the point, z along the normal (frame:
// plane to world; to_frame its inverse).
void se_plane_frame(const D_POINT& n, const D_POINT& origin, MAT4* frame, MAT4* to_frame) {
  mat4_identity(to_frame);
  const D_POINT back{-origin.x, -origin.y, -origin.z};
  mat4_translate(to_frame, &back);
  mat4_align_z_to_dir(to_frame, &n, 0);
  if (!mat4_invert(to_frame, frame)) mat4_identity(frame);
}

// A world vector taken into a placement's frame, its length kept.
D_POINT se_vector_in_frame(const MAT4& placement, const D_POINT& v) {
  MAT4 back;
  if (!mat4_invert(&placement, &back)) return v;
  D_POINT out;
  mat4_xform_vector(&back, &v, &out);
  const double want = std::sqrt(vec3_dot(&v, &v)), have = std::sqrt(vec3_dot(&out, &out));
  if (have > 0) out = {out.x * want / have, out.y * want / have, out.z * want / have};
  return out;
}

// The frame a section is built in: a Path's stored matrix, else the
// object's own frame; 0 when it has none.
int se_section_frame(ENT_HEADER* section, MAT4* frame) {
  if (section->type == OT_PATH) {
    *frame = ent_data_as<PATH_DATA>(section)->placement;
    return 1;
  }
  return omod_object_frame(section, frame, nullptr);
}

// The two face attribute bytes, asked one after the other: 3, or the
// result that ended a question.
int se_ask_attributes(std::uint8_t attrs[2]) {
  const int prompts[2] = {kSwPromptSideAttr, kSwPromptCapAttr};
  for (int i = 0; i < 2; ++i) {
    int v = attrs[i];
    const int r = req_ask_int(0, nullptr, nullptr, &v, txt_load(prompts[i]), &chk_0_254, 0, nullptr);
    if (r != REQ_LABEL) return r;
    attrs[i] = static_cast<std::uint8_t>(v);
  }
  return REQ_LABEL;
}

}  // namespace

namespace {

// One extrusion: the section, then its vector (a height along a flat
// section's normal, or a direction by points), then the body. A step that
// ends the command gives its result; nothing to go on.
class ExtrusionRun {
 public:
  ExtrusionRun() { lst_init(&section_); }
  int run();

 private:
  std::optional<int> select_section();
  std::optional<int> ask_height();
  std::optional<int> ask_direction();
  void preview_moved_box();
  int build();
  std::int32_t solid_entry() const { return !closed_ ? -kSwKwNoSolid : solid_ ? kSwKwNoSolid : kSwKwSolid; }
  bool toggles_solid(std::int32_t id) const { return closed_ && (id == kSwKwSolid || id == kSwKwNoSolid); }

  SweepGuard guard_{kSwExtrusion};
  ENT_LIST section_;
  const SeListScope section_scope_{&section_};
  int planar_ = 0;
  double plane_[4] = {0, 0, 1, 0};
  ENT_HEADER* first_ = nullptr;
  bool closed_ = false;
  D_POINT n_{};
  D_POINT box_[2]{};
  D_POINT centre_{};
  int solid_ = 0;
  std::uint8_t attrs_[2] = {0, 0};
  // The frame's z runs along the normal: the box grows the height's way.
  double sign_ = 1;
  D_POINT vector_{};
  bool have_vector_ = false;
};

int ExtrusionRun::run() {
  if (auto end = select_section()) return *end;
  // The section box: the reference points, its centre the base of the direction.
  if (!list_extents_tr(&section_, nullptr, &box_[0], &box_[1])) return 0;
  inp_set_ref_points(&box_[0], &box_[1]);
  centre_ = {(box_[0].x + box_[1].x) / 2, (box_[0].y + box_[1].y) / 2, (box_[0].z + box_[1].z) / 2};
  solid_ = closed_ ? 1 : 0;
  if (planar_ == 1) {
    if (auto end = ask_height()) return *end;
  }
  if (auto end = ask_direction()) return *end;
  if (closed_) preview_moved_box();
  return build();
}

std::optional<int> ExtrusionRun::select_section() {
  const int r = profile_select(1, 1, &section_, &planar_, plane_);
  if (r == REQ_KEYWORD) return REQ_DONE;
  if (r != REQ_LABEL || !section_.first) return r == REQ_LABEL ? 0 : r;
  guard_.note_list(&section_);
  first_ = section_.first;
  closed_ = sweep_is_closed(first_) != 0;
  n_ = {plane_[0], plane_[1], plane_[2]};
  return std::nullopt;
}

// Height along the section's normal; the Vector keyword leaves it for a
// direction by points.
std::optional<int> ExtrusionRun::ask_height() {
  std::int32_t height_list[] = {kSwKwVector, 0, kSwKwAttributes, kSwListEnd};
  MAT4 frame{}, to_frame{};
  D_POINT box_corners_world[2] = {box_[0], box_[1]};
  se_plane_frame(n_, centre_, &frame, &to_frame);
  D_POINT local[2];
  if (!list_extents_tr(&section_, &to_frame, &local[0], &local[1])) return 0;
  mat4_xform_point(&frame, &local[0], &box_corners_world[0]);
  mat4_xform_point(&frame, &local[1], &box_corners_world[1]);
  for (;;) {
    height_list[1] = solid_entry();
    anchors_state.preview_frame.kind = 7;
    anchors_state.preview_frame.matrix = frame;
    view_slot_set(0, &box_corners_world[0]);
    view_slot_set(1, &box_corners_world[1]);
    cons_state.cons_ctx.measure = &sign_;
    cons_state.cons_first_draw = 1;
    double height = modelling_state.sweep_height;
    D_POINT picked{};
    int r = req_get_point_ex(0, height_list, height_list, txt_load(kSwPromptHeight), 96, nullptr, &box_preview,
                             &picked, &height);
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kSwKwVector) return std::nullopt;
      if (toggles_solid(id)) {
        solid_ = !solid_;
      } else if (id == kSwKwAttributes) {
        if ((r = se_ask_attributes(attrs_)) != REQ_LABEL) return r;
      }
      continue;
    }
    if (r == REQ_POINT) {
      D_POINT view;
      view_world_to_view(&picked, &view);
      box_length_from_point(&view, &height, 0, nullptr);
    } else if (r != REQ_LABEL) {
      return r;
    }
    if (!std::isfinite(height) || std::fabs(height) < geo_tolerance) {
      if (ModcmdDialogue::refused(kSwMsgZeroHeight)) return 0;
      continue;
    }
    modelling_state.sweep_height = height;
    vector_ = {n_.x * height, n_.y * height, n_.z * height};
    have_vector_ = true;
    return std::nullopt;
  }
}

// Direction by points: an offset from the box centre, or base and end.
std::optional<int> ExtrusionRun::ask_direction() {
  std::int32_t direction_list[] = {kSwKwBasePoint, 0, kSwListEnd};
  D_POINT base = centre_;
  bool base_given = false;
  while (!have_vector_) {
    direction_list[1] = solid_entry();
    const std::int32_t* list = base_given ? nullptr : direction_list;
    inp_set_last_point(&base);
    view_slot_set(0, &base);
    xform_state.xform_base_point = base;
    xform_state.xform_preview_mode = base_given ? 1 : 2;
    xform_state.xform_first_call = 1;
    const int r = inp_point_prompt_loop(0, list, list, txt_load(base_given ? kSwPromptEnd : kSwPromptOffset),
                                        base_given ? nullptr : &base, &dyn_move_preview);
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (toggles_solid(id)) {
        solid_ = !solid_;
      } else if (id == kSwKwBasePoint) {
        xform_state.xform_preview_mode = 0;
        const int b = inp_get_point(0, 1, nullptr, nullptr, txt_load(kSwPromptBase), &dyn_move_preview);
        if (b != REQ_LABEL && b != REQ_EMPTY) return b;
        base = b == REQ_LABEL ? se_answered_point() : inp_point_state.last_point;
        base_given = true;
      }
      continue;
    }
    if (r != REQ_LABEL) return r;
    D_POINT end = se_answered_point();
    if (!base_given) vec3_add(&end, &base, &end);
    D_POINT d;
    vec3_sub(&end, &base, &d);
    const char* why = nullptr;
    if (vec3_equal_tol(&end, &base, geo_tolerance))
      why = txt_load(kSwTextZeroVector);
    else if (planar_ == 1 && std::fabs(vec3_dot(&d, &n_)) < geo_tolerance)
      why = txt_load(kSwTextInPlane);
    if (why) {
      if (ModcmdDialogue::refused(kSwMsgGeneral, why)) return 0;
      continue;
    }
    vector_ = d;
    have_vector_ = true;
    view_mark_segment_all(-1, &base, &end, kSwPreviewColour);
  }
  return std::nullopt;
}

// The section's box where it stands and where the vector takes it.
void ExtrusionRun::preview_moved_box() {
  MAT4 moved;
  mat4_identity(&moved);
  view_draw_extents_box(&box_[0], &box_[1], &moved);
  mat4_translate(&moved, &vector_);
  view_draw_extents_box(&box_[0], &box_[1], &moved);
}

// The build runs in the section's frame F (the contour's frame C taken into
// it, F⁻¹·C) and the result is carried back by F·R⁻¹ (R the result's own
// frame), so the Group keeps the section's frame as its placement.
int ExtrusionRun::build() {
  MAT4 frame, back;
  if (!se_section_frame(first_, &frame) || !mat4_invert(&frame, &back)) return 0;
  CONTOUR contour{};
  const CONTOUR_ITEM item{first_, 0};
  if (!contour_entity_prepare(&item, &contour, 1)) return 0;
  D_POINT local = se_vector_in_frame(contour.placement, vector_);
  MAT4 in_frame = contour.placement;
  mat4_premultiply(&in_frame, &back);
  ENT_HEADER* body = nullptr;
  int built = cntr_extrude_prism(&contour, &in_frame, &local, 1.0, solid_, &body, attrs_);
  cnt_free_points(&contour);
  // The command always hands back a Group of bodies, even of one body.
  if (body && body->type != OT_GROUP) {
    ENT_LIST one;
    lst_init(&one);
    lst_append(&one, body);
    if (ENT_HEADER* group = omod_group_take(&one)) {
      body = group;
    } else {
      obj_destroy(body, nullptr);
      body = nullptr;
      built = 0;
    }
  }
  MAT4 own, own_back;
  if (body && omod_object_frame(body, &own, nullptr) && mat4_invert(&own, &own_back)) {
    mat4_premultiply(&own_back, &frame);
    obj_transform_tree(body, &own_back);
  } else if (body) {
    obj_transform_tree(body, &frame);
  }
  // The Group's stored box was taken in the frame.
  if (body) {
    auto* g = ent_data_as<GROUP_DATA>(body);
    D_POINT lo, hi;
    if (obj_extents(body, &lo, &hi)) {
      g->box[0] = lo;
      g->box[1] = hi;
    }
  }
  return sweep_finish(&guard_, body, built, &section_, nullptr);
}

}  // namespace

int cmd_extrusion() {
  ExtrusionRun run;
  return run.run();
}

namespace {

// One revolve: the profile, the axis by two points, the angle and the caps,
// each step able to go back to the one before; then the body. A step that
// ends the command gives its result; nothing to go on to the next step.
class RevolveRun {
 public:
  int run();

 private:
  enum class Step { Pick, AxisFirst, AxisSecond, Angle, Caps, Build };
  static constexpr std::int32_t kBack[] = {kSwKwBack, kSwListEnd};

  std::optional<int> pick_profile();
  std::optional<int> ask_axis_first();
  std::optional<int> ask_axis_second();
  int check_axis();
  std::optional<int> ask_angle();
  std::optional<int> ask_caps();
  int build();

  SweepGuard guard_{kSwRevolve};
  ENT_HEADER* profile_ = nullptr;
  std::vector<D_POINT> points_;
  bool closed_ = false;
  D_POINT a_{}, b_{};
  MAT4 m_{};
  int on_axis_ = 0;
  int side_ = 0;
  double angle_ = modelling_state.sweep_angle;
  Step step_ = Step::Pick;
};

int RevolveRun::run() {
  for (;;) {
    std::optional<int> end;
    switch (step_) {
      case Step::Pick: end = pick_profile(); break;
      case Step::AxisFirst: end = ask_axis_first(); break;
      case Step::AxisSecond: end = ask_axis_second(); break;
      case Step::Angle: end = ask_angle(); break;
      case Step::Caps: end = ask_caps(); break;
      case Step::Build: return build();
    }
    if (end) return *end;
  }
}

// A flat profile of one chain, and its points.
std::optional<int> RevolveRun::pick_profile() {
  guard_.unhighlight();
  profile_ = nullptr;
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_PATH, OT_LINE, OT_ARC, OT_CIRCLE, OT_SPLINE, OT_POLYLINE});
  sel_req.root_finder = &sel_root_no_closed_polyline;
  const int r = inp_pick_object_ex(0, txt_load(kSwPromptProfile), nullptr, &profile_);
  if (r != REQ_LABEL || !profile_) return r == REQ_LABEL ? 0 : r;
  obj_highlight(profile_);
  guard_.note_picked(profile_);
  std::uint16_t flags = 0;
  if (!sweep_shape_flags(profile_, &flags)) return 0;
  int message = 0;
  if ((profile_->type == OT_PATH || profile_->type == OT_POLYLINE) && !(flags & CURVE_SIMPLE))
    message = kSwMsgNotOneChain;
  else if (!(flags & CURVE_FLAT))
    message = kSwMsgNotPlanar;
  if (message) {
    guard_.unhighlight();
    if (ModcmdDialogue::refused(message)) return 0;
    return std::nullopt;
  }
  closed_ = (flags & CURVE_CLOSED) != 0;
  BARR collected;
  if (!obj_collect_curves(&collected, profile_, 0)) return 0;
  points_.clear();
  for (std::int32_t i = 0; i < collected.count; ++i) points_.push_back(curve_pt_at(&collected, i).p);
  barr_free(&collected);
  if (points_.empty()) return 0;
  step_ = Step::AxisFirst;
  return std::nullopt;
}

std::optional<int> RevolveRun::ask_axis_first() {
  const int r = inp_get_point(0, 1, kBack, kBack, txt_load(kSwPromptAxisFirst), nullptr);
  if (r == REQ_KEYWORD) {
    step_ = Step::Pick;
    return std::nullopt;
  }
  if (r != REQ_LABEL && r != REQ_EMPTY) return r;
  a_ = inp_point_state.last_point;
  view_slot_set(0, &a_);
  step_ = Step::AxisSecond;
  return std::nullopt;
}

std::optional<int> RevolveRun::ask_axis_second() {
  const int r = inp_get_point(0, 0, kBack, kBack, txt_load(kSwPromptAxisSecond), &rubber_cb_line);
  if (r == REQ_KEYWORD) {
    step_ = Step::AxisFirst;
    return std::nullopt;
  }
  if (r != REQ_LABEL) return r;
  b_ = se_answered_point();
  if (vec3_equal_tol(&a_, &b_, geo_tolerance)) {
    if (ModcmdDialogue::refused(kSwMsgSameAxisPoints)) return 0;
    return std::nullopt;
  }
  if (const int message = check_axis()) {
    if (ModcmdDialogue::refused(message)) return 0;
    step_ = Step::AxisFirst;
    return std::nullopt;
  }
  // The profile is carried over to positive x.
  if (side_ < 0) mat4_rotate_axis(&m_, -3, GEO_PI);
  step_ = Step::Angle;
  return std::nullopt;
}

// The axis in the profile's plane, the profile on one side of it: 0, or the
// message saying why not. Sets the axis frame and the side.
int RevolveRun::check_axis() {
  double plane[4];
  side_ = 0;
  if (!se_revolve_plane(profile_, a_, b_, plane)) return kSwMsgStraightOnAxis;
  if (std::fabs(se_plane_distance(plane, a_)) >= geo_tolerance ||
      std::fabs(se_plane_distance(plane, b_)) >= geo_tolerance)
    return kSwMsgAxisOffPlane;
  se_axis_frame(a_, b_, plane, &m_);
  return se_side_test(points_, m_, closed_, &on_axis_, &side_);
}

std::optional<int> RevolveRun::ask_angle() {
  D_POINT low, high;
  if (obj_extents(profile_, &low, &high)) inp_set_ref_points(&low, &high);
  xform_state.xform_base_point = a_;
  xform_state.xform_preview_mode = 2;
  xform_state.xform_first_call = 1;
  view_slot_set(0, &a_);
  view_slot_set(1, &b_);
  angle_ = modelling_state.sweep_angle;
  // The preview turns about the axis: the axis frame carried back into the world.
  MAT4 axis_frame;
  const bool framed = mat4_invert(&m_, &axis_frame);
  const XformRotateFrameScope rotate_frame(framed ? &axis_frame : nullptr);
  const int r = req_get_point_ex(1, kBack, kBack, txt_load(kSwPromptAngle), 96, nullptr, &dyn_rotate_preview,
                                 nullptr, &angle_);
  if (r == REQ_KEYWORD) {
    step_ = Step::AxisFirst;
    return std::nullopt;
  }
  if (r != REQ_LABEL) return r;
  if (!std::isfinite(angle_)) return 0;
  if (std::fabs(angle_) < kSwSweepMinAngle) angle_ = GEO_TWO_PI;
  modelling_state.sweep_angle = angle_;
  step_ = std::fabs(angle_) >= GEO_TWO_PI || (!closed_ && on_axis_ < 2) ? Step::Build : Step::Caps;
  if (step_ == Step::Build) modelling_state.sweep_revolve_caps = 0;
  return std::nullopt;
}

// Caps on the two ends, asked with the profile's box shown where it starts
// and where it ends.
std::optional<int> RevolveRun::ask_caps() {
  D_POINT low, high, dir;
  if (obj_extents(profile_, &low, &high)) {
    MAT4 turned;
    mat4_identity(&turned);
    view_draw_extents_box(&low, &high, &turned);
    vec3_sub(&b_, &a_, &dir);
    if (mat4_rotate_about_line(&turned, &a_, &dir, angle_)) view_draw_extents_box(&low, &high, &turned);
  }
  int caps = modelling_state.sweep_revolve_caps;
  const int r = req_ask_yes_no(&caps, txt_load(kSwPromptCaps), 0, 0, 0, kBack, 0);
  if (r == REQ_KEYWORD) {
    step_ = Step::Angle;
    return std::nullopt;
  }
  if (r != REQ_LABEL) return r;
  modelling_state.sweep_revolve_caps = caps ? 1 : 0;
  step_ = Step::Build;
  return std::nullopt;
}

int RevolveRun::build() {
  REVOLVE_REC rec{};
  rec.profile = profile_;
  rec.angle = angle_;
  rec.ends = modelling_state.sweep_revolve_caps;
  rec.on_axis = static_cast<std::int16_t>(on_axis_);
  rec.to_axis = m_;
  rec.closed = closed_ ? 1 : 0;
  const int built = revolve_make_body(&rec);
  if (rec.out) {
    MAT4 back;
    if (!mat4_invert(&m_, &back) || !obj_transform_tree(rec.out, &back)) {
      obj_destroy(rec.out, nullptr);
      return 0;
    }
  }
  return sweep_finish(&guard_, rec.out, built, nullptr, profile_);
}

}  // namespace

int cmd_revolve() {
  RevolveRun run;
  return run.run();
}

void sweep_extrude_set_handlers() {
  cmd_set_handler(kSwExtrusion, &cmd_extrusion);
  cmd_set_handler(kSwRevolve, &cmd_revolve);
}
