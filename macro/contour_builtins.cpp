/*
 * Answers built-ins that view a curve object as a contour: its state as a row of numbers, or its
 * normal turned towards a given direction. contour_builtin receives the calls and picks the worker
 * by code; each worker takes the object from the first argument and uses the array in the second
 * for its answer. When the object cannot be had, the array argument is released by hand because
 * nothing else will read it. A returned reference of 0 means that the call failed, while numbers
 * such as 2, 3 and 4 are ordinary answers about the curve.
 */
#include "macro/contour_builtins.h"

#include <cstdint>

#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/model/contour_shape.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_model.h"
#include "macro/builtins.h"
#include "macro/obj_refs.h"
#include "render/views/view_coords.h"

namespace {

enum : int {
  kContNorm = 424,
  kContNormUcs = 425,
  kContStatus = 442,
};

// The kind bits read here: all three make a contour whose normal counts.
constexpr std::uint16_t kContourBits = CURVE_FLAT | CURVE_CLOSED | CURVE_SIMPLE;

bool cont_is_curve(int type) {
  return type == OT_LINE || type == OT_CIRCLE || type == OT_ARC || type == OT_PATH || type == OT_SPLINE ||
         type == OT_POLYLINE;
}

MAC_REF cont_status(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    mac_release_temp(args[1]);
    return 0;
  }
  MAC_ARRAY out;
  if (!mac_get_array_arg(args[1], &out)) return 0;
  std::uint16_t kind = 0;
  if (!cont_is_curve(object->type) || !geo_curve_endpoints(object, &kind)) return mac_number_result(0);
  const bool closed = (kind & CURVE_CLOSED) != 0;
  int written = 0;
  for (int k = 1; k <= 5; ++k) {
    // The first element the array lacks ends the status; a short array is
    // no failure, so the lookup's error is not left behind.
    const MAC_REF at = mac_array_elem_ptr(out, k, 0);
    if (!at) {
      mac_set_error(MAC_ERR_NONE, nullptr);
      break;
    }
    double value = 0;
    switch (k) {
      case 1: value = (kind & CURVE_FLAT) ? 1 : 0; break;
      case 2: value = closed ? 1 : 0; break;
      case 3: value = (kind & CURVE_SIMPLE) ? 1 : 0; break;
      // Convexity is asked of closed curves only; 2 stands for a question that does not apply,
      // here and for the region bit of anything but a polyline.
      case 4: value = closed ? contour_convex(object) : 2; break;
      default:
        value = object->type == OT_POLYLINE ? ((ent_data_as<CONTOUR>(object)->flags & CNT_REGION) ? 1 : 0) : 2;
        break;
    }
    if (!mac_store_value(at, MAC_NUMBER, &value)) return 0;
    ++written;
  }
  return mac_number_result(written);
}

MAC_REF cont_normal(int code, MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    mac_release_temp(args[1]);
    return 0;
  }
  MAC_ARRAY dir;
  if (!mac_get_array_arg(args[1], &dir)) return 0;
  if (object->type != OT_PATH && object->type != OT_POLYLINE) return mac_number_result(2);
  std::uint16_t kind = 0;
  if (!geo_curve_endpoints(object, &kind) || (kind & kContourBits) != kContourBits) return mac_number_result(3);
  double plane[4];
  if (obj_plane_get(object, plane, nullptr) != 1) return mac_number_result(4);
  double given[3];
  for (int k = 0; k < 3; ++k) {
    const MAC_REF e = mac_array_elem_ptr(dir, k + 1, 0);
    if (!e) return 0;
    if (!mac_get_number(e, &given[k])) {
      mac_set_error(MAC_ERR_TYPE, nullptr);
      return 0;
    }
  }
  const D_POINT typed{given[0], given[1], given[2]};
  D_POINT d = typed;
  // The plane is in world coordinates, so a direction in user coordinates is taken there for the
  // comparison; the chosen normal goes back through the other matrix of the pair below.
  if (code == kContNormUcs) mat4_xform_vector(&view_coords_state.ucs_pair[1], &typed, &d);
  D_POINT n{plane[0], plane[1], plane[2]};
  // Within the tolerance the sign is 0 and the normal is written as the plane gave it; only a
  // negative sign turns it. For contnorm, a normal (0, 0, 1) asked towards (0, 0, -5) has a dot
  // product of -5, so (0, 0, -1) is written and -1 returned.
  const int s = num_sign_tol(vec3_dot(&d, &n), geo_tolerance);
  if (s < 0) n = {0.0 - n.x, 0.0 - n.y, 0.0 - n.z};  // no -0 in what the macro prints
  const D_POINT world = n;
  if (code == kContNormUcs) mat4_xform_normal(&view_coords_state.ucs_pair[0], &world, &n);
  const double written[3] = {n.x, n.y, n.z};
  for (int k = 0; k < 3; ++k) {
    const MAC_REF e = mac_array_elem_ptr(dir, k + 1, 0);
    if (!e || !mac_store_value(e, MAC_NUMBER, &written[k])) return 0;
  }
  return mac_number_result(s);
}

}  // namespace

int contour_builtin(int code, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case kContStatus: return cont_status(args);
    case kContNorm:
    case kContNormUcs: return cont_normal(code, args);
    default: break;
  }
  mac_set_error(MAC_ERR_INTERNAL, nullptr);
  return 0;
}

void mac_contour_builtins_install() {
  static const std::int16_t kCodes[] = {kContNorm, kContNormUcs, kContStatus, -1};
  mac_builtin_set_handler(&contour_builtin, kCodes);
}
