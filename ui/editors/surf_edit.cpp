/*
 * Runs the interactive edit of a surface's control net, from the keyword menus down to the rubber
 * lines of a drag. surf_edit_menu attaches the builder to surf_edit_state and loops; dispatch
 * sends a keyword to an action or a submenu, and a submenu returns the keywords it does not own.
 * The actions pick a point or line into sel[0] and sel[7], call a surf_net operation and record
 * success through changed_and_shown. Result 3 means carry on, while 0 ends the menu. Drags alter
 * the builder itself, so the move actions save the net and restore it before the final move.
 */
#include "ui/editors/surf_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/spline.h"
#include "geom/surface/surf_net.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_revolve.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/draw/draw.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/view_pick.h"
#include "ui/editors/spl_checks.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"

// Shared by the menus, the picks and the drag preview. In sel, [0] and [7] hold the picked first
// and second index, [1] the drag kind (1 a point, 2 a line), [2] whether the net is shown, [6]
// whether anything changed, and [8] or [9] the row or column shown alone in display mode 4.
SURF_EDIT_STATE surf_edit_state;

namespace {

constexpr std::int32_t KW_POINTS = 17538, KW_LINES = 17699, KW_DEGREE = 17316, KW_CLOSE = 17512, KW_OPEN = 17535,
                       KW_POLE = 17694, KW_WHOLE = 17695, KW_ONE = 17714, KW_ADD_U = 17436, KW_ADD_V = 17437,
                       KW_MOVE = 17529, KW_REFINE = 17692, KW_WEIGHT = 17317, KW_DELETE = 17530, KW_INSERT = 17534;
constexpr int TX_MENU = 16342, TX_POINT_MENU = 16101, TX_DEGREE_PICK = 15841, TX_DEGREE = 15749,
              TX_CLOSE_PICK = 15842, TX_OPEN_PICK = 15779, TX_POLE_PICK = 15844, TX_ONE_PICK = 15845,
              TX_REFINE_PICK = 15836, TX_MOVE_PICK = 15774, TX_MOVE_TO = 15775, TX_WEIGHT_PICK = 5295,
              TX_WEIGHT = 5294, TX_ROW_MOVE_PICK = 15837, TX_DELETE_PICK = 15845, TX_ROW_REFINE_PICK = 15840,
              TX_INSERT_LINE = 15776, TX_INSERT_POINT = 15843, TX_SAMPLES = 5983;
constexpr int MSG_NOTHING = 13212, MSG_OUT_OF_RANGE = 13211;
constexpr std::uint32_t POINT_FLAGS = REQ_F_POINT | REQ_F_NUMBER | REQ_F_KEYWORD | REQ_F_NO_BLOCK;
constexpr int kMarkerStyle = 1, kMarkerSize = 7;

SURF_EDIT_STATE& st() { return surf_edit_state; }
SURF_BUILDER* bld() { return surf_edit_state.builder; }

// Gives an empty string in place of a null text. Callers pass c_str() of the returned temporary,
// which lives only to the end of that call expression, so the pointer must not be kept.
std::string text(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}
void say(int id) { msg_show(id, nullptr, 0); }

const HPOINT* hp(const SURF_BUILDER* b, int i, int j) {
  // The points lie row after row, nu to a row: with nu = 5, point (2, 3) is entry 2 + 3 * 5 = 17.
  // The indices are not checked here.
  return static_cast<const HPOINT*>(barr_at(&b->ctrl, i + j * b->nu));
}
HPOINT* hp(SURF_BUILDER* b, int i, int j) { return static_cast<HPOINT*>(barr_at(&b->ctrl, i + j * b->nu)); }
D_POINT cart(const SURF_BUILDER* b, int i, int j) {
  D_POINT p;
  hpoint_to_point(hp(b, i, j), &p, nullptr);
  return p;
}
D_POINT answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

struct Scr {
  float x, y;
};
Scr scr(const D_POINT& p) {
  std::int16_t sx = 0, sy = 0;
  view_project_point(&p, &sx, &sy);
  return {static_cast<float>(sx), static_cast<float>(sy)};
}

void square(std::int16_t sx, std::int16_t sy, float low[2], float high[2]) {
  const float h = static_cast<float>(std::max<int>(1, view_coords_state.pick_size)) / 2;
  low[0] = sx - h;
  low[1] = sy - h;
  high[0] = sx + h;
  high[1] = sy + h;
}

bool hits(const float low[2], const float high[2], const Scr& a, const Scr& b) {
  const float pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y};
  return rectf_clip_segment(low, high, pa, pb) != 0;
}

// A net segment: its ends and whether it runs along a row.
struct Seg {
  int i0, j0, i1, j1;
  bool along_row;
};

// The segments in the order the picks test them.
std::vector<Seg> segments(const SURF_BUILDER* b) {
  std::vector<Seg> out;
  const int a = b->nu, c = b->nv;
  // With one line on display only its own segments can be picked, so the pointer never catches a
  // part of the net that is not drawn.
  if (st().display_mode == 4) {
    if (st().sel[8] > 0) {
      for (int i = 1; i < a; ++i) out.push_back({i - 1, st().sel[8], i, st().sel[8], true});
    } else if (st().sel[9] > 0) {
      for (int j = 1; j < c; ++j) out.push_back({st().sel[9], j - 1, st().sel[9], j, false});
    }
    return out;
  }
  // The picks take the first hit, so this order decides where segments meet. A 2 by 2 net gives
  // (0,0)-(0,1), (0,0)-(1,0), (1,0)-(1,1), (0,1)-(1,1).
  for (int j = 0; j < c; ++j) {
    if (j + 1 < c) out.push_back({0, j, 0, j + 1, false});
    for (int k = 1; k < a; ++k) {
      out.push_back({k - 1, j, k, j, true});
      if (j + 1 < c) out.push_back({k, j, k, j + 1, false});
    }
  }
  return out;
}

int draw(const D_POINT& a, const D_POINT& b, int colour) { return view_mark_segment_all(-1, &a, &b, colour); }

void changed_and_shown() {
  // surf_edit_menu reads this flag at the end to report a change. An operation that skips this
  // function would leave its edit unreported.
  st().sel[6] = 1;
  surf_hide_net();
  surf_show_net();
}

// The closure keywords as the builder's closure allows them.
std::int32_t close_entry(const SURF_BUILDER* b) {
  // A net closed in one direction only keeps both keywords usable, since it can still be closed in
  // the other and opened in this one.
  const bool both = (b->flags & SURF_CLOSED_FIRST) && (b->flags & SURF_CLOSED_SECOND);
  return both ? -KW_CLOSE : KW_CLOSE;
}
std::int32_t open_entry(const SURF_BUILDER* b) {
  const bool none = !(b->flags & SURF_CLOSED_FIRST) && !(b->flags & SURF_CLOSED_SECOND);
  return none ? -KW_OPEN : KW_OPEN;
}
// The low bit stands for the whole net: mode 1 offers KW_ONE, mode 4 offers KW_WHOLE.
std::int32_t display_entry() { return (st().display_mode & 1) ? KW_ONE : KW_WHOLE; }

std::vector<std::int32_t> main_list(const SURF_BUILDER* b) {
  // Requests receive only data(), so the vector must outlive the call and IDLIST_END must stay
  // last.
  return {KW_DONE,  KW_POINTS, KW_LINES, KW_DEGREE, close_entry(b), open_entry(b), KW_POLE, display_entry(),
          KW_ADD_U, KW_ADD_V,  IDLIST_END};
}
std::vector<std::int32_t> point_list(const SURF_BUILDER* b) {
  // The submenu's own keyword is negated, as it is already open; row_list does the same with
  // KW_LINES.
  return {KW_DONE,   -KW_POINTS, KW_MOVE,        KW_REFINE,     KW_WEIGHT, KW_LINES,
          KW_DEGREE, close_entry(b), open_entry(b), KW_POLE, display_entry(), IDLIST_END};
}
std::vector<std::int32_t> row_list(const SURF_BUILDER* b) {
  return {KW_DONE,  KW_POINTS, -KW_LINES, KW_MOVE,        KW_INSERT,     KW_DELETE, KW_WEIGHT,
          KW_REFINE, KW_DEGREE, close_entry(b), open_entry(b), KW_POLE, display_entry(), IDLIST_END};
}

// A failed operation: the surface error; 0 when a break is pending.
int failed(int code) {
  surf_error_message(code);
  return cmd_check_break() ? 0 : 1;
}

// ---- the point submenu's actions ----

int move_point() {
  // The outer loop picks a point, the inner one asks for its new place again after a refused move.
  // An empty answer returns to picking; a keyword or another result leaves the action.
  SURF_BUILDER* b = bld();
  const std::vector<std::int32_t> list = point_list(b);
  for (;;) {
    const int r = surf_pick_point(list.data(), text(TX_MOVE_PICK).c_str());
    if (r != 3) return r;
    const int i = st().sel[0], j = st().sel[7];
    // The net as it was: a refused or cancelled drag puts it back exactly.
    std::vector<HPOINT> saved;
    for (std::int32_t k = 0; k < b->ctrl.count; ++k) saved.push_back(*static_cast<const HPOINT*>(barr_at(&b->ctrl, k)));
    const auto restore = [&]() {
      // Counts on the net having as many points as when it was saved. That holds for a drag, which
      // only moves points; an operation adding points in between would index past the end of
      // saved.
      for (std::int32_t k = 0; k < b->ctrl.count; ++k) barr_set(&b->ctrl, k, &saved[static_cast<std::size_t>(k)]);
    };
    for (;;) {
      const D_POINT from = cart(b, i, j);
      inp_set_last_point(&from);
      st().sel[1] = 1;
      const int a = inp_get_point(0, 1, nullptr, nullptr, text(TX_MOVE_TO).c_str(), &surf_net_drag_preview);
      // Must come before the answer is looked at: the preview has already moved the point in the
      // builder, and the final move has to start from the saved net.
      restore();
      if (a != 3) {
        // The points were written back one by one, so the builder is refreshed after them when no
        // further move follows.
        surf_builder_refresh(b);
        if (a == REQ_EMPTY) break;
        return a;
      }
      const D_POINT to = answer_point();
      if (surf_net_move_point(b, i, j, &to)) {
        inp_set_last_point(&to);
        changed_and_shown();
        break;
      }
      if (!failed(6)) return 0;
    }
  }
}

int point_weight() {
  SURF_BUILDER* b = bld();
  const std::vector<std::int32_t> list = point_list(b);
  const int r = surf_pick_point(list.data(), text(TX_WEIGHT_PICK).c_str());
  if (r != 3) return r;
  const int i = st().sel[0], j = st().sel[7];
  const std::uint8_t colours[2] = {15, 15};
  const D_POINT p = cart(b, i, j);
  view_mark_point_all(-1, &p, 5, kMarkerSize, colours);
  double w = hp(b, i, j)->w;
  const double old = w;
  const int a = req_ask_double(0, nullptr, nullptr, &w, text(TX_WEIGHT).c_str(), &surf_weight_check);
  if (a != 3) return a;
  // Accepting the offered weight must not count as a change, or the menu would report an edit that
  // never took place.
  if (w != old && surf_net_set_weight(w, b, i, j)) changed_and_shown();
  return 3;
}

int point_refine() {
  SURF_BUILDER* b = bld();
  const std::vector<std::int32_t> list = point_list(b);
  for (;;) {
    // Goes on until the pick gives something other than 3. A refused refinement is only reported,
    // and the next point is asked for unless a break is pending.
    const int r = surf_pick_point(list.data(), text(TX_REFINE_PICK).c_str());
    if (r != 3) return r;
    st().sel[1] = 1;
    if (surf_net_refine_point(b, st().sel[0], st().sel[7])) {
      changed_and_shown();
    } else {
      spline_error_message(SPL_ERR_EDIT);
      if (cmd_check_break()) return 0;
    }
  }
}

// ---- the row-and-column submenu's actions ----

int line_weight() {
  SURF_BUILDER* b = bld();
  const std::vector<std::int32_t> list = row_list(b);
  D_POINT at{};
  const int r = surf_pick_row(list.data(), text(TX_WEIGHT_PICK).c_str(), &at);
  if (r != 3) return r;
  const int i = st().sel[0], j = st().sel[7];
  // A picked line keeps its own index, and the index running along it comes back negative, so a
  // negative j means column i.
  const bool column = j < 0;
  const int count = column ? b->nv : b->nu;
  std::vector<double> weights;
  for (int k = 0; k < count; ++k) weights.push_back(column ? hp(b, i, k)->w : hp(b, k, j)->w);
  // The middle weight is offered as the default, index 2 for a line of five points.
  double w = weights[weights.size() / 2];
  const double old = w;
  const int a = req_ask_double(0, nullptr, nullptr, &w, text(TX_WEIGHT).c_str(), &surf_weight_check);
  if (a != 3) return a;
  // Answering with the offered weight leaves the line alone even where its other weights differ:
  // weights 1, 2, 1 offer 2, and 2 changes nothing.
  if (w == old) return 3;
  if (surf_net_set_line_weight(b, i, j, w)) {
    changed_and_shown();
    return 3;
  }
  // Every weight back, each point at its own position.
  for (int k = 0; k < count; ++k) {
    // The position is read before the weight is rewritten, because the conversion back needs both.
    HPOINT* h = column ? hp(b, i, k) : hp(b, k, j);
    D_POINT p;
    hpoint_to_point(h, &p, nullptr);
    hpoint_from_point(h, &p, weights[static_cast<std::size_t>(k)]);
  }
  return 3;
}

int move_line() {
  SURF_BUILDER* b = bld();
  const std::vector<std::int32_t> list = row_list(b);
  D_POINT at{};
  const int r = surf_pick_row(list.data(), text(TX_ROW_MOVE_PICK).c_str(), &at);
  if (r != 3) return r;
  std::vector<HPOINT> saved;
  for (std::int32_t k = 0; k < b->ctrl.count; ++k) saved.push_back(*static_cast<const HPOINT*>(barr_at(&b->ctrl, k)));
  const int i = st().sel[0], j = st().sel[7];
  // The negative index is minus half the count, so its absolute value names the middle point of
  // the line: row 2 with nu = 6 arrives as (-3, 2) and is dragged by point (3, 2).
  const D_POINT base = cart(b, std::abs(i), std::abs(j));
  inp_set_last_point(&base);
  st().sel[1] = 2;
  const int a = inp_get_point(0, 1, nullptr, nullptr, text(TX_MOVE_TO).c_str(), &surf_net_drag_preview);
  // Undoes the steps of the preview before anything else; otherwise the final offset would be
  // added to a line that has already moved.
  for (std::int32_t k = 0; k < b->ctrl.count; ++k) barr_set(&b->ctrl, k, &saved[static_cast<std::size_t>(k)]);
  if (a != 3) {
    surf_builder_refresh(b);
    return a == REQ_EMPTY ? 3 : a;
  }
  const D_POINT to = answer_point();
  D_POINT d = {to.x - base.x, to.y - base.y, to.z - base.z};
  const double dist = std::sqrt(vec3_dot(&d, &d));
  // The move is split into a length and a unit direction: an offset of (3, 4, 0) gives 5 and (0.6,
  // 0.8, 0). A zero offset has no direction, so it is skipped and not counted as a change.
  if (dist > 0) {
    vec3_normalize(&d);
    if (surf_net_move_line(b, i, j, dist, &d)) changed_and_shown();
  }
  inp_set_last_point(&to);
  return 3;
}

// Picks a row or column in a loop and runs the operation on it.
template <typename Op>
int line_loop(int prompt, int code, Op op) {
  SURF_BUILDER* b = bld();
  for (;;) {
    const std::vector<std::int32_t> list = row_list(b);
    D_POINT at{};
    const int r = surf_pick_row(list.data(), text(prompt).c_str(), &at);
    if (r != 3) return r;
    // The operation gets the signed pair as picked and has to tell a row from a column by the sign
    // itself.
    if (op(b, st().sel[0], st().sel[7], at)) {
      changed_and_shown();
    } else if (!failed(code)) {
      return 0;
    }
  }
}

int line_insert() {
  SURF_BUILDER* b = bld();
  for (;;) {
    std::vector<std::int32_t> list = row_list(b);
    D_POINT at{};
    int r = surf_pick_row(list.data(), text(TX_INSERT_LINE).c_str(), &at);
    if (r != 3) return r;
    const int i = st().sel[0], j = st().sel[7];
    r = inp_get_point(0, 1, list.data(), list.data(), text(TX_INSERT_POINT).c_str(), nullptr);
    if (r != 3) return r == REQ_EMPTY ? 3 : r;
    const D_POINT p = answer_point();
    // Where the point falls on the picked line: the net segment nearest it.
    const bool column = j < 0;
    const int line = column ? i : j, n = column ? b->nv : b->nu;
    // Index of the far end of the nearest segment, so it starts at 1 and never names point 0.
    int second = 1;
    double best = 1e300;
    for (int k = 1; k < n; ++k) {
      const D_POINT a = column ? cart(b, line, k - 1) : cart(b, k - 1, line);
      const D_POINT c = column ? cart(b, line, k) : cart(b, k, line);
      // For line points at x = 0, 10 and 20 and a click at (13, 1), the distances are about 3.16
      // and 1, so second becomes 2, the segment from point 1 to point 2. A tie keeps the earlier
      // segment.
      const double d = vec3_segment_distance(&p, &a, &c);
      if (d < best) best = d, second = k;
    }
    inp_set_last_point(&p);
    if (surf_net_insert_at(b, column ? 0 : 1, second, second, line, &p)) {
      changed_and_shown();
    } else if (!failed(6)) {
      return 0;
    }
  }
}

// ---- the main menu's actions ----

int change_degree() {
  SURF_BUILDER* b = bld();
  for (;;) {
    const std::vector<std::int32_t> list = main_list(b);
    const int r = surf_pick_point(list.data(), text(TX_DEGREE_PICK).c_str());
    if (r != 3) return r;
    const int direction = st().sel[0] < 0 ? 1 : 0;
    std::int16_t d = direction == 1 ? b->du : b->dv;
    const std::int16_t old = d;
    const int a = req_ask_short(0, nullptr, nullptr, &d, text(TX_DEGREE).c_str(), &spl_degree_check);
    if (a != 3) return a;
    // Accepting the current degree is the way out of the loop with 3; a new degree is applied and
    // the pick starts over.
    if (d == old) return 3;
    // A refusal here ends the whole edit with 0, unlike the line loops, which report it and ask
    // again.
    if (!surf_net_set_degree(b, direction, d)) {
      surf_hide_net();
      surf_show_net();
      return 0;
    }
    changed_and_shown();
  }
}

int ask_samples(int which) {
  SURF_BUILDER* b = bld();
  std::int16_t* count = which == 0 ? &b->u_density : &b->v_density;
  const char* field = txt_res_field(TX_SAMPLES, which);
  // Asks again after each number, so it takes an empty answer to return to the menu with 3.
  for (;;) {
    std::int16_t v = *count;
    const int r = req_ask_short(0, nullptr, nullptr, &v, field ? field : "", &chk_non_negative);
    if (r != 3) return r == REQ_EMPTY ? 3 : r;
    // The comparison has to come before the store below, or it could never see a difference.
    if (v != *count) st().sel[6] = 1;
    *count = v;
  }
}

// A picked row closes the second direction, a column the first.
int close_loop() {
  SURF_BUILDER* b = bld();
  for (;;) {
    // Built anew each round, because closing a direction can change which closure keywords are
    // negated.
    const std::vector<std::int32_t> list = main_list(b);
    D_POINT at{};
    const int r = surf_pick_row(list.data(), text(TX_CLOSE_PICK).c_str(), &at);
    if (r != 3) return r;
    // The sign of sel[0] alone carries the choice: negative for a picked row, zero or more for a
    // column.
    if (surf_net_close(b, st().sel[0])) {
      changed_and_shown();
    } else if (cmd_check_break()) {
      return 0;
    }
  }
}

int open_loop() {
  SURF_BUILDER* b = bld();
  for (;;) {
    const std::vector<std::int32_t> list = main_list(b);
    D_POINT at{};
    const int r = surf_pick_row(list.data(), text(TX_OPEN_PICK).c_str(), &at);
    if (r != 3) return r;
    const int i = st().sel[0], j = st().sel[7];
    // A picked row opens the second direction at it, a column the first.
    const int ok = i < 0 ? surf_net_open(b, 0, j + 1) : surf_net_open(b, 1, i + 1);
    if (ok) {
      changed_and_shown();
    } else if (cmd_check_break()) {
      return 0;
    }
  }
}

int pole_loop() {
  SURF_BUILDER* b = bld();
  for (;;) {
    const std::vector<std::int32_t> list = main_list(b);
    const int r = surf_pick_point(list.data(), text(TX_POLE_PICK).c_str());
    if (r != 3) return r;
    // As with the degree, a refusal redraws the net and ends the edit with 0 instead of asking for
    // another point.
    if (!surf_net_make_pole(b, st().sel[0], st().sel[7])) {
      surf_hide_net();
      surf_show_net();
      return 0;
    }
    changed_and_shown();
  }
}

int show_one() {
  SURF_BUILDER* b = bld();
  const std::vector<std::int32_t> list = main_list(b);
  D_POINT at{};
  const int r = surf_pick_row(list.data(), text(TX_ONE_PICK).c_str(), &at);
  if (r != 3) return r;
  // Both are cleared first so that at most one is set afterwards; the readers test sel[8] before
  // sel[9], and a leftover row would hide the new column.
  st().sel[8] = st().sel[9] = 0;
  if (st().sel[7] < 0)
    st().sel[9] = static_cast<std::int16_t>(std::abs(st().sel[0]));
  else if (st().sel[0] < 0)
    st().sel[8] = static_cast<std::int16_t>(std::abs(st().sel[7]));
  // Set only after the pick, which still has to search the display as it was. Mode 4 has the low
  // bit clear, so the whole-net branches are passed over.
  st().display_mode = 4;
  surf_hide_net();
  surf_show_net();
  return 3;
}

// One keyword of any list; 3 to ask again, other results end the menu.
int dispatch(std::int32_t id) {
  switch (id) {
    case KW_DEGREE: return change_degree();
    case KW_ADD_U: return ask_samples(0);
    case KW_ADD_V: return ask_samples(1);
    case KW_CLOSE: return close_loop();
    case KW_OPEN: return open_loop();
    case KW_POINTS: return surf_edit_point_menu();
    case KW_LINES: return surf_edit_row_menu();
    case KW_POLE: return pole_loop();
    case KW_WHOLE:
      // sel[8] and sel[9] may keep their old values, since they are read only while the low bit is
      // clear.
      st().display_mode = 1;
      surf_hide_net();
      surf_show_net();
      return 3;
    case KW_ONE: return show_one();
    default: return 3;
  }
}

// A submenu: its own keywords here, any other keyword back to the caller.
template <typename Lists, typename Own>
int submenu(std::int16_t id, int prompt, Lists lists, Own own) {
  // The previous value is put back at the end. The drag preview reads submenu to tell a point drag
  // from a line drag at a closed seam.
  const std::int16_t outer = st().submenu;
  st().submenu = id;
  int r = 0;
  for (;;) {
    const std::vector<std::int32_t> list = lists(bld());
    r = req_ask(list.data(), list.data(), text(prompt).c_str(), REQ_F_KEYWORD);
    // An action's own prompts accept the menu's keywords too, so it can return with a new one
    // chosen; that one is run directly, without showing the menu in between.
    while (r == REQ_KEYWORD) {
      const int a = own(inp_answer.chosen_id);
      // r is still REQ_KEYWORD and inp_answer still holds the id, which is what surf_edit_menu
      // needs to dispatch it. This relies on no action returning a negative result of its own.
      if (a < 0) break;  // not its own: the caller's keyword
      r = a == REQ_EMPTY ? 3 : a;
    }
    if (r == 3) continue;
    break;
  }
  st().submenu = outer;
  return r;
}

}  // namespace

int surf_net_pick_point(std::int16_t sx, std::int16_t sy, const SURF_BUILDER* b, int* i, int* j, int* second) {
  float low[2], high[2];
  square(sx, sy, low, high);
  for (const Seg& s : segments(b)) {
    const Scr a = scr(cart(b, s.i0, s.j0)), c = scr(cart(b, s.i1, s.j1));
    if (!hits(low, high, a, c)) continue;
    // Equal distances give the first end. second receives the far end's index along the segment,
    // whichever end was nearer: (2,3)-(3,3) gives 3.
    const bool second_nearer = std::hypot(c.x - sx, c.y - sy) < std::hypot(a.x - sx, a.y - sy);
    *i = second_nearer ? s.i1 : s.i0;
    *j = second_nearer ? s.j1 : s.j0;
    *second = s.along_row ? s.i1 : s.j1;
    return 1;
  }
  return 0;
}

int surf_net_pick_row(std::int16_t sx, std::int16_t sy, const SURF_BUILDER* b, int* i, int* j) {
  // With one line on display there is nothing to choose between, so it is taken wherever the click
  // fell.
  if (st().display_mode == 4) {
    if (st().sel[8] > 0) {
      *i = -(b->nu / 2);
      *j = st().sel[8];
      return 1;
    }
    if (st().sel[9] > 0) {
      *i = st().sel[9];
      *j = -(b->nv / 2);
      return 1;
    }
  }
  float low[2], high[2];
  square(sx, sy, low, high);
  for (const Seg& s : segments(b)) {
    const Scr a = scr(cart(b, s.i0, s.j0)), c = scr(cart(b, s.i1, s.j1));
    if (!hits(low, high, a, c)) continue;
    // The line's own index stays as it is and the other becomes minus half its count: with nu = 6
    // and nv = 5, row 2 gives (-3, 2) and column 4 gives (4, -2). The sign can mark the kind only
    // with two or more points each way, as 1 / 2 is 0.
    if (s.along_row) {
      *i = -(b->nu / 2);
      *j = s.j0;
    } else {
      *i = s.i0;
      *j = -(b->nv / 2);
    }
    return 1;
  }
  return 0;
}

int surf_net_preview_patch(int i0, int i1, int j0, int j1) {
  const SURF_BUILDER* b = bld();
  if (!b) return 1;
  // Callers may pass a degree as the upper bound without checking it: with nv = 3, an upper bound
  // of 5 becomes 2.
  i0 = std::clamp(i0, 0, b->nu - 1);
  i1 = std::clamp(i1, 0, b->nu - 1);
  j0 = std::clamp(j0, 0, b->nv - 1);
  j1 = std::clamp(j1, 0, b->nv - 1);
  if (i1 <= i0 || j1 <= j0) return 1;
  std::vector<std::vector<D_POINT>> rows;
  const int spans[4] = {i0, i1, j0, j1};
  // Failing to sample answers 1, so the drag goes on without the patch; a 0 is kept for a stopped
  // draw.
  if (!surf_sample_rows(b, &rows, 2, 2, spans)) return 1;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::vector<D_POINT>& row = rows[r];
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k > 0 && !draw(row[k - 1], row[k], SURF_PATCH_COLOUR)) return 0;
      // Joins each sample to the one beside it in the next row, which makes a lattice. The size
      // test guards against a shorter next row.
      if (r + 1 < rows.size() && k < rows[r + 1].size() && !draw(row[k], rows[r + 1][k], SURF_PATCH_COLOUR)) return 0;
    }
  }
  return 1;
}

int surf_net_drag_preview(int x, int y) {
  SURF_BUILDER* b = bld();
  if (!b) return 0;
  D_POINT c;
  cursor_model_point(x, y, &c);
  if (!vec3_is_finite(&c)) return 0;
  const int i = st().sel[0], j = st().sel[7];
  const int a = b->nu, n = b->nv, d1 = b->du, d2 = b->dv;
  if (st().sel[1] == 2) {
    // Read from the net as the last call left it, so a call adds only what is still missing: with
    // the line already at x = 3 and the cursor at x = 5, it moves by 2.
    const D_POINT r = cart(b, std::abs(i), std::abs(j));
    D_POINT last = r;
    if (!draw(last, c, SURF_NET_COLOUR)) return 0;
    D_POINT d = {c.x - r.x, c.y - r.y, c.z - r.z};
    const double dist = std::sqrt(vec3_dot(&d, &d));
    if (dist > 0 && vec3_normalize(&d)) surf_net_move_line(b, i, j, dist, &d);
  } else if (i >= 0 && j >= 0) {
    surf_net_move_point(b, i, j, &c);
  }
  const bool net_shown = st().sel[2] != 0;
  auto net_line = [&](int p, int q) {
    // A hidden net or a neighbour outside it counts as drawn, so the callers below can ask for i -
    // 1 or j + 1 at the border without a test.
    if (!net_shown || p < 0 || q < 0 || p >= a || q >= n) return 1;
    return draw(cart(b, p, q), c, SURF_NET_COLOUR);
  };
  // First index of the band at the far end: 8 points of degree 3 give 4, so the band is 4..7. It
  // falls to 0 when the degree reaches the count.
  const auto start_of = [](int count, int degree) { return degree < count ? count - degree - 1 : 0; };
  const std::uint16_t poles = b->flags2;
  // A pole row acts as one point, so moving it affects the full width: lines go to all of row 1,
  // and the patch spans every column and rows 0..d2. The other three poles work alike, and all
  // return before the seam cases.
  if (j == 0 && (poles & SURF_POLE_ROW0)) {
    for (int k = 0; k < a; ++k)
      if (!net_line(k, 1)) return 0;
    return surf_net_preview_patch(0, a - 1, 0, d2);
  }
  if (j == n - 1 && (poles & SURF_POLE_ROW_LAST)) {
    for (int k = 0; k < a; ++k)
      if (!net_line(k, n - 2)) return 0;
    return surf_net_preview_patch(0, a - 1, std::max(0, j - d2), n - 1);
  }
  if (i == 0 && (poles & SURF_POLE_COL0)) {
    for (int k = 0; k < n; ++k)
      if (!net_line(1, k)) return 0;
    return surf_net_preview_patch(0, std::min(d1, a - 1), 0, n - 1);
  }
  if (i == a - 1 && (poles & SURF_POLE_COL_LAST)) {
    for (int k = 0; k < n; ++k)
      if (!net_line(a - 2, k)) return 0;
    return surf_net_preview_patch(std::max(0, i - d1), a - 1, 0, n - 1);
  }
  const bool first_closed = (b->flags & SURF_CLOSED_FIRST) != 0, second_closed = (b->flags & SURF_CLOSED_SECOND) != 0;
  const int ai = std::abs(i), aj = std::abs(j);
  if (st().submenu == 1) {
    // The first and last row meet at the seam, so the neighbours across it are rows n - 2 and 1,
    // and both ends change: with n = 8 and d2 = 3, the patches cover rows 0..3 and 4..7.
    if ((j == 0 || j == n - 1) && second_closed) {
      if (!net_line(i - 1, j) || !net_line(i + 1, j) || !net_line(i, n - 2) || !net_line(i, 1)) return 0;
      const int from = std::max(0, i - d1), to = std::min(i + d1, a - 1);
      if (!surf_net_preview_patch(from, to, 0, d2) || !surf_net_preview_patch(from, to, start_of(n, d2), n - 1)) return 0;
    } else if ((i == 0 || i == a - 1) && first_closed) {
      if (!net_line(a - 2, j) || !net_line(1, j) || !net_line(i, j - 1) || !net_line(i, j + 1)) return 0;
      const int from = std::max(0, j - d2), to = std::min(j + d2, n - 1);
      if (!surf_net_preview_patch(0, d1, from, to) || !surf_net_preview_patch(start_of(a, d1), a - 1, from, to)) return 0;
    }
  } else if (st().submenu == 2) {
    // For a dragged line the index along it is negative, so the band is laid around its middle
    // point, aj or ai.
    if ((i == 0 || i == a - 1) && first_closed) {
      const int from = std::max(0, aj - d2), to = std::min(aj + d2, n - 1);
      if (!surf_net_preview_patch(0, d1, from, to) || !surf_net_preview_patch(start_of(a, d1), a - 1, from, to)) return 0;
    } else if ((j == 0 || j == n - 1) && second_closed) {
      const int from = std::max(0, ai - d1), to = std::min(ai + d1, a - 1);
      if (!surf_net_preview_patch(from, to, 0, d2) || !surf_net_preview_patch(from, to, start_of(n, d2), n - 1)) return 0;
    }
  }
  // Lines go from the cursor to the neighbours that are on display: four for the whole net, two
  // along a line shown alone.
  if (st().display_mode & 1) {
    if (!net_line(ai - 1, aj) || !net_line(ai + 1, aj) || !net_line(ai, aj - 1) || !net_line(ai, aj + 1)) return 0;
  } else if (st().sel[8] > 0) {
    if (!net_line(ai - 1, aj) || !net_line(ai + 1, aj)) return 0;
  } else if (st().sel[9] > 0) {
    if (!net_line(ai, aj - 1) || !net_line(ai, aj + 1)) return 0;
  }
  // A negative index means the whole line moves, so that direction is redrawn in full: row 4 with
  // nu = 6, nv = 10 and d2 = 3 gives 0..5 by 1..7. Index 0 takes the full range as well.
  const int i_from = i <= 0 ? 0 : std::max(0, i - d1), i_to = i <= 0 ? a - 1 : std::min(i + d1, a - 1);
  const int j_from = j <= 0 ? 0 : std::max(0, j - d2), j_to = j <= 0 ? n - 1 : std::min(j + d2, n - 1);
  return surf_net_preview_patch(i_from, i_to, j_from, j_to);
}

int surf_pick_point(const std::int32_t* options, const char* prompt) {
  SURF_BUILDER* b = bld();
  if (!b) return 0;
  for (;;) {
    const int r = req_ask(options, options, prompt, POINT_FLAGS);
    if (r == REQ_POINT || r == 3) {
      // The model point is projected back to the screen, so typed coordinates are tested with the
      // same pick square as a click.
      const D_POINT p = answer_point();
      std::int16_t sx = 0, sy = 0;
      view_project_point(&p, &sx, &sy);
      int i = 0, j = 0, second = 0;
      if (surf_net_pick_point(sx, sy, b, &i, &j, &second)) {
        st().sel[0] = static_cast<std::int16_t>(i);
        st().sel[7] = static_cast<std::int16_t>(j);
        return 3;
      }
      say(MSG_NOTHING);
    } else if (r == REQ_INTEGER || r == REQ_REAL) {
      // Numbers count from 1 and are rounded first: 2.6 becomes 3 and selects index 2.
      const long n = std::lround(req_answer_number());
      if (n >= 1 && n <= b->nu) {
        // The point of that column on the row picked last (row 0 at first).
        st().sel[0] = static_cast<std::int16_t>(n - 1);
        // A column picked earlier leaves sel[7] negative, and the net may have fewer rows by now;
        // the clamp brings both back into range.
        st().sel[7] = static_cast<std::int16_t>(std::clamp<int>(st().sel[7], 0, b->nv - 1));
        return 3;
      }
      say(MSG_OUT_OF_RANGE);
    } else {
      // Keywords, empty answers and breaks are left to the caller; the previous selection stays
      // untouched.
      return r;
    }
    if (cmd_check_break()) return 0;
  }
}

int surf_pick_row(const std::int32_t* options, const char* prompt, D_POINT* picked) {
  // On success the signed pair from surf_net_pick_row and the clicked point are stored. With any
  // other result, sel[0], sel[7] and *picked keep their values.
  SURF_BUILDER* b = bld();
  if (!b) return 0;
  for (;;) {
    // The point prompt: a click or typed coordinates.
    const int r = inp_get_point(1, 0, options, options, prompt, nullptr);
    if (r != REQ_POINT && r != 3) return r;
    const D_POINT p = answer_point();
    std::int16_t sx = 0, sy = 0;
    view_project_point(&p, &sx, &sy);
    int i = 0, j = 0;
    if (surf_net_pick_row(sx, sy, b, &i, &j)) {
      st().sel[0] = static_cast<std::int16_t>(i);
      st().sel[7] = static_cast<std::int16_t>(j);
      *picked = p;
      return 3;
    }
    say(MSG_NOTHING);
    if (cmd_check_break()) return 0;
  }
}

int surf_show_net() {
  const SURF_BUILDER* b = bld();
  if (!b) return 1;
  const std::uint8_t colours[2] = {SURF_NET_COLOUR, SURF_NET_COLOUR};
  int go = 1;
  const auto join = [&](int i0, int j0, int i1, int j1) {
    // go keeps the first refusal, so once a draw is stopped the remaining segments are skipped.
    if (go) go = draw(cart(b, i0, j0), cart(b, i1, j1), SURF_NET_COLOUR);
  };
  if (st().display_mode & 1) {
    for (int j = 0; j < b->nv && go; ++j)
      for (int i = 0; i < b->nu && go; ++i) {
        const D_POINT p = cart(b, i, j);
        go = view_mark_point_all(-1, &p, kMarkerStyle, kMarkerSize, colours);
        // Joining only backwards draws a segment once: a net of 3 by 2 points gets 6 markers and 7
        // segments.
        if (i > 0) join(i - 1, j, i, j);
        if (j > 0) join(i, j - 1, i, j);
      }
  } else if (st().sel[8] > 0) {
    for (int i = 1; i < b->nu; ++i) join(i - 1, st().sel[8], i, st().sel[8]);
  } else if (st().sel[9] > 0) {
    for (int j = 1; j < b->nv; ++j) join(st().sel[9], j - 1, st().sel[9], j);
  }
  // Set even when the drawing was stopped part way; the drag preview draws its net lines only
  // while this is set.
  st().sel[2] = 1;
  return go;
}

// Clears the flag and erases nothing itself.
void surf_hide_net() { st().sel[2] = 0; }

int surf_preview_views(const D_POINT* low, const D_POINT* high, int colour1, int colour2) {
  // Only a box with depth on every axis has faces to render; a flat one
  // stays lines in a shaded view as well.
  const bool solid = high->x != low->x && high->y != low->y && high->z != low->z;
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    // The slot is only a place to try; the drawing calls need the number view_select hands back,
    // and a slot it refuses is skipped.
    if (!view_select(slot, -1, &view)) continue;
    const int v = static_cast<int>(view);
    if (solid && view_is_rendered(v)) {
      // Over the saved scene, and not saved with it: the next preview starts
      // from the scene again.
      view_render_object(v, nullptr, 2, view_depth_margin);
      render_preview_box(low, high, nullptr, colour1, 0);
      view_lock_draw_once(v, 1);
    } else if (!view_draw_box(v, low, high, nullptr, 1, 0, 0, colour1, colour2)) {
      return 0;
    }
    // Asked after each view, so a stop takes effect before the next one is drawn.
    if (!wnd_redraw_may_continue()) return 0;
  }
  return wnd_redraw_may_continue();
}

int surf_edit_point_menu() {
  // The 1 marks a point drag for the drag preview. Any keyword not listed answers -1 and goes back
  // to the main menu.
  return submenu(1, TX_POINT_MENU, &point_list, [](std::int32_t id) {
    switch (id) {
      case KW_WEIGHT: return point_weight();
      case KW_MOVE: return move_point();
      case KW_REFINE: return point_refine();
      default: return -1;
    }
  });
}

int surf_edit_row_menu() {
  return submenu(2, TX_MENU, &row_list, [](std::int32_t id) {
    switch (id) {
      case KW_WEIGHT: return line_weight();
      case KW_MOVE: return move_line();
      case KW_DELETE:
        return line_loop(TX_DELETE_PICK, 7, [](SURF_BUILDER* b, int i, int j, const D_POINT&) {
          return surf_net_delete_line(b, i, j);
        });
      case KW_REFINE:
        return line_loop(TX_ROW_REFINE_PICK, 6, [](SURF_BUILDER* b, int i, int j, const D_POINT&) {
          // The half-count of the index along the line is replaced by a plain marker: row 2 of a
          // net with nu = 6 arrives as (-3, 2) and is passed as -1, 2.
          return i < 0 ? surf_net_refine(b, -1, j) : surf_net_refine(b, i, 0);
        });
      case KW_INSERT: return line_insert();
      default: return -1;
    }
  });
}

int surf_edit_menu(SURF_BUILDER* b) {
  SURF_EDIT_STATE& s = st();
  // Starts from a fresh state, so neither a selection nor the changed flag of an earlier edit
  // carries over. This has to precede setting the builder, which it would clear.
  s = SURF_EDIT_STATE{};
  s.builder = b;
  surf_show_net();
  int r = 0;
  for (;;) {
    const std::vector<std::int32_t> list = main_list(b);
    r = req_ask(list.data(), list.data(), text(TX_MENU).c_str(), REQ_F_KEYWORD);
    // Keywords a submenu hands back are dispatched here.
    while (r == REQ_KEYWORD && inp_answer.chosen_id != KW_DONE) {
      r = dispatch(inp_answer.chosen_id);
      if (r == REQ_EMPTY) r = 3;
    }
    if (r == 3) continue;
    break;
  }
  // Inside the loop 3 means ask again, so the change is reported only here. A 0 passes through as
  // it is, even when earlier operations had changed the net.
  if ((r == REQ_DONE || r == REQ_KEYWORD || r == REQ_EMPTY) && s.sel[6]) r = 3;
  surf_hide_net();
  // The builder belongs to the caller and may be gone afterwards; with the pointer cleared, the
  // picks and previews return early instead of reading it.
  s.builder = nullptr;
  return r;
}
