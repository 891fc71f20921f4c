/*
 * Answers the macro language's geometry calls, from coordinate conversion and vectors to object
 * data, body and distance tests, fillets, grid coverage and arc approximation.
 * mac_geom_builtins_install ties the codes to geom_builtin, which picks a handler by code; the
 * handler reads its argument references, calls the geometry or scene layer, and returns a result
 * reference, or 0 when the call fails. Work done by other modules goes through function pointers
 * in app_seams, which are tested for null before use. The arc path tolerances live in macro_state
 * and so carry over from call to call. The functions after the installer do geometry of their own:
 * tidying, corner rounding and placing recent objects.
 */
#include "macro/geom_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "geom/curves/intersect.h"
#include "geom/curves/point_on.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"
#include "geom/model/scene_state.h"
#include "input/cursor_filter.h"
#include "input/point_state.h"
#include "macro/builtins.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "render/views/view_coords.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"

namespace {

// Gives back the empty reference 0, which means that the call failed. An answer of zero is
// something else and is made by mac_number_result(0).
MAC_REF gb_fail(int code, const char* name = nullptr) {
  mac_set_error(code, name);
  return 0;
}

// --- arguments ---

// Elements 1..3 of an array argument as a point.
int gb_read_point(MAC_REF ref, D_POINT* p) {
  MAC_ARRAY a;
  if (!mac_get_array_arg(ref, &a)) return 0;
  double v[3];
  for (int k = 0; k < 3; ++k) {
    const MAC_REF e = mac_array_elem_ptr(a, k + 1, 0);
    if (!e || !mac_get_number(e, &v[k])) return 0;
  }
  *p = {v[0], v[1], v[2]};
  return 1;
}

// Points into elements 1.. of an array argument, three numbers each.
int gb_write_points(MAC_REF ref, const D_POINT* p, int n) {
  MAC_ARRAY a;
  if (!mac_get_array_arg(ref, &a)) return 0;
  // Number k is coordinate k % 3 of point k / 3 and goes to element k + 1. With two points, k = 4
  // is the y of the second point and lands in element 5.
  for (int k = 0; k < 3 * n; ++k) {
    const double v = vec3_coord(&p[k / 3], k % 3) + 0.0;  // no negative zeros
    const MAC_REF e = mac_array_elem_ptr(a, k + 1, 0);
    if (!e || !mac_store_value(e, MAC_NUMBER, &v)) return 0;
  }
  return 1;
}
int gb_write_point(MAC_REF ref, const D_POINT& p) { return gb_write_points(ref, &p, 1); }

// A variable or an array element (not a temporary), for the outputs.
bool gb_is_slot(MAC_REF ref) { return ref >= 8 && mac_ref_kind(ref) != MAC_KIND_TEMP && mac_ref_kind(ref) != MAC_KIND_BUILTIN; }

// --- coordinate modes ---

// Mode 0: the running point prompt's mode when it has one, else the view's.
int gb_mode_in_force() {
  // The prompt's mode counts only while a prompt is running and only when it is 1 to 3; any other
  // value falls through to the view.
  const INP_POINT_STATE& s = inp_point_state;
  if (s.depth > 0 && s.coord_mode >= 1 && s.coord_mode <= 3) return s.coord_mode;
  return coord_mode_of_view();
}

// A mode that is neither view nor UCS leaves the point as it is, in world coordinates.
// gb_from_world undoes this case for case, so a new mode has to be added to both.
void gb_to_world(int mode, const D_POINT& p, D_POINT* out) {
  switch (mode) {
    case COORD_MODE_VIEW: view_view_to_world(&p, out); break;
    case COORD_MODE_UCS: ucs_point_by_global(&p, out); break;
    default: *out = p; break;
  }
}

void gb_from_world(int mode, const D_POINT& p, D_POINT* out) {
  switch (mode) {
    case COORD_MODE_VIEW: view_world_to_view(&p, out); break;
    case COORD_MODE_UCS: ucs_point_by_global_inverse(&p, out); break;
    default: *out = p; break;
  }
}

// Conversion goes through world coordinates. Equal modes skip both steps, so the numbers come back
// exactly, without rounding from a round trip.
void gb_convert(int from, int to, const D_POINT& p, D_POINT* out) {
  if (from == to) {
    *out = p;
    return;
  }
  D_POINT world;
  gb_to_world(from, p, &world);
  gb_from_world(to, world, out);
}

// ptranscs, vtranscs: a wrong mode number is reported with its position and
// fails with no code of its own.
MAC_REF gb_transcs(int code, const MAC_REF* args) {
  double mode[2];
  for (int k = 0; k < 2; ++k) {
    if (!mac_get_number(args[k], &mode[k])) return 0;
    // The range test is negated so that a NaN is refused too; 1.5 passes the range but differs
    // from its floor and is refused as well.
    if (!(mode[k] >= 0 && mode[k] <= 3 && mode[k] == std::floor(mode[k]))) {
      std::string said = txt_load(5053);
      said += std::string(" ") + txt_load(code == 133 ? 5054 : 5055) + " " + std::to_string(k + 1);
      if (mac_interp.error_hook) mac_interp.error_hook(said.c_str());
      return gb_fail(MAC_ERR_NONE);
    }
  }
  double v[3];
  for (int k = 0; k < 3; ++k)
    if (!mac_get_number(args[2 + k], &v[k])) return 0;
  // The three outputs are checked before anything is stored, so a wrong one leaves the others
  // unchanged.
  for (int k = 5; k < 8; ++k)
    if (!gb_is_slot(args[k])) return gb_fail(MAC_ERR_TYPE);
  int from = static_cast<int>(mode[0]), to = static_cast<int>(mode[1]);
  // Mode 0 must be replaced here, because gb_convert would take it for world coordinates.
  if (from == 0) from = gb_mode_in_force();
  if (to == 0) to = gb_mode_in_force();
  D_POINT out;
  gb_convert(from, to, {v[0], v[1], v[2]}, &out);
  // A vector has no position, so the image of the origin is subtracted to remove the shift between
  // the frames. If the frames differ only by a shift of (10, 0, 0), the point (1, 0, 0) becomes
  // (11, 0, 0), while the vector stays (1, 0, 0).
  if (code == 134) {
    D_POINT origin;
    gb_convert(from, to, {0, 0, 0}, &origin);
    vec3_sub(&out, &origin, &out);
  }
  for (int k = 0; k < 3; ++k) {
    const double x = vec3_coord(&out, k);
    if (!mac_store_value(args[5 + k], MAC_NUMBER, &x)) return 0;
  }
  return mac_set_result(MAC_VOID, nullptr);
}

// The origin and the points one unit along x and y of a frame matrix.
void gb_frame_points(const MAT4& m, D_POINT out[3]) {
  const D_POINT unit[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int k = 0; k < 3; ++k) mat4_xform_point(&m, &unit[k], &out[k]);
}

// Writes nine numbers, the UCS origin and the points one unit along its x and y axes, in world
// coordinates. The last two are points, not directions: the origin has to be subtracted to get the
// axes.
MAC_REF gb_ucs_matrix(const MAC_REF* args) {
  D_POINT p[3];
  const D_POINT unit[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int k = 0; k < 3; ++k) ucs_point_by_global(&unit[k], &p[k]);
  return gb_write_points(args[0], p, 3) ? mac_number_result(1) : 0;
}

// getlcsmatr, getlcsmatr1: arguments of the wrong kind answer 0.
MAC_REF gb_object_matrix(int code, const MAC_REF* args) {
  std::uint8_t tag0 = 0, tag1 = 0;
  MAC_ARRAY a{};
  std::int32_t reference = 0;
  // A one-dimensional array has 0 columns and its rows are its length. Nine elements are needed,
  // so 3 by 3 passes and 2 by 4 is refused.
  if (!mac_peek(args[0], &tag0, nullptr, nullptr, 0) || !mac_peek(args[1], &tag1, nullptr, nullptr, 0) ||
      tag0 != MAC_OBJECT || tag1 != MAC_ARRAY_TAG || !mac_get_typed_value(args[0], MAC_OBJECT, nullptr, &reference) ||
      !mac_get_array_arg(args[1], &a) || (a.columns ? a.rows * a.columns : a.rows) < 9) {
    mac_release_temp(args[0]);
    mac_release_temp(args[1]);
    // Clears the error that a reader in the condition above may have set, so that the macro
    // receives 0 as an ordinary answer.
    mac_set_error(MAC_ERR_NONE, nullptr);
    return mac_number_result(0);
  }
  ENT_HEADER* object = mac_ref_object(reference);
  if (!object) return mac_number_result(0);
  MAT4 frame;
  int mirror = 0;
  // An object without a frame gives -1, which keeps it apart from the 0 of a wrong argument or a
  // reference that leads to no object.
  if (!omod_object_frame(object, &frame, &mirror)) return mac_number_result(-1);
  D_POINT p[3];
  gb_frame_points(frame, p);
  // Code 465 leaves the points as the frame gives them; 468 expresses them in the UCS, converting
  // each point in place.
  if (code == 468)
    for (D_POINT& q : p) ucs_point_by_global_inverse(&q, &q);
  return gb_write_points(args[1], p, 3) ? mac_number_result(1) : 0;
}

// --- vectors ---

MAC_REF gb_vector_pair(int code, const MAC_REF* args) {
  D_POINT a, b, out;
  if (!gb_read_point(args[0], &a) || !gb_read_point(args[1], &b)) return 0;
  // Codes 210 and 212 (the default case) answer with the number itself and do not touch args[2];
  // the others write a vector there and answer 1.
  switch (code) {
    case 208: vec3_add(&a, &b, &out); break;
    case 209: vec3_sub(&a, &b, &out); break;
    case 210: return mac_number_result(vec3_dot(&a, &b));
    case 211: vec3_cross(&a, &b, &out); break;
    default: return mac_number_result(vec3_distance(&a, &b));
  }
  return gb_write_point(args[2], out) ? mac_number_result(1) : 0;
}

MAC_REF gb_normalv(const MAC_REF* args) {
  D_POINT v;
  if (!gb_read_point(args[0], &v)) return 0;
  // The array is both input and output. It is written back whatever vec3_normalize reports, and
  // the macro learns of a vector that could not be normalised from the result.
  const int done = vec3_normalize(&v);
  return gb_write_point(args[0], v) ? mac_number_result(done) : 0;
}

// --- objects ---

bool gb_is_curve(const ENT_HEADER* e) { return e->type == OT_LINE || e->type == OT_CIRCLE || e->type == OT_ARC; }

// setobjgeo: the whole array is read and checked before the object changes.
MAC_REF gb_set_geometry(const MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  MAC_ARRAY a;
  if (!object || !mac_get_array_arg(args[1], &a)) return 0;
  if (object->type != OT_POINT && !gb_is_curve(object)) return mac_number_result(0);
  // The record is treated as a plain run of 8-byte doubles, so a record of 48 bytes takes 6
  // values. The type test above admits only points, lines, circles and arcs; a type whose record
  // holds anything else must not be let through.
  const int n = omod_type_memory_size(object->type) / 8;
  std::vector<double> values(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const MAC_REF e = mac_array_elem_ptr(a, k + 1, 0);
    if (!e || !mac_get_number(e, &values[static_cast<std::size_t>(k)])) return 0;
    // NaN and infinity are refused here, before they can reach the object's record.
    if (!std::isfinite(values[static_cast<std::size_t>(k)])) return gb_fail(MAC_ERR_TYPE);
  }
  std::memcpy(ent_data(object), values.data(), values.size() * sizeof(double));
  return mac_number_result(n);
}

MAC_REF gb_colour(const MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  return object ? mac_number_result(object->colour) : 0;
}

MAC_REF gb_layer(const MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return 0;
  // An object on no layer, or on one without a record, answers with an empty name and not with an
  // error.
  const LAYER_RECORD* r = object->layer == LAYER_NONE ? nullptr : layer_at(&layer_table, object->layer);
  return mac_set_result(MAC_STRING, r ? r->name : "");
}

MAC_REF gb_compare(const MAC_REF* args) {
  ENT_HEADER* a = mac_ref_arg(args[0]);
  // The second object is looked up only when the first was found, so a failed call carries the
  // error of the first bad argument.
  ENT_HEADER* b = a ? mac_ref_arg(args[1]) : nullptr;
  return b ? mac_number_result(a == b ? 1 : 0) : 0;
}

MAC_REF gb_intersections(const MAC_REF* args) {
  ENT_HEADER* a = mac_ref_arg(args[0]);
  ENT_HEADER* b = a ? mac_ref_arg(args[1]) : nullptr;
  MAC_ARRAY out;
  if (!b || !mac_get_array_arg(args[2], &out)) return 0;
  if (!gb_is_curve(a) || !gb_is_curve(b)) return gb_fail(MAC_ERR_TYPE);
  // With intpoint_extend set, both curves are passed as unbounded, so crossings beyond their ends
  // can be found too.
  const int bounded = macro_state.intpoint_extend ? 0 : 1;
  D_POINT points[2];
  std::int16_t n = 0;
  // A computation that fails counts as no intersection. The buffer holds two points, so the
  // macro's array receives up to six numbers, and with no intersection it is left as it was.
  if (!geo_intersect_pair(a->type, ent_data(a), bounded, b->type, ent_data(b), bounded, points, &n)) n = 0;
  if (n > 0 && !gb_write_points(args[2], points, n)) return 0;
  return mac_number_result(std::max<int>(n, 0));
}

MAC_REF gb_point_on(const MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  D_POINT p;
  if (!object || !gb_read_point(args[1], &p)) return 0;
  if (!gb_is_curve(object)) return mac_number_result(0);
  return mac_number_result(elem_point_on(0, &p, object->type, ent_data(object), 1) ? 1 : 0);
}

// --- bodies ---

// The neighbour's states (0 inside, 1 outside, 2 on) as the macros see them.
int gb_state_value(int state) { return state == 0 ? 1 : state == 2 ? 0 : -1; }

// The result only says whether a position was found; the position goes to args[4] as 1 inside, 0
// on the surface or -1 outside. An object that is not a closed body answers 0 and leaves args[4]
// alone.
MAC_REF gb_point_position(const MAC_REF* args) {
  double v[3], held = 0;
  for (int k = 0; k < 3; ++k)
    if (!mac_get_number(args[k], &v[k])) return 0;
  ENT_HEADER* object = mac_ref_arg(args[3]);
  if (!object) return 0;
  std::uint8_t tag = 0;
  if (!mac_peek(args[4], &tag, nullptr, nullptr, 0) || !gb_is_slot(args[4])) return gb_fail(MAC_ERR_TYPE);
  // The value read is not used. Reading it makes the call fail unless the output variable already
  // holds a number.
  if (!mac_get_number(args[4], &held)) return 0;
  if (object->type != OT_BREP || ent_data_as<BREP_DATA>(object)->open != 0 || !app_seams.body_point_classify)
    return mac_number_result(0);
  int state = 0;
  if (!app_seams.body_point_classify(v, object, &state)) return gb_fail(MAC_ERR_NONE);
  const double value = gb_state_value(state);
  return mac_store_value(args[4], MAC_NUMBER, &value) ? mac_number_result(1) : 0;
}

// What gb_inout and its walk callback share: the point to test goes in, and the answer comes out
// in the values of gb_state_value.
struct InOutWalk {
  D_POINT point;
  int answer;  // -2 none decided yet
};

// Passes over anything but a body with 1. For a body it returns 2 once the point is inside or on
// it, and 3 when the point is outside or could not be classified; in the latter case the answer so
// far is kept.
int gb_inout_pre(ENT_HEADER* object, OMOD_WALK* walk) {
  if (object->type != OT_BREP) return 1;
  auto* s = reinterpret_cast<InOutWalk*>(walk->user[0]);
  D_POINT p = s->point;
  // The walk's transform places the body, so its inverse brings the point into the body's own
  // frame, where the classifier works. The shared point stays unchanged for the next body.
  if (walk->transform) {
    MAT4 back;
    if (!mat4_invert(walk->transform, &back)) return 3;
    mat4_xform_point(&back, &s->point, &p);
  }
  const double at[3] = {p.x, p.y, p.z};
  int state = 0;
  if (!app_seams.body_point_classify(at, object, &state)) return 3;
  s->answer = gb_state_value(state);
  return s->answer == -1 ? 3 : 2;
}

// Takes either an object and an array holding the point, or an object and three numbers; any other
// count is an error. The answer stays -2 when no body could be classified.
MAC_REF gb_inout(int count, const MAC_REF* args) {
  if (count != 2 && count != 4) return gb_fail(MAC_ERR_ARG_COUNT, "INOUTTEST");
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return 0;
  InOutWalk s{};
  if (count == 2) {
    if (!gb_read_point(args[1], &s.point)) return 0;
  } else {
    double v[3];
    for (int k = 0; k < 3; ++k)
      if (!mac_get_number(args[1 + k], &v[k])) return 0;
    s.point = {v[0], v[1], v[2]};
  }
  s.answer = -2;
  // Tested before the walk starts, because gb_inout_pre calls the classifier without a test of its
  // own.
  if (!app_seams.body_point_classify) return mac_number_result(-2);
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.pre = &gb_inout_pre;
  walk.user[0] = reinterpret_cast<std::intptr_t>(&s);
  omod_walk_object(object, &walk);
  return mac_number_result(s.answer);
}

// --- distances and the segment test: the call fails while they are not there ---

MAC_REF gb_object_distance(const MAC_REF* args) {
  ENT_HEADER* a = mac_ref_arg(args[0]);
  ENT_HEADER* b = a ? mac_ref_arg(args[1]) : nullptr;
  MAC_ARRAY pa, pb;
  if (!b || !mac_get_array_arg(args[2], &pa) || !mac_get_array_arg(args[3], &pb)) return 0;
  double at_a[3], at_b[3], d = 0;
  // The nearest points arrive in local arrays first, so a failed computation leaves the macro's
  // arrays as they were.
  if (!app_seams.obj_distance || !app_seams.obj_distance(a, b, at_a, at_b, &d)) return gb_fail(MAC_ERR_NONE);
  const D_POINT p = {at_a[0], at_a[1], at_a[2]}, q = {at_b[0], at_b[1], at_b[2]};
  if (!gb_write_point(args[2], p) || !gb_write_point(args[3], q)) return 0;
  return mac_number_result(d);
}

MAC_REF gb_point_distance(const MAC_REF* args) {
  D_POINT p;
  if (!gb_read_point(args[0], &p)) return 0;
  ENT_HEADER* object = mac_ref_arg(args[1]);
  MAC_ARRAY out;
  if (!object || !mac_get_array_arg(args[2], &out)) return 0;
  const double at[3] = {p.x, p.y, p.z};
  double nearest[3], d = 0;
  if (!app_seams.point_obj_distance || !app_seams.point_obj_distance(at, object, nearest, &d))
    return gb_fail(MAC_ERR_NONE);
  if (!gb_write_point(args[2], {nearest[0], nearest[1], nearest[2]})) return 0;
  return mac_number_result(d);
}

MAC_REF gb_segment_test(const MAC_REF* args) {
  D_POINT p[4];
  for (int k = 0; k < 4; ++k)
    if (!gb_read_point(args[k], &p[k])) return 0;
  double v[4][3];
  for (int k = 0; k < 4; ++k) v[k][0] = p[k].x, v[k][1] = p[k].y, v[k][2] = p[k].z;
  std::int16_t code = 0;
  if (!app_seams.segment_pair_test || !app_seams.segment_pair_test(v[0], v[1], v[2], v[3], &code))
    return gb_fail(MAC_ERR_NONE);
  return mac_number_result(code);
}

// --- fillet ---

MAC_REF gb_fillet(int code, const MAC_REF* args) {
  ENT_HEADER* a = mac_ref_arg(args[0]);
  ENT_HEADER* b = a ? mac_ref_arg(args[1]) : nullptr;
  double r = 0;
  MAC_ARRAY out;
  if (!b || !mac_get_number(args[2], &r) || !mac_get_array_arg(args[3], &out)) return 0;
  if (a->type != OT_LINE || b->type != OT_LINE) return gb_fail(MAC_ERR_TYPE);
  const auto* la = ent_data_as<LINE_DATA>(a);
  const auto* lb = ent_data_as<LINE_DATA>(b);
  const D_POINT sa[2] = {la->start, la->end}, sb[2] = {lb->start, lb->end};
  D_POINT points[3];
  const int result = geo_fillet_points(sa, sb, r, points);
  if (result == 1) return gb_write_points(args[3], points, 3) ? mac_number_result(1) : 0;
  // skrug names its first four failures by their texts.
  if (code == 408 && result >= -4) return mac_set_result(MAC_STRING, txt_load(13744 - result));
  // For code 408, -1 gives text 13745 and -4 gives text 13748. The results -5 to -7, and every
  // failure under code 428, come back as numbers.
  return mac_number_result(result);
}

// --- grid coverage ---

int gb_read_pair(MAC_REF ref, double out[2]) {
  MAC_ARRAY a;
  if (!mac_get_array_arg(ref, &a)) return 0;
  for (int k = 0; k < 2; ++k) {
    const MAC_REF e = mac_array_elem_ptr(a, k + 1, 0);
    if (!e || !mac_get_number(e, &out[k])) return 0;
  }
  return 1;
}

// The array's slot of cell (i, j): a two-dimensional array by its indices,
// another row by row.
MAC_REF gb_cell(const MAC_ARRAY& a, int i, int j, int ny) {
  // Indices start at 1. With ny = 4, cell (2, 3) of a one-dimensional array is element (2 - 1) * 4
  // + 3 = 7.
  return a.columns ? mac_array_elem_ptr(a, i, j) : mac_array_elem_ptr(a, (i - 1) * ny + j, 0);
}

MAC_REF gb_rect_in_grid(const MAC_REF* args) {
  double nxd = 0, nyd = 0;
  double ga[2], gb[2], ra[2], rb[2];
  MAC_ARRAY a;
  if (!mac_get_number(args[0], &nxd) || !mac_get_number(args[1], &nyd) || !gb_read_pair(args[2], ga) ||
      !gb_read_pair(args[3], gb) || !gb_read_pair(args[4], ra) || !gb_read_pair(args[5], rb) ||
      !mac_get_array_arg(args[6], &a))
    return 0;
  // The negated test turns away NaN as well as sizes below 1. The upper limit must follow before
  // the casts, since converting a double too large for an int is undefined; a fraction is cut off,
  // so 2.7 counts as 2.
  if (!(nxd >= 1 && nyd >= 1)) return mac_number_result(-1);
  if (nxd > MAC_MAX_ELEMENTS || nyd > MAC_MAX_ELEMENTS) return gb_fail(MAC_ERR_INDEX_RANGE);
  const int nx = static_cast<int>(nxd), ny = static_cast<int>(nyd);
  // Every cell must have its element before anything is written.
  const bool fits = a.columns ? a.rows >= nx && a.columns >= ny
                              : static_cast<std::int64_t>(a.rows) >= static_cast<std::int64_t>(nx) * ny;
  if (!fits) return gb_fail(MAC_ERR_INDEX_RANGE);
  // The two grid corners may come in either order, so the bounds are sorted for the test below. A
  // rectangle corner outside them gives -1; one exactly on the edge is accepted.
  const double lo[2] = {std::min(ga[0], gb[0]), std::min(ga[1], gb[1])};
  const double hi[2] = {std::max(ga[0], gb[0]), std::max(ga[1], gb[1])};
  for (const double* c : {ra, rb})
    if (c[0] < lo[0] || c[0] > hi[0] || c[1] < lo[1] || c[1] > hi[1]) return mac_number_result(-1);
  if (!app_seams.rect_grid_coverage) return mac_number_result(-1);
  std::vector<double> cells(static_cast<std::size_t>(nx) * ny, 0.0);
  const double total = app_seams.rect_grid_coverage(ga, gb, ra, rb, cells.data(), nx, ny);
  // A negative total is passed on as the answer, with the macro's array untouched.
  if (total < 0) return mac_number_result(total);
  for (int i = 1; i <= nx; ++i)
    for (int j = 1; j <= ny; ++j) {
      const MAC_REF e = gb_cell(a, i, j, ny);
      // The cell buffer is row by row and counts from 0, hence i - 1 and j - 1. Its row length ny
      // must match the one gb_cell uses.
      if (!e || !mac_store_value(e, MAC_NUMBER, &cells[static_cast<std::size_t>(i - 1) * ny + (j - 1)])) return 0;
    }
  return mac_number_result(total);
}

// --- arc approximation ---

MAC_REF gb_test_arcs_path(int count, const MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return 0;
  // Starts from the remembered tolerances, so an argument left out keeps its value: with two
  // arguments only the length changes.
  double t[2] = {macro_state.arcs_path_tolerances.length, macro_state.arcs_path_tolerances.angle};
  for (int k = 1; k < std::min(count, 3); ++k)
    if (!mac_get_number(args[k], &t[k - 1])) return 0;
  // A tolerance that is no positive number would stall or break the
  // approximation: the remembered one stays.
  if (std::isfinite(t[0]) && t[0] > 0) macro_state.arcs_path_tolerances.length = t[0];
  if (std::isfinite(t[1]) && t[1] > 0) macro_state.arcs_path_tolerances.angle = t[1];
  // The tolerances have already been remembered at this point, even for a call that is refused
  // here.
  if (count > 3) return gb_fail(MAC_ERR_ARG_COUNT, "TestArcsPath");
  const int check = arcs_path_check(object);
  if (check) return mac_number_result(check);
  ENT_HEADER* made = nullptr;
  std::int32_t n = 0;
  if (!arcs_path_approximate(object, &made, &n)) return mac_number_result(-1);
  // Only the number of arcs is wanted, so the approximation is destroyed at once. It can be null
  // even after success.
  if (made) obj_destroy(made, nullptr);
  return mac_number_result(n);
}

}  // namespace

// Only codes 152 and 429 are given the argument count. The other handlers index a fixed number of
// arguments, so the count must have been matched to the function before this call.
int geom_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 133:
    case 134: return gb_transcs(code, args);
    case 402: return gb_ucs_matrix(args);
    case 465:
    case 468: return gb_object_matrix(code, args);
    case 207: return gb_normalv(args);
    case 208:
    case 209:
    case 210:
    case 211:
    case 212: return gb_vector_pair(code, args);
    case 204: return gb_set_geometry(args);
    case 406: return gb_colour(args);
    case 423: return gb_layer(args);
    case 466: return gb_compare(args);
    case 205: return gb_intersections(args);
    case 206: return gb_point_on(args);
    case 415: return gb_point_position(args);
    case 152: return gb_inout(count, args);
    case 418: return gb_object_distance(args);
    case 419: return gb_point_distance(args);
    case 431: return gb_segment_test(args);
    case 408:
    case 428: return gb_fillet(code, args);
    case 467: return gb_rect_in_grid(args);
    case 429: return gb_test_arcs_path(count, args);
    default: return gb_fail(MAC_ERR_INTERNAL);
  }
}

namespace {

int gb_place_recent(std::int32_t count, const double position[3], const double direction[3], double angle) {
  const D_POINT p = {position[0], position[1], position[2]};
  const D_POINT d = {direction[0], direction[1], direction[2]};
  return obj_place_recent(count, &p, &d, angle);
}

}  // namespace

void mac_geom_builtins_install() {
  // This list and the switch in geom_builtin must name the same codes: one missing here never
  // reaches its handler, and one missing there ends as an internal error. The -1 ends the list.
  static const std::int16_t codes[] = {133, 134, 402, 465, 468, 207, 208, 209, 210, 211, 212, 204, 406,
                                       423, 466, 205, 206, 415, 152, 418, 419, 431, 408, 428, 467, 429, -1};
  mac_builtin_set_handler(&geom_builtin, codes);
  app_seams.place_recent_objects = &gb_place_recent;
}

// Answers 0 for a closed path, -2 for an object that is not a path and -3 for an open path.
// gb_test_arcs_path hands the negative values to the macro as they are.
int arcs_path_check(const ENT_HEADER* object) {
  if (object->type != OT_PATH) return -2;
  return object->flags2 & ENT2_PATH_CLOSED ? 0 : -3;
}

// On success the caller owns the object in made and has to destroy or keep it. On failure made
// stays null, and anything half built is destroyed here.
int arcs_path_approximate(ENT_HEADER* path, ENT_HEADER** made, std::int32_t* count) {
  *made = nullptr;
  *count = 0;
  if (!app_seams.path_arc_approximate) return 0;
  void* result = nullptr;
  if (!app_seams.path_arc_approximate(path, &result, count, macro_state.arcs_path_tolerances.length, macro_state.arcs_path_tolerances.angle)) {
    if (result) obj_destroy(static_cast<ENT_HEADER*>(result), nullptr);
    return 0;
  }
  *made = static_cast<ENT_HEADER*>(result);
  return 1;
}

namespace {

// Two arcs on one circle (same centre and radius within the length tolerance,
// parallel axes).
bool gb_same_circle(const ENT_HEADER* a, const ENT_HEADER* b) {
  if (a->type != OT_ARC || b->type != OT_ARC) return false;
  const auto* ca = ent_data_as<CIRCLE_DATA>(a);
  const auto* cb = ent_data_as<CIRCLE_DATA>(b);
  if (std::fabs(ca->radius - cb->radius) > geo_tolerance || !vec3_equal_tol(&ca->centre, &cb->centre, geo_tolerance))
    return false;
  // Normalises copies, so the arcs keep their own normals. The length of the cross product is then
  // the sine of the angle between the axes, which is near 0 for opposite normals too, so arcs
  // running in opposite senses also match.
  D_POINT na = ca->normal, nb = cb->normal, axis;
  if (!vec3_normalize(&na) || !vec3_normalize(&nb)) return false;
  vec3_cross(&na, &nb, &axis);
  return std::sqrt(vec3_dot(&axis, &axis)) <= geo_angle_tolerance;
}

}  // namespace

// Replaces a path by a simpler object where one will do: a closed pair of arcs on one circle
// becomes a circle, and a path of one part becomes that part. The path passed in may be destroyed,
// so the caller must go on with the returned pointer only.
ENT_HEADER* arcs_path_tidy(ENT_HEADER* made) {
  if (!made || made->type != OT_PATH) return made;
  ENT_LIST* parts = omod_member_list(made);
  if (!parts) return made;
  if ((made->flags2 & ENT2_PATH_CLOSED) && parts->count == 2 && gb_same_circle(parts->first, parts->last)) {
    // The circle's data is copied out of the first arc, and the path is destroyed only once the
    // new circle exists. If creation fails, the path is returned unharmed.
    CIRCLE_DATA circle = *ent_data_as<CIRCLE_DATA>(parts->first);
    ENT_HEADER* whole = ent_create_like(made, OT_CIRCLE, &circle);
    if (!whole) return made;
    obj_destroy(made, nullptr);
    return whole;
  }
  if (parts->count == 1) {
    ENT_HEADER* part = parts->first;
    // The part has to leave the path first, or destroying the path would take it along.
    omod_member_take_out(made, part);
    obj_destroy(made, nullptr);
    return part;
  }
  return made;
}

// Rounds the corner of two lines with radius r. The answer 1 comes with the tangent point on A,
// the tangent point on B and the middle of the arc. Failures are -1 for no common end, -2 for
// lines folded back on each other, -3 or -4 for a radius too large for A or B, -5 or -6 for a line
// without length, and -7 for lines running straight on.
int geo_fillet_points(const D_POINT a[2], const D_POINT b[2], double r, D_POINT out[3]) {
  // The corner: A's end on B's start, on B's end, A's start on B's start, on B's end.
  static const int kPairs[4][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
  int ia = -1, ib = -1;
  // The first pair that meets wins, so the order of kPairs decides when the lines share both ends.
  for (const auto& p : kPairs)
    if (vec3_equal_tol(&a[p[0]], &b[p[1]], geo_tolerance)) {
      ia = p[0];
      ib = p[1];
      break;
    }
  if (ia < 0) return -1;
  const D_POINT corner = a[ia];
  D_POINT da, db;
  // Index 1 - ia is the other end of the line, so both directions point away from the corner.
  vec3_sub(&a[1 - ia], &corner, &da);
  vec3_sub(&b[1 - ib], &corner, &db);
  const double la = std::sqrt(vec3_dot(&da, &da)), lb = std::sqrt(vec3_dot(&db, &db));
  if (!vec3_normalize(&da)) return -5;
  if (!vec3_normalize(&db)) return -6;
  // Rounding may carry the cosine past ±1; lines folding back leave no angle.
  const double c = std::clamp(vec3_dot(&da, &db), -1.0, 1.0);
  // Half the angle between the lines. The tangent points lie r / tan(h) from the corner and the
  // arc's centre r / sin(h) along the bisector. For a right angle and r = 2, h is 45 degrees, t is
  // 2 and d is about 2.828.
  const double h = std::acos(c) / 2;
  if (h < geo_angle_tolerance) return -2;
  const double t = r / std::tan(h);
  const double d = r / std::sin(h);
  // The tangent point must fall short of the line's far end by at least the tolerance, so that
  // some of the line remains.
  if (t > la - geo_tolerance) return -3;
  if (t > lb - geo_tolerance) return -4;
  D_POINT bisector;
  vec3_add(&da, &db, &bisector);
  // Opposite directions add up to nothing, so lines that continue each other have no bisector and
  // no corner to round.
  if (!vec3_normalize(&bisector)) return -7;
  out[0] = {corner.x + t * da.x, corner.y + t * da.y, corner.z + t * da.z};
  out[1] = {corner.x + t * db.x, corner.y + t * db.y, corner.z + t * db.z};
  // The arc's point nearest the corner is one radius short of the centre: 2.828 - 2 = 0.828 along
  // the bisector in the example above.
  const double m = d - r;
  out[2] = {corner.x + m * bisector.x, corner.y + m * bisector.y, corner.z + m * bisector.z};
  return 1;
}

// Spins, turns and shifts the last count objects of the scene, each in its own frame. Answers 0
// when the arguments ask for no change; 1 means that there was a change to apply, not that a
// placed object was found.
int obj_place_recent(std::int32_t count, const D_POINT* position, const D_POINT* direction, double angle) {
  MAT4 q;
  mat4_identity(&q);
  bool any = false;
  if (std::fabs(angle) >= geo_angle_tolerance) {
    mat4_rotate_axis(&q, 2, angle);
    any = true;
  }
  const D_POINT y_axis = {0, 1, 0};
  if (!vec3_equal_tol(direction, &y_axis, geo_tolerance)) {
    // Brings the y axis onto the direction in two turns, first its elevation out of the xy plane
    // and then its heading. Direction (1, 0, 0) gives 0 and -90 degrees. Rotations do not commute,
    // so the order of these steps matters.
    mat4_rotate_axis(&q, -1, std::atan2(direction->z, std::hypot(direction->x, direction->y)));
    mat4_rotate_axis(&q, -3, -std::atan2(direction->x, direction->y));
    any = true;
  }
  const D_POINT origin = {0, 0, 0};
  // The tolerance is 0 here, so even the smallest shift counts as a change.
  if (!vec3_equal_tol(position, &origin, 0)) {
    mat4_translate(&q, position);
    any = true;
  }
  if (!any) return 0;
  obj_redraw_batch_begin();
  std::int32_t n = 0;
  // Goes backwards from the newest object. Objects that are skipped still use up the count: with
  // count 3 and a line among the last three, at most two objects move. No path may leave this loop
  // without reaching obj_redraw_batch_end.
  for (ENT_HEADER* e = scene_state.scene_objects.last; e && n < count; e = e->links[0].prev, ++n) {
    if (!omod_is_placed(e->type)) continue;
    // A copy, because obj_transform_tree below works on the object that holds the placement.
    const MAT4 m = ent_data_as<PLACED_DATA>(e)->placement;
    MAT4 back;
    if (!mat4_invert(&m, &back)) continue;
    // M Q M^-1: Q acts in the object's own frame.
    MAT4 x = back;
    mat4_premultiply(&x, &q);
    mat4_premultiply(&x, &m);
    // The object has to be erased before it is transformed, while it still stands where it was
    // drawn.
    obj_erase(e);
    obj_transform_tree(e, &x);
    obj_draw_tree(e, 0);
  }
  obj_redraw_batch_end();
  return 1;
}
