/*
 * Offsets a picked planar curve into a chain of Lines. cmd_epath picks the curve and flattens it
 * to points for the preview, ep_run asks for the plane and the distances, and epath_make does the
 * geometry. epath_make turns the curve's plane onto xy, offsets a polyline there and has
 * ep_path_from carry the result back, while ep_run puts the finished path in the scene and notes
 * it for undo. The answers go into epath_settings as they are given, so a switch or a start
 * distance stays changed even if a later prompt is abandoned.
 */
#include "commands/edit/epath_command.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/poly_offset.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "input/rubber.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/undo/undo.h"
#include "ui/prompts/plane_prompt.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/select/pick_prompt.h"

EPATH_SETTINGS epath_settings;

namespace {

constexpr std::int32_t kEpath = 1065;
constexpr std::int32_t kEpKwClipOff = 17331, kEpKwClipOn = 17332, kEpKwOne = 17333, kEpKwTwo = 17334, kEpKwNormal = 17335;

void ep_fail() { msg_show(12666, nullptr, 0); }

// The Path of Lines through the polyline's vertices, carried back by `back`.
ENT_HEADER* ep_path_from(POLY_STORE* s, std::int32_t pl, const MAT4* back) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) return nullptr;
  auto* pd = ent_data_as<PATH_DATA>(path);
  // The members are stored with `back` already applied, so the path's own placement has to stay
  // the identity.
  mat4_identity(&pd->placement);
  // The box starts inside out, so the first point replaces both limits.
  D_POINT lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  const bool closed = (poly_flags(s, pl) & POLY_CLOSED) != 0;
  const std::int32_t count = poly_count(s, pl);
  D_POINT first, prev, at;
  std::int32_t v = poly_vertex_first(s, pl, &first, nullptr);
  mat4_xform_point(back, &first, &prev);
  vec3_bbox_extend(&prev, &lo, &hi);
  const D_POINT start = prev;
  // With 4 vertices an open polyline runs k = 1..3 and gives three Lines. A closed one runs on to
  // k = 4, where no vertex is left to read and the closing Line is made instead.
  for (std::int32_t k = 1; k < count + (closed ? 1 : 0); ++k) {
    D_POINT p;
    if (k < count) {
      v = poly_vertex_next(s, v, &p, nullptr);
      mat4_xform_point(back, &p, &at);
    } else {
      // Reusing the transformed first point makes the last Line end exactly where the first one
      // starts, with no rounding gap.
      at = start;
    }
    ENT_HEADER* line = obj_alloc(OT_LINE);
    if (!line) {
      // A half-built path is dropped here, so the caller gets a complete path or null.
      obj_destroy(path, nullptr);
      return nullptr;
    }
    *ent_data_as<LINE_DATA>(line) = LINE_DATA{prev, at};
    line->owner = path;
    lst_append_in_slot(0, &pd->members, line);
    vec3_bbox_extend(&at, &lo, &hi);
    prev = at;
  }
  pd->box[0] = lo;
  pd->box[1] = hi;
  return path;
}

// The plane normal by a direction the user gives; 3 with it, or the answer.
int ep_ask_normal(const BARR* points, D_POINT* normal) {
  // The direction is measured from the curve's first point, so the answer is a point and the
  // normal is the unit vector from `first` to it.
  const D_POINT first = curve_pt_at(points, 0).p;
  for (;;) {
    inp_set_last_point(&first);
    const int r = inp_get_point(0, 0, nullptr, nullptr, txt_load(15821), nullptr);
    if (r != REQ_LABEL && r != REQ_EMPTY) return r;
    D_POINT n{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    vec3_sub(&n, &first, &n);
    int message = 0;
    // A point on top of `first` gives no direction, so it is refused and asked again.
    if (!vec3_normalize(&n)) {
      message = 12662;
    } else {
      // The plane through `first` must hold the whole curve. The dot product is a point's height
      // above that plane, so a point 5 units off along n is refused, and the scan stops at the
      // first such point.
      for (std::int32_t i = 0; i < points->count && !message; ++i) {
        const D_POINT p = curve_pt_at(points, i).p;
        D_POINT d;
        vec3_sub(&p, &first, &d);
        if (std::fabs(vec3_dot(&d, &n)) > geo_tolerance) message = 12726;
      }
    }
    if (!message) {
      *normal = n;
      return REQ_LABEL;
    }
    msg_show(message, nullptr, 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

// A distance of some length, its prompt's code.
int ep_ask_distance(double* value, const std::int32_t* keywords, const std::int32_t* options) {
  for (;;) {
    // The prompt works on a copy, so a refused number does not replace the caller's value and the
    // next round offers the old one again.
    double v = *value;
    const int r = req_get_point_ex(0, keywords, options, txt_load(15716), 96, nullptr, nullptr, nullptr, &v);
    if (r != REQ_LABEL) return r;
    // The size is tested without its sign: -5 is accepted, while 0, an infinity or a NaN is
    // refused and asked again.
    if (std::isfinite(v) && std::fabs(v) >= geo_tolerance) {
      *value = v;
      return r;
    }
    msg_show(12652, nullptr, 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

// The plane and the distances; 3 when the offset ran, else the code.
int ep_run(ENT_HEADER* curve, const BARR* points) {
  static const std::int32_t plane_keys[] = {kEpKwNormal, IDLIST_END};
  req_reset();
  req_set_prompt(txt_load(15807));
  req_set_keyword_list(plane_keys);
  req_set_option_list(plane_keys);
  req_set_flags(1392);
  const int choice = req_run();
  if (choice == REQ_BREAK) return 0;
  D_POINT normal{};
  bool have_normal = false;
  // An answer other than this keyword or a break, an empty one included, selects the curve's own
  // plane.
  if (choice == REQ_KEYWORD && inp_answer.chosen_id == kEpKwNormal) {
    // A keyword answer from this prompt does not end the run. It leaves have_normal false, and the
    // curve's own plane is used.
    const int r = ep_ask_normal(points, &normal);
    if (r == REQ_LABEL)
      have_normal = true;
    else if (r != REQ_KEYWORD)
      return r;
  } else {
    double plane[4], line[6];
    // Here 1 means that the curve fixes a plane and 2 that it is straight; other results end the
    // command with the failure message.
    const int kind = obj_plane_get(curve, plane, line);
    if (kind == 2) {
      // A straight curve has no plane of its own: the user gives one.
      double given[4];
      const int r = inp_plane_prompt(nullptr, nullptr, txt_load(15807), given, nullptr, 0, 0, nullptr);
      if (r != REQ_LABEL) return r;
      // The plane's fourth number is not needed, because epath_make lays the plane through the
      // curve's first point.
      normal = {given[0], given[1], given[2]};
      have_normal = true;
    } else if (kind != 1) {
      ep_fail();
      return 0;
    }
  }
  double d0 = epath_settings.start_distance, d1 = epath_settings.end_distance;
  // This normal serves the preview ticks alone. Without a given normal epath_make receives null
  // and finds the plane again by itself.
  D_POINT shown_normal = normal;
  if (!have_normal) {
    double plane[4], line[6];
    if (obj_plane_get(curve, plane, line) == 1) shown_normal = {plane[0], plane[1], plane[2]};
  }
  for (;;) {
    // The ticks are redrawn on each round because the one-distance switch changes them: one
    // distance marks the whole curve, two mark the start that is being asked for.
    epath_preview(points, &shown_normal, epath_settings.one_distance ? 1 : 2);
    static const std::int32_t keys[] = {kEpKwClipOff, kEpKwClipOn, kEpKwOne, kEpKwTwo, IDLIST_END};
    // The options show the states now in force, and answering with a shown one switches it over.
    const std::int32_t shown[] = {epath_settings.clip ? kEpKwClipOn : kEpKwClipOff,
                                  epath_settings.one_distance ? kEpKwOne : kEpKwTwo, IDLIST_END};
    d0 = epath_settings.start_distance;
    const int r = ep_ask_distance(&d0, keys, shown);
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      // Either keyword of a pair flips the switch instead of setting it: with one_distance at 1,
      // both kEpKwOne and kEpKwTwo turn it to 0.
      if (id == kEpKwOne || id == kEpKwTwo) epath_settings.one_distance = !epath_settings.one_distance;
      if (id == kEpKwClipOff || id == kEpKwClipOn) epath_settings.clip = !epath_settings.clip;
      continue;
    }
    if (r != REQ_LABEL) return r;
    // Stored before the end is asked for, so it is remembered even when the user leaves the second
    // prompt.
    epath_settings.start_distance = d0;
    if (epath_settings.one_distance) {
      // With one distance the end follows the start, so a start of 15 is also what a later run
      // with two distances offers for the end.
      d1 = d0;
      epath_settings.end_distance = d0;
      break;
    }
    d1 = epath_settings.end_distance;
    epath_preview(points, &shown_normal, 3);
    const std::int32_t none[] = {IDLIST_END};
    const int e = ep_ask_distance(&d1, none, none);
    if (e != REQ_LABEL) return e;
    epath_settings.end_distance = d1;
    break;
  }
  ENT_HEADER* made = nullptr;
  // epath_make has already shown its message when it returns 0, so nothing is added here.
  if (!epath_make(curve, have_normal ? &normal : nullptr, d0, d1, epath_settings.clip, &made)) return 0;
  // Success without a path means that the offset left nothing. The user is told, and the command
  // still counts as run.
  if (!made) {
    msg_show(12651, nullptr, 1);
    return 3;
  }
  obj_set_modified(made);
  obj_add_to_scene(made);
  undo_begin_step(kEpath);
  undo_note_added(made);
  obj_store_output(made);
  undo_commit_step();
  return 3;
}

}  // namespace

// The cross product of n with an edge direction is that edge's left normal, and the sum of two
// unit normals points along their bisector. With n = (0,0,1), an edge arriving along (1,0,0) and
// one leaving along (0,1,0) give (0,1,0) and (-1,0,0), so a tick of size 20 ends about (-14.1,
// 14.1, 0) from v.
void epath_tick(double size, const D_POINT* v, const D_POINT* next, const D_POINT* d, const D_POINT* n) {
  D_POINT a = *d, b, la, lb, dir;
  vec3_sub(next, v, &b);
  vec3_normalize(&a);
  vec3_normalize(&b);
  vec3_cross(n, &a, &la);
  vec3_cross(n, &b, &lb);
  vec3_add(&la, &lb, &dir);
  // When the next edge runs straight back, the two normals cancel, there is no bisector and no
  // tick is drawn.
  if (!vec3_normalize(&dir)) return;
  const D_POINT to{v->x + size * dir.x, v->y + size * dir.y, v->z + size * dir.z};
  inp_rubber_segment(1, v, &to);
}

void epath_preview(const BARR* points, const D_POINT* normal, int mode) {
  inp_marker_redraw(1);
  const std::int32_t n = points->count;
  if (n < 2) return;
  view_update_pixel_size();
  // The length follows the zoom: a pixel size of 0.5 gives ticks 10 units long.
  const double size = 20 * anchors_state.view_pixel_size;
  const D_POINT first = curve_pt_at(points, 0).p, last = curve_pt_at(points, n - 1).p;
  const bool closed = vec3_equal_tol(&first, &last, geo_tolerance);
  D_POINT second = curve_pt_at(points, 1).p, d;
  if (!closed && (mode == 1 || mode == 2)) {
    // `d` and the edge to `second` are the same edge, so the bisector is simply its left normal.
    vec3_sub(&second, &first, &d);
    epath_tick(size, &first, &second, &d, normal);
  }
  for (std::int32_t i = 1; i + 1 < n && mode == 1; ++i) {
    const CURVE_PT here = curve_pt_at(points, i);
    // Points inside a flattened element are passed over, so an arc split into many points gets its
    // tick at its end and not at each chord.
    if (!(here.flags & CURVE_PT_END)) continue;
    const D_POINT prev = curve_pt_at(points, i - 1).p, next = curve_pt_at(points, i + 1).p;
    vec3_sub(&here.p, &prev, &d);
    epath_tick(size, &here.p, &next, &d, normal);
  }
  if (mode == 1 || mode == 3) {
    const D_POINT before = curve_pt_at(points, n - 2).p;
    vec3_sub(&last, &before, &d);
    // Open: across the last edge (the next point continues it).
    D_POINT next{last.x + d.x, last.y + d.y, last.z + d.z};
    // The last point of a closed curve lies on the first, so the edge that follows it leads to the
    // second point.
    if (closed) next = second;
    epath_tick(size, &last, &next, &d, normal);
  }
}

int epath_make(ENT_HEADER* curve, const D_POINT* normal, double d0, double d1, int clip, ENT_HEADER** out) {
  *out = nullptr;
  D_POINT n;
  if (normal) {
    n = *normal;
  } else {
    double plane[4], line[6];
    if (obj_plane_get(curve, plane, line) != 1) return ep_fail(), 0;
    n = {plane[0], plane[1], plane[2]};
  }
  std::uint16_t kind = 0;
  BARR points{};
  // The tests run left to right: the flags must be read before CURVE_FLAT is looked at, and a
  // curve that is not flat is not collected. One point has no edge to offset. `points` starts
  // zeroed, so it can be released from whichever test failed.
  if (!geo_curve_endpoints(curve, &kind) || !(kind & CURVE_FLAT) || !obj_collect_curves(&points, curve, 0) ||
      points.count < 2) {
    barr_free(&points);
    return ep_fail(), 0;
  }
  const bool closed = (kind & CURVE_CLOSED) != 0;
  // The curve's first point to the origin, its plane onto xy.
  const D_POINT first = curve_pt_at(&points, 0).p;
  // The shift comes first so that the turn is made about the curve's own first point. With a first
  // point (5,2,0), the point (8,2,0) ends 3 units from the origin; lengths are kept, so d0 and d1
  // need no scaling.
  const D_POINT minus{-first.x, -first.y, -first.z};
  MAT4 to_plane, back;
  mat4_identity(&to_plane);
  mat4_translate(&to_plane, &minus);
  // The inverse is found before the polyline stores are set up, so this exit has just the points
  // to free.
  if (!mat4_align_z_to_dir(&to_plane, &n, 0) || !mat4_invert(&to_plane, &back)) {
    barr_free(&points);
    return ep_fail(), 0;
  }
  POLY_STORE src, dst;
  poly_store_init(&src, 0);
  poly_store_init(&dst, 0);
  const std::int32_t group = poly_group_add(&src, 0);
  const std::int32_t pl = poly_add(&src, group, 0);
  // A closed curve is collected with its first point repeated at the end. A square arrives as 5
  // points and goes in as 4 vertices, and poly_close supplies the last edge.
  const std::int32_t count = closed ? points.count - 1 : points.count;
  for (std::int32_t i = 0; i < count; ++i) {
    const D_POINT p = curve_pt_at(&points, i).p;
    D_POINT q;
    mat4_xform_point(&to_plane, &p, &q);
    poly_add_vertex(&src, pl, &q, 0);
  }
  barr_free(&points);
  if (closed) poly_close(&src, pl);
  const std::int32_t made = poly_offset_group(&src, &dst, group, d0, d1, clip);
  poly_store_free(&src);
  int result = 1;
  // Zero is a failure. A nonzero result with no polyline in `dst` is a success that leaves *out
  // null, which ep_run reports separately.
  if (!made) {
    result = 0;
  } else if (const std::int32_t offset = poly_first(&dst, poly_store_first_group(&dst))) {
    // The path is built from the first polyline of the first group in `dst`, so `dst` has to live
    // until after this call.
    ENT_HEADER* path = ep_path_from(&dst, offset, &back);
    if (!path || !path_check_contour(path)) {
      // The rejected path is not in the scene yet, so it is destroyed here and *out stays null.
      if (path) obj_destroy(path, nullptr);
      result = 0;
    } else {
      *out = path;
    }
  }
  poly_store_free(&dst);
  if (!result) ep_fail();
  return result;
}

int cmd_epath() {
  undo_begin_step(kEpath);
  for (;;) {
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_ARC, OT_CIRCLE, OT_PATH, OT_POLYLINE, OT_SPLINE});
    int type = 0, picked = 0;
    ENT_HEADER* curve = nullptr;
    const std::string prompt = txt_load(15715);
    const int r = inp_pick_object(0, prompt.c_str(), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type, &curve,
                                  &picked);
    if (r != REQ_LABEL || !curve) return r;
    std::uint16_t kind = 0;
    if (!geo_curve_endpoints(curve, &kind)) {
      obj_unhighlight_redraw(curve);
      return 0;
    }
    // A curve that is not flat is the one refusal that leads back to the pick; the other failures
    // end the command.
    if (!(kind & CURVE_FLAT)) {
      msg_show(12650, nullptr, 0);
      obj_unhighlight_redraw(curve);
      if (cmd_check_break()) return 0;
      continue;
    }
    BARR points{};
    if (!obj_collect_curves(&points, curve, 0)) {
      obj_unhighlight_redraw(curve);
      return 0;
    }
    // The result is held back so that the ticks, the points and the highlight are cleaned up
    // whichever way ep_run ended.
    const int result = ep_run(curve, &points);
    inp_marker_redraw(1);
    barr_free(&points);
    obj_unhighlight_redraw(curve);
    return result;
  }
}

void epath_set_handlers() { cmd_set_handler(kEpath, &cmd_epath); }
