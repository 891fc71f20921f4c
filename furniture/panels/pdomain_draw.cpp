// The figure editor's drawing of a contour point by point: straight pieces,
// arcs tangent to the piece before, arcs through three points, closing and
// taking back the last piece.
#include <cmath>
#include <cstdio>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/panels/pdomain.h"
#include "geom/curves/arc_construct.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "input/select/sel_list.h"
#include "input/select/typeset.h"
#include "input/point_state.h"
#include "macro/input_aids.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "scene/drafting/outline.h"
#include "scene/objops/objops.h"
#include "ui/select/pick_prompt.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/pt2_prompt.h"

namespace {

constexpr std::int32_t kDrawDone = 17002, kRegion = 17397, kArc = 17395, kStraight = 17394, kClose = 17512,
                       kUndoSegment = 17007, kTangentPoint = 17509, kThreePoint = 17505, kDefaultCode = 17403;
constexpr int kTxtFirstPoint = 15921, kTxtSegment = 15918, kTxtDefaultCode = 15927;
constexpr int kDrawMsgNoArc = 12625, kDrawMsgCodeRange = 12729, kDrawMsgCreate = 13004;
constexpr std::int32_t kPlaneNormal = 17335, kPlaneBase = 17473, kPlaneXAxis = 17293, kPlaneFromObject = 17380,
                       kPlaneProjection = 17444;
constexpr int kTxtFromObject = 15925, kDrawMsgRegionOpen = 12724, kDrawMsgNotContours = 12722;
constexpr int kTxtPlaneNormal = 15920, kTxtPlanePrompts = 15935, kDrawMsgNullNormal = 12662, kDrawMsgText = 13001;

// The values matter: DrawContour uses them as field numbers of the segment prompt and copies them
// into context.mode. The first four have a field of their own, while kStateEnd shares field 1 with
// kStateTangentArc, both asking for an arc's end.
enum DrawState { kStateLine = 0, kStateTangentArc = 1, kStateTangentPoint = 2, kStateMiddle = 3, kStateEnd = 4 };

// A switched-off option stays in its list with its id negated, so the list keeps its length and
// order: draw_on(17395, false) gives -17395.
std::int32_t draw_on(std::int32_t id, bool enabled) { return enabled ? id : -id; }
D_POINT draw_answer() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

}  // namespace

// The line buffer takes three full number texts, two separators of two characters and the
// terminator, which needs 5 of the 8 spare bytes.
void PDomain::EchoPoint(const D_POINT& p) {
  if (!pt2_prompt_state.echo) return;
  char x[FMT_POINT_SIZE], y[FMT_POINT_SIZE], z[FMT_POINT_SIZE], line[3 * FMT_POINT_SIZE + 8];
  std::snprintf(line, sizeof line, "%s, %s, %s", fmt_fixed_c(p.x, 8, 3, x, sizeof x), fmt_fixed_c(p.y, 8, 3, y, sizeof y),
                fmt_fixed_c(p.z, 8, 3, z, sizeof z));
  prompt_echo_line(line);
}

// Reads the current point, the tangent point and the middle point from context, not from
// arguments, so the caller has to fill context first. The arc is worked out flat in the plane's
// own coordinates and carried back to the world. Returns 0 and leaves *out alone when the points
// give no arc.
int PDomain::DrawArcTo(const D_POINT& p, _PDOMAIN_ITEM* out) const {
  D_POINT l[4];
  const D_POINT* w[4] = {&context.current, &p, &context.tangent, &context.middle};
  for (int k = 0; k < 4; ++k) {
    mat4_xform_point(&world_to_local, w[k], &l[k]);
    // Flattening takes off what little height rounding leaves, so the plane constructions below
    // get truly flat points.
    l[k].z = 0;
  }
  ARC_DATA arc{};
  int ok = 0;
  // With a middle point given, the arc runs from current through middle to p. In the other states
  // it leaves current towards the tangent point, which therefore must not coincide with current.
  // That is the case before the first piece, when both are the contour's first point, and the
  // answer is then 0.
  if (context.mode == kStateEnd)
    ok = arc_from_3points(&l[0], &l[3], &l[1], &arc);
  else
    ok = !vec3_equal_tol(&l[0], &l[2], geo_tolerance) && arc_from_ends_tangent(&l[0], &l[1], &l[2], 0, &arc);
  if (!ok) return 0;
  omod_call_transform(GEO_KIND_ARC, &arc, &local_to_world);
  // The trip to the plane and back leaves rounding in the ends. Writing the given points over them
  // makes neighbouring pieces meet exactly and keeps the closing test in DrawContour reliable.
  arc.start = context.current;
  arc.end = p;
  *out = _PDOMAIN_ITEM::Arc(arc);
  return 1;
}

// Lays the drawing plane through a point. A normal already chosen is kept; a near-zero one is
// replaced by the work plane's normal, and by world Z if that cannot be normalised either. Both
// matrices, the normal and the offset are set together, since CarryToPlane and the arc
// construction need them to agree.
void PDomain::SetPlaneAt(const D_POINT& point) {
  if (vec3_length(&plane_normal) < geo_tolerance) inp_work_plane_normal(&plane_normal);
  if (!vec3_normalize(&plane_normal)) plane_normal = {0, 0, 1};
  // The plane is the set of points q with normal·q + offset = 0. A normal of (0,0,1) through
  // (5,7,20) gives an offset of -20.
  plane_offset = -vec3_dot(&plane_normal, &point);
  // Two directions in the plane: across the world axis the normal is least along.
  const D_POINT n = plane_normal;
  // The helper must not be parallel to the normal, or the cross product below would be zero. For n
  // = (0.9, 0.1, 0.4) x is not the smallest part and y is smaller than z, so the helper is world
  // Y.
  D_POINT helper{1, 0, 0};
  if (std::fabs(n.x) > std::fabs(n.y) || std::fabs(n.x) > std::fabs(n.z))
    helper = std::fabs(n.y) < std::fabs(n.z) ? D_POINT{0, 1, 0} : D_POINT{0, 0, 1};
  D_POINT x{n.y * helper.z - n.z * helper.y, n.z * helper.x - n.x * helper.z, n.x * helper.y - n.y * helper.x};
  vec3_normalize(&x);
  // For a normal along +Z the cross product above gives x = (0,1,0), a frame turned by 90 degrees.
  // Taking world X instead makes the y computed next (0,1,0), so the plane's axes match the
  // world's.
  if (std::fabs(n.z - 1) < geo_tolerance) x = {1, 0, 0};
  const D_POINT y{n.y * x.z - n.z * x.y, n.z * x.x - n.x * x.z, n.x * x.y - n.y * x.x};
  const D_POINT on_x{point.x + x.x, point.y + x.y, point.z + x.z};
  const D_POINT in_plane{point.x + y.x, point.y + y.y, point.z + y.z};
  ucs_from_three_points(&point, &on_x, &in_plane, &local_to_world);
  mat4_invert(&local_to_world, &world_to_local);
  plane_set = 1;
}

// Asks for a direction by a point. With a base the result is the point minus the base, so base
// (1,2,0) and point (4,6,0) give (3,4,0); without one the point itself is the direction. The
// result is not normalised and may be zero, which the callers check. Returns 3 on success; other
// answers, the done keyword among them, go back to the caller with *out and *base unchanged.
int PDomain::AskDirection(const char* prompt, D_POINT* base, D_POINT* out) {
  D_POINT from = base ? *base : D_POINT{};
  bool has_base = base != nullptr, new_base = false;
  for (;;) {
    const std::int32_t words[] = {kDrawDone, draw_on(kPlaneBase, !new_base), IDLIST_END};
    if (has_base) inp_set_last_point(&from);
    const std::string text = new_base ? std::string(txt_res_field(kTxtPlanePrompts, 7)) : std::string(prompt);
    const int r = inp_get_point(0, 0, words, words, text.c_str(), nullptr);
    // A base picked by the user replaces the given one. The option then goes off and the prompt
    // changes to field 7, so a base is chosen at most once in a call.
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kPlaneBase && !new_base) {
      const std::string ask = txt_res_field(kTxtPlanePrompts, 6);
      const int b = inp_get_point(0, 0, nullptr, nullptr, ask.c_str(), nullptr);
      if (b != 3 && b != REQ_POINT) return b;
      from = draw_answer();
      has_base = new_base = true;
      continue;
    }
    if (r != 3 && r != REQ_POINT) return r;
    const D_POINT p = draw_answer();
    *out = has_base ? D_POINT{p.x - from.x, p.y - from.y, p.z - from.z} : p;
    // The base is handed back only on success, so SetPlaneXAxis can put the frame's origin where
    // the user picked it.
    if (base) *base = from;
    return 3;
  }
}

// Turns the plane's X axis to a picked direction, with the normal as it is. The base offered is
// the present local origin in world coordinates. Returns 3 when a direction was accepted, 0 on a
// break, or the answer of AskDirection.
int PDomain::SetPlaneXAxis() {
  D_POINT origin{0, 0, 0}, base;
  mat4_xform_point(&local_to_world, &origin, &base);
  for (;;) {
    D_POINT direction;
    const std::string prompt = txt_res_field(kTxtPlanePrompts, 9);
    const int r = AskDirection(prompt.c_str(), &base, &direction);
    if (r != 3) return r;
    // A direction along the normal has no trace in the plane and cannot be an X axis. Both vectors
    // have unit length, so a dot product near 1 or -1 means parallel or opposite.
    if (!vec3_normalize_tol(&direction) || std::fabs(vec3_dot(&direction, &plane_normal)) >= 1 - geo_tolerance) {
      msg_show(kDrawMsgText, std::string(txt_res_field(kTxtPlanePrompts, 10)).c_str(), 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    // The direction is brought into the plane by carrying a point one unit ahead of the base onto
    // it. If that fails the point is used as it is, and the frame is built from it all the same.
    const D_POINT ahead{base.x + direction.x, base.y + direction.y, base.z + direction.z};
    D_POINT on_x = ahead;
    if (!CarryToPlane(ahead, &on_x)) on_x = ahead;
    const D_POINT d{on_x.x - base.x, on_x.y - base.y, on_x.z - base.z};
    const D_POINT& n = plane_normal;
    // The third point is the base plus normal × d, square to the new X axis, which settles on
    // which side the Y axis lies.
    const D_POINT in_plane{base.x + n.y * d.z - n.z * d.y, base.y + n.z * d.x - n.x * d.z,
                           base.z + n.x * d.y - n.y * d.x};
    MAT4 frame;
    // The two matrices are replaced only once the new frame and its inverse both exist. Otherwise
    // the old pair stays, still matching each other, and the drawing goes on with it.
    if (ucs_from_three_points(&base, &on_x, &in_plane, &frame)) {
      MAT4 inverse;
      if (mat4_invert(&frame, &inverse)) {
        local_to_world = frame;
        world_to_local = inverse;
      }
    }
    return 3;
  }
}

// Returns 3 also for a refused number, so the callers go on with the old code; only an unanswered
// prompt gives another value.
int PDomain::AskDefaultCode() {
  int code = default_code;
  const int a = req_ask_int(0, nullptr, nullptr, &code, txt_res_field(kTxtDefaultCode, 0), nullptr, 0, nullptr);
  if (a != 3) return a;
  // Checked while still an int: the code is stored in one byte, where 300 would turn into 44. The
  // top value 255 is refused as well.
  if (code < 0 || code > 254)
    msg_show(kDrawMsgCodeRange, nullptr, 0);
  else
    default_code = static_cast<std::uint8_t>(code);
  return 3;
}

// Takes the curves of a picked object into the editor together with their plane. Returns 1 when
// contours were added. On 0 the contours, matrices, normal, offset, flags and mirror mark are as
// they were on entry, so the first-point prompt can simply go on.
int PDomain::TakeFigureFrom(ENT_HEADER* picked, int region, int subtract) {
  std::uint16_t kind = 0;
  if (!geo_curve_endpoints(picked, &kind)) return 0;
  // A region needs a closed outline, so an open curve is turned down before anything is prepared.
  if (region && !(kind & CURVE_CLOSED)) {
    msg_show(kDrawMsgRegionOpen, nullptr, 0);
    return 0;
  }
  // The preparation checks that the curves lie in one plane (12552). It
  // chains the curves linked after the object in the slot it is given: the
  // picked one goes alone (its links of that slot put back afterwards), and
  // a PolyLine gives its own contours.
  CONTOUR record{};
  const CONTOUR_ITEM item{picked, picked->type == OT_POLYLINE ? 1 : 0};
  const ENT_LINKS links = picked->links[1];
  picked->links[1] = ENT_LINKS{};
  const int prepared = contour_entity_prepare(&item, &record, 1);
  // The links go back before the result is looked at, so the object is whole again on the failing
  // path too.
  picked->links[1] = links;
  if (!prepared) {
    msg_show(kDrawMsgNotContours, nullptr, 0);
    return 0;
  }
  // world_to_local must be the inverse of the placement, so a placement without one cannot be
  // used. From here on the prepared record owns points, and each way out frees them.
  MAT4 inverse;
  if (!mat4_invert(&record.placement, &inverse)) {
    cnt_free_points(&record);
    msg_show(kDrawMsgNotContours, nullptr, 0);
    return 0;
  }
  // Contours from this index on are the new ones; the rollback below cuts the list back to it.
  const std::size_t first = contours.size();
  // Put back as they were when the contours cannot be had.
  const MAT4 saved_to_world = local_to_world, saved_to_local = world_to_local;
  const D_POINT saved_normal = plane_normal;
  const double saved_offset = plane_offset;
  const std::uint16_t saved_flags = flags;
  const std::int32_t saved_mirrored = mirrored;
  local_to_world = record.placement;
  world_to_local = inverse;
  mirrored = mat4_is_mirror(&local_to_world) ? 1 : 0;
  // The plane is read off the placement: local Z carried to the world gives the normal, and the
  // local origin gives a point on the plane for the offset.
  D_POINT origin{0, 0, 0}, normal{0, 0, 1}, at;
  mat4_xform_point_dir(&local_to_world, &origin, &normal);
  mat4_xform_point(&local_to_world, &origin, &at);
  plane_normal = normal;
  vec3_normalize(&plane_normal);
  plane_offset = -vec3_dot(&plane_normal, &at);
  flags = record.flags & (PDOMAIN_REGION | PDOMAIN_CLOSED | PDOMAIN_KEPT);
  // A lone contour counts as a region only if the user asked for one; the closed mark stays.
  if (cnt_index_count(&record) == 1 && !region) flags &= static_cast<std::uint16_t>(~PDOMAIN_REGION);
  const int loaded = LoadContours(&record, nullptr, &local_to_world, subtract, 0);
  cnt_free_points(&record);
  // A load can fail after adding some contours, or succeed without adding any. Either way the
  // added ones are released before the list is shortened, since the resize alone would drop them
  // without ReleaseContour.
  if (!loaded || contours.size() == first) {
    for (std::size_t i = first; i < contours.size(); ++i) ReleaseContour(contours[i]);
    contours.resize(first);
    local_to_world = saved_to_world;
    world_to_local = saved_to_local;
    plane_normal = saved_normal;
    plane_offset = saved_offset;
    flags = saved_flags;
    mirrored = saved_mirrored;
    msg_show(kDrawMsgNotContours, nullptr, 0);
    return 0;
  }
  // The object is tied to the figure and marked as taken only after the load has succeeded, so the
  // rollback has nothing to undo on it.
  contours[first].source = picked;
  obj_unhighlight_redraw(picked);
  picked->flags |= PDOMAIN_TAKEN;
  plane_set = 1;
  modified = 1;
  return 1;
}

// Draws one contour in two loops: the first asks for the first point and settles the plane, the
// second adds pieces, each point handled according to the state. A contour closed as a region, or
// one added to a figure, ends with 3, save where an empty answer closes it by a line.
// CreateNewPDomain opens the menu on 3 and builds at once on 2. 0 means given up; other values are
// a prompt's own answer.
int PDomain::DrawContour(int added, int subtract) {
  int region = 0;
  bool started = false;
  // An added contour lies in the figure's plane, so the options that choose a normal or an object
  // are off for it from the start.
  bool normal_known = plane_set || added;
  D_POINT first{};
  // The first point.
  for (;;) {
    const std::int32_t options[] = {kDrawDone,
                                    draw_on(kRegion, region == 0),
                                    draw_on(kPlaneNormal, !normal_known),
                                    draw_on(kPlaneBase, !plane_set),
                                    draw_on(kPlaneXAxis, plane_set != 0),
                                    draw_on(kPlaneFromObject, !normal_known),
                                    kPlaneProjection,
                                    kDefaultCode,
                                    IDLIST_END};
    // Field 0 is for a new figure, 1 for an added contour (subtract 0) and 2 for one cut out
    // (subtract 1).
    const std::string prompt = txt_res_field(kTxtFirstPoint, added ? 1 + subtract : 0);
    DrawPDomain(1);
    context.carry = 1;
    context.show_all = show_all_axes;
    // The plane callback is given only when there is a plane to work in; before that the point
    // itself will define the plane.
    const int r = inp_get_point(0, 0, options, options, prompt.c_str(),
                                plane_set || added ? &pdomain_plane_snap_cb : nullptr);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kRegion) {
      region = 1;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kPlaneNormal && !normal_known) {
      D_POINT n;
      const int a = AskDirection(txt_res_field(kTxtPlaneNormal, 0), nullptr, &n);
      // Returning straight out of this loop is fine as far as contours go: the new one is pushed
      // only after the loop, so there is nothing to take back.
      if (a != 3) return a;
      if (!vec3_normalize_tol(&n)) {
        msg_show(kDrawMsgNullNormal, nullptr, 0);
        if (cmd_check_break()) return 0;
        continue;
      }
      // plane_set stays 0, so the next point goes to SetPlaneAt, which keeps this normal because
      // its length is no longer near zero.
      plane_normal = n;
      // A point is still to come.
      plane_offset = 1e35;
      normal_known = true;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kPlaneBase && !plane_set) {
      const std::string ask = txt_res_field(kTxtPlanePrompts, 8);
      const int a = inp_get_point(0, 0, nullptr, nullptr, ask.c_str(), nullptr);
      if (a != 3 && a != REQ_POINT) return a;
      // Here the point only places the plane. The contour's first point is asked for again and
      // carried onto that plane.
      SetPlaneAt(draw_answer());
      normal_known = true;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kPlaneXAxis && plane_set) {
      const int a = SetPlaneXAxis();
      if (a != 3) return a;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kPlaneFromObject && !normal_known) {
      OMOD_TYPESET types{};
      bitset_add(&types, omod_table.none);
      for (int t : {OT_LINE, OT_ARC, OT_CIRCLE, OT_PATH, OT_SPLINE, OT_POLYLINE}) bitset_add(&types, t);
      ENT_HEADER* picked = nullptr;
      // Picking an object can move the input's last point. It is put back if the object is
      // refused, so the next first-point prompt starts from where it did before.
      const D_POINT last = inp_point_state.last_point;
      const std::string ask = txt_res_field(kTxtFromObject, 0);
      const int a = inp_pick_object_filtered(&types, 0, ask.c_str(), nullptr, &picked);
      if (a != 3) return a;
      if (!picked) continue;
      // The object brings whole contours, so there is nothing left to draw: a region goes on to
      // the menu (3), a plain figure is finished (2).
      if (TakeFigureFrom(picked, region, subtract)) return region ? 3 : 2;
      if (cmd_check_break()) return 0;
      inp_set_last_point(&last);
      obj_unhighlight_redraw(picked);
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kPlaneProjection) {
      const int a = SetProjectionDirection();
      if (a != 3) return a;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kDefaultCode) {
      // A cancelled code goes back to the first point, not on from a point never given.
      if (AskDefaultCode() == 0) return 0;
      continue;
    }
    if (r != 3 && r != REQ_POINT) return r;
    D_POINT p = draw_answer();
    // With a plane the point is carried onto it and then snapped; the distances are refreshed in
    // between, ahead of SnapPoint. Without one the point is taken as given and the plane laid
    // through it.
    if (plane_set || added) {
      D_POINT on;
      if (!CarryToPlane(p, &on)) {
        msg_show(kDrawMsgNoArc, nullptr, 0);
        if (cmd_check_break()) return 0;
        continue;
      }
      p = on;
      RefreshPickDistance();
      RefreshSnap();
      int kind = 1;
      SnapPoint(&p, 0, &kind, 0);
      EchoPoint(p);
    } else {
      SetPlaneAt(p);
    }
    first = p;
    started = true;
    break;
  }
  if (!started) return 0;
  inp_set_last_point(&first);
  // The contour joins the list while still empty, and the pieces go straight into it. From here on
  // the exits must pass the finishing part or erase it themselves.
  _PDOMAIN_CONTOUR fresh;
  fresh.subtract = subtract;
  contours.push_back(std::move(fresh));
  // An index, not a reference: a reference into the vector would dangle if the vector grew. segs()
  // looks the contour up afresh at each use.
  const std::size_t ci = contours.size() - 1;
  int state = kStateLine;
  // A tangent equal to the current point means there is no direction yet, and DrawArcTo refuses a
  // tangent arc then.
  D_POINT current = first, tangent = first, middle{};
  auto segs = [this, ci]() -> std::vector<_PDOMAIN_ITEM>& { return contours[ci].segments; };
  auto append = [&](_PDOMAIN_ITEM item) {
    item.code = default_code;
    item.tag = 0;
    // The end tangent of the new piece: a point along it from its end.
    if (item.kind == GEO_KIND_LINE) {
      // The end mirrored about the start's far side: a line from (0,0,0) to (3,0,0) gives the
      // tangent point (6,0,0).
      tangent = {2 * item.end.x - item.start.x, 2 * item.end.y - item.start.y, 2 * item.end.z - item.start.z};
    } else {
      const ARC_DATA& a = item.geometry.arc;
      D_POINT n = a.normal;
      vec3_normalize(&n);
      // The tangent at the end is normal × radius vector, turned round for a negative sweep. With
      // centre (0,0), end (2,0) and normal +Z, a positive sweep gives the tangent point (2,2) and
      // a negative one (2,-2).
      const D_POINT r{item.end.x - a.centre.x, item.end.y - a.centre.y, item.end.z - a.centre.z};
      const double s = a.sweep < 0 ? -1 : 1;
      const D_POINT t{s * (n.y * r.z - n.z * r.y), s * (n.z * r.x - n.x * r.z), s * (n.x * r.y - n.y * r.x)};
      tangent = {item.end.x + t.x, item.end.y + t.y, item.end.z + t.z};
    }
    // Read before the item is moved into the list; afterwards its contents could no longer be
    // relied on.
    current = item.end;
    segs().push_back(std::move(item));
  };
  // The drawing prompt's context: what its callback and the arcs read.
  auto fill_context = [&]() {
    context.mode = state;
    context.current = current;
    context.tangent = tangent;
    context.middle = middle;
    context.carry = 1;
    context.show_all = show_all_axes;
  };
  // The arc from the current point to p in the present state; 0 when none.
  auto arc_to = [&](const D_POINT& p, _PDOMAIN_ITEM* out) {
    fill_context();
    return DrawArcTo(p, out);
  };
  // Stays 0 when the user breaks off after a refused point, and the finishing part then drops the
  // contour.
  int result = 0;
  for (;;) {
    const auto n = segs().size();
    const bool one_line = n == 1 && segs()[0].kind == GEO_KIND_LINE;
    // A single line closed by a line would run back over itself, so closing waits for a second
    // piece or an arc. It is also off while a tangent or middle point is awaited, since neither is
    // an end point.
    const bool may_close = n > 0 && !one_line && state != kStateTangentPoint && state != kStateMiddle;
    const std::int32_t options[] = {kDrawDone,
                                    draw_on(kArc, state == kStateLine),
                                    draw_on(kStraight, state == kStateTangentArc || state == kStateMiddle),
                                    draw_on(kClose, may_close),
                                    kUndoSegment,
                                    draw_on(kTangentPoint, state == kStateTangentArc || state == kStateMiddle),
                                    draw_on(kThreePoint, state == kStateTangentArc || state == kStateTangentPoint),
                                    kPlaneProjection,
                                    kDefaultCode,
                                    IDLIST_END};
    // While an arc's end is awaited the last point given is its middle, so the input goes on from
    // there and not from the contour's end.
    const D_POINT base = state == kStateEnd ? middle : current;
    inp_set_last_point(&base);
    const std::string prompt = txt_res_field(kTxtSegment, state == kStateEnd ? 1 : state);
    DrawPDomain(1);
    fill_context();
    const int r = inp_get_point(0, 0, options, options, prompt.c_str(), &pdomain_draw_snap_cb);
    const std::int32_t chosen = r == REQ_KEYWORD ? inp_answer.chosen_id : 0;
    bool closing = chosen == kClose;
    bool by_enter = false;
    // An empty answer closes an added contour or a region when closing is possible. For a plain
    // figure it falls through to the end and leaves the contour open.
    if (r == REQ_DONE && (added || region) && may_close) {
      closing = true;
      by_enter = state == kStateLine;
    }
    if (closing) {
      _PDOMAIN_ITEM item;
      if (state == kStateLine || by_enter) {
        // Closing follows the state: a tangent arc or an arc through the middle point ends at
        // first. If no such arc exists, the state and the points given stay, and the prompt comes
        // again.
        item = _PDOMAIN_ITEM::Line(current, first);
      } else if (!arc_to(first, &item)) {
        msg_show(kDrawMsgNoArc, nullptr, 0);
        if (cmd_check_break()) break;
        continue;
      }
      append(std::move(item));
      inp_set_last_point(&first);
      result = by_enter ? 2 : (added || region) ? 3 : 2;
      break;
    }
    if (r == REQ_KEYWORD) {
      if (chosen == kArc) {
        // Without a piece before it an arc has nothing to be tangent to, so the first one is drawn
        // through three points.
        state = n > 0 ? kStateTangentArc : kStateMiddle;
      } else if (chosen == kStraight) {
        state = kStateLine;
      } else if (chosen == kTangentPoint) {
        state = kStateTangentPoint;
      } else if (chosen == kThreePoint) {
        state = kStateMiddle;
      } else if (chosen == kPlaneProjection) {
        const int a = SetProjectionDirection();
        if (a != 3) {
          result = a;
          break;
        }
      } else if (chosen == kDefaultCode) {
        // A cancelled code finishes the drawing.
        const int a = AskDefaultCode();
        if (a != 3) {
          result = a == REQ_DONE ? (last_token_kind == 8 ? 2 : 3) : a;
          break;
        }
      } else if (chosen == kUndoSegment) {
        // Nothing left to take back but the first point: the contour is dropped and the drawing
        // starts again. The region choice, a local, is forgotten, but the plane is kept, so the
        // new first point is carried onto it.
        if (n == 0) {
          contours.erase(contours.begin() + static_cast<std::ptrdiff_t>(ci));
          return DrawContour(added, subtract);
        }
        segs().pop_back();
        // With no piece left there is no tangent to continue, so the tangent has to be given by a
        // point.
        if (state == kStateTangentArc && segs().empty()) state = kStateTangentPoint;
        // The middle point given for the unfinished arc is dropped along with the piece.
        if (state == kStateEnd) state = kStateMiddle;
        if (segs().empty()) {
          current = tangent = first;
        } else {
          // The last remaining piece is taken out and appended again, because append works out the
          // current point and tangent from it.
          _PDOMAIN_ITEM last = segs().back();
          segs().pop_back();
          append(std::move(last));
        }
      } else {
        result = chosen == kDrawDone ? 2 : r;
        break;
      }
      continue;
    }
    if (r != 3 && r != REQ_POINT) {
      result = r;
      break;
    }
    D_POINT p;
    if (!CarryToPlane(draw_answer(), &p)) {
      msg_show(kDrawMsgNoArc, nullptr, 0);
      if (cmd_check_break()) break;
      continue;
    }
    RefreshPickDistance();
    RefreshSnap();
    int kind = 1;
    SnapPoint(&p, 0, &kind, 0);
    EchoPoint(p);
    // A point equal to the one before would give a piece of no length or a tangent of no
    // direction, so it is refused. After a middle point, that middle is the point to differ from.
    const D_POINT from = state == kStateEnd ? middle : current;
    if (vec3_equal_tol(&p, &from, geo_tolerance)) {
      msg_show(kDrawMsgNoArc, nullptr, 0);
      if (cmd_check_break()) break;
      continue;
    }
    // Only line and arc ends look at this. A tangent or middle point may fall on the first point
    // without closing anything.
    const bool back_at_first = vec3_equal_tol(&p, &first, geo_tolerance);
    if (state == kStateLine) {
      append(_PDOMAIN_ITEM::Line(current, p));
      if (back_at_first) {
        result = !added && !region ? 2 : 3;
        break;
      }
    } else if (state == kStateTangentPoint) {
      // The point gives only a direction, so no piece is added; the next point ends the arc.
      tangent = p;
      state = kStateTangentArc;
    } else if (state == kStateMiddle) {
      middle = p;
      state = kStateEnd;
    } else {
      _PDOMAIN_ITEM item;
      if (!arc_to(p, &item)) {
        msg_show(kDrawMsgNoArc, nullptr, 0);
        if (cmd_check_break()) break;
        continue;
      }
      append(std::move(item));
      if (back_at_first) {
        result = added || region ? 3 : 2;
        break;
      }
      // Three-point arcs go on with the next middle point. The tangent state stays as it is, so
      // the following arc leaves along the end of this one.
      if (state == kStateEnd) state = kStateMiddle;
    }
  }
  // Finishing.
  auto& done = contours[ci].segments;
  if (!done.empty()) modified = 1;
  // Closed is judged by the ends meeting within tolerance, whichever way the drawing ended. An
  // added contour leaves the figure's flags alone.
  if (!added && !done.empty() && vec3_equal_tol(&done.front().start, &done.back().end, geo_tolerance))
    flags = region ? (PDOMAIN_CLOSED | PDOMAIN_REGION) : PDOMAIN_CLOSED;
  // An added contour is kept only if its preview could be attached; failing that the result
  // becomes 0 and the contour is released below.
  if (added && !done.empty() && !AttachContourPreview(contours[ci], &local_to_world)) result = 0;
  // A contour with pieces survives a nonzero result, a prompt's own answer included. An empty one
  // is removed, yet the result still goes back to the caller.
  if (result != 0 && !done.empty() && (!added || contours[ci].preview)) return result;
  ReleaseContour(contours[ci]);
  contours.erase(contours.begin() + static_cast<std::ptrdiff_t>(ci));
  return result;
}

// Runs a new figure from the empty editor to the scene. Only 3 leads to CommitToScene. On other
// results the points built into out are freed here, so the caller has none to free.
int PDomain::CreateNewPDomain(CONTOUR* out) {
  // Makes this editor the running one for the call. The destructor restores the one before on
  // every return, so a nested editor does not leave the outer one unset.
  struct Running {
    explicit Running(PDomain* d) : saved(pdomain_running) { pdomain_running = d; }
    ~Running() { pdomain_running = saved; }
    PDomain* saved;
  } running(this);
  create_mode = 1;
  if (!LoadPDomain(nullptr)) {
    msg_show(kDrawMsgCreate, "CreateNewPDomain", 0);
    return 0;
  }
  int r = DrawContour(0, 0);
  // A result of 3 opens the menu for further work on the figure; 2 builds it at once, but only if
  // something was drawn. Other results go back unchanged.
  if (r == 3) {
    r = EditMenu(out);
  } else if (r == 2 && modified) {
    int problem = 0;
    r = BuildPDomain(1, out, &problem);
  }
  if (r != 3) {
    if (out->points) cnt_free_points(out);
    return r;
  }
  // The preview is erased before the commit, so it does not stay in the scene beside the finished
  // object.
  if (preview_group) obj_erase(preview_group);
  return CommitToScene(out);
}
