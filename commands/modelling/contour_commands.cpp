/*
 * Combines two closed PolyLines by a Boolean, or adds offsets of one PolyLine, working on private
 * copies so that the picked objects stay unchanged until a result exists. Both commands follow one
 * path: pick, copy the contour, set its placement aside and compute in plain x and y, collect the
 * result records in a ContourList, turn them into objects framed by the saved placement, and put
 * these in the scene. The undo step opens once the geometry has been computed and is cancelled
 * when an object cannot be made. Offset distance and side live in contour_offset_settings between
 * runs; g_offset_source carries facts about the source to the finishing callback.
 */
#include "commands/modelling/contour_commands.h"
#include "commands/modelling/objinfo_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/objects/contour_ops.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_bool.h"
#include "geom/curves/egraph.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "input/rubber.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/optlist.h"
#include "ui/select/pick_prompt.h"

// ask_offset_distance writes here as soon as an answer is accepted, so a side chosen before the
// command is broken off is still in force the next time.
CONTOUR_OFFSET_SETTINGS contour_offset_settings;

namespace {

constexpr std::int32_t kPolyboolCommand = 1088, kPolyOffsetCommand = 1089;
constexpr std::int32_t kPolyKwDifference = 17076, kPolyKwUnion = 17074, kPolyKwIntersection = 17075;
constexpr std::int32_t kPolyKwSideOther = 17466, kPolyKwSideRight = 17467;
constexpr int kPolyPromptOperation = 15515, kPolyTexts = 15922, kPolyMsgNotInPlane = 12725;
constexpr int kPolyMsgDistance = 5334, kPolyMsgShow = 13001;
// Fields of kPolyTexts: the two contour prompts, the offset's polyline and
// distance prompts, its count, then the Boolean's failure and its count.
constexpr int kPolyFieldFirst = 0, kPolyFieldSecond = 1, kPolyFieldOffsetPick = 2, kPolyFieldDistance = 3,
              kPolyFieldOffsetCount = 4, kPolyFieldBoolFailed = 5, kPolyFieldBoolCount = 6;

// A contour record owned here: its arrays are freed on every way out.
struct OwnedContour {
  // The destructor frees the arrays of c when held is set, so a failed copy is left alone. Fill an
  // instance once: a second copy_of would overwrite the arrays of the first without freeing them.
  CONTOUR c{};
  bool held = false;
  ~OwnedContour() {
    if (held) cnt_free_points(&c);
  }
  bool copy_of(const CONTOUR* source) { return held = cnt_copy(source, &c) != 0; }
};

// The result records of an operation, freed with their arrays.
struct ContourList {
  BARR list{};
  ContourList() { barr_init(&list, sizeof(CONTOUR)); }
  // The arrays belong to the records inside the list, so they go first; after barr_free the
  // records could no longer be reached.
  ~ContourList() {
    cnt_list_free_points(&list);
    barr_free(&list);
  }
  CONTOUR* at(std::int32_t i) { return static_cast<CONTOUR*>(barr_at(&list, i)); }
};

// The resource text serves as the format and must take exactly one int. Text beyond 127 characters
// is cut off.
void show_formatted(int field, int value, int mode) {
  char text[128];
  std::snprintf(text, sizeof text, txt_res_field(kPolyTexts, field), value);
  msg_show(kPolyMsgShow, text, mode);
}

// One PolyLine picked (closed ones only when asked), highlighted.
int pick_polyline(int field, bool closed, ENT_HEADER** out) {
  // The request is shared state: it is reset first, so that the filter, types and root finder of
  // an earlier command do not restrict this pick.
  sel_reset_request();
  sel_set_pick_filter(&objinfo_hover);
  OMOD_TYPESET types{};
  bitset_add(&types, OT_POLYLINE);
  sel_req.allowed_types = types;
  if (closed) sel_req.root_finder = &sel_root_closed_polyline;
  int type = 0, picked = 0;
  // Callers take 3 as a successful pick and hand any other result on as their own.
  return inp_pick_object(0, txt_res_field(kPolyTexts, field), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type, out,
                         &picked);
}

const CONTOUR* contour_of(ENT_HEADER* e) { return ent_data_as<CONTOUR>(e); }

// The plane of a contour: its frame's z axis through its first vertex.
void contour_plane(const CONTOUR* c, D_POINT* n, double* d) {
  // Gives n and d such that n·p + d = 0 for points of the plane: with the normal (0,0,1) and a
  // first vertex at height 5, d is -5. The contour must have at least one point, since points[0]
  // is read unchecked.
  const D_POINT z{0, 0, 1};
  mat4_xform_vector(&c->placement, &z, n);
  // With a unit normal, n·p + d is a true distance, which lies_in_plane can compare with
  // geo_tolerance.
  vec3_normalize(n);
  const D_POINT first{c->points[0].x, c->points[0].y, 0};
  D_POINT p;
  mat4_xform_point(&c->placement, &first, &p);
  *d = -vec3_dot(n, &p);
}

// Tests the points in world coordinates, so the contour may have a different placement. A frame
// facing the opposite way passes too, because just the distance from the plane counts, not the
// direction of the normal.
bool lies_in_plane(const CONTOUR* c, const D_POINT& n, double d) {
  for (std::int32_t i = 0; i < c->point_count; ++i) {
    const D_POINT local{c->points[i].x, c->points[i].y, 0};
    D_POINT p;
    mat4_xform_point(&c->placement, &local, &p);
    if (std::fabs(vec3_dot(&n, &p) + d) > geo_tolerance) return false;
  }
  return true;
}

// New PolyLines from the results, framed by F, recorded as added; false
// after a copy that failed (the objects made so far are in made).
bool make_polylines(ContourList& results, const MAT4& frame, ENT_HEADER* prototype, std::vector<ENT_HEADER*>* made,
                    void (*finish)(CONTOUR* c, ENT_HEADER* e)) {
  for (std::int32_t i = 0; i < results.list.count; ++i) {
    // The object gets a copy of its own because ContourList frees the arrays of the results when
    // the command ends. Once ent_create_like succeeds the copy is not freed here; on failure it
    // is.
    CONTOUR copy{};
    if (!cnt_copy(results.at(i), &copy)) return false;
    copy.placement = frame;
    ENT_HEADER* e = ent_create_like(prototype, OT_POLYLINE, &copy);
    if (!e) {
      cnt_free_points(&copy);
      return false;
    }
    // The callback works on the record held by the new object, before that object enters the
    // scene.
    if (finish) finish(ent_data_as<CONTOUR>(e), e);
    made->push_back(e);
  }
  return true;
}

// Needs an open undo step, as undo_note_added records the new objects in it. Removal and addition
// share one redraw batch, and the batch is ended here just when this call began it.
void put_in_scene(const std::vector<ENT_HEADER*>& made, const std::vector<ENT_HEADER*>& removed) {
  const int batch = view_redraw_begin();
  for (ENT_HEADER* e : removed) {
    e->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
    obj_delete_from_scene(e);
  }
  for (ENT_HEADER* e : made) {
    obj_set_modified(e);
    obj_add_to_scene(e);
    undo_note_added(e);
  }
  if (batch) view_redraw_end();
}

// For objects not yet put in the scene. The list is emptied as well, so no dangling pointers
// remain in it.
void destroy_made(std::vector<ENT_HEADER*>& made) {
  for (ENT_HEADER* e : made) obj_destroy(e, nullptr);
  made.clear();
}

}  // namespace

int cmd_polybool() {
  const std::int32_t operations[] = {kPolyKwDifference, kPolyKwUnion, kPolyKwIntersection, IDLIST_END};
  int r = req_ask(operations, operations, txt_load(kPolyPromptOperation), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  // The numbers 1, 2 and 3 are the operation codes handed to egraph_contour_boolean below.
  int op = 0;
  switch (inp_answer.chosen_id) {
    case kPolyKwDifference: op = 1; break;
    case kPolyKwUnion: op = 2; break;
    case kPolyKwIntersection: op = 3; break;
    default: return 0;
  }
  ENT_HEADER* first = nullptr;
  r = pick_polyline(kPolyFieldFirst, true, &first);
  if (r != 3) return r;
  OwnedContour a;
  if (!a.copy_of(contour_of(first))) {
    obj_unhighlight_redraw(first);
    return 0;
  }
  // Marks the first contour as selected while the second is being asked for.
  first->flags2 |= ENT2_SELECTED;
  D_POINT n;
  double d = 0;
  contour_plane(contour_of(first), &n, &d);
  // The first contour's placement becomes the working frame: its copy is computed in its own x and
  // y, and the results get this frame back in make_polylines.
  const MAT4 frame = a.c.placement;
  mat4_identity(&a.c.placement);

  ENT_HEADER* second = nullptr;
  for (;;) {
    r = pick_polyline(kPolyFieldSecond, true, &second);
    if (r != 3) {
      first->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
      obj_unhighlight_redraw(first);
      return r;
    }
    // The first contour itself and a contour off its plane are both refused with the same message,
    // and the question is put again.
    if (second != first && lies_in_plane(contour_of(second), n, d)) break;
    msg_show(kPolyMsgNotInPlane, nullptr, 0);
    obj_unhighlight_redraw(second);
    if (cmd_check_break()) return 0;
  }
  OwnedContour b;
  MAT4 back;
  // The outcome is kept in ok and tested after the highlights are gone, so that success and
  // failure both leave the two objects unmarked.
  const bool ok = b.copy_of(contour_of(second)) && mat4_invert(&frame, &back);
  first->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
  obj_unhighlight_redraw(first);
  obj_unhighlight_redraw(second);
  if (!ok) return 0;
  // Brings b into the first contour's frame. With both placements then identity, the Boolean can
  // compare the two by their x and y alone.
  cnt_transform_apply(&back, &b.c);
  mat4_identity(&b.c.placement);

  ContourList results;
  const int answer = egraph_contour_boolean(&a.c, &b.c, &results.list, op, 0, 0);
  // Any answer but 1 is a failure, and its code is put into the message. No undo step is open yet,
  // so nothing has to be cancelled.
  if (answer != 1) {
    show_formatted(kPolyFieldBoolFailed, answer, 0);
    return 0;
  }
  undo_begin_step(kPolyboolCommand);
  std::vector<ENT_HEADER*> made;
  // The sources are still in the scene here; a failure just has to destroy the new objects and
  // cancel the step.
  if (!make_polylines(results, frame, first, &made, nullptr)) {
    destroy_made(made);
    undo_cancel_step();
    return 0;
  }
  show_formatted(kPolyFieldBoolCount, static_cast<int>(made.size()), 1);
  put_in_scene(made, {first, second});
  undo_commit_step();
  return 3;
}

namespace {

// The distance question: 3 with the distance (kept), else the request's result.
int ask_offset_distance() {
  const std::int32_t keys[] = {kPolyKwSideOther, kPolyKwSideRight, IDLIST_END};
  // Repeats until a distance is settled. A keyword switches the side and asks again, so the check
  // marks are set anew on each turn.
  for (;;) {
    keyword_set_checked(kPolyKwSideOther, contour_offset_settings.side == 1);
    keyword_set_checked(kPolyKwSideRight, contour_offset_settings.side == 0);
    double x = contour_offset_settings.distance;
    const int r = req_ask_double(1, keys, keys, &x, txt_res_field(kPolyTexts, kPolyFieldDistance), nullptr);
    if (r == REQ_KEYWORD) {
      contour_offset_settings.side = inp_answer.chosen_id == kPolyKwSideOther ? 1 : 0;
      continue;
    }
    // An empty answer keeps the remembered distance.
    if (r == REQ_EMPTY) return 3;
    if (r != 3) return r;
    // The size is tested, not the sign. A negative distance is kept as typed and offsets to the
    // opposite side: -10 with side 1 becomes +10 in cmd_polyequidistant.
    if (std::fabs(x) >= geo_tolerance) {
      contour_offset_settings.distance = x;
      return 3;
    }
    msg_show(kPolyMsgShow, txt_load(kPolyMsgDistance), 0);
    if (cmd_check_break()) return 0;
  }
}

// The distance from q to a source piece in the contour's plane; -1 for a
// piece it cannot measure.
double piece_distance(const CNT_PRIM& p, const D_POINT& q) {
  switch (p.kind) {
    case CNTP_POINT: return pt2_distance(&q, &p.g.point);
    case CNTP_LINE: {
      // The z values are zeroed so that the measurement stays in the contour's plane.
      D_POINT a = p.g.line.start, b = p.g.line.end, at = q;
      a.z = b.z = at.z = 0;
      return vec3_segment_distance(&at, &a, &b);
    }
    case CNTP_ARC: {
      ARC_DATA arc;
      if (!arc_from_3points(&p.g.arc[0], &p.g.arc[1], &p.g.arc[2], &arc)) return -1;
      // Turns q's direction into an angle travelled from the arc's start. With a start at 90
      // degrees and a sweep of -90, a q at 45 degrees gives -45, mirrored to 45, which is within
      // the sweep; a q at 180 gives 90, mirrored to -90 and raised to 270, which is outside it.
      double t = angle_of_xy(q.x - arc.centre.x, q.y - arc.centre.y) - arc.start_angle;
      if (arc.sweep < 0) t = -t;
      while (t < 0) t += GEO_TWO_PI;
      if (t <= std::fabs(arc.sweep))
        return std::fabs(std::hypot(q.x - arc.centre.x, q.y - arc.centre.y) - arc.radius);
      // Beyond the sweep the nearest point of the arc is one of its two ends.
      return std::min(pt2_distance(&q, &p.g.arc[0]), pt2_distance(&q, &p.g.arc[2]));
    }
    case CNTP_CIRCLE:
      return std::fabs(std::hypot(q.x - p.g.circle.centre.x, q.y - p.g.circle.centre.y) - p.g.circle.radius);
    default: return -1;
  }
}

// Whether every point of the offset keeps the distance from the source. The
// offset graph keeps a loop that turned inside out where the source
// collapsed (an inner offset wider than the contour); such a loop comes
// nearer to the source than the distance and is no offset of it.
bool keeps_distance(const CONTOUR* offset, const CONTOUR* source, double distance) {
  // Both contours must be in the same coordinates, as placements are ignored. Example: a circle of
  // radius 3 offset inwards by 5 may come back as one of radius 2; its points lie 1 from the
  // source, less than 5, so it is rejected.
  std::vector<CNT_PRIM> pieces;
  CNT_PRIM p{};
  std::int32_t cursor = 0;
  bool measurable = true;
  while (cursor >= 0 && cnt_next_element0(source, &p, &cursor)) {
    // A spline cannot be measured by piece_distance, so a source containing one has its offsets
    // accepted untested.
    if (p.kind == CNTP_SPLINE) measurable = false;
    if (p.kind != CNTP_SPLINE) pieces.push_back(p);
    cntprim_free(&p);
    p = CNT_PRIM{};
  }
  if (!measurable || pieces.empty()) return true;
  // Rounding must not reject a good offset, hence the slack. For a distance of 10 the relative
  // part is 0.00001, so the limit is at most 9.99999. The absolute value is used because the sign
  // of the distance just tells the side.
  const double least = std::fabs(distance) - std::max(10 * geo_tolerance, 1e-6 * std::fabs(distance));
  for (std::int32_t i = 0; i < offset->point_count; ++i) {
    const D_POINT q{offset->points[i].x, offset->points[i].y, 0};
    // Pieces that answer -1 are passed over. If no piece can be measured, nearest stays huge and
    // the point passes.
    double nearest = 1e300;
    for (const CNT_PRIM& piece : pieces) {
      const double d = piece_distance(piece, q);
      if (d >= 0) nearest = std::min(nearest, d);
    }
    if (nearest < least) return false;
  }
  return true;
}

// The preview slot of the side ticks.
constexpr int kTickSlot = 1;

// Turns a direction a quarter clockwise and keeps its length: (1,0) becomes (0,-1).
D_POINT right_of(const D_POINT& t) { return {t.y, -t.x, 0}; }

struct OffsetSource {
  bool region;
  bool reversed;
};
// make_polylines passes its callback no context, so finish_offset reads this instead.
// cmd_polyequidistant must set it before making the objects.
OffsetSource g_offset_source;

// The result's flags and direction made to match its source, and the
// PolyLine's curve kind bits.
void finish_offset(CONTOUR* c, ENT_HEADER* e) {
  // Validation comes first because the tests below read the contour's flags.
  cnt_validate(c, 0, nullptr);
  if ((c->flags & CNT_REGION) && !g_offset_source.region) c->flags &= static_cast<std::uint16_t>(~CNT_REGION);
  // The source was turned to run counter-clockwise for the computation; this gives the result the
  // source's original direction again.
  if (g_offset_source.reversed && !(c->flags & CNT_REGION)) cnt_reverse(c);
  e->flags2 |= CURVE_FLAT;
  if (c->flags & CNT_CLOSED) e->flags2 |= CURVE_CLOSED;
  if (c->flags & (CNT_REGION | CNT_CHECKED)) e->flags2 |= CURVE_SIMPLE;
}

}  // namespace

std::vector<D_POINT> polyoffset_side_ticks(const CONTOUR* c) {
  // These three run in step: entry i holds the start of element i, the direction leaving it and
  // the direction in which the element before arrived. The first arrival is a placeholder, since
  // the last element is not known yet.
  std::vector<D_POINT> starts, dirs_in, dirs_out;
  CNT_PRIM p{};
  std::int32_t cursor = 0;
  bool whole = true;
  D_POINT last_end{}, last_dir{};
  while (cursor >= 0 && cnt_next_element0(c, &p, &cursor)) {
    GEO_ELEM elem{};
    D_POINT ends[2], dirs[2];
    const bool ok = cntprim_to_elem(&p, &elem) && get_geo_endpoints_and_vectors(elem.type, &elem.data, ends, dirs);
    geo_elem_free(&elem);
    cntprim_free(&p);
    p = CNT_PRIM{};
    // One element without directions discards all the ticks rather than showing a partial set.
    if (!ok) {
      whole = false;
      break;
    }
    starts.push_back(ends[0]);
    dirs_out.push_back(dirs[0]);
    dirs_in.push_back(starts.size() > 1 ? last_dir : D_POINT{});
    last_end = ends[1];
    last_dir = dirs[1];
  }
  cntprim_free(&p);
  std::vector<D_POINT> ticks;
  if (!whole || starts.empty()) return ticks;
  const bool closed = (c->flags & (CNT_CLOSED | CNT_REGION)) != 0;
  // Takes a local point and direction. The far end is built before the placement is applied, so
  // the tick turns and scales with the contour.
  auto add = [&](const D_POINT& at, const D_POINT& t) {
    const D_POINT side = right_of(t);
    D_POINT from, to{at.x + side.x, at.y + side.y, at.z + side.z};
    mat4_xform_point(&c->placement, &at, &from);
    mat4_xform_point(&c->placement, &to, &to);
    ticks.push_back(from);
    ticks.push_back(to);
  };
  if (closed)
    add(starts[0], {last_dir.x + dirs_out[0].x, last_dir.y + dirs_out[0].y, 0});
  else
    add(starts[0], dirs_out[0]);
  // The sum of both directions makes the tick split the corner: arriving along (1,0) and leaving
  // along (0,1) gives (1,1), whose right side is (1,-1).
  for (std::size_t i = 1; i < starts.size(); ++i)
    add(starts[i], {dirs_in[i].x + dirs_out[i].x, dirs_in[i].y + dirs_out[i].y, 0});
  if (!closed) add(last_end, last_dir);
  return ticks;
}

int cmd_polyequidistant() {
  ENT_HEADER* object = nullptr;
  int r = pick_polyline(kPolyFieldOffsetPick, false, &object);
  if (r != 3) return r;
  OwnedContour work;
  if (!work.copy_of(contour_of(object))) {
    obj_unhighlight_redraw(object);
    return 0;
  }
  // A closed contour without the region flag may run either way round. A clockwise one is reversed
  // in the copy, so that side 0 means outwards for it too.
  const bool oriented = (work.c.flags & CNT_CLOSED) && !(work.c.flags & CNT_REGION);
  g_offset_source = {(work.c.flags & CNT_REGION) != 0, false};
  if (oriented && cnt_first_loop_sign(&work.c) == -1) {
    if (!cnt_reverse(&work.c)) {
      obj_unhighlight_redraw(object);
      return 0;
    }
    g_offset_source.reversed = true;
  }
  inp_marker_redraw(kTickSlot);
  // The ticks are computed after the reversal, to show the side that will really be used, and
  // before the placement is set to identity, because they are drawn in world coordinates.
  const std::vector<D_POINT> ticks = polyoffset_side_ticks(&work.c);
  for (std::size_t i = 0; i + 1 < ticks.size(); i += 2) inp_rubber_point_or_line(kTickSlot, &ticks[i], &ticks[i + 1]);
  r = ask_offset_distance();
  // The marks and the ticks are removed before r is looked at, so a broken-off question leaves
  // none behind.
  keyword_set_checked(kPolyKwSideOther, 0);
  keyword_set_checked(kPolyKwSideRight, 0);
  inp_marker_redraw(kTickSlot);
  obj_unhighlight_redraw(object);
  if (r != 3) return r;

  const MAT4 frame = work.c.placement;
  mat4_identity(&work.c.placement);
  // The sign carries the side: positive is to the right of the direction, negative to the left.
  const double distance = contour_offset_settings.side ? -contour_offset_settings.distance
                                                       : contour_offset_settings.distance;
  ContourList results;
  // No curve and a failed offset alike leave the list empty: nothing is added.
  contour_offset(&work.c, distance, &results.list);
  // Runs backwards because a deletion moves the later records down. The arrays are freed first,
  // since a record taken out of the list is no longer reached by ContourList's destructor.
  for (std::int32_t i = results.list.count - 1; i >= 0; --i) {
    if (keeps_distance(results.at(i), &work.c, distance)) continue;
    cnt_free_points(results.at(i));
    barr_delete_at(&results.list, i);
  }
  undo_begin_step(kPolyOffsetCommand);
  std::vector<ENT_HEADER*> made;
  if (!make_polylines(results, frame, object, &made, &finish_offset)) {
    destroy_made(made);
    undo_cancel_step();
    return 0;
  }
  put_in_scene(made, {});
  // Without any result the step is cancelled, so no empty step is left to undo. The count is still
  // shown, as 0, and the command ends normally.
  if (made.empty())
    undo_cancel_step();
  else
    undo_commit_step();
  show_formatted(kPolyFieldOffsetCount, static_cast<int>(made.size()), 1);
  return 3;
}

void contour_commands_set_handlers() {
  cmd_set_handler(kPolyboolCommand, &cmd_polybool);
  cmd_set_handler(kPolyOffsetCommand, &cmd_polyequidistant);
}
