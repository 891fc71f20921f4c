/*
 * Edits a spline in a working SPLINE record, as control points or as fit points. spl_enter_points
 * adds points one by one and spl_edit_menu runs the keyword actions; both make their record
 * current in spl_edit_state and put the former one back on leaving. Actions take the picked index
 * from sel[0], mark a change in sel[6] and return 3 to go on, while 0 ends the edit.
 * spl_edit_object takes an object out of the scene, runs the menu on its record and stores a new
 * object if sel[6] is set; otherwise it cancels the undo step.
 */
#include "ui/editors/spl_edit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/nurbs_knots.h"
#include "geom/curves/spline_edit.h"
#include "geom/curves/spline_restructure.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/path_joints.h"
#include "geom/model/scene_state.h"
#include "input/path_end_pick.h"
#include "input/select/sel_list.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/editors/spl_checks.h"
#include "ui/editors/spl_pick.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"

namespace {

// Keywords.
constexpr std::int32_t KW_UNDO_POINT = 17007, KW_EDIT = 17200, KW_CLOSE = 17512, KW_CONNECT = 17528,
                       KW_START = 17532, KW_MOVE = 17529, KW_WEIGHT = 17317, KW_ADD = 17534, KW_INSERT = 17531,
                       KW_DELETE = 17530, KW_KNOT = 17692, KW_KNOT_REMOVE = 17715, KW_TANGENT = 17539,
                       KW_OPEN = 17535, KW_DEGREE = 17316, KW_FIX = 17536, KW_FREE = 17537, KW_OFF = 17032;
// Prompts and messages.
constexpr int TX_MENU = 16342, TX_ENTER = 15734, TX_NO_ROOM = 16098, TX_TOO_FEW = 16099, TX_PICK_SPLINE = 15750,
              TX_MOVE_PICK = 15774, TX_MOVE_TO = 15775, TX_WEIGHT_PICK = 5295, TX_WEIGHT = 5294, TX_ADD_END = 15748,
              TX_INSERT_PICK = 15776, TX_INSERT_AT = 15777, TX_DELETE_PICK = 15778, TX_KNOT_PICK = 15836,
              TX_TANGENT_PICK = 15770, TX_TANGENT = 15771, TX_OPEN_PICK = 15779, TX_DEGREE = 15749,
              TX_CONNECT = 16060;
constexpr int MSG_NO_POINT = 13212, MSG_OUT_OF_RANGE = 13211, MSG_NO_RECORD = 13012;
// The edit-option words the operations read.
constexpr std::int16_t OPT_JOINED = 0x0001, OPT_ADDING = 0x0040, OPT_TANGENT = 0x0080;
constexpr std::uint32_t PICK_FLAGS = REQ_F_POINT | REQ_F_NUMBER | REQ_F_KEYWORD | REQ_F_NO_BLOCK;
// KEEP_FLAGS2 drops the bits 0x1018 of the old object's flags. CLOSED_FLAG2 is one of them, so it
// has to be set again from the edited curve.
constexpr std::uint16_t KEEP_FLAGS2 = 0xefe7, CLOSED_FLAG2 = 0x0010;
constexpr int kMarkerStyleCurve = 1, kMarkerStyleStart = 4, kMarkerSize = 7;

SPL_EDIT_STATE& st() { return spl_edit_state; }
// This flag decides which arrays the edits work on: ctrl with ctrl_count when it is set,
// fit_points with fit_count when it is clear.
bool ctrl_form(const SPLINE* s) { return (s->flags & SPL_RATIONAL) != 0; }
bool closed(const SPLINE* s) { return (s->flags & SPL_CLOSED) != 0; }

// Callers pass c_str() of the returned temporary straight into a call. It lives until that call is
// over, so the pointer must not be kept longer.
std::string text(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}
void say(int id) { msg_show(id, nullptr, 0); }

D_POINT answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }
D_POINT cart(const HPOINT& h) {
  D_POINT p;
  hpoint_to_point(&h, &p, nullptr);
  return p;
}
// An empty record gives the origin, which is no point of the curve; callers that care test the
// count as well.
D_POINT last_point(const SPLINE* s) {
  if (ctrl_form(s)) return s->ctrl_count > 0 ? cart(s->ctrl[s->ctrl_count - 1]) : D_POINT{0, 0, 0};
  return s->fit_count > 0 ? s->fit_points[s->fit_count - 1] : D_POINT{0, 0, 0};
}

// A list entry, negated when disabled.
std::int32_t on(std::int32_t id, bool enabled) { return enabled ? id : -id; }

void redraw(const SPLINE* s) {
  st().sel[2] = 0;
  spl_show(s);
}

// Takes the last point off: the counts lowered and the curve built again.
int remove_last(SPLINE* s) {
  if (ctrl_form(s)) {
    if (s->ctrl_count < 1) return 0;
    --s->ctrl_count;
    // One control point fewer means one knot fewer, which keeps the two counts in step for the
    // rebuild.
    if (s->knot_count > 0) --s->knot_count;
    s->fit_count = std::min(s->fit_count, s->ctrl_count);
  } else {
    if (s->fit_count < 1) return 0;
    --s->fit_count;
    // A tangent given at the removed point goes with it, so that tangent_count still equals the
    // number of given marks.
    if (s->tangents[s->fit_count].given) {
      s->tangents[s->fit_count].given = 0;
      --s->tangent_count;
    }
  }
  return spline_rebuild(s, 1);
}

// A failed operation: its message; 0 when a break is pending, else 1 to ask again.
int failed() {
  spline_error_message(SPL_ERR_EDIT);
  return cmd_check_break() ? 0 : 1;
}

// The point picked from the answer of a pick prompt (a pointed position).
int pick_at_answer(const SPLINE* s, int* index) {
  const D_POINT p = answer_point();
  std::int16_t sx = 0, sy = 0;
  // The answer is a model point, but the pick functions compare on the screen, so it is projected
  // first.
  view_project_point(&p, &sx, &sy);
  return ctrl_form(s) ? spl_pick_control_point(sx, sy, s, index) : spl_pick_fit_point(sx, sy, s, index);
}

// ---- the keywords of the menu ----

int do_degree(SPLINE* s) {
  std::int16_t d = s->degree;
  const int r = req_ask_short(0, nullptr, nullptr, &d, text(TX_DEGREE).c_str(), &spl_degree_check);
  if (r != 3) return r;
  // The same degree typed again skips the rebuild but still counts as a change in sel[6].
  if (d == s->degree) {
    st().sel[6] = 1;
    return 3;
  }
  if (!spline_set_degree(s, d)) return 0;
  st().sel[6] = 1;
  redraw(s);
  return 3;
}

int do_weight(SPLINE* s, const std::int32_t* list) {
  const int r = spl_pick_point(text(TX_WEIGHT_PICK).c_str(), list, 0);
  if (r != 3) return r;
  const int i = st().sel[0];
  // A pick that is no control point index goes back to the menu before ctrl is read with it.
  if (i < 0 || i >= s->ctrl_count) return 3;
  double w = s->ctrl[i].w;
  const std::uint8_t colours[2] = {15, 15};
  const D_POINT p = cart(s->ctrl[i]);
  view_mark_point_all(-1, &p, 5, kMarkerSize, colours);
  const double old = w;
  const int a = req_ask_double(0, nullptr, nullptr, &w, text(TX_WEIGHT).c_str(), &surf_weight_check);
  if (a != 3) return a;
  // An unchanged weight leaves sel[6] alone, so looking at a weight and confirming it does not by
  // itself cause a new object to be stored.
  if (w != old && spline_set_weight(s, i, w)) {
    st().sel[6] = 1;
    redraw(s);
  }
  return 3;
}

// Asks where point i goes, dragging it; the point and its fit point come
// back on an empty answer or a refusal.
int drag_point(SPLINE* s, int i, const char* prompt) {
  const bool ctrl = ctrl_form(s);
  const HPOINT saved_ctrl = ctrl ? s->ctrl[i] : HPOINT{};
  const D_POINT saved_fit = i < s->fit_count ? s->fit_points[i] : D_POINT{};
  // Puts the saved point back and recomputes the curve. In a closed curve the first and last
  // entries are the same point, so both are written: with 6 control points, restoring index 0 also
  // writes index 5.
  const auto restore = [&]() {
    if (ctrl) {
      s->ctrl[i] = saved_ctrl;
      if (closed(s) && (i == 0 || i == s->ctrl_count - 1)) s->ctrl[i == 0 ? s->ctrl_count - 1 : 0] = saved_ctrl;
      spline_solve(s, SPLK_OPEN);
    } else if (i < s->fit_count) {
      s->fit_points[i] = saved_fit;
      if (closed(s) && (i == 0 || i == s->fit_count - 1)) s->fit_points[i == 0 ? s->fit_count - 1 : 0] = saved_fit;
      spline_rebuild(s, 1);
    }
  };
  for (;;) {
    // sel[0] and sel[1] tell spl_drag_preview what to drag, and it changes the record itself while
    // the cursor moves. That is why the original point is saved before the prompt.
    st().sel[0] = static_cast<std::int16_t>(i);
    st().sel[1] = 1;
    const D_POINT from = ctrl ? cart(saved_ctrl) : saved_fit;
    inp_set_last_point(&from);
    const int r = inp_get_point(0, 1, nullptr, nullptr, prompt, &spl_drag_preview);
    if (r != 3) {
      restore();
      // An empty answer becomes 3, so do_move goes on to the next pick instead of leaving.
      return r == REQ_EMPTY ? 3 : r;
    }
    // The drag moved the point already; it goes to the answer from where it was.
    restore();
    const D_POINT to = answer_point();
    if (spline_move_point(s, i, &to)) {
      inp_set_last_point(&to);
      st().sel[6] = 1;
      redraw(s);
      return 3;
    }
    // The refused move is taken back before the next prompt, so the new drag starts from the saved
    // point again.
    restore();
    if (!failed()) return 0;
  }
}

// Moves one point after another until the pick prompt ends with something other than a point. That
// result goes to spl_edit_menu, which shows the menu again on an empty answer or carries out a
// keyword.
int do_move(SPLINE* s, const std::int32_t* list) {
  for (;;) {
    const int r = spl_pick_point(text(TX_MOVE_PICK).c_str(), list, 0);
    if (r != 3) return r;
    const int a = drag_point(s, st().sel[0], text(TX_MOVE_TO).c_str());
    if (a != 3) return a;
  }
}

int do_add(SPLINE* s, const std::int32_t* list) {
  s->options = OPT_ADDING;
  const int r = spl_pick_point(text(TX_ADD_END).c_str(), list, 0);
  if (r != 3) return r;
  // Points are appended at the tail, so when the first point is picked the curve is reversed to
  // make that end the last. Any other index goes on from the present last point.
  if (st().sel[0] == 0 && (!spline_reverse(s) || !spline_rebuild(s, 1))) return 0;
  // The menu's keywords end the adding and are dispatched.
  for (;;) {
    const int n = ctrl_form(s) ? s->ctrl_count : s->fit_count;
    const D_POINT from = last_point(s);
    // A copy of the last point is appended as a temporary point for the cursor to drag. Its index
    // is the old count n, which the drag and spline_move_point both use.
    if (!nurbs_append_point(s, &from, n)) return 0;
    st().sel[0] = static_cast<std::int16_t>(n);
    st().sel[1] = 1;
    inp_set_last_point(&from);
    const int a = inp_get_point(0, 1, list, list, text(TX_ENTER).c_str(), &spl_drag_preview);
    if (a != 3) {
      // No point was given, so the temporary copy is removed before the answer goes on. Otherwise
      // a doubled end point would stay in the curve, and a following keyword would work on it.
      remove_last(s);
      redraw(s);
      return a == REQ_EMPTY ? 3 : a;
    }
    const D_POINT to = answer_point();
    if (!spline_move_point(s, n, &to)) {
      // The next turn appends a fresh temporary point, so the refused one must go first.
      remove_last(s);
      if (!failed()) return 0;
      continue;
    }
    inp_set_last_point(&to);
    st().sel[6] = 1;
    redraw(s);
  }
}

int do_insert(SPLINE* s, const std::int32_t* list) {
  for (;;) {
    // Room is made before the prompts, so the user does not enter a point that has no slot. The
    // test repeats in each turn because each insertion uses one up.
    const bool full = ctrl_form(s) ? s->ctrl_count >= s->ctrl_cap : s->fit_count >= s->fit_cap;
    if (full && !spline_grow(s, SPL_GROW_STEP)) {
      say(TX_NO_ROOM);
      return 3;
    }
    const int r = spl_pick_point(text(TX_INSERT_PICK).c_str(), list, 1);
    if (r != 3) return r;
    const int a = inp_get_point(0, 0, nullptr, nullptr, text(TX_INSERT_AT).c_str(), nullptr);
    if (a != 3) return a == REQ_EMPTY ? 3 : a;
    const D_POINT p = answer_point();
    // The new point goes after the picked one: typing 2 gives sel[0] = 1, and the point is
    // inserted at index 2, between the second and the third.
    if (spline_insert_point(s, st().sel[0] + 1, &p)) {
      inp_set_last_point(&p);
      st().sel[6] = 1;
      redraw(s);
    } else if (!failed()) {
      return 0;
    }
  }
}

int do_delete(SPLINE* s, const std::int32_t* list) {
  for (;;) {
    // Deleting must leave at least degree + 1 points. A cubic with 5 points passes (4 < 5) and
    // keeps 4; with 4 points it is refused. The test is inside the loop because each deletion
    // lowers the count.
    if (!(s->degree + 1 < (ctrl_form(s) ? s->ctrl_count : s->fit_count))) {
      say(TX_TOO_FEW);
      return 3;
    }
    const int r = spl_pick_point(text(TX_DELETE_PICK).c_str(), list, 0);
    if (r != 3) return r;
    if (spline_delete_point(s, st().sel[0])) {
      st().sel[6] = 1;
      redraw(s);
    } else if (!failed()) {
      return 0;
    }
  }
}

int do_knot(SPLINE* s, const std::int32_t* list) {
  const int r = spl_pick_point(text(TX_KNOT_PICK).c_str(), list, 0);
  if (r != 3) return r;
  // After a refusal the message has been shown; the menu comes back unless a break is pending,
  // which ends the edit.
  if (!spline_knot_at_point(s, st().sel[0])) return failed() ? 3 : 0;
  st().sel[6] = 1;
  redraw(s);
  return 3;
}

// The interior knot of multiplicity above 1 nearest the parameter; NaN when none.
double multiple_knot_near(const SPLINE* s, double t) {
  double best = std::nan(""), gap = 1e300;
  const int p = s->degree;
  // The loop skips the degree + 1 knots at either end, which repeat by construction. With degree 3
  // and 10 knots just the indices 4 and 5 are looked at.
  for (int i = p + 1; i < s->knot_count - p - 1; ++i) {
    int m = 0;
    // The count includes the knot itself, so a simple knot gives 1 and a double one 2. Equality is
    // within geo_angle_tolerance.
    for (int k = 0; k < s->knot_count; ++k) m += std::fabs(s->knots[k] - s->knots[i]) <= geo_angle_tolerance ? 1 : 0;
    if (m > 1 && std::fabs(s->knots[i] - t) < gap) {
      gap = std::fabs(s->knots[i] - t);
      best = s->knots[i];
    }
  }
  return best;
}

int do_knot_remove(SPLINE* s, const std::int32_t* list) {
  // Each turn marks the multiple knots anew, and the loop ends by itself when none is left.
  while (s->ctrl_count > 0 && spl_mark_multiple_knots(s) > 0) {
    const int r = spl_pick_point(text(TX_KNOT_PICK).c_str(), list, 0);
    if (r != 3) return r;
    const int i = st().sel[0];
    // The user picks a control point, not a knot, so its parameter is used to find the nearest
    // multiple knot. The clamp keeps the index inside params.
    const double u = multiple_knot_near(s, s->params[std::clamp(i, 0, s->ctrl_count - 1)]);
    if (std::isnan(u)) continue;
    const int removed = nurbs_knot_remove(s->knots, s->ctrl, s->params, &s->ctrl_count, s->knot_count, s->degree, u, 1);
    // nurbs_knot_remove gets ctrl_count by address but knot_count by value, so the knot count has
    // to be lowered here before the curve is solved.
    s->knot_count = static_cast<std::int16_t>(s->knot_count - removed);
    if (removed > 0) {
      spline_solve(s, SPLK_OPEN);
      st().sel[6] = 1;
    } else if (!failed()) {
      return 0;
    }
    redraw(s);
  }
  return 3;
}

int do_tangent(SPLINE* s, const std::int32_t* list) {
  for (;;) {
    const int r = spl_pick_point(text(TX_TANGENT_PICK).c_str(), list, 0);
    if (r != 3) return r;
    const int i = st().sel[0];
    if (i < 0 || i >= s->fit_count) continue;
    s->options = OPT_TANGENT;
    // The preview may change both the tangent and the count of given tangents, so the two are
    // saved and restored together.
    const SPLINE_TANGENT saved = s->tangents[i];
    const std::int16_t saved_count = s->tangent_count;
    double d[3];
    // The last argument asks for the first derivative rather than the position. It is marked from
    // the fit point at a tenth of its length: (10, 0, 0) is drawn one unit long.
    curve_point_at(s, s->params[i], d, 1);
    const D_POINT t = {d[0], d[1], d[2]};
    const D_POINT f = s->fit_points[i], tip = {f.x + 0.1 * t.x, f.y + 0.1 * t.y, f.z + 0.1 * t.z};
    view_mark_segment_all(-1, &f, &tip, SPL_PREVIEW_COLOUR);
    st().sel[0] = static_cast<std::int16_t>(i);
    // 0 here, where the point drags set 1: the same preview function serves both and needs to tell
    // a tangent from a point.
    st().sel[1] = 0;
    const std::int32_t options[] = {on(KW_OFF, saved.given != 0), IDLIST_END};
    const int a = inp_point_option_prompt(REQ_F_NO_BLOCK, options, options, nullptr, text(TX_TANGENT).c_str(),
                                          &spl_drag_preview);
    // The drag set tangents on its way: the saved one stands until the answer.
    s->tangents[i] = saved;
    s->tangent_count = saved_count;
    if (a == 3) {
      const D_POINT v = answer_point();
      // Tangents are drawn at a tenth of their length, and the factor 10 undoes that: an answer of
      // (1, 0, 0) is passed on as (10, 0, 0).
      const D_POINT ten = {v.x * 10, v.y * 10, v.z * 10};
      if (spline_set_tangent(s, i, &ten)) {
        st().sel[6] = 1;
      } else {
        spline_rebuild(s, 1);
        if (cmd_check_break()) return 0;
      }
    } else if (a == REQ_KEYWORD && inp_answer.chosen_id == KW_OFF) {
      s->options &= static_cast<std::int16_t>(~OPT_TANGENT);
      spline_clear_tangent(s, i);
      st().sel[6] = 1;
    } else if (a == REQ_EMPTY) {
      spline_clear_tangent(s, i);
    } else {
      // Another keyword or an ending answer leaves the tangent as it was. The rebuild removes what
      // the drag did to the curve before the result goes to the menu.
      spline_rebuild(s, 1);
      return a;
    }
    redraw(s);
  }
}

int do_open(SPLINE* s, const std::int32_t* list) {
  const int r = spl_pick_point(text(TX_OPEN_PICK).c_str(), list, 0);
  if (r != 3) return r;
  if (!spline_open(s, st().sel[0])) return failed() ? 3 : 0;
  st().sel[6] = 1;
  redraw(s);
  return 3;
}

// The control-point form: the interpolated control points stand as they are.
int to_control_form(SPLINE* s) {
  if (ctrl_form(s)) return 3;
  s->flags |= SPL_RATIONAL;
  // Tangents belong to fit points, so none may stay behind once the record is in control-point
  // form.
  for (int k = 0; k < s->tangent_cap; ++k) s->tangents[k] = SPLINE_TANGENT{};
  s->tangent_count = 0;
  if (!spline_reserve(s, s->ctrl_count, s->ctrl_count, 0, s->ctrl_count)) return 0;
  // The parameters that came from the fit points no longer apply, so uniform ones are set before
  // the curve is solved with its control points.
  spline_params_uniform(s->ctrl_count - 1, s->degree, nullptr, s->params, nullptr);
  if (!spline_solve(s, SPLK_OPEN)) return 0;
  st().sel[6] = 1;
  redraw(s);
  return 3;
}

// The fit-point form through the display points; an open curve keeps its end tangents.
int to_fit_form(SPLINE* s) {
  if (!ctrl_form(s)) return 3;
  double d0[3], d1[3];
  // The end derivatives must be read while the record still is the control-point curve; once the
  // flag is cleared and the arrays are reserved again they could not be taken from it.
  curve_point_at(s, 0, d0, 1);
  curve_point_at(s, 1, d1, 1);
  s->flags &= ~SPL_RATIONAL;
  if (!spline_reserve(s, 0, 0, 0, s->fit_cap)) return 0;
  for (int k = 0; k < s->tangent_cap; ++k) s->tangents[k] = SPLINE_TANGENT{};
  s->tangent_count = 0;
  // Two fit points are needed so that the end tangents land on different entries. A closed curve
  // has no free ends and gets none.
  if (!closed(s) && s->fit_count >= 2) {
    s->tangents[0] = {{d0[0], d0[1], d0[2]}, 1};
    s->tangents[s->fit_count - 1] = {{d1[0], d1[1], d1[2]}, 1};
    s->tangent_count = 2;
  }
  if (!spline_rebuild(s, 1)) return 0;
  st().sel[6] = 1;
  redraw(s);
  return 3;
}

// The menu list of the record as it is.
std::vector<std::int32_t> menu_list(const SPLINE* s) {
  const bool ctrl = ctrl_form(s), cl = closed(s);
  const int n = ctrl ? s->ctrl_count : s->fit_count;
  // The conditions follow the tests in the actions. An open cubic fit curve with 4 points can be
  // closed (3 < 4) but offers no deletion (4 < 4 fails); with 5 points it offers both. The form
  // decides whether KW_FREE or KW_FIX is listed.
  return {KW_DONE,
          KW_MOVE,
          on(KW_WEIGHT, ctrl),
          on(KW_ADD, !cl),
          on(KW_INSERT, n >= 2),
          on(KW_DELETE, s->degree + 1 < n),
          on(KW_KNOT, ctrl),
          on(KW_KNOT_REMOVE, ctrl),
          on(KW_TANGENT, !ctrl),
          cl ? KW_OPEN : on(KW_CLOSE, s->degree < n),
          on(KW_DEGREE, ctrl),
          ctrl ? KW_FREE : KW_FIX,
          IDLIST_END};
}

// One keyword of the menu: 3 to show the menu again, other results end it.
int menu_action(SPLINE* s, std::int32_t id, const std::int32_t* list) {
  switch (id) {
    case KW_DEGREE: return do_degree(s);
    case KW_WEIGHT: return do_weight(s, list);
    case KW_MOVE: return do_move(s, list);
    case KW_ADD: return do_add(s, list);
    case KW_INSERT: return do_insert(s, list);
    case KW_DELETE: return do_delete(s, list);
    case KW_KNOT: return do_knot(s, list);
    case KW_KNOT_REMOVE: return do_knot_remove(s, list);
    case KW_TANGENT: return do_tangent(s, list);
    case KW_CLOSE:
      s->options = OPT_ADDING;
      if (spline_close(s)) {
        st().sel[6] = 1;
        redraw(s);
      }
      return 3;
    case KW_OPEN: return do_open(s, list);
    case KW_FIX: return to_control_form(s);
    case KW_FREE: return to_fit_form(s);
    default: return 3;
  }
}

// The join of entry keyword 17528: the curve goes on to a picked object's end.
int join_object(SPLINE* s) {
  s->options |= OPT_JOINED;
  OMOD_TYPESET types{};
  bitset_add(&types, omod_table.none);
  for (int t : {OT_LINE, OT_CIRCLE, OT_ARC, OT_SPLINE, OT_POLYLINE}) bitset_add(&types, t);
  ENT_HEADER* picked = nullptr;
  const int r = inp_pick_object_filtered(&types, 0, text(TX_CONNECT).c_str(), nullptr, &picked);
  if (r != 3 || !picked) return r;
  // Returning 1 brings the entry prompt back, since spl_enter_points ends on 0 alone.
  if (!path_end_pair_pick(ent_data(picked), picked->type, inp_answer.screen_x, inp_answer.screen_y)) return 1;
  st().join[0] = path_end_pair.near_end;
  st().join[1] = path_end_pair.near_guide;
  const D_POINT e = st().join[0], d = st().join[1];
  const D_POINT last = last_point(s);
  const int n = ctrl_form(s) ? s->ctrl_count : s->fit_count;
  // When the curve already ends on the picked end within geo_tolerance no point is appended, which
  // avoids a doubled point. The count is tested first because last_point gives the origin for an
  // empty record.
  const bool apart = n == 0 || !vec3_equal_tol(&last, &e, geo_tolerance);
  if (ctrl_form(s)) {
    // The guide goes in before the end point, so the last leg of the control polygon runs from
    // guide to end. The fit form gets the same direction as a tangent at its last point, e - d.
    if (apart && (!nurbs_append_point(s, &d, n) || !nurbs_append_point(s, &e, n + 1))) return 0;
  } else {
    if (apart && !nurbs_append_point(s, &e, n)) return 0;
    const D_POINT t = {e.x - d.x, e.y - d.y, e.z - d.z};
    if (!spline_set_tangent(s, s->fit_count - 1, &t)) return 0;
  }
  inp_set_last_point(&e);
  st().sel[3] = 0;
  st().sel[6] = 1;
  // Swapped only now, as the steps above need the end first. From here on join[0] holds the guide
  // and join[1] the end.
  std::swap(st().join[0], st().join[1]);
  st().sel[4] = 1;
  redraw(s);
  return 3;
}

}  // namespace

// Picks a point of the current record by pointing or by its number, leaving the zero-based index
// in sel[0] and returning 3. A miss or a number out of range shows a message and asks again; other
// answers, such as keywords, are returned to the caller.
int spl_pick_point(const char* prompt, const std::int32_t* options, int insertion) {
  SPLINE* s = st().rec;
  if (!s) return 0;
  for (;;) {
    const int r = req_ask(options, options, prompt, PICK_FLAGS);
    if (r == REQ_POINT || r == 3) {
      int index = -1;
      if (pick_at_answer(s, &index)) {
        st().sel[0] = static_cast<std::int16_t>(index);
        return 3;
      }
      say(MSG_NO_POINT);
    } else if (r == REQ_INTEGER || r == REQ_REAL) {
      const long n = std::lround(req_answer_number());
      // An insertion goes after the chosen point, so the last number is not accepted there: with 5
      // points 1 to 4 are valid, otherwise 1 to 5. A typed 2.4 is rounded to 2 first.
      const int count = (ctrl_form(s) ? s->ctrl_count : s->fit_count) - (insertion ? 1 : 0);
      if (n >= 1 && n <= count) {
        st().sel[0] = static_cast<std::int16_t>(n - 1);
        return 3;
      }
      say(MSG_OUT_OF_RANGE);
    } else {
      return r;
    }
    if (cmd_check_break()) return 0;
  }
}

// Draws the markers, polygon, curve and tangents of a record. Each drawing step returns whether to
// go on, and a 0 skips the rest and is returned. sel[2] is 0 during the drawing and 1 afterwards,
// also when it was stopped.
int spl_show(const SPLINE* s) {
  st().sel[2] = 0;
  if (!s) return 1;
  const std::uint8_t colours[2] = {SPL_PREVIEW_COLOUR, SPL_PREVIEW_COLOUR};
  SPLINE* saved = st().rec;
  // The spl_preview functions take no record as argument, so the one to draw is made current for
  // the time of the call and the former one restored below.
  st().rec = const_cast<SPLINE*>(s);
  int go = 1;
  if (ctrl_form(s)) {
    for (int k = 0; k < s->ctrl_count && go; ++k) {
      // In a closed curve the last control point repeats the first, so it would be marked twice.
      if (closed(s) && k == s->ctrl_count - 1) break;
      const D_POINT p = cart(s->ctrl[k]);
      go = view_mark_point_all(-1, &p, kMarkerStyleCurve, kMarkerSize, colours);
    }
    if (go) go = spl_preview_polygon(0, -1, s->ctrl_count - 1);
  }
  if (go && s->fit_count > 0 && !closed(s))
    go = view_mark_point_all(-1, &s->fit_points[0], kMarkerStyleStart, kMarkerSize, colours);
  if (go) go = spl_preview_fit_range(-1, 0, s->fit_count - 1);
  for (int k = 0; go && !ctrl_form(s) && k < s->fit_count; ++k) {
    if (!s->tangents[k].given) continue;
    const D_POINT f = s->fit_points[k], v = s->tangents[k].v;
    const D_POINT tip = {f.x + 0.1 * v.x, f.y + 0.1 * v.y, f.z + 0.1 * v.z};
    go = view_mark_segment_all(-1, &f, &tip, SPL_PREVIEW_COLOUR);
  }
  st().rec = saved;
  st().sel[2] = 1;
  return go;
}

// Marks each distinct interior knot of multiplicity 2 or more at its place on the curve and
// returns how many there are; do_knot_remove uses the number as its loop condition.
int spl_mark_multiple_knots(const SPLINE* s) {
  const std::uint8_t colours[2] = {SPL_PREVIEW_COLOUR, SPL_PREVIEW_COLOUR};
  const int p = s->degree;
  int marked = 0;
  // Comparisons with NaN are false, so the first knot is not taken for a repeat. After that, last
  // skips the equal neighbours and a triple knot is marked once.
  double last = std::nan("");
  for (int i = p + 1; i < s->knot_count - p - 1; ++i) {
    const double u = s->knots[i];
    if (std::fabs(u - last) <= geo_angle_tolerance) continue;
    int m = 0;
    for (int k = 0; k < s->knot_count; ++k) m += std::fabs(s->knots[k] - u) <= geo_angle_tolerance ? 1 : 0;
    last = u;
    if (m < 2) continue;
    double xyz[3];
    curve_point_at(s, u, xyz, 0);
    const D_POINT at = {xyz[0], xyz[1], xyz[2]};
    view_mark_point_all(-1, &at, kMarkerStyleStart, kMarkerSize, colours);
    ++marked;
  }
  return marked;
}

int spl_edit_menu(SPLINE* s) {
  SPLINE* outer = st().rec;
  st().rec = s;
  int result = REQ_DONE;
  for (bool go = true; go;) {
    const std::vector<std::int32_t> list = menu_list(s);
    int r = req_ask(list.data(), list.data(), text(TX_MENU).c_str(), REQ_F_KEYWORD);
    // A sub-action that ends on a keyword hands that keyword over.
    while (r == REQ_KEYWORD && inp_answer.chosen_id != KW_DONE) {
      // The list is built again because an action may have changed the form, the count or the
      // closing; the one shown first could offer choices that no longer hold.
      const std::vector<std::int32_t> now = menu_list(s);
      r = menu_action(s, inp_answer.chosen_id, now.data());
      // An empty answer inside an action brings the menu back; the finishing
      // answer there leaves the menu as 17002 does.
      if (r == REQ_EMPTY) r = 3;
    }
    if (r == 3) continue;
    // Leaving by KW_DONE or by an empty answer at the menu itself both count as finished. Other
    // results, 0 among them, go to the caller unchanged.
    result = r == REQ_KEYWORD || r == REQ_EMPTY ? REQ_DONE : r;
    go = false;
  }
  st().rec = outer;
  return result;
}

int spl_enter_points(SPLINE* s) {
  SPLINE* outer = st().rec;
  st().rec = s;
  const auto leave = [&](int r) {
    st().rec = outer;
    return r;
  };
  for (;;) {
    const bool ctrl = ctrl_form(s);
    int count = ctrl ? s->ctrl_count : s->fit_count;
    const int cap = ctrl ? s->ctrl_cap : s->fit_cap;
    // With the arrays full and no growth possible, no point prompt is shown, just finishing,
    // taking back a point or editing. Taking one back frees a slot and entry goes on.
    if (count >= cap && !spline_grow(s, SPL_GROW_STEP)) {
      const std::int32_t limited[] = {KW_DONE, KW_UNDO_POINT, KW_EDIT, IDLIST_END};
      const int r = req_ask(limited, limited, text(TX_NO_ROOM).c_str(), REQ_F_KEYWORD);
      if (r == REQ_KEYWORD && inp_answer.chosen_id == KW_UNDO_POINT && count > 1) {
        remove_last(s);
        continue;
      }
      if (r == REQ_KEYWORD && inp_answer.chosen_id == KW_EDIT) return leave(spl_edit_menu(s) == 0 ? 0 : st().sel[6] ? 3 : 2);
      return leave(r);
    }
    // A curve needs more points than its degree, so a cubic can be finished or closed from the
    // fourth point on.
    const bool enough = s->degree < count;
    const std::int32_t list[] = {on(KW_DONE, enough), on(KW_UNDO_POINT, count > 1), on(KW_CLOSE, enough),
                                 on(KW_CONNECT, enough || count >= 1), on(KW_START, count > 1), on(KW_EDIT, enough),
                                 IDLIST_END};
    // The rubber point: a temporary last point that the cursor drags.
    const bool rubber = count > 0;
    if (rubber) {
      const D_POINT from = last_point(s);
      if (!nurbs_append_point(s, &from, count)) return leave(0);
      inp_set_last_point(&from);
    }
    st().sel[0] = static_cast<std::int16_t>(count);
    st().sel[1] = 1;
    const int r = inp_get_point(0, 0, list, list, text(TX_ENTER).c_str(), rubber ? &spl_drag_preview : nullptr);
    if (r == 3) {
      const D_POINT p = answer_point();
      // Accepting moves the temporary point to its final place, so nothing more is appended. The
      // very first point has no temporary one and is appended at index 0.
      const int ok = rubber ? spline_move_point(s, count, &p) : nurbs_append_point(s, &p, 0);
      if (ok) {
        inp_set_last_point(&p);
        st().sel[3] = 0;
        st().sel[6] = 1;
        redraw(s);
        continue;
      }
      if (rubber) remove_last(s);
      if (!failed()) return leave(0);
      continue;
    }
    // The temporary point must be gone before any keyword acts; closing, reversing or joining
    // would otherwise take it for an entered point.
    if (rubber) remove_last(s);
    if (r == REQ_DONE) return leave(st().sel[6] ? 3 : REQ_DONE);
    if (r != REQ_KEYWORD) return leave(r);
    // Read again, since the keywords below need the count as it stands now.
    count = ctrl_form(s) ? s->ctrl_count : s->fit_count;
    switch (inp_answer.chosen_id) {
      case KW_UNDO_POINT:
        if (count > 1) remove_last(s);
        {
          const D_POINT back = last_point(s);
          inp_set_last_point(&back);
        }
        redraw(s);
        continue;
      case KW_EDIT: {
        const int e = spl_edit_menu(s);
        return leave(e == REQ_DONE ? (st().sel[6] ? 3 : 2) : e);
      }
      case KW_CLOSE:
        s->options = OPT_ADDING;
        if (spline_close(s)) {
          st().sel[6] = 1;
          // A closed curve has no end to add to, so entry does not resume and the edit menu takes
          // over.
          const int e = spl_edit_menu(s);
          return leave(e == REQ_DONE ? 3 : e);
        }
        continue;
      case KW_START:
        // Reversing makes the former start the last point, so that entry continues from there.
        if (spline_reverse(s)) {
          spline_rebuild(s, 1);
          const D_POINT back = last_point(s);
          inp_set_last_point(&back);
          redraw(s);
        }
        continue;
      case KW_CONNECT: {
        const int j = join_object(s);
        if (j == 0) return leave(0);
        continue;
      }
      case KW_DONE: return leave(st().sel[6] ? 3 : REQ_DONE);
      default: continue;
    }
  }
}

namespace {
// The new curve's plane sets its flat mark; flat and free of self-crossings,
// open or closed, it is one chain, as profile picks ask of a curve.
void mark_contour(ENT_HEADER* e) {
  obj_plane_get(e, nullptr, nullptr);
  // The order matters: CURVE_FLAT is read after obj_plane_get has had its chance to set it.
  if ((e->flags2 & CURVE_FLAT) && cntr_from_curves(e, nullptr) == 1)
    e->flags2 = static_cast<std::uint16_t>(e->flags2 | CURVE_SIMPLE);
}
}  // namespace

// Expects an undo step already begun and closes it on each path: committed when a new object is
// stored, cancelled otherwise. Returns 3 when stored, 0 on a failure, or the menu's own result,
// such as REQ_DONE with nothing changed.
int spl_edit_object(ENT_HEADER* object) {
  if (!object || object->type != OT_SPLINE) {
    undo_cancel_step();
    return 0;
  }
  obj_unhighlight_redraw(object);
  const SPLINE_DATA* data = ent_data_as<SPLINE_DATA>(object);
  SPLINE s{};
  st().sel[5] = object->colour;
  st().sel[6] = 0;
  st().sel[4] = 0;
  // Capacity is raised ahead to 2 * point_count + 35, limited to half of SPL_MAX_COUNT. With 10
  // points the target is 55 if the limit allows, so a ctrl_cap of 10 grows by 45; a capacity
  // already above the target grows by 0.
  if (!spline_from_object_data(data, &s) ||
      !spline_grow(&s, std::max(0, std::min(2 * data->point_count + 35, SPL_MAX_COUNT / 2) - s.ctrl_cap))) {
    say(MSG_NO_RECORD);
    spline_free(&s);
    undo_cancel_step();
    return 0;
  }
  // The old object leaves the scene before the preview is drawn in its place. Its removal is noted
  // in the undo step, which is committed together with the addition of the new object.
  lst_remove_in_slot(0, &scene_state.scene_objects, object);
  undo_note_removed(object);
  st().sel[3] = 0;
  SPLINE* outer = st().rec;
  st().rec = &s;
  redraw(&s);
  const int r = spl_edit_menu(&s);
  st().rec = outer;
  int result = r;
  // Just a finished menu with a change marked leads to a new object; an unchanged curve falls
  // through to the cancelled step.
  if (r == REQ_DONE && st().sel[6]) {
    SPLINE_DATA made{};
    ENT_HEADER* e = nullptr;
    if (spline_to_object_data(&s, &made)) {
      if (!closed(&s) && !st().sel[4]) path_end_pair_set(OT_SPLINE, &made, 0);
      e = ent_create_like(object, OT_SPLINE, &made);
    }
    if (e) {
      e->flags2 = static_cast<std::uint16_t>((object->flags2 & KEEP_FLAGS2) | (closed(&s) ? CLOSED_FLAG2 : 0));
      // Comes before the object is added to the scene, so that it enters with its contour flag
      // settled.
      mark_contour(e);
      obj_add_to_scene(e);
      undo_note_added(e);
      undo_commit_step();
      obj_store_output(e);
      result = 3;
    } else {
      // No object was created from the data, so it is freed here.
      spline_data_free(&made);
      result = 0;
    }
  }
  if (result != 3) {
    st().sel[2] = 0;
    undo_cancel_step();
  }
  spline_free(&s);
  return result;
}

int spl_editor_install() {
  return omod_add_cell_provider(
      [] { return omod_set_cell(omod_ops.omod_op_edit, OT_SPLINE, omod_cell(&spl_edit_object)); });
}

int spl_pick_and_edit() {
  OMOD_TYPESET types{};
  bitset_add(&types, omod_table.none);
  bitset_add(&types, OT_SPLINE);
  ENT_HEADER* picked = nullptr;
  const int r = inp_pick_object_filtered(&types, 0, text(TX_PICK_SPLINE).c_str(), nullptr, &picked);
  if (r != 3) return r;
  while (picked && picked->owner) picked = picked->owner;
  // The loop above climbs to the outermost owner, so a spline inside another object is refused
  // here unless that owner is itself a spline.
  if (!picked || picked->type != OT_SPLINE) return 0;
  // Begun after the checks, because spl_edit_object is what closes the step; an earlier return
  // would leave it open.
  undo_begin_step(SPL_EDIT_UNDO_CODE);
  return spl_edit_object(picked);
}
