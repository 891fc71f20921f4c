#include "commands/modelling/sweep_pipe.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "commands/modelling/cons_preview.h"
#include "commands/modelling/profile_select.h"
#include "commands/modelling/sweep_common.h"
#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/curve_eval.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/lines.h"
#include "geom/model/contour_shape.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"
#include "geom/model/scene_state.h"
#include "geom/surface/screw_revolve.h"
#include "geom/surface/surf_collect.h"
#include "geom/surface/surf_state.h"
#include "input/anchors.h"
#include "input/cons_preview.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "scene/drafting/section_sweep.h"
#include "render/views/ucs_frames.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/axis_measure.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/prompts/xform_preview.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kSpScrew = 1006, kSpPipe = 1007;
constexpr std::int32_t kSpKwTurns = 17276, kSpKwHeight = 17111, kSpKwTurnOver = 17263, kSpKwTurnOver2 = 17433;
constexpr std::int32_t kSpKwBack = 17007, kSpKwAttrs = 17403;
constexpr int kSpAttrTexts = 15935;
constexpr int kSpMsgZero = 12537, kSpMsgSameAxis = 12582, kSpMsgOffPlane = 12639;
constexpr char kSpWhere[] = "c_pipe.c";
// The running minimum of the step range starts here.
constexpr double kSpStepStart = 1.0000000409184788e35;

D_POINT sp_answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

D_POINT sp_add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D_POINT sp_sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Working copies of objects, kept in a list of their own (link slot 1) and
// destroyed with it, whatever way the command leaves.
struct SpCopies {
  ENT_LIST list{};
  SpCopies() { lst_init(&list); }
  ~SpCopies() { release(); }
  SpCopies(const SpCopies&) = delete;
  SpCopies& operator=(const SpCopies&) = delete;
  // A copy of the object's tree appended; null when it cannot be made.
  ENT_HEADER* add(ENT_HEADER* object) {
    ENT_HEADER* copy = nullptr;
    if (!obj_copy_tree(object, &copy, 0, nullptr) || !copy) return nullptr;
    lst_append_in_slot(1, &list, copy);
    return copy;
  }
  void release() {
    while (ENT_HEADER* e = list.first) {
      lst_remove_in_slot(1, &list, e);
      e->links[1] = ENT_LINKS{};
      obj_erase(e);
      obj_destroy(e, nullptr);
    }
  }
};

// The section list of a run: its curves lose their pick marks and highlight
// whenever the list is emptied.
void sp_release_section(ENT_LIST* list) {
  while (ENT_HEADER* e = list->first) {
    lst_remove_in_slot(1, list, e);
    e->links[1] = ENT_LINKS{};
    obj_unhighlight_redraw(e);
  }
}

}  // namespace

// ---- the pipe's helpers ----

int pipe_move_objects(const MAT4* m, int slot, ENT_LIST* list) {
  const int batch = view_redraw_begin();
  for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) obj_erase(e);
  int ok = 1;
  for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) {
    if (!obj_transform_tree(e, m)) ok = 0;
    D_POINT lo, hi;
    if (obj_extents(e, &lo, &hi) && lo.x != GEO_BOX_EMPTY_MIN) scene_extents_add(&lo, &hi);
    obj_redraw(e, 0);
  }
  if (batch) view_redraw_end();
  return ok;
}

int pipe_ray_crossing(const D_POINT* origin, const D_POINT* a, const D_POINT* b) {
  const double tol = geo_tolerance;
  const double da = a->y - origin->y, db = b->y - origin->y;
  if ((da > tol && db > tol) || (da < -tol && db < -tol)) return 0;
  if (std::fabs(da) <= tol && std::fabs(db) <= tol) return std::fmax(a->x, b->x) >= origin->x - tol ? 1 : 0;
  double x;
  if (std::fabs(da) <= tol)
    x = a->x;
  else if (std::fabs(db) <= tol)
    x = b->x;
  else
    x = a->x + (b->x - a->x) * da / (da - db);
  return x >= origin->x - tol ? 1 : 0;
}

int pipe_face_ends_cb(ENT_HEADER* piece, OMOD_WALK* walk) {
  auto* ends = reinterpret_cast<PIPE_FACE_ENDS*>(walk->user[0]);
  D_POINT dirs[2], points[2];
  bool found = false;
  if (piece->type == OT_LINE || piece->type == OT_ARC || piece->type == OT_SPLINE) {
    // A copy of the piece's data under the walk's transform.
    std::vector<double> data((omod_type_memory_size(piece->type) + sizeof(double) - 1) / sizeof(double) + 1);
    obj_copy_geo_transformed(piece, walk, data.data());
    found = path_elem_ends(piece->type, data.data(), dirs, points) != 0;
  } else {
    // Any other curve: its collected points' first and last steps.
    std::vector<D_POINT> pts = geo_curve_points(piece);
    if (pts.size() >= 2) {
      if (walk->transform)
        for (D_POINT& p : pts) mat4_xform_point(walk->transform, &p, &p);
      dirs[0] = sp_sub(pts[1], pts[0]);
      dirs[1] = sp_sub(pts.back(), pts[pts.size() - 2]);
      found = vec3_normalize(&dirs[0]) && vec3_normalize(&dirs[1]);
    }
  }
  if (!found) {
    msg_show(13004, kSpWhere, 0);
    return 0;
  }
  if (walk->flag_word & ENT2_REVERSED_PATH) {
    const D_POINT start = dirs[0];
    vec3_negate(&dirs[1], &dirs[0]);
    vec3_negate(&start, &dirs[1]);
  }
  if (ends->pieces++ == 0) ends->start_tangent = dirs[0];
  ends->end_tangent = dirs[1];
  return 1;
}

int pipe_check_open_section(const D_POINT* p0, ENT_HEADER* path, const D_POINT* d, ENT_HEADER* section,
                            std::int16_t ends[2]) {
  ends[0] = ends[1] = 0;
  double plane[4];
  if (obj_plane_get(path, plane, nullptr) != 1) return -1;
  const D_POINT normal{plane[0], plane[1], plane[2]};
  const int turn = curve_orientation(path, &normal);
  if (turn == -2) return -1;
  if (turn != 1 && turn != -1) {
    msg_show(13004, kSpWhere, 0);
    return -1;
  }
  D_POINT side;
  if (turn == -1)
    vec3_cross(d, &normal, &side);
  else
    vec3_cross(&normal, d, &side);
  const D_POINT on_x = sp_add(*p0, side), in_plane = sp_add(*p0, normal);
  MAT4 frame, to_frame;
  if (!ucs_from_three_points(p0, &on_x, &in_plane, &frame) || !mat4_invert(&frame, &to_frame)) return -1;
  std::vector<D_POINT> pts = geo_curve_points(section);
  if (pts.size() < 2) return -1;
  for (D_POINT& p : pts) mat4_xform_point(&to_frame, &p, &p);
  // The rays from either end must stay clear of the rest of the section.
  const std::size_t n = pts.size();
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (pipe_ray_crossing(&pts[0], &pts[i], &pts[i + 1])) return 0;
  for (std::size_t i = 0; i + 2 < n; ++i)
    if (pipe_ray_crossing(&pts[n - 1], &pts[i], &pts[i + 1])) return 0;
  PIPE_FACE_ENDS tangents{};
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(&tangents);
  walk.element = &pipe_face_ends_cb;
  if (omod_walk_object(section, &walk) == 0 || tangents.pieces == 0) return -1;
  D_POINT outward;
  vec3_negate(&tangents.start_tangent, &outward);
  ends[0] = vec3_direction_compare(&outward, 1, &side, 0) == 1 ? 5 : 2;
  ends[1] = vec3_direction_compare(&tangents.end_tangent, 1, &side, 0) == 1 ? 5 : 2;
  return 1;
}

// ---- screw ----

namespace {

// The section list of a run, emptied on every way out; a curve still marked
// (an error thrown inside the pick) loses its highlight.
struct SpSection {
  ENT_LIST list{};
  int planar = 0;
  double plane[4] = {};
  SpSection() { lst_init(&list); }
  ~SpSection() {
    for (ENT_HEADER* e = list.first; e; e = e->links[1].next)
      if (e->flags2 & (ENT2_SELECTED | ENT2_MARKER)) obj_unhighlight_redraw(e);
    sweep_list_clear(&list);
  }
  SpSection(const SpSection&) = delete;
  SpSection& operator=(const SpSection&) = delete;
  std::vector<ENT_HEADER*> curves() const {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = list.first; e; e = e->links[1].next) out.push_back(e);
    return out;
  }
};

// A length along the screw axis: typed, the default (not above 0: refused
// by the request) or a point measured along the axis. 3 with *value; 0 on a
// break after a refusal; else the request's result (6: a keyword).
int sp_axis_value(int prompt, std::uint32_t flags, const std::int32_t* options, int unmeasured, bool turns,
                  double pitch, double* value) {
  for (;;) {
    axis_measure.turns = turns ? 1 : 0;
    axis_measure.pitch = pitch;
    D_POINT point{};
    double v = 0;
    const int r = req_get_point_ex(0, options, options, txt_load(prompt), flags, nullptr, &drag_preview_axis, &point, &v);
    if (r == 3) {
      *value = v;
      return 3;
    }
    if (r != REQ_POINT) return r;
    if (!axis_measure.ready) axis_measure_setup(1);
    if (!axis_measure.ready || !axis_measure_point(&point, &v, nullptr)) {
      if (ModcmdDialogue::refused(13001, txt_load(unmeasured))) return 0;
      continue;
    }
    if (std::fabs(turns ? v * pitch : v) < geo_tolerance) {
      if (ModcmdDialogue::refused(kSpMsgZero)) return 0;
      continue;
    }
    *value = v;
    return 3;
  }
}

}  // namespace

namespace {

// One screw: the section, the axis, the pitch, the height (or turns) and the
// caps asked in turn, then the body built in the axis frame. A step that
// ends the command gives false with the command's result kept.
class ScrewRun {
 public:
  ScrewRun() = default;
  // The measure points at this run's section list: cleared on the way out.
  ~ScrewRun() {
    if (measure_set_) axis_measure = AXIS_MEASURE{};
  }
  ScrewRun(const ScrewRun&) = delete;
  ScrewRun& operator=(const ScrewRun&) = delete;

  int run() {
    if (!select_section() || !ask_axis()) return end_;
    start_measure();
    if (!ask_pitch() || !ask_height() || !ask_caps()) return end_;
    return build();
  }

 private:
  bool stop(int r) {
    end_ = guard_.cancel(r);
    return false;
  }
  bool select_section();
  bool ask_axis();
  void start_measure();
  bool ask_pitch();
  bool ask_height();
  void preview_end_boxes();
  bool ask_caps();
  int build();

  SweepGuard guard_{kSpScrew};
  SpSection section_;
  D_POINT a_{}, b_{};
  bool measure_set_ = false;
  double pitch_ = 0;
  bool turns_ = false;
  double height_ = 0;
  int caps_ = 0;
  int end_ = 0;
};

bool ScrewRun::select_section() {
  const int r = profile_select(1, 1, &section_.list, &section_.planar, section_.plane);
  if (r == REQ_KEYWORD) return stop(2);
  if (r != 3) return stop(r);
  guard_.note_list(&section_.list);
  guard_.unhighlight();
  return true;
}

// The axis: two points apart.
bool ScrewRun::ask_axis() {
  int r = inp_get_point(0, 1, nullptr, nullptr, txt_load(15594), nullptr);
  if (r != 3 && r != REQ_EMPTY) return stop(r);
  a_ = r == 3 ? sp_answer_point() : inp_point_state.last_point;
  view_slot_set(0, &a_);
  for (;;) {
    r = inp_get_point(0, 0, nullptr, nullptr, txt_load(15595), &rubber_cb_line);
    if (r != 3) return stop(r);
    b_ = sp_answer_point();
    if (!vec3_equal_tol(&a_, &b_, geo_tolerance)) break;
    if (ModcmdDialogue::refused(kSpMsgSameAxis)) return stop(0);
  }
  view_slot_set(1, &b_);
  return true;
}

void ScrewRun::start_measure() {
  measure_set_ = true;
  axis_measure = AXIS_MEASURE{};
  axis_measure.a = a_;
  axis_measure.b = b_;
  axis_measure.list = &section_.list;
  axis_measure_setup(1);
}

// The pitch; one measured backwards turns the axis round.
bool ScrewRun::ask_pitch() {
  const int r = sp_axis_value(15729, RPX_POSITIVE | 0x40, nullptr, 5130, false, 0, &pitch_);
  if (r != 3) return stop(r);
  if (pitch_ < 0) {
    std::swap(a_, b_);
    view_slot_set(0, &a_);
    view_slot_set(1, &b_);
    pitch_ = -pitch_;
    axis_measure.a = a_;
    axis_measure.b = b_;
    axis_measure_setup(1);
  }
  return true;
}

// The height, or the number of turns.
bool ScrewRun::ask_height() {
  static const std::int32_t height_options[] = {kSpKwTurns, IDLIST_END};
  static const std::int32_t turns_options[] = {kSpKwHeight, IDLIST_END};
  for (;;) {
    height_ = 0;
    const int r = sp_axis_value(turns_ ? 15696 : 15533, RPX_POSITIVE | 0x440, turns_ ? turns_options : height_options,
                                turns_ ? 5131 : 5132, turns_, pitch_, &height_);
    if (r == REQ_KEYWORD && (inp_answer.chosen_id == kSpKwTurns || inp_answer.chosen_id == kSpKwHeight)) {
      turns_ = inp_answer.chosen_id == kSpKwTurns;
      continue;
    }
    if (r != 3) return stop(r);
    return true;
  }
}

// The section's box at the start and at the end of the run.
void ScrewRun::preview_end_boxes() {
  if (!axis_measure.ready || !axis_measure.with_box) return;
  MAT4 moved;
  mat4_identity(&moved);
  const D_POINT up{0, 0, turns_ ? height_ * pitch_ : height_};
  mat4_translate(&moved, &up);
  mat4_premultiply(&moved, &axis_measure.from_axis);
  draw_box_preview(&axis_measure.box[0], &axis_measure.box[1], &axis_measure.from_axis);
  draw_box_preview(&axis_measure.box[0], &axis_measure.box[1], &moved);
}

bool ScrewRun::ask_caps() {
  if (sweep_is_closed(section_.list.first)) {
    preview_end_boxes();
    const int r = req_ask_yes_no(&modelling_state.sweep_screw_caps, txt_load(15565), 0, 0, 0, nullptr, 0);
    if (r != 3) return stop(r);
    caps_ = modelling_state.sweep_screw_caps;
  }
  if (turns_) height_ *= pitch_;
  return true;
}

// The axis frame: a at the origin, b on +z. Working copies of the section
// are carried into it; the curves themselves stay where they are.
int ScrewRun::build() {
  MAT4 to_axis, from_axis;
  mat4_identity(&to_axis);
  const D_POINT back{-a_.x, -a_.y, -a_.z};
  mat4_translate(&to_axis, &back);
  const D_POINT dir = sp_sub(b_, a_);
  if (!mat4_align_z_to_dir(&to_axis, &dir, 1) || !mat4_invert(&to_axis, &from_axis)) return guard_.cancel(0);
  SpCopies copies;
  std::vector<ENT_HEADER*> profiles;
  for (ENT_HEADER* e : section_.curves()) {
    ENT_HEADER* c = copies.add(e);
    if (!c || !obj_transform_tree(c, &to_axis)) return guard_.cancel(0);
    profiles.push_back(c);
  }
  D_POINT ta, tb;
  mat4_xform_point(&to_axis, &a_, &ta);
  mat4_xform_point(&to_axis, &b_, &tb);
  double height = height_;
  if (height < 0) {
    std::swap(ta, tb);
    height = -height;
  }
  ENT_HEADER* body = nullptr;
  const int built = screw_make_body(profiles.data(), static_cast<int>(profiles.size()), &ta, &tb, pitch_, height,
                                    surf_state.segment_count_setting, caps_, &body);
  if (body && !obj_transform_tree(body, &from_axis)) {
    obj_destroy(body, nullptr);
    return guard_.cancel(0);
  }
  return sweep_finish(&guard_, body, built, &section_.list, nullptr);
}

}  // namespace

int cmd_screw() {
  ScrewRun run;
  return run.run();
}

// ---- pipe ----

namespace {

// Puts the length tolerance and the curve step limit back as soon as the
// build is done, or whatever way the pipe leaves before it.
struct SpLimits {
  double tolerance = geo_tolerance;
  double step = curves_state.curve_max_step;
  bool armed = true;
  SpLimits() = default;
  ~SpLimits() { restore(); }
  void restore() {
    if (!armed) return;
    armed = false;
    geo_tolerance = tolerance;
    curves_state.curve_max_step = step;
  }
  SpLimits(const SpLimits&) = delete;
  SpLimits& operator=(const SpLimits&) = delete;
};

// The two attribute bytes of the caps or closing faces, asked with the
// fields of text 15935; 3, or the result of the question that ended it.
int sp_ask_attrs(int first_field, std::uint8_t attrs[2]) {
  for (int k = 0; k < 2; ++k) {
    int v = attrs[k];
    const int r = req_ask_int(0, nullptr, nullptr, &v, txt_res_field(kSpAttrTexts, first_field + k), &chk_0_254, 0,
                              nullptr);
    if (r != 3) return r;
    attrs[k] = static_cast<std::uint8_t>(v);
  }
  return 3;
}

// A yes/no question for a remembered flag whose option asks the two
// attribute bytes first; 3 answered, else the result that ended it.
int sp_ask_flag(int* flag, int first_field, std::uint8_t attrs[2]) {
  static const std::int32_t more[] = {kSpKwAttrs, IDLIST_END};
  for (;;) {
    const int r = req_ask_yes_no(flag, txt_load(15565), 0, 0, 0, more, 0);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kSpKwAttrs) {
      const int a = sp_ask_attrs(first_field, attrs);
      if (a != 3) return a;
      continue;
    }
    return r;
  }
}

// The plane of a straight section: through its segment and the base point,
// or, with the base point on the segment's line, through a point off it.
bool sp_straight_plane(ENT_HEADER* section, const D_POINT& base, double plane[4]) {
  D_POINT seg[2];
  if (!pipe_first_segment(section, seg)) return false;
  D_POINT n;
  if (!vec3_plane_normal(&seg[0], &seg[1], &base, &n)) {
    const double ex = std::fabs(seg[1].x - seg[0].x), ey = std::fabs(seg[1].y - seg[0].y),
                 ez = std::fabs(seg[1].z - seg[0].z);
    // The shift goes across the segment's longest extent; a flat diagonal
    // has no z extent, so it takes the largest one.
    D_POINT third = seg[1];
    const double largest = std::fmax(ex, std::fmax(ey, ez));
    if (ex > ey && ex > ez)
      third.y += ex;
    else if (ey > ex && ey > ez)
      third.x += ey;
    else
      third.x += ez > 0 ? ez : largest;
    if (!vec3_plane_normal(&seg[0], &seg[1], &third, &n)) return false;
  }
  if (!vec3_normalize(&n)) return false;
  plane[0] = n.x, plane[1] = n.y, plane[2] = n.z;
  plane[3] = -vec3_dot(&n, &seg[0]);
  return true;
}

// Base point to the origin, the normal turned onto the start direction, then
// to the path's start; only moved when the section already stands square to
// the path.
bool sp_placement(const D_POINT& base, const D_POINT& normal, const D_POINT& d, const D_POINT& p0, MAT4* m) {
  mat4_identity(m);
  D_POINT du = d;
  if (!vec3_normalize(&du)) return false;
  if (std::fabs(vec3_dot(&du, &normal)) > 1 - geo_angle_tolerance) {
    const D_POINT shift = sp_sub(p0, base);
    mat4_translate(m, &shift);
    return true;
  }
  const D_POINT back{-base.x, -base.y, -base.z};
  mat4_translate(m, &back);
  if (!mat4_align_z_to_dir(m, &normal, 1)) return false;
  MAT4 to_d, from_z;
  mat4_identity(&to_d);
  if (!mat4_align_z_to_dir(&to_d, &du, 1) || !mat4_invert(&to_d, &from_z)) return false;
  mat4_premultiply(m, &from_z);
  mat4_translate(m, &p0);
  return true;
}

}  // namespace

int pipe_path_points(ENT_HEADER* path, ENT_LIST* sections, BARR* out) {
  if (!obj_collect_curves(out, path, 0)) return 0;
  double shortest = kSpStepStart, longest = -kSpStepStart;
  points_min_max_dist(out, &shortest, &longest);
  for (ENT_HEADER* e = sections ? sections->first : nullptr; e; e = e->links[1].next) {
    BARR pts;
    if (!obj_collect_curves(&pts, e, 0)) continue;
    points_min_max_dist(&pts, &shortest, &longest);
    barr_free(&pts);
  }
  if (300 * shortest < longest) {
    curve_set_max_step(300 * shortest);
    barr_free(out);
    if (!obj_collect_curves(out, path, 0)) return 0;
  }
  return 1;
}

namespace {

// The section's curves come back into the views on every way out, a copy
// failing halfway included; before the finishing step, which may delete them.
struct SpRedraw {
  std::vector<ENT_HEADER*> curves;
  void now() {
    for (ENT_HEADER* e : curves) obj_redraw_plain(e);
    curves.clear();
  }
  SpRedraw() = default;
  ~SpRedraw() { now(); }
  SpRedraw(const SpRedraw&) = delete;
  SpRedraw& operator=(const SpRedraw&) = delete;
};

// One pipe: the path and the section picked, working copies of the section
// placed across the path's start, closing or caps asked, the body built.
// A step that ends the command gives false with the command's result kept.
class PipeRun {
 public:
  int run() {
    if (!choose_path_and_section() || !copy_section() || !place_section() || !ask_closing_and_caps()) return end_;
    return build();
  }

 private:
  enum class Base { given, back, stopped };

  bool stop(int r) {
    end_ = guard_.cancel(r);
    return false;
  }
  Base stopped(int r) {
    stop(r);
    return Base::stopped;
  }
  bool choose_path_and_section();
  bool pick_path();
  Base ask_base_point();
  bool copy_section();
  bool place_section();
  bool ask_closing_and_caps();
  int build();

  SweepGuard guard_{kSpPipe};
  SpLimits limits_;
  SpSection section_;
  ENT_HEADER* path_ = nullptr;
  D_POINT p0_{};
  std::uint16_t path_flags_ = 0;
  D_POINT base_{};
  // Working copies take the section's place; the curves stay in the section list.
  SpCopies copies_;
  SpRedraw redraw_;
  D_POINT d_{};
  std::uint8_t attrs_[2] = {0, 0};
  int closing_ = 0, caps_ = 0;
  std::int16_t ends_[2] = {0, 0};
  int end_ = 0;
};

bool PipeRun::choose_path_and_section() {
  for (bool pick = true;;) {
    if (pick && !pick_path()) return false;
    pick = false;
    // The section: holes only along an open path.
    const int r = profile_select(path_flags_ & CURVE_CLOSED ? 0 : 1, 1, &section_.list, &section_.planar,
                                 section_.plane);
    if (r == REQ_KEYWORD) {
      obj_unhighlight_redraw(path_);
      pick = true;
      continue;
    }
    if (r != 3) return stop(r);
    guard_.note_list(&section_.list);
    const Base b = ask_base_point();
    if (b == Base::stopped) return false;
    if (b == Base::given) return true;
  }
}

bool PipeRun::pick_path() {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_PATH, OT_LINE, OT_ARC, OT_CIRCLE, OT_SPLINE, OT_POLYLINE});
  sel_req.root_finder = &sel_root_no_closed_polyline;
  const int r = inp_pick_object_ex(0, txt_load(15693), nullptr, &path_);
  if (r != 3 || !path_) return stop(r == 3 ? 0 : r);
  if (!geo_curve_point_at(path_, &p0_, 0) || !sweep_shape_flags(path_, &path_flags_)) return stop(0);
  path_->flags2 |= ENT2_SELECTED;
  obj_highlight(path_);
  guard_.note_picked(path_);
  return true;
}

// The base point of the section: on a flat section's plane; a straight one
// takes its plane through it. Back lets the section go to be chosen again.
PipeRun::Base PipeRun::ask_base_point() {
  static const std::int32_t back_keys[] = {kSpKwBack, IDLIST_END};
  for (;;) {
    const int r = inp_get_point(0, 1, back_keys, back_keys, txt_load(15694), nullptr);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kSpKwBack) {
      sp_release_section(&section_.list);
      return Base::back;
    }
    if (r == REQ_EMPTY && inp_answer.empty_reason == REQ_EMPTY_SEMI) return stopped(2);
    if (r != 3 && r != REQ_EMPTY) return stopped(r);
    base_ = r == 3 ? sp_answer_point() : inp_point_state.last_point;
    if (section_.planar == 1) {
      const double off = section_.plane[0] * base_.x + section_.plane[1] * base_.y + section_.plane[2] * base_.z +
                         section_.plane[3];
      if (std::fabs(off) < geo_tolerance) return Base::given;
      if (ModcmdDialogue::refused(kSpMsgOffPlane)) return stopped(0);
      continue;
    }
    if (!sp_straight_plane(section_.list.first, base_, section_.plane)) {
      msg_show(13004, kSpWhere, 0);
      return stopped(0);
    }
    return Base::given;
  }
}

// The section's curves leave the views for working copies; the path's
// start direction is taken.
bool PipeRun::copy_section() {
  redraw_.curves = section_.curves();
  for (ENT_HEADER* e : section_.curves()) {
    obj_erase(e);
    if (!copies_.add(e)) return stop(0);
  }
  std::vector<D_POINT> pts = geo_curve_points(path_);
  if (pts.size() < 2) return stop(0);
  d_ = sp_sub(pts[1], pts[0]);
  return true;
}

// Placement: across the path's start, turned about the start direction.
bool PipeRun::place_section() {
  static const std::int32_t turn_keys[] = {kSpKwTurnOver, kSpKwTurnOver2, IDLIST_END};
  static const std::int32_t turn_options[] = {kSpKwTurnOver2, IDLIST_END};
  const D_POINT normal{section_.plane[0], section_.plane[1], section_.plane[2]};
  for (;;) {
    MAT4 m, back;
    if (!sp_placement(base_, normal, d_, p0_, &m) || !mat4_invert(&m, &back)) return stop(0);
    pipe_move_objects(&m, 1, &copies_.list);
    // The preview turns the placed copies and their box.
    D_POINT lo, hi;
    if (!list_extents_tr(&copies_.list, nullptr, &lo, &hi)) return stop(0);
    inp_set_ref_points(&lo, &hi);
    const XformPreviewListScope preview_list(&copies_.list);
    inp_set_last_point(&p0_);
    const D_POINT ahead = sp_add(p0_, d_);
    view_slot_set(0, &p0_);
    view_slot_set(1, &ahead);
    xform_state.xform_base_point = p0_;
    xform_state.xform_first_call = 1;
    // The preview turns the copies about the start direction.
    MAT4 about_d;
    ucs_frame_along(&p0_, &ahead, &about_d);
    const XformRotateFrameScope rotate_frame(&about_d);
    double angle = 0;
    const int r = req_get_point_ex(1, turn_keys, turn_options, txt_load(15695), 96, nullptr, &dyn_rotate_preview,
                                   nullptr, &angle);
    if (r == REQ_KEYWORD) {
      pipe_move_objects(&back, 1, &copies_.list);
      d_ = {-d_.x, -d_.y, -d_.z};
      continue;
    }
    if (r != 3) return stop(r);
    if (angle != 0) {
      MAT4 turn;
      mat4_identity(&turn);
      if (!mat4_rotate_about_line(&turn, &p0_, &d_, angle)) return stop(0);
      pipe_move_objects(&turn, 1, &copies_.list);
    }
    return true;
  }
}

// Closing faces for an open section round a flat closed path; caps for a
// closed section along an open one.
bool PipeRun::ask_closing_and_caps() {
  const bool path_closed = (path_flags_ & CURVE_CLOSED) != 0;
  const bool section_closed = sweep_is_closed(section_.list.first) != 0;
  if (path_closed && (path_flags_ & CURVE_FLAT) && !section_closed) {
    const int can = pipe_check_open_section(&p0_, path_, &d_, copies_.list.first, ends_);
    if (can < 0) return stop(0);
    if (can == 1) {
      const int r = sp_ask_flag(&modelling_state.sweep_pipe_closing, 17, attrs_);
      if (r != 3) return stop(r);
      closing_ = modelling_state.sweep_pipe_closing;
    }
  } else if (section_closed && !path_closed) {
    const int r = sp_ask_flag(&modelling_state.sweep_pipe_caps, 15, attrs_);
    if (r != 3) return stop(r);
    caps_ = modelling_state.sweep_pipe_caps;
  }
  return true;
}

// Build in the path's own frame.
int PipeRun::build() {
  MAT4 g, to_path;
  if (!omod_object_frame(path_, &g, nullptr) || !mat4_invert(&g, &to_path)) return guard_.cancel(0);
  SpCopies path_copy;
  ENT_HEADER* local_path = path_copy.add(path_);
  if (!local_path || !obj_transform_tree(local_path, &to_path)) return guard_.cancel(0);
  for (ENT_HEADER* e = copies_.list.first; e; e = e->links[1].next) {
    obj_erase(e);
    if (!obj_transform_tree(e, &to_path)) return guard_.cancel(0);
  }
  D_POINT lo, hi, plo, phi;
  if (!list_extents_tr(&copies_.list, nullptr, &lo, &hi)) return guard_.cancel(0);
  if (obj_extents(local_path, &plo, &phi) && plo.x != GEO_BOX_EMPTY_MIN) {
    vec3_bbox_extend(&plo, &lo, &hi);
    vec3_bbox_extend(&phi, &lo, &hi);
  }
  geo_set_tolerance_by_extents(&lo, &hi);
  BARR points;
  if (!pipe_path_points(local_path, &copies_.list, &points)) return guard_.cancel(0);
  ENT_HEADER* body = nullptr;
  const int built = sweep_selection_along_path(&copies_.list, &points, 0, path_flags_,
                                               closing_ ? &closing_ : nullptr, ends_[0], ends_[1], caps_, &body,
                                               attrs_);
  barr_free(&points);
  limits_.restore();
  if (body && !obj_transform_tree(body, &g)) {
    obj_destroy(body, nullptr);
    body = nullptr;
  }
  copies_.release();
  redraw_.now();
  if (!body) return guard_.cancel(0);
  return sweep_finish(&guard_, body, built, &section_.list, path_);
}

}  // namespace

int cmd_pipe() {
  PipeRun run;
  return run.run();
}

void sweep_pipe_set_handlers() {
  cmd_set_handler(kSpScrew, &cmd_screw);
  cmd_set_handler(kSpPipe, &cmd_pipe);
}
