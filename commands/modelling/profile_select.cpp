/*
 * Runs the picking of a sweep's profile: an outer contour first, then holes one at a time or
 * several at once. profile_select builds the prompts and calls profile_select_ex, whose ProfileRun
 * repeats ask and answer until a result ends it. Curves pass through profile_check, which judges
 * holes by the plane and orientation found for the outer contour, so that contour must come first.
 * Accepted curves gather in the caller's list through link slot 1, and turned holes are remembered
 * so that a result other than 3 can undo the turning.
 */
#include "commands/modelling/profile_select.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/contour.h"
#include "geom/model/contour_shape.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/surface/screw_revolve.h"
#include "geom/surface/surf_collect.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kPsDone = 17002, kPsBack = 17007, kPsSingle = 17014, kPsSeveral = 17015;
constexpr int kPsTexts = 15554;

// Two axes across the normal.
void plane_axes(const D_POINT& n, D_POINT* u, D_POINT* v) {
  // The x axis helps unless n is within about 26 degrees of it (cosine 0.9), where the cross
  // product would shrink towards zero. For n = (0, 0, 1) u is (0, 1, 0) and v is (-1, 0, 0). v is
  // not normalised, so n must be a unit vector.
  const D_POINT pick = std::fabs(n.x) < 0.9 ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0};
  vec3_cross(&n, &pick, u);
  vec3_normalize(u);
  vec3_cross(&n, u, v);
}

struct PsFlat {
  double x, y;
};
// The distance from the plane is lost here, so callers must have tested it. Two contours are
// comparable only when flattened with the same n, which gives them the same axes.
std::vector<PsFlat> ps_flatten(const std::vector<D_POINT>& pts, const D_POINT& n) {
  D_POINT u, v;
  plane_axes(n, &u, &v);
  std::vector<PsFlat> out;
  for (const D_POINT& p : pts) out.push_back({vec3_dot(&p, &u), vec3_dot(&p, &v)});
  return out;
}

// Twice the signed area of triangle o, a, b, zero when the points are in line. For (0, 0), (2, 0),
// (0, 3) it is 2 * 3 - 0 * 0 = 6.
double ps_cross2(const PsFlat& o, const PsFlat& a, const PsFlat& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Whether segments ab and cd meet (touching counts).
bool segments_meet(const PsFlat& a, const PsFlat& b, const PsFlat& c, const PsFlat& d) {
  const double eps = geo_tolerance;
  const double d1 = ps_cross2(c, d, a), d2 = ps_cross2(c, d, b), d3 = ps_cross2(a, b, c), d4 = ps_cross2(a, b, d);
  // In a proper crossing each segment's ends lie on opposite sides of the other: a (0, 0), b (2,
  // 0), c (1, -1), d (1, 1) give 2, -2, -2, 2. Values within eps of zero are left to the touch
  // tests.
  if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
    return true;
  auto on = [&](const PsFlat& p, const PsFlat& q, const PsFlat& r) {
    // The cross product is r's distance from line pq times the length of pq, hence the scaled eps.
    // The box test keeps out points that lie on the line but beyond the segment's ends.
    return std::fabs(ps_cross2(p, q, r)) <= eps * std::hypot(q.x - p.x, q.y - p.y) &&
           std::fmin(p.x, q.x) - eps <= r.x && r.x <= std::fmax(p.x, q.x) + eps &&
           std::fmin(p.y, q.y) - eps <= r.y && r.y <= std::fmax(p.y, q.y) + eps;
  };
  return on(c, d, a) || on(c, d, b) || on(a, b, c) || on(a, b, d);
}

// Whether two closed contours in the plane cross or touch.
bool contours_meet(ENT_HEADER* a, ENT_HEADER* b, const D_POINT& n) {
  const std::vector<PsFlat> pa = ps_flatten(geo_curve_points(a), n), pb = ps_flatten(geo_curve_points(b), n);
  // Curved stretches are tested as chords between their points. A contour wholly inside the other
  // gives false, so containment needs its own test.
  for (std::size_t i = 0; i + 1 < pa.size(); ++i)
    for (std::size_t j = 0; j + 1 < pb.size(); ++j)
      if (segments_meet(pa[i], pa[i + 1], pb[j], pb[j + 1])) return true;
  return false;
}

// A hole turned is the user's curve changed: its 16-bit flag word is noted
// in the open step first, without the marks of the pick (selected,
// highlighted), which belong to this moment only.
void note_turn(ENT_HEADER* c) {
  const auto marks = static_cast<std::uint16_t>(c->flags2 & (ENT2_SELECTED | ENT2_MARKER));
  c->flags2 = static_cast<std::uint16_t>(c->flags2 & ~marks);
  undo_save_object_data(7, c);
  c->flags2 = static_cast<std::uint16_t>(c->flags2 | marks);
}

int ps_refuse(int id, int silent) {
  if (!silent) msg_show(id, nullptr, 0);
  return 0;
}

std::string prompt_of(int first_field, int second_field) {
  std::string out = txt_res_field(kPsTexts, first_field);
  out += txt_res_field(kPsTexts, second_field);
  return out;
}

void unpick_all(ENT_LIST* list) {
  while (ENT_HEADER* e = list->first) {
    lst_remove_in_slot(1, list, e);
    e->links[1] = ENT_LINKS{};
    obj_unhighlight_redraw(e);
  }
}

// The option list: the standard one and the extras.
std::vector<std::int32_t> merged_options(const std::int32_t* extra1, const std::int32_t* extra2) {
  std::vector<std::int32_t> out = {kPsDone, kPsBack, kPsSingle, kPsSeveral};
  for (const std::int32_t* extra : {extra1, extra2})
    for (const std::int32_t* p = extra; p && *p != IDLIST_END; ++p) out.push_back(*p);
  out.push_back(IDLIST_END);
  return out;
}

void set_enabled(std::vector<std::int32_t>& list, std::int32_t id, bool on) {
  // A negative id marks an option as switched off: 17007 becomes -17007 while nothing can be taken
  // back. Matching both signs lets the call be repeated before each request.
  for (std::int32_t& x : list)
    if (x == id || x == -id) x = on ? id : -id;
}

}  // namespace

int profile_check(std::uint16_t* flags_out, int* region_out, ENT_HEADER* c, const double plane[4], ENT_LIST* list,
                  int* count, int holes, int open_ok, int outer_orientation, int silent) {
  *region_out = 0;
  // A closed region polyline is a whole profile with its holes.
  if (c->type == OT_POLYLINE && (ent_data_as<CONTOUR>(c)->flags & 1)) {
    *region_out = 1;
    // A region is accepted without being appended and with flags_out untouched; the caller has to
    // put it in the list.
    if (*count == 0 && holes) return 1;
    return ps_refuse(13111, silent);
  }
  std::uint16_t flags = 0;
  if (!geo_curve_endpoints(c, &flags)) return 0;
  *flags_out = flags;
  if (!(flags & 0x0008)) return ps_refuse(12550, silent);
  if (!(flags & 0x1000)) return ps_refuse(12551, silent);
  // With count 0 the curve is the outer contour and the plane is not known yet, so the hole tests
  // below must not run.
  if (*count == 0) {
    if (open_ok || (flags & 0x0010)) return 1;
    return ps_refuse(12724, silent);
  }
  if (!(flags & 0x0010)) return ps_refuse(12553, silent);
  // Gives a distance only for a unit normal: with plane (0, 0, 1, -5) a point at z = 5 yields 0.
  // It precedes the crossing test, which cannot see an offset from the plane.
  for (const D_POINT& p : geo_curve_points(c))
    if (std::fabs(plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3]) > geo_tolerance)
      return ps_refuse(12554, silent);
  const D_POINT n{plane[0], plane[1], plane[2]};
  for (ENT_HEADER* e = list->first; e; e = e->links[1].next)
    if (contours_meet(c, e, n)) return ps_refuse(12555, silent);
  // The first entry is the outer contour and must contain c. The loop then starts at the second
  // entry and asks both ways, since a new hole may lie in an old one or surround it.
  if (contour_point_inside(c, list->first, &n) != 1) return ps_refuse(12556, silent);
  for (ENT_HEADER* e = list->first ? list->first->links[1].next : nullptr; e; e = e->links[1].next)
    if (contour_point_inside(c, e, &n) != -1 || contour_point_inside(e, c, &n) != -1) return ps_refuse(12557, silent);
  const int e = curve_orientation(c, &n);
  if (e != 1 && e != -1) return ps_refuse(13004, silent);
  // Outer 1 and hole 1 means the hole's direction bit is flipped; a hole of -1 stays as it is.
  // note_turn must come before the flip, or undo would bring back the turned state.
  if (e == outer_orientation) {
    note_turn(c);
    c->flags2 ^= ENT2_REVERSED_PATH;
  }
  lst_append_in_slot(1, list, c);
  ++*count;
  return 1;
}

namespace {

// One profile selection: the outer contour, then its holes (one pick at a
// time or several at once), each step able to be taken back. A step that
// ends the selection gives its result; nothing to go on.
class ProfileRun {
 public:
  ProfileRun(int holes, int open_ok, ENT_LIST* list, int* planar, double plane[4], std::vector<std::int32_t> options,
             const char* first_prompt, const char* next_prompt)
      : holes_(holes), open_ok_(open_ok), list_(list), planar_(planar), plane_(plane), options_(std::move(options)),
        first_prompt_(first_prompt), next_prompt_(next_prompt) {}
  int run();

 private:
  int ask(bool any, ENT_HEADER** object);
  std::optional<int> answer(int r, bool any, ENT_HEADER* object);
  void step_back();
  std::optional<int> take_several();
  std::optional<int> take_one(ENT_HEADER* object, bool any);
  int take_outer(ENT_HEADER* c, std::uint16_t flags);
  int check(ENT_HEADER* c, std::uint16_t* flags, int* region, int silent);
  void turn_back(ENT_HEADER* c);
  void pick_types(bool first);

  int holes_, open_ok_;
  ENT_LIST* list_;
  int* planar_;
  double* plane_;
  std::vector<std::int32_t> options_;
  const char* first_prompt_;
  const char* next_prompt_;
  // count_ tells profile_check whether a pick is the outer contour (0) or a hole, so it must be
  // kept in step with the closed contours in the list.
  int count_ = 0, outer_orientation_ = 0;
  bool several_ = false;
  // Holes turned to run against the outer contour: the user's curves get
  // their direction back unless the profile is handed over.
  std::vector<ENT_HEADER*> turned_;
};

int ProfileRun::run() {
  int result = 0;
  for (;;) {
    const bool any = list_->count > 0;
    ENT_HEADER* object = nullptr;
    const int r = ask(any, &object);
    if (auto end = answer(r, any, object)) {
      result = *end;
      break;
    }
  }
  if (result != 3) {
    while (!turned_.empty()) turn_back(turned_.back());
    unpick_all(list_);
  }
  return result;
}

// The options as far as the profile has come, then one pick or, for holes
// several at once, a selection.
int ProfileRun::ask(bool any, ENT_HEADER** object) {
  set_enabled(options_, kPsBack, any);
  set_enabled(options_, kPsSingle, any);
  set_enabled(options_, kPsSeveral, any);
  if (any) {
    keyword_set_checked(kPsSingle, !several_);
    keyword_set_checked(kPsSeveral, several_);
  }
  pick_types(!any);
  int r;
  if (several_ && any) {
    r = sel_select_objects(0, options_.data(), options_.data(), txt_res_field(kPsTexts, 6), 0);
  } else {
    int type = 0, picked = 0;
    r = inp_pick_object(0, any ? next_prompt_ : first_prompt_, options_.data(), options_.data(), 0, 0, nullptr, &type,
                        object, &picked);
  }
  keyword_set_checked(kPsSingle, 0);
  keyword_set_checked(kPsSeveral, 0);
  return r;
}

std::optional<int> ProfileRun::answer(int r, bool any, ENT_HEADER* object) {
  // With nothing taken, these answers fall through and end the run with their own code, as do the
  // caller's extra keywords.
  if ((r == REQ_DONE || r == REQ_EMPTY || (r == REQ_KEYWORD && inp_answer.chosen_id == kPsDone)) && count_ > 0)
    return 3;
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kPsBack && any) {
    step_back();
    return std::nullopt;
  }
  if (r == REQ_KEYWORD && (inp_answer.chosen_id == kPsSingle || inp_answer.chosen_id == kPsSeveral)) {
    several_ = inp_answer.chosen_id == kPsSeveral;
    return std::nullopt;
  }
  if (r != REQ_LABEL) return r;
  if (several_ && any) return take_several();
  if (!object) return std::nullopt;
  return take_one(object, any);
}

// The last curve taken leaves the profile, turned back the way it ran.
void ProfileRun::step_back() {
  ENT_HEADER* last = list_->last;
  lst_remove_in_slot(1, list_, last);
  last->links[1] = ENT_LINKS{};
  turn_back(last);
  obj_unhighlight_redraw(last);
  if (list_->count == 0) count_ = 0;
  else --count_;
}

// Each hole of a selection checked quietly: kept selected, or let go.
std::optional<int> ProfileRun::take_several() {
  // The list head is copied and the scene's own emptied. Each curve must leave the selection and
  // have its links cleared before the check, because profile_check links an accepted hole through
  // the same slot 1.
  ENT_LIST chosen = scene_state.scene_selection;
  lst_init(&scene_state.scene_selection);
  while (ENT_HEADER* e = chosen.first) {
    lst_remove_in_slot(1, &chosen, e);
    e->links[1] = ENT_LINKS{};
    std::uint16_t flags = 0;
    int region = 0;
    if (check(e, &flags, &region, 1)) {
      e->flags2 |= ENT2_SELECTED;
    } else {
      obj_unhighlight_redraw(e);
    }
  }
  if (cmd_check_break()) return 0;
  return std::nullopt;
}

std::optional<int> ProfileRun::take_one(ENT_HEADER* object, bool any) {
  std::uint16_t flags = 0;
  int region = 0;
  if (!check(object, &flags, &region, 0)) {
    obj_unhighlight_redraw(object);
    if (cmd_check_break()) return 0;
    return std::nullopt;
  }
  if (region) {
    // The region brings its holes: the profile is complete.
    lst_append_in_slot(1, list_, object);
    object->flags2 |= ENT2_SELECTED;
    obj_highlight(object);
    *planar_ = obj_plane_get(object, plane_, nullptr) == 1 ? 1 : 0;
    if (!*planar_) msg_show(12552, nullptr, 0);
    return *planar_ ? 3 : 0;
  }
  if (!any) {
    const int t = take_outer(object, flags);
    if (t == 3 || t == 0) return t;
  } else {
    object->flags2 |= ENT2_SELECTED;
    obj_highlight(object);
  }
  return std::nullopt;
}

// The outer contour: 3 done (no holes or an open curve), 1 go on, 0 failed.
int ProfileRun::take_outer(ENT_HEADER* c, std::uint16_t flags) {
  lst_append_in_slot(1, list_, c);
  c->flags2 |= ENT2_SELECTED;
  obj_highlight(c);
  const int frame = obj_plane_get(c, plane_, nullptr);
  // An open curve is a whole profile by itself, so obj_plane_get's answer is passed on unchanged
  // and count_ can stay 0.
  if (!(flags & 0x0010)) {
    *planar_ = frame;
    return 3;
  }
  count_ = 1;
  if (frame != 1) {
    msg_show(12552, nullptr, 0);
    return 0;
  }
  *planar_ = 1;
  // A polyline's normal comes from its placement, not from its turn: the
  // holes are judged by their winding about the same normal, so only the
  // signs have to be compared, whichever way it points.
  const D_POINT n{plane_[0], plane_[1], plane_[2]};
  outer_orientation_ = curve_orientation(c, &n);
  if (outer_orientation_ != 1 && outer_orientation_ != -1) return 0;
  return holes_ ? 1 : 3;
}

int ProfileRun::check(ENT_HEADER* c, std::uint16_t* flags, int* region, int silent) {
  const std::uint16_t was = c->flags2 & ENT2_REVERSED_PATH;
  const int ok =
      profile_check(flags, region, c, plane_, list_, &count_, holes_, open_ok_, outer_orientation_, silent);
  // profile_check does not report a turn, so the direction bit is compared before and after.
  // Without this record step_back and run() could not restore the curve.
  if ((c->flags2 & ENT2_REVERSED_PATH) != was) turned_.push_back(c);
  return ok;
}

void ProfileRun::turn_back(ENT_HEADER* c) {
  // A curve that was not turned is not found and keeps its direction.
  for (auto it = turned_.begin(); it != turned_.end(); ++it)
    if (*it == c) {
      c->flags2 ^= ENT2_REVERSED_PATH;
      turned_.erase(it);
      return;
    }
}

void ProfileRun::pick_types(bool first) {
  sel_reset_request();
  // The reset drops earlier types, so the set is rebuilt for each request. A single line or arc
  // cannot close, so both are offered only where the first curve may be open.
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_CIRCLE, OT_PATH, OT_SPLINE, OT_POLYLINE});
  if (first && open_ok_) bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_ARC});
  sel_req.root_finder = &sel_root_unselected;
}

}  // namespace

int profile_select_ex(int holes, int open_ok, ENT_LIST* list, int* planar, double plane[4],
                      const std::int32_t* extra1, const std::int32_t* extra2, const char* first_prompt,
                      const char* next_prompt) {
  if (holes && !next_prompt) {
    msg_show(13001, txt_res_field(kPsTexts, 5), 0);
    return 0;
  }
  std::vector<std::int32_t> options = merged_options(extra1, extra2);
  lst_init(list);
  *planar = 0;
  ProfileRun run(holes, open_ok, list, planar, plane, std::move(options), first_prompt, next_prompt);
  return run.run();
}

int profile_select(int holes, int open_ok, ENT_LIST* list, int* planar, double plane[4]) {
  // The run keeps only pointers to the prompts, so both strings must live until the call returns.
  const std::string first = prompt_of(holes ? 1 : 0, 3);
  const std::string next = prompt_of(2, 3);
  return profile_select_ex(holes, open_ok, list, planar, plane, nullptr, nullptr, first.c_str(), next.c_str());
}
