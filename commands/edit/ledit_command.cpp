/*
 * Edits Lines and Arcs by length, sweep or a defining point, and moves selected ones together with
 * the neighbours that touch them. cmd_ledit picks the object and chooses the edit from
 * ledit_state; the edit then asks for its value in a loop while a preview callback draws the
 * outcome. Callbacks and prompts share ledit_preview, which must be filled before the prompt
 * starts, and its `joined` pointer must be cleared before the local list behind it is freed.
 * Neighbours are found by coinciding ends and copied before anything moves, and the new geometry
 * is worked out from those copies inside one undo step.
 */
#include "commands/edit/ledit_command.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/xform_apply.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/curve_eval.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "core/text/numbers/numtext.h"
#include "input/numtext.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "input/rubber.h"
#include "render/draw/draw.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/prompts/ledit_markers.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

LEDIT_STATE ledit_state;
LEDIT_PREVIEW ledit_preview;

namespace {

constexpr std::int32_t kLedit = 1068, kMoveAdjacency = 1083;
enum : std::int32_t {
  kLeFirst = 17014, kLeFull = 17015, kLeAdded = 17326, kLeTotal = 17327, kLeDegrees = 17362, kLeLength = 17363,
  kLeByPoint = 17691, kLeDone = 17002, kLeByCoord = 17211,
};
// A passing mark in flags2: cmd_moveadjacency raises it on the selected objects for one search and
// lowers it straight after.
constexpr std::uint16_t kSkipFlag = 0x2;


// The joined items drawn with their ends moved: lines as rubber lines, arcs
// rebuilt through their three points.
void le_draw_joined(const D_POINT* to, const D_POINT* shift) {
  // `to` puts the touching end on a point, while `shift` moves by a vector; callers pass one of
  // them and null for the other.
  if (!ledit_preview.joined) return;
  for (std::int32_t i = 0; i < ledit_preview.joined->count; ++i) {
    const auto* it = static_cast<const LEDIT_JOINED*>(barr_at(ledit_preview.joined, i));
    // Start, middle, end: the order in which the arc is rebuilt below. A Line ignores the middle.
    D_POINT pts[3] = {it->a, it->c, it->b};
    for (int k = 0; k < 3; ++k) {
      // Under a shift, an item touched at both ends (which 3) moves as a whole, middle included.
      // With a target point just one end can go there, and which 3 then counts as the end, as it
      // does in ledit_move_joined.
      const bool moves = shift ? (it->which == 3 || (k == 0 && it->which == 0) || (k == 2 && it->which == 1))
                               : ((k == 0 && it->which == 0) || (k == 2 && it->which != 0));
      if (!moves) continue;
      if (shift)
        pts[k] = {pts[k].x + shift->x, pts[k].y + shift->y, pts[k].z + shift->z};
      else
        pts[k] = *to;
    }
    if (it->kind == OT_LINE) {
      inp_rubber_segment(1, &pts[0], &pts[2]);
      continue;
    }
    ARC_DATA a{};
    // Three points on one straight line make no arc, and then nothing is drawn for the item.
    if (arc_from_three_points3d(&pts[0], &pts[1], &pts[2], &a)) inp_rubber_arc_segments(nullptr, &a, 0);
  }
}

// The view's direction in world coordinates.
D_POINT le_view_direction() {
  const D_POINT o{0, 0, 0}, z{0, 0, 1};
  D_POINT a, b, d;
  view_view_to_world(&o, &a);
  view_view_to_world(&z, &b);
  // Subtracting the transformed origin removes the view's shift and leaves the pure direction.
  vec3_sub(&b, &a, &d);
  return d;
}

// An arc about `centre` in the plane of the unit axes u, v, from angle 0
// through `sweep`, as rubber segments (48 a turn, at least 3).
void le_draw_arc(const D_POINT& centre, const D_POINT& u, const D_POINT& v, double radius, double sweep) {
  // A quarter turn gets 12 segments. A sweep of 0.1 radian would come to 0 and is raised to 3. The
  // count ignores the sign, while `t` below keeps it, so a negative sweep is drawn the other way
  // round.
  const int n = std::max(3, static_cast<int>(std::fabs(sweep) / (2 * GEO_PI) * 48));
  D_POINT prev = {centre.x + radius * u.x, centre.y + radius * u.y, centre.z + radius * u.z};
  for (int k = 1; k <= n; ++k) {
    const double t = sweep * k / n, c = radius * std::cos(t), s = radius * std::sin(t);
    const D_POINT p{centre.x + c * u.x + s * v.x, centre.y + c * u.y + s * v.y, centre.z + c * u.z + s * v.z};
    inp_rubber_segment(1, &prev, &p);
    prev = p;
  }
}

// A line end moved: the rubber line from the kept end.
int le_preview_line_point(int x, int y) {
  D_POINT at;
  cursor_model_point(x, y, &at);
  return inp_rubber_segment(1, &ledit_preview.fixed, &at);
}

D_POINT le_arc_mid(const ARC_DATA& a) {
  // Order matters: the arc prepared here is the one that arc_eval_current evaluates.
  arc_prepare_eval(&a, 1);
  D_POINT m;
  arc_eval_current(0.5, &m);
  return m;
}

// The keywords common to the prompts: the value mode and the joined mode.
bool le_mode_keyword(std::int32_t id) {
  switch (id) {
    case kLeFirst: ledit_state.joined = 0; return true;
    case kLeFull: ledit_state.joined = 1; return true;
    // Choosing a value mode also leaves the by-point mode. An id that is not handled here returns
    // false, and the prompt loops then treat it as a final answer.
    case kLeAdded: ledit_state.total = 0; ledit_state.by_point = 0; return true;
    case kLeTotal: ledit_state.total = 1; ledit_state.by_point = 0; return true;
    case kLeDegrees: ledit_state.arc_length = 0; return true;
    case kLeLength: ledit_state.arc_length = 1; return true;
    default: return false;
  }
}

void le_set_line(ENT_HEADER* line, const D_POINT& start, const D_POINT& end) {
  // The save must come before the overwrite, and callers open the undo step before they call.
  undo_save_object_data(3, line);
  *ent_data_as<LINE_DATA>(line) = LINE_DATA{start, end};
  obj_redraw_changed(line);
}

void le_set_arc(ENT_HEADER* arc, const ARC_DATA& data) {
  undo_save_object_data(11, arc);
  *ent_data_as<ARC_DATA>(arc) = data;
  obj_redraw_changed(arc);
}

// A Line's length: total or added; the end nearer the pick moves.
int le_line_length(ENT_HEADER* line, const D_POINT& pick) {
  const LINE_DATA l = *ent_data_as<LINE_DATA>(line);
  // A pick equally far from both ends moves the end.
  const bool end_moves = vec3_distance(&pick, &l.end) <= vec3_distance(&pick, &l.start);
  const D_POINT fixed = end_moves ? l.start : l.end, moving = end_moves ? l.end : l.start;
  const double length = vec3_distance(&fixed, &moving);
  BARR joined{};
  barr_init(&joined, sizeof(LEDIT_JOINED));
  double value = 0;
  int r;
  for (;;) {
    static const std::int32_t keys[] = {kLeAdded, kLeTotal, kLeFirst, kLeFull, IDLIST_END};
    // In total mode the present length is offered, in added mode 0, so accepting the default
    // leaves the line's length as it is.
    value = ledit_state.total ? length : 0;
    ledit_preview.fixed = fixed;
    ledit_preview.moving = moving;
    // In joined mode the items at the moving end are collected first, so the
    // preview drags them too.
    barr_truncate(&joined, 0);
    // The list is emptied and filled again on each round, because a keyword may just have switched
    // the joined mode and repeated rounds must not collect an item twice.
    if (ledit_state.joined) ledit_collect_joined(&joined, &moving, 1);
    ledit_preview.joined = ledit_state.joined ? &joined : nullptr;
    r = req_get_point_ex(0, keys, keys, txt_load(ledit_state.total ? 15826 : 15818), 0x26, nullptr,
                         &ledit_preview_length, nullptr, &value);
    if (r == REQ_KEYWORD && le_mode_keyword(inp_answer.chosen_id)) continue;
    break;
  }
  // Cleared before the exits below, which free the list this pointer refers to.
  ledit_preview.joined = nullptr;
  if (r == REQ_POINT) {
    // A click: the value its foot on the line means.
    D_POINT at, foot;
    cursor_model_point(inp_answer.screen_x, inp_answer.screen_y, &at);
    // The preview computes its value with the same function, so a click gives the snapped number
    // that was on show.
    value = ledit_length_from_cursor(&at, &foot, 1);
    r = REQ_LABEL;
  }
  if (r != REQ_LABEL) {
    barr_free(&joined);
    return r;
  }
  // k scales the vector from the fixed end. For a length of 10, a total of 25 gives 2.5, an added
  // 5 gives 1.5 and an added -4 gives 0.6, a new length of 6.
  const double k = ledit_state.total ? value / length : value / length + 1;
  const D_POINT to{fixed.x + (moving.x - fixed.x) * k, fixed.y + (moving.y - fixed.y) * k,
                   fixed.z + (moving.z - fixed.z) * k};
  undo_begin_step(kLedit);
  // A picked Line in the scene list is itself among the joined items, since its own end lies on
  // the moving point. It is therefore rewritten with them, and the direct write below is for
  // joining switched off or an empty list.
  if (ledit_state.joined) {
    ledit_move_joined(&joined, &to);
  }
  // The line itself: from its fixed end to the new one.
  if (!ledit_state.joined || joined.count == 0) le_set_line(line, fixed, to);
  barr_free(&joined);
  undo_commit_step();
  return 3;
}

// An Arc's sweep: the end nearer the pick moves round the circle.
int le_arc_sweep(ENT_HEADER* arc, const D_POINT& pick) {
  ARC_DATA a = *ent_data_as<ARC_DATA>(arc);
  const bool end_moves = vec3_distance(&pick, &a.end) <= vec3_distance(&pick, &a.start);
  double sweep = 0;
  for (;;) {
    // The ids of the modes in force are passed negated: with arc_length and total both on, these
    // are kLeLength and kLeTotal.
    const std::int32_t opts[] = {kLeDone, ledit_state.arc_length ? -kLeLength : kLeLength,
                                 ledit_state.arc_length ? kLeDegrees : -kLeDegrees,
                                 ledit_state.total ? kLeAdded : -kLeAdded, ledit_state.total ? -kLeTotal : kLeTotal,
                                 IDLIST_END};
    static const std::int32_t keys[] = {kLeDone, kLeLength, kLeDegrees, kLeAdded, kLeTotal, IDLIST_END};
    const int text = ledit_state.arc_length ? (ledit_state.total ? 15863 : 15862) : (ledit_state.total ? 15847 : 15846);
    double value = 0;
    // The present sweep is offered in the unit in force: a quarter circle of radius 10 shows 90
    // degrees or a length of about 15.7.
    if (ledit_state.total)
      value = ledit_state.arc_length ? std::fabs(a.sweep) * a.radius : std::fabs(a.sweep) * 180 / GEO_PI;
    // ledit_sweep_from_cursor reads the arc and the moving end from here, both for the preview and
    // for the click below.
    ledit_preview.arc = a;
    ledit_preview.end_moves = end_moves ? 1 : 0;
    int r = req_get_point_ex(0, keys, opts, txt_load(text), 230, nullptr, &ledit_preview_sweep, nullptr, &value);
    if (r == REQ_KEYWORD && le_mode_keyword(inp_answer.chosen_id)) continue;
    if (r == REQ_POINT) {
      // A click: the sweep its direction from the centre means.
      D_POINT at, end;
      cursor_model_point(inp_answer.screen_x, inp_answer.screen_y, &at);
      // A click that yields no sweep, such as one on the centre, ends the edit with nothing
      // changed.
      if (!ledit_sweep_from_cursor(&at, &end, &value)) return REQ_DONE;
      r = REQ_LABEL;
    }
    if (r != REQ_LABEL) return r;
    // From here on the sweep is in radians and measured without the arc's sign: an arc length of 5
    // at radius 10 becomes 0.5, and 30 degrees about 0.524.
    sweep = ledit_state.arc_length ? value / a.radius : value * GEO_PI / 180;
    // An added 30 degrees on an arc of 90 makes 120. A negative addition shortens the arc.
    if (!ledit_state.total) sweep += std::fabs(a.sweep);
    // More than a full turn is cut to exactly one, so a typed 400 degrees gives a whole circle.
    if (sweep > 2 * GEO_PI - 1e-6) sweep = 2 * GEO_PI;
    // A sweep of almost nothing is refused and asked again.
    if (std::isfinite(sweep) && std::fabs(sweep) >= 1e-6) break;
    msg_show(12538, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
  // The arc keeps its direction: one that ran with a negative sweep still does.
  if (a.sweep < 0) sweep = -sweep;
  undo_begin_step(kLedit);
  MAT4 turn;
  mat4_identity(&turn);
  if (end_moves) {
    // The moving end is derived by turning the kept end about the arc's axis, so both stay on the
    // same circle and agree with the new sweep.
    mat4_rotate_about_line(&turn, &a.centre, &a.normal, sweep);
    mat4_xform_point(&turn, &a.start, &a.end);
  } else {
    // Going back from the end needs the opposite turn: an end at 90 degrees and a sweep of 120 put
    // the start at -30.
    mat4_rotate_about_line(&turn, &a.centre, &a.normal, -sweep);
    mat4_xform_point(&turn, &a.end, &a.start);
    // This branch alone changes a.start, so it alone has to refresh the angle.
    arc_update_angle(&a);
  }
  a.sweep = sweep;
  le_set_arc(arc, a);
  undo_commit_step();
  return 3;
}

// One of the defining points picked as a marker: clicked (within the pick
// square) or, after `bycoord`, typed (equal to it within the length
// tolerance); 3 with its index.
int le_pick_marker(int count, const D_POINT* points, int prompt, int* index) {
  static const std::int32_t keys[] = {kLeFirst, kLeFull, kLeDone, kLeByCoord, IDLIST_END};
  for (;;) {
    int r = ledit_pick_marker(count, keys, index, txt_load(prompt), points);
    if (r == REQ_KEYWORD && le_mode_keyword(inp_answer.chosen_id)) continue;
    // Other keywords and a marker picked directly go back to the caller; just the request for
    // coordinates is handled here.
    if (r != REQ_KEYWORD || inp_answer.chosen_id != kLeByCoord) return r;
    r = inp_get_point(0, 0, nullptr, nullptr, txt_load(15775), nullptr);
    if (r != REQ_LABEL) return r;
    const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    for (int i = 0; i < count; ++i) {
      // The typed point selects a marker and does not move it. The first marker within tolerance
      // wins, and a point that matches none is asked for again.
      if (vec3_equal_tol(&at, &points[i], geo_tolerance)) {
        *index = i;
        return REQ_LABEL;
      }
    }
    msg_show(13346, nullptr, 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

// A defining point moved: a line's end or an arc's start, middle or end;
// joined items dragged when the point is an end.
int le_point_edit(ENT_HEADER* object) {
  const bool is_line = object->type == OT_LINE;
  D_POINT pts[3];
  int count = 2;
  if (is_line) {
    pts[0] = ent_data_as<LINE_DATA>(object)->start;
    pts[1] = ent_data_as<LINE_DATA>(object)->end;
  } else {
    const ARC_DATA& a = *ent_data_as<ARC_DATA>(object);
    pts[0] = a.start;
    // The middle is computed on the curve, since the rebuild needs three points in the order
    // start, middle, end.
    pts[1] = le_arc_mid(a);
    pts[2] = a.end;
    count = 3;
  }
  int index = 0;
  int r = le_pick_marker(count, pts, 15774, &index);
  if (r != REQ_LABEL) return r;
  // An arc's middle is not an end, so nothing is collected as joined to it.
  const bool at_end = is_line || index != 1;
  BARR joined{};
  barr_init(&joined, sizeof(LEDIT_JOINED));
  if (ledit_state.joined && at_end) ledit_collect_joined(&joined, &pts[index], 1);
  D_POINT to{};
  ARC_DATA made{};
  for (int i = 0; i < 3; ++i) ledit_preview.points[i] = pts[i];
  ledit_preview.index = index;
  // For a line, 1 - index is the other end, from which the rubber line is drawn.
  ledit_preview.fixed = pts[is_line ? 1 - index : 0];
  ledit_preview.joined = &joined;
  // When there are joined items, the edited object is drawn as one of them. The single-object
  // previews serve the case of an empty list.
  ReqPointFn preview = joined.count ? &ledit_preview_joined_cb : nullptr;
  if (!preview) preview = is_line ? &le_preview_line_point : &ledit_preview_arc_point;
  for (;;) {
    r = inp_get_point(0, 0, nullptr, nullptr, txt_load(15775), preview);
    if (r != REQ_LABEL) {
      ledit_preview.joined = nullptr;
      barr_free(&joined);
      return r;
    }
    to = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    int message = 0;
    // Moving an end onto the other would leave a line without length.
    if (is_line && vec3_equal_tol(&to, &pts[1 - index], geo_tolerance)) message = 13195;
    // A point in line with the other two gives no arc. On success `made` already holds the arc
    // that is written below.
    if (!is_line && !ledit_arc_through_points(pts, index, &to, &made)) message = 12710;
    if (!message) break;
    msg_show(message, nullptr, 0);
    if (cmd_check_break()) {
      // Every way out of this function after the collection clears the shared pointer and frees
      // the list.
      ledit_preview.joined = nullptr;
      barr_free(&joined);
      return 0;
    }
  }
  ledit_preview.joined = nullptr;
  undo_begin_step(kLedit);
  // The object shares the moved point, so a list with items in it covers the object as well; the
  // other branches write it alone.
  if (joined.count) {
    ledit_move_joined(&joined, &to);
  } else if (is_line) {
    const LINE_DATA l = *ent_data_as<LINE_DATA>(object);
    le_set_line(object, index == 0 ? to : l.start, index == 0 ? l.end : to);
  } else {
    le_set_arc(object, made);
  }
  barr_free(&joined);
  undo_commit_step();
  return 3;
}

}  // namespace

int adj_preview(int x, int y) {
  D_POINT at;
  cursor_model_point(x, y, &at);
  D_POINT v;
  vec3_sub(&at, &ledit_preview.base, &v);
  // A shift too small in x and y draws nothing. The height is not looked at.
  if (std::fabs(v.x) < geo_tolerance && std::fabs(v.y) < geo_tolerance) return 1;
  inp_rubber_segment(1, &ledit_preview.base, &at);
  le_draw_joined(nullptr, &v);
  return 1;
}

double ledit_length_from_cursor(const D_POINT* cursor, D_POINT* out, int snap) {
  const D_POINT& fixed = ledit_preview.fixed;
  const D_POINT& moving = ledit_preview.moving;
  D_POINT f, m, c;
  view_world_to_view(&fixed, &f);
  view_world_to_view(&moving, &m);
  view_world_to_view(cursor, &c);
  // The foot is found on the line as seen in the view, and the same fraction t is then applied to
  // the line in space. With the fixed end at 0 and the moving end at 10, a cursor over 15 gives t
  // = 1.5, which means a total of 15 or an added 5.
  const double dx = m.x - f.x, dy = m.y - f.y, dd = dx * dx + dy * dy;
  // A line seen end-on has no foot: the moving end stays.
  const double t = dd > 0 ? ((c.x - f.x) * dx + (c.y - f.y) * dy) / dd : 1;
  D_POINT d;
  vec3_sub(&moving, &fixed, &d);
  *out = {fixed.x + t * d.x, fixed.y + t * d.y, fixed.z + t * d.z};
  const D_POINT& from = ledit_state.total ? fixed : moving;
  double value = vec3_distance(&from, out);
  // Only the number is snapped. *out stays at the unsnapped foot, so a caller that draws has to
  // rebuild the end from the value.
  if (snap) snap_round_value(0, &value);
  D_POINT w;
  vec3_sub(out, &from, &w);
  // The sign tells on which side of `from` the foot lies: in added mode a cursor over 7 on that
  // line means -3, a shortening.
  return vec3_dot(&w, &d) < 0 ? -value : value;
}

int ledit_preview_length(int x, int y) {
  D_POINT at, foot;
  cursor_model_point(x, y, &at);
  const double value = ledit_length_from_cursor(&at, &foot, 1);
  ledit_preview.value = value;
  req_set_default_numbers(1, &value);
  const D_POINT& fixed = ledit_preview.fixed;
  const D_POINT& moving = ledit_preview.moving;
  const double old = vec3_distance(&fixed, &moving);
  // A line without length has no direction to extend along and would make k divide by zero.
  if (old <= 0) return 1;
  // The new end from the (snapped) value, so the boxes and the line agree.
  const double total = ledit_state.total ? value : old + value;
  const double k = total / old;
  const D_POINT end{fixed.x + (moving.x - fixed.x) * k, fixed.y + (moving.y - fixed.y) * k,
                    fixed.z + (moving.z - fixed.z) * k};
  inp_rubber_marker(1, &end, 1);
  const auto boxed = [](const D_POINT& a, const D_POINT& b, double number, int style) {
    char text[TEXT_NUMBER_SIZE];
    text_format_number_trim(number, 0, num_length_decimals, 1, 0, text);
    const D_POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    inp_rubber_box_view(1, &mid, text, style);
  };
  // Two numbers are shown, the new length and its change: a length of 10 with 5 added shows 15 and
  // 5. The style marks the one that is being asked for.
  boxed(fixed, end, total, ledit_state.total ? 1 : 0);
  boxed(moving, end, total - old, ledit_state.total ? 0 : 1);
  inp_rubber_segment(1, &fixed, &end);
  le_draw_joined(&end, nullptr);
  return 1;
}

int ledit_sweep_from_cursor(const D_POINT* cursor, D_POINT* end, double* value) {
  const ARC_DATA& a = ledit_preview.arc;
  const D_POINT dir = le_view_direction();
  D_POINT p;
  // The cursor is carried along the view direction onto the arc's plane. When the plane is seen
  // edge-on there is no single hit and no sweep.
  if (line_plane_intersect(&a.normal, -vec3_dot(&a.normal, &a.centre), cursor, &dir, &p) != 1) return 0;
  const bool total = ledit_state.total != 0;
  // The frame of the work arc: x towards the reference end (the kept end in
  // total mode, the moving one in added mode), z along the arc's normal.
  const D_POINT& ref = (total != ledit_preview.end_moves) ? a.end : a.start;
  D_POINT u, v, w, n = a.normal;
  vec3_sub(&ref, &a.centre, &u);
  if (!vec3_normalize(&u) || !vec3_normalize(&n)) return 0;
  vec3_cross(&n, &u, &v);
  vec3_sub(&p, &a.centre, &w);
  const double px = vec3_dot(&w, &u), py = vec3_dot(&w, &v), b = std::hypot(px, py);
  // A cursor over the centre has no direction.
  if (b < geo_tolerance) return 0;
  double s = std::atan2(py, px);
  // atan2 answers from -pi to pi; the code below counts from 0 up to a full turn.
  if (s < 0) s += 2 * GEO_PI;
  const double s0 = a.sweep;
  const bool moves_end = ledit_preview.end_moves != 0;
  // Under cond_a the arc grows as the angle about the normal increases, under cond_b as it
  // decreases. For a sweep other than zero exactly one of them holds.
  const bool cond_a = (moves_end && s0 > 0) || (!moves_end && s0 < 0);
  const bool cond_b = (moves_end && s0 < 0) || (!moves_end && s0 > 0);
  if (!total) {
    // An angle larger than the room left on the circle is read as shortening. With a sweep of 90
    // degrees the room is 270, so a cursor at 300 from the moving end means -60, while one at 200
    // adds 200.
    if (cond_a && 2 * GEO_PI - std::fabs(s0) < std::fabs(s)) s = std::fabs(s) - 2 * GEO_PI;
    // Here the angle grows back over the arc. With a sweep of -90, a cursor at 40 stays 40 and is
    // turned into -40 below, while one at 300 becomes -60 and finally 60 added.
    if (cond_b && std::fabs(s0) < s) s = std::fabs(s) - 2 * GEO_PI;
  } else if (cond_b) {
    // An arc that runs the other way is measured backwards: a cursor at 270 degrees from the kept
    // end is a sweep of -90, reported as 90.
    s -= 2 * GEO_PI;
  }
  // Snapping works on the quantity being typed: the angle here, the length further down.
  if (!ledit_state.arc_length) snap_round_value(1, &s);
  // ledit_preview_sweep draws through this signed angle, while *value carries the number for the
  // user.
  ledit_preview.sweep = s;
  const double r = a.radius, c = std::cos(s), sn = std::sin(s);
  *end = {a.centre.x + r * (c * u.x + sn * v.x), a.centre.y + r * (c * u.y + sn * v.y),
          a.centre.z + r * (c * u.z + sn * v.z)};
  double out = s * 180 / GEO_PI;
  if (total)
    out = std::fabs(out);
  else if (cond_b)
    out = -out;
  if (ledit_state.arc_length) {
    out = out * GEO_PI / 180 * r;
    snap_round_value(0, &out);
  }
  *value = out;
  req_set_default_numbers(1, value);
  return 1;
}

int ledit_preview_sweep(int x, int y) {
  D_POINT at, end;
  cursor_model_point(x, y, &at);
  double value = 0;
  if (!ledit_sweep_from_cursor(&at, &end, &value)) return 1;
  ledit_preview.value = value;
  const ARC_DATA& a = ledit_preview.arc;
  // The same choice of end as in ledit_sweep_from_cursor, because the stored sweep is measured
  // from it.
  const D_POINT& ref = (ledit_state.total != 0) != (ledit_preview.end_moves != 0) ? a.end : a.start;
  inp_rubber_segment(1, &a.centre, &ref);
  inp_rubber_segment(1, &a.centre, &end);
  // The cursor's point in the plane, joined to the end it puts on the circle.
  const D_POINT dir = le_view_direction();
  D_POINT p;
  if (line_plane_intersect(&a.normal, -vec3_dot(&a.normal, &a.centre), &at, &dir, &p) == 1)
    inp_rubber_segment(1, &p, &end);
  D_POINT u, v, n = a.normal;
  vec3_sub(&ref, &a.centre, &u);
  vec3_normalize(&u);
  vec3_normalize(&n);
  vec3_cross(&n, &u, &v);
  // In added mode the reference is the moving end, so the piece added or taken away is drawn and
  // not the whole arc.
  le_draw_arc(a.centre, u, v, a.radius, ledit_preview.sweep);
  return 1;
}

int ledit_preview_arc_point(int x, int y) {
  D_POINT at;
  cursor_model_point(x, y, &at);
  ARC_DATA arc{};
  // A cursor in line with the two other points makes no arc, and that move draws nothing.
  if (!ledit_arc_through_points(ledit_preview.points, ledit_preview.index, &at, &arc)) return 1;
  D_POINT u, v, n = arc.normal;
  vec3_sub(&arc.start, &arc.centre, &u);
  if (!vec3_normalize(&u) || !vec3_normalize(&n)) return 1;
  vec3_cross(&n, &u, &v);
  le_draw_arc(arc.centre, u, v, arc.radius, arc.sweep);
  return 1;
}

void ledit_preview_joined(const D_POINT* point) { le_draw_joined(point, nullptr); }

int ledit_preview_joined_cb(int x, int y) {
  D_POINT at;
  cursor_model_point(x, y, &at);
  ledit_preview_joined(&at);
  return 1;
}

int ledit_line_length(int mode, ENT_HEADER* line) {
  if (!line || line->type != OT_LINE) return 0;
  // The mode given stays in ledit_state, and keywords at the prompt may still change it.
  ledit_state.total = mode ? 1 : 0;
  return le_line_length(line, inp_point_state.last_point);
}

int ledit_line_point(ENT_HEADER* line) { return line && line->type == OT_LINE ? le_point_edit(line) : 0; }

int ledit_arc_point(ENT_HEADER* arc) { return arc && arc->type == OT_ARC ? le_point_edit(arc) : 0; }

int ledit_arc_through_points(const D_POINT points[3], int moving, const D_POINT* point, ARC_DATA* out) {
  // The replacement is made in a copy, so the caller's points stay as they were and can be tried
  // again with another position.
  D_POINT p[3] = {points[0], points[1], points[2]};
  p[moving] = *point;
  return arc_from_three_points3d(&p[0], &p[1], &p[2], out) ? 1 : 0;
}

int ledit_collect_joined(BARR* list, const D_POINT* points, int count) {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    // Items that carry the skip mark are passed over, and so is whatever is neither a Line nor an
    // Arc.
    if ((e->flags2 & kSkipFlag) || (e->type != OT_LINE && e->type != OT_ARC)) continue;
    LEDIT_JOINED item{};
    item.object = e;
    if (e->type == OT_LINE) {
      item.kind = OT_LINE;
      item.a = ent_data_as<LINE_DATA>(e)->start;
      item.b = ent_data_as<LINE_DATA>(e)->end;
    } else {
      const ARC_DATA& a = *ent_data_as<ARC_DATA>(e);
      item.kind = OT_ARC;
      item.a = a.start;
      item.b = a.end;
      item.c = le_arc_mid(a);
    }
    bool on_a = false, on_b = false;
    for (int i = 0; i < count; ++i) {
      // Hits are gathered over the whole set of points, because the two ends may lie on different
      // ones.
      on_a = on_a || vec3_equal_tol(&item.a, &points[i], geo_tolerance);
      on_b = on_b || vec3_equal_tol(&item.b, &points[i], geo_tolerance);
    }
    if (!on_a && !on_b) continue;
    // 0 stands for the start alone, 1 for the end alone and 3 for both; items touched at neither
    // end were dropped above.
    item.which = static_cast<std::int16_t>(on_a && on_b ? 3 : on_b ? 1 : 0);
    // A failed append stops the search with 0, leaving the items found so far in the list.
    if (!barr_append(list, &item)) return 0;
  }
  return 1;
}

void ledit_move_joined(const BARR* list, const D_POINT* point) {
  for (std::int32_t i = 0; i < list->count; ++i) {
    const auto* it = static_cast<const LEDIT_JOINED*>(barr_at(list, i));
    if (it->kind == OT_LINE) {
      LINE_DATA l{it->a, it->b};
      // Anything but 0 moves the end, so an item touched at both ends still keeps its start.
      if (it->which == 0)
        l.start = *point;
      else
        l.end = *point;
      le_set_line(it->object, l.start, l.end);
      continue;
    }
    const D_POINT pts[3] = {it->a, it->c, it->b};
    ARC_DATA a{};
    // The arc's old middle and its other end stay put, and the arc is bent to reach the point. If
    // the three are in line, the arc is left as it was.
    if (ledit_arc_through_points(pts, it->which == 0 ? 0 : 2, point, &a)) le_set_arc(it->object, a);
  }
}

void adj_move_joined(const BARR* list, const D_POINT* v) {
  const auto moved = [&](const D_POINT& p) { return D_POINT{p.x + v->x, p.y + v->y, p.z + v->z}; };
  for (std::int32_t i = 0; i < list->count; ++i) {
    const auto* it = static_cast<const LEDIT_JOINED*>(barr_at(list, i));
    D_POINT pts[3] = {it->a, it->c, it->b};
    if (it->which == 3 || it->which == 0) pts[0] = moved(it->a);
    if (it->which == 3 || it->which == 1) pts[2] = moved(it->b);
    // With both ends moving, the middle goes along and the arc keeps its shape. With one end
    // moving the middle stays and the arc is bent: ends (0,0) and (10,0), which 1 and a shift of
    // (0,5) put the end at (10,5).
    if (it->which == 3) pts[1] = moved(it->c);
    if (it->kind == OT_LINE) {
      le_set_line(it->object, pts[0], pts[2]);
      continue;
    }
    ARC_DATA a{};
    if (arc_from_three_points3d(&pts[0], &pts[1], &pts[2], &a)) le_set_arc(it->object, a);
  }
}

int adj_add_point(const D_POINT* point, BARR* points) {
  // A point already in the list counts as success, so two lines that share a corner leave three
  // points; 0 means that the append failed.
  for (std::int32_t i = 0; i < points->count; ++i)
    if (vec3_equal_tol(static_cast<const D_POINT*>(barr_at(points, i)), point, geo_tolerance)) return 1;
  return barr_append(points, point) ? 1 : 0;
}

int cmd_ledit() {
  static const std::int32_t keys[] = {kLeByPoint, kLeAdded, kLeTotal, kLeFirst, kLeFull, IDLIST_END};
  for (;;) {
    // The marks are set anew on each round, since a keyword may have changed the state. By-point
    // excludes total and added, while full and first show the joined mode on its own.
    keyword_set_checked(kLeByPoint, ledit_state.by_point);
    keyword_set_checked(kLeTotal, !ledit_state.by_point && ledit_state.total);
    keyword_set_checked(kLeAdded, !ledit_state.by_point && !ledit_state.total);
    keyword_set_checked(kLeFull, ledit_state.joined);
    keyword_set_checked(kLeFirst, !ledit_state.joined);
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_ARC});
    int type = 0, picked = 0;
    ENT_HEADER* object = nullptr;
    const std::string prompt = txt_load(15835);
    const int r = inp_pick_object(0, prompt.c_str(), keys, keys, 0, PICK_HIGHLIGHT, nullptr, &type, &object, &picked);
    if (r == REQ_KEYWORD) {
      // le_mode_keyword does not know this id, so it is handled here; choosing total or added
      // later switches by_point off again.
      if (inp_answer.chosen_id == kLeByPoint)
        ledit_state.by_point = 1;
      else
        le_mode_keyword(inp_answer.chosen_id);
      continue;
    }
    if (r != REQ_LABEL || !object) return r;
    obj_unhighlight_redraw(object);
    const bool line = object->type == OT_LINE;
    if (ledit_state.by_point) return line ? ledit_line_point(object) : ledit_arc_point(object);
    // The last picked point travels along because it decides which end of the line or arc will
    // move.
    return line ? ledit_line_length(ledit_state.total, object) : le_arc_sweep(object, inp_point_state.last_point);
  }
}

int cmd_moveadjacency() {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_ARC});
  int r = sel_select_objects_simple(0, nullptr, txt_load(15732));
  if (r != REQ_LABEL) return r;
  BARR points{}, joined{};
  barr_init(&points, sizeof(D_POINT));
  barr_init(&joined, sizeof(LEDIT_JOINED));
  std::vector<ENT_HEADER*> picked;
  int ok = 1;
  // The selection is chained through links[1], while the scene list in ledit_collect_joined runs
  // through links[0].
  for (ENT_HEADER* e = scene_state.scene_selection.first; e && ok; e = e->links[1].next) {
    picked.push_back(e);
    // ends[1] is read right behind the start, so both record types must keep start and end next to
    // each other.
    const D_POINT* ends = e->type == OT_LINE ? &ent_data_as<LINE_DATA>(e)->start : &ent_data_as<ARC_DATA>(e)->start;
    ok = adj_add_point(&ends[0], &points) && adj_add_point(&ends[1], &points);
  }
  if (ok) {
    // The selected objects move themselves: they are left out of the joined ones.
    for (ENT_HEADER* e : picked) e->flags2 |= kSkipFlag;
    std::vector<D_POINT> pts(static_cast<std::size_t>(points.count));
    for (std::int32_t i = 0; i < points.count; ++i) pts[static_cast<std::size_t>(i)] = *static_cast<const D_POINT*>(barr_at(&points, i));
    ok = ledit_collect_joined(&joined, pts.data(), static_cast<int>(pts.size()));
    // The marks come off at once, before `ok` is looked at, so a failed search leaves none behind.
    for (ENT_HEADER* e : picked) e->flags2 &= static_cast<std::uint16_t>(~kSkipFlag);
  }
  r = 0;
  if (ok) {
    D_POINT lo, hi;
    scene_bbox_identity(&lo, &hi);
    // The centre of the box is the base that the preview measures its shift from: limits (0,0,0)
    // and (10,4,0) give (5,2,0).
    const D_POINT base{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    inp_set_last_point(&base);
    ledit_preview.base = base;
    ledit_preview.joined = &joined;
    r = inp_point_prompt_loop(0, nullptr, nullptr, txt_load(15733), &base, &adj_preview);
    ledit_preview.joined = nullptr;
    if (r == REQ_LABEL) {
      // The answer is used as the shift itself, not as a target point.
      const D_POINT v{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      MAT4 m;
      mat4_identity(&m);
      mat4_translate(&m, &v);
      undo_begin_step(kMoveAdjacency);
      // The selection moves through the matrix and the neighbours through `v`, both by the same
      // shift and in the same undo step, so they stay joined.
      sel_transform_all(&m, 0, 0);
      adj_move_joined(&joined, &v);
      undo_commit_step();
    }
  }
  // The cleanup is shared by success, a cancelled prompt and a failed collection.
  barr_free(&points);
  barr_free(&joined);
  sel_unhighlight_all();
  return r;
}

void ledit_set_handlers() {
  cmd_set_handler(kLedit, &cmd_ledit);
  cmd_set_handler(kMoveAdjacency, &cmd_moveadjacency);
}
