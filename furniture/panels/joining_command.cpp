#include "furniture/panels/joining_command.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/grips.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/templates.h"
#include "furniture/options/option_records.h"
#include "furniture/panels/corner_joints.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/panels/end_geometry.h"
#include "furniture/room/placement/furn_getters.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/rubber.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"

JOIN_STATE join_state;

void join_state_reset() { join_state = JOIN_STATE{}; }

namespace joining_work {

constexpr double kPi = std::numbers::pi;
constexpr int kPickPrompt = 29452;
constexpr int kRefused = 13001, kOwnTexts = 40000;
constexpr std::int32_t kDone = 17002;
constexpr int kMarkerSlot = 1;
constexpr double kDefaultStock = 6000;
// A second element this short or shorter is not built again.
constexpr double kLeastLength = 10;

// The placement moved by dx along its own x and dy along its own y.
MAT4 moved_along(const MAT4& place, double dx, double dy = 0) {
  MAT4 local;
  mat4_identity(&local);
  const D_POINT by{dx, dy, 0};
  mat4_translate(&local, &by);
  mat4_premultiply(&local, &place);
  return local;
}

// A bent join's move; the turn stays 0 while the bent trim refuses turning
// an element into a straight run.
MAT4 moved_by(const MAT4& place, const ElemMove& m) { return moved_along(place, -m.shift, -m.second_shift); }

double stock_length(const ElemDesc* d) {
  double stock = 0;
  return LongDescMaxLength(d, &stock) && stock > 0 ? stock : kDefaultStock;
}

double element_length(const ElemDesc& d) {
  switch (d.kind) {
    case ELEM_PANEL: return d.panel.sizes[0];
    case ELEM_PROFILE: return d.profile.length;
    case ELEM_BENT_PROFILE: return d.profile.arc[0] + d.profile.arc[1];
    case ELEM_BALUSTRADE: return d.rail.dims[RAIL_LENGTH];
    default: return 0;
  }
}

void refuse(int own_field) {
  msg_show(kRefused, txt_res_field(kOwnTexts, own_field), 0);
}

// ---- panels

// How far a panel grows at its start and at its end (negative: shrinks).
struct Extensions {
  double start = 0, end = 0;
};

double front_y(const ElemDesc& d) { return d.panel.sizes[2] > 0 ? d.panel.sizes[2] : 0; }

// The second panel's front edge in the first's frame.
int second_front(const ElemDesc& s, const MAT4* first_place, const MAT4* second_place, D_POINT* v, D_POINT* w) {
  MAT4 back;
  if (!mat4_invert(first_place, &back)) return 0;
  const D_POINT ends[2] = {{0, front_y(s), 0}, {s.panel.sizes[0], front_y(s), 0}};
  D_POINT* out[2] = {v, w};
  for (int i = 0; i < 2; ++i) {
    D_POINT world{};
    mat4_xform_point(second_place, &ends[i], &world);
    mat4_xform_point(&back, &world, out[i]);
  }
  return 1;
}

// In line: the first grows to meet the second, or takes it over whole while
// the stock length allows.
int panels_in_line(ElemDesc* f, ElemDesc* s, const D_POINT& v, const D_POINT& w, double stock, Extensions* fe) {
  const double fy = front_y(*f), length = f->panel.sizes[0];
  // Side by side or one above the other, not end to end: nothing to join.
  const double depth = f->panel.sizes[3] > 0 ? f->panel.sizes[1] - f->panel.sizes[3] : f->panel.sizes[1];
  double first = 0, thickness = 0;
  LongDescResolveCatalogue(f, &first, &thickness);
  if (std::fabs(v.y - fy) > std::max(depth, geo_tolerance) || std::fabs(v.z) > std::max(thickness, geo_tolerance))
    return refuse(0), 0;
  const D_POINT start{0, fy, v.z}, end{length, fy, v.z};
  const double d1 = vec3_distance(&end, &v), d2 = vec3_distance(&start, &w);
  if (d2 <= d1) {
    if (stock <= d1) {
      fe->start = -w.x;
    } else {
      s->panel.sizes[0] = 0;
      fe->start = -v.x;
      f->panel.sides[3] = s->panel.sides[3];
    }
  } else if (stock <= d2) {
    fe->end = v.x - length;
  } else {
    s->panel.sizes[0] = 0;
    fe->end = w.x - length;
    f->panel.sides[1] = s->panel.sides[1];
  }
  return 1;
}

// Wall panels butt without cut-outs; the first panel's section thickness
// (less its fourth size) is what the butting one stops short of.
void wall_panels_at_angle(const ElemDesc& f, double turn, const D_POINT& v, const D_POINT& w, Extensions* fe,
                          Extensions* se) {
  double first = 0, thickness = 0;
  LongDescResolveCatalogue(&f, &first, &thickness);
  const double d2 = f.panel.sizes[3] > 0 ? thickness - f.panel.sizes[3] : thickness;
  const double l1 = f.panel.sizes[0];
  if (std::fabs(turn) <= kPi / 2 + geo_angle_tolerance) {
    if (std::fabs(v.x) <= std::fabs(l1 - v.x)) {
      fe->start = -w.x;
      if (w.z <= v.z) {
        se->end = w.z - d2;
      } else {
        fe->start += d2;
        se->end = -w.z;
      }
    } else {
      fe->end = v.x - l1;
      se->start = w.z <= v.z ? d2 - v.z : v.z - d2;
    }
    return;
  }
  const D_POINT vs{v.x, v.z, 0}, ws{w.x, w.z, 0}, a0{0, front_y(f), 0}, a1{l1, front_y(f), 0};
  D_POINT x{};
  int meets[2] = {0, 0};
  if (!AxisEndsAtCorner(&vs, &x, &ws, &a0, &a1, meets)) return;
  const double run = vec3_distance(&ws, &vs);
  if (!meets[0]) {
    fe->end = x.x - l1;
    se->start = vec3_distance(&ws, &x) - run;
  } else {
    fe->start = -x.x;
    se->end = vec3_distance(&vs, &x) - run;
  }
}

// The extensions applied to a panel: the growing side is cut so that the
// panel stays within the stock length (a growth is cut at most to nothing,
// never turned into a shortening); its machining follows its start.
MAT4 panel_applied(ElemDesc* d, Extensions e, double stock, const MAT4& place) {
  double& length = d->panel.sizes[0];
  if (stock < length + e.start + e.end) {
    double& growing = e.start > 0 ? e.start : e.end;
    if (growing > 0) growing = std::max(0.0, growing - (length + e.start + e.end - stock));
  }
  length += e.start + e.end;
  ElemPanelShiftItems(d, 1, e.start);
  ElemPanelShiftItems(d, 0, e.end);
  return moved_along(place, -e.start);
}

int join_panels(std::int32_t option, ElemDesc* f, ElemDesc* s, const MAT4* fp, const MAT4* sp, JOIN_RESULT* out) {
  const double stock = stock_length(f);
  D_POINT v{}, w{};
  if (!second_front(*s, fp, sp, &v, &w)) return 0;
  // Wall panels stand with their width upwards: their plan lies in x and z.
  const double across = f->sub_kind == 2 ? w.z - v.z : w.y - v.y;
  const double turn = std::atan2(across, w.x - v.x);
  Extensions fe, se;
  if (std::fabs(turn) < geo_angle_tolerance) {
    if (!panels_in_line(f, s, v, w, stock, &fe)) return 0;
  } else if (f->sub_kind == 2) {
    wall_panels_at_angle(*f, turn, v, w, &fe, &se);
  } else {
    if (!EuroJoint(f, s, fp, sp, &fe.start, &se.start, option)) return 0;
  }
  out->first_place = panel_applied(f, fe, stock, *fp);
  out->second_place = panel_applied(s, se, stock, *sp);
  return 1;
}

// ---- balustrades: the straight joint with the rail as a profile whose
// only size is its width on the outer side.

ElemDesc rail_as_profile(const ElemDesc& d) {
  ElemDesc p;
  p.kind = ELEM_PROFILE;
  p.profile.length = d.rail.dims[RAIL_LENGTH];
  p.profile.start = d.rail.start;
  p.profile.finish = d.rail.finish;
  return p;
}

void rail_from_profile(const ElemDesc& p, ElemDesc* d) {
  d->rail.dims[RAIL_LENGTH] = p.profile.length;
  d->rail.start = p.profile.start;
  d->rail.finish = p.profile.finish;
}

int join_rails(ElemDesc* f, ElemDesc* s, const MAT4* fp, const MAT4* sp, double* f_shift, double* s_shift) {
  if (f->rail.run_form || s->rail.run_form) return 0;
  ElemDesc a = rail_as_profile(*f), b = rail_as_profile(*s);
  JoinSizes sizes;
  sizes.w1 = 0, sizes.w2 = f->rail.dims[RAIL_WIDTH];
  sizes.height = HUGE_VAL;  // balustrades join at any height
  sizes.stock = stock_length(f);
  if (!JoinStraightElemsSized(&a, &b, fp, sp, sizes, f_shift, s_shift, 0)) return 0;
  rail_from_profile(a, f);
  rail_from_profile(b, s);
  return 1;
}

// ---- the scene

ENT_HEADER* build_placed(ElemDesc* d, const MAT4& place, ENT_HEADER* old, int slot) {
  ENT_HEADER* made = ElemDescToObject(d);
  if (!made) return nullptr;
  obj_transform_tree(made, &place);
  SetElementAttributes(made, d);
  if (d->kind == ELEM_PANEL) EuroCutStore(slot, made);
  CopyPositionAndUnicID(old, made);
  made->layer = old->layer;
  made->colour = old->colour;
  return made;
}

void replace_both(ENT_HEADER* first, ENT_HEADER* second, ENT_HEADER* made_first, ENT_HEADER* made_second) {
  ENT_LIST& scene = scene_state.scene_objects;
  undo_begin_step(JOINING_COMMAND);
  for (ENT_HEADER* old : {first, second}) {
    obj_erase(old);
    lst_remove(&scene, old);
    undo_note_removed(old);
  }
  for (ENT_HEADER* made : {made_first, made_second}) {
    if (!made) continue;
    D_POINT lo{}, hi{};
    if (obj_extents(made, &lo, &hi)) scene_extents_add(&lo, &hi);
    lst_append_in_slot(0, &scene, made);
    obj_set_modified(made);
    undo_note_added(made);
    obj_draw_tree(made, 0);
  }
  undo_commit_step();
}

// Only whole objects of the scene list are replaced.
bool placed_element(const ENT_HEADER* e) { return e && !e->owner && (e->type == OT_GROUP || e->type == OT_BREP); }

int pick(const std::int32_t* options, ENT_HEADER** object) {
  int type = 0, picked = 0;
  *object = nullptr;
  // The filter lasts one prompt: set again for each.
  sel_set_pick_filter(&JoinHoverInfo);
  // Clicked and typed objects alike come through the root finder; the pick
  // highlights what it took.
  const int r = inp_pick_object(0, txt_res_field(kPickPrompt, 0), options, options, 0, PICK_HIGHLIGHT, nullptr,
                                &type, object, &picked);
  return r == REQ_LABEL && !*object ? 0 : r;
}

void mark(ENT_HEADER* e) {
  obj_highlight(e);
  // Also where nothing is drawn: the mark is what keeps it from a second pick.
  e->flags2 |= ENT2_MARKER;
}

}  // namespace joining_work

std::int32_t JoinOptionFor(int kind) {
  using namespace joining_work;
  if (kind != 0 && kind != 1 && kind != 5) return 0;
  const std::int32_t kept = kind == 5 ? join_state.kind5_option : join_state.panels_option;
  if (kept != JOIN_OPTION_UNSET) return kept;
  return JointDefaultOption(kind);
}

void JoinRememberOption(int kind, std::int32_t option) {
  if (kind == 0 || kind == 1) join_state.panels_option = option;
  else if (kind == 5) join_state.kind5_option = option;
}

std::int32_t JoinOptionMarks(int kind) {
  std::int32_t* list = join_state.options;
  keyword_set_checked_list(0, JOIN_OPTION_SIMPLE, JOIN_OPTION_RADIUS, JOIN_OPTION_FILLET, IDLIST_END);
  const bool known = kind == 0 || kind == 1 || kind == 5;
  for (std::int32_t id : {JOIN_OPTION_SIMPLE, JOIN_OPTION_RADIUS, JOIN_OPTION_FILLET})
    optlist_set_enabled(known, list, id);
  if (!known) return 0;
  const std::int32_t kept = JoinOptionFor(kind);
  std::int32_t checked = JOIN_OPTION_SIMPLE;
  if (kind == 5) {
    optlist_set_enabled(0, list, JOIN_OPTION_RADIUS);
    if (kept == JOIN_OPTION_FILLET) checked = kept;
  } else if (kept == JOIN_OPTION_RADIUS || kept == JOIN_OPTION_FILLET) {
    checked = kept;
  }
  keyword_set_checked(checked, 1);
  return checked;
}

int JoinHoverInfo(int x, int y, void* candidates, int kind) {
  auto* objects = static_cast<ENT_HEADER**>(candidates);
  if (objects && objects[0]) ElemHoverInfo(x, y, objects, 1, kind);
  return 1;
}

ENT_HEADER* JoinPickFilter(ENT_HEADER* picked) {
  if (!picked) return nullptr;
  ENT_HEADER* top = picked;
  while (top->owner) top = top->owner;
  if ((top->flags2 & ENT2_MARKER) || GetObjType(top) != 1) return nullptr;
  return join_state.kind_filter == -1 || GetLongsType(top) == join_state.kind_filter ? top : nullptr;
}

int JoinElemDescs(std::int32_t option, ElemDesc* first, ElemDesc* second, const MAT4* first_place,
                  const MAT4* second_place, JOIN_RESULT* out) {
  using namespace joining_work;
  const auto profile = [](int k) { return k == ELEM_PROFILE || k == ELEM_BENT_PROFILE; };
  const bool bent = (first->kind == ELEM_BENT_PROFILE || second->kind == ELEM_BENT_PROFILE) &&
                    profile(first->kind) && profile(second->kind);
  if (bent) {
    // A bent leg may also move across its x (a start leg running down).
    ElemMove fm, sm;
    if (!JoinBentElems(first, second, first_place, second_place, &fm, &sm)) return refuse(1), 0;
    out->first_place = moved_by(*first_place, fm);
    out->second_place = moved_by(*second_place, sm);
    out->second_kept = element_length(*second) > kLeastLength;
    return 1;
  }
  if (first->kind != second->kind) return refuse(1), 0;
  double f_shift = 0, s_shift = 0;
  switch (first->kind) {
    case ELEM_PANEL:
      if (!join_panels(option, first, second, first_place, second_place, out)) return 0;
      break;
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE:
    case ELEM_BALUSTRADE: {
      const int joined = first->kind == ELEM_BALUSTRADE
                             ? join_rails(first, second, first_place, second_place, &f_shift, &s_shift)
                             : JoinStraightElems(first, second, first_place, second_place, &f_shift, &s_shift, option);
      if (!joined) return refuse(1), 0;
      out->first_place = moved_along(*first_place, -f_shift);
      out->second_place = moved_along(*second_place, -s_shift);
      break;
    }
    default:
      return 0;
  }
  out->second_kept = element_length(*second) > kLeastLength;
  return 1;
}

int JoinElems(std::int32_t option, ENT_HEADER* first, ENT_HEADER* second) {
  using namespace joining_work;
  if (!placed_element(first) || !placed_element(second) || first == second) return 0;
  ElemDesc a, b;
  int r = 0;
  if (ElemDescFromObject(first, &a, 0) && ElemDescFromObject(second, &b, 0)) {
    if (a.kind == ELEM_PANEL) EuroCutLoad(first, second);
    JOIN_RESULT where;
    if (JoinElemDescs(option, &a, &b, ent_data_as<MAT4>(first), ent_data_as<MAT4>(second), &where)) {
      ENT_HEADER* made_first = build_placed(&a, where.first_place, first, 0);
      ENT_HEADER* made_second = where.second_kept ? build_placed(&b, where.second_place, second, 1) : nullptr;
      if (made_first && (made_second || !where.second_kept)) {
        replace_both(first, second, made_first, made_second);
        r = 3;
      } else {
        for (ENT_HEADER* e : {made_first, made_second})
          if (e) obj_destroy(e, nullptr);
      }
    }
  }
  ElemDescFree(&a);
  ElemDescFree(&b);
  return r;
}

int LongsJoiningCommand() {
  using namespace joining_work;
  join_state.kind_filter = -1;
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  sel_reset_request();
  sel_req.allowed_types = OMOD_TYPESET{};
  bitset_add_list(&sel_req.allowed_types, {omod_table.none, OT_BREP, OT_GROUP});
  sel_req.root_finder = &JoinPickFilter;
  ENT_HEADER* first = nullptr;
  int r = pick(nullptr, &first);
  if (r != REQ_LABEL) {
    sel_request_restore(&saved);
    return r;
  }
  mark(first);
  const int kind = GetLongsType(first);
  join_state.kind_filter = kind;
  std::int32_t option = JoinOptionMarks(kind);
  ENT_HEADER* second = nullptr;
  for (;;) {
    r = pick(join_state.options, &second);
    // "Done" ends the command without a joint.
    if (r != REQ_KEYWORD || inp_answer.chosen_id == kDone) break;
    JoinRememberOption(kind, inp_answer.chosen_id);
    option = JoinOptionMarks(kind);
  }
  obj_unhighlight_redraw(first);
  sel_request_restore(&saved);
  join_state.kind_filter = -1;
  if (r != REQ_LABEL) return r;
  obj_unhighlight_redraw(second);
  // Back to the plain point marker before the scene changes.
  inp_marker_redraw(kMarkerSlot);
  return JoinElems(option, first, second);
}

void joining_command_install() { cmd_set_handler(JOINING_COMMAND, &LongsJoiningCommand); }
