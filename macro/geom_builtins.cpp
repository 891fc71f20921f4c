#include "macro/geom_builtins.h"

#include <cmath>
#include <cstdint>

#include "macro/builtins.h"
#include "macro/value.h"

ARCS_PATH_TOLERANCES arcs_path_tolerances = {1.0, 0.1308996938995747};

namespace {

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

// A point into elements 1..3 of an array argument.
int gb_write_point(MAC_REF ref, const D_POINT& p) {
  MAC_ARRAY a;
  if (!mac_get_array_arg(ref, &a)) return 0;
  const double v[3] = {p.x, p.y, p.z};
  for (int k = 0; k < 3; ++k) {
    const MAC_REF e = mac_array_elem_ptr(a, k + 1, 0);
    if (!e || !mac_store_value(e, MAC_NUMBER, &v[k])) return 0;
  }
  return 1;
}

// --- vectors ---

MAC_REF gb_vector_pair(int code, const MAC_REF* args) {
  D_POINT a, b, out;
  if (!gb_read_point(args[0], &a) || !gb_read_point(args[1], &b)) return 0;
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
  const int done = vec3_normalize(&v);
  return gb_write_point(args[0], v) ? mac_number_result(done) : 0;
}

}  // namespace

int geom_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 207: return gb_normalv(args);
    case 208:
    case 209:
    case 210:
    case 211:
    case 212: return gb_vector_pair(code, args);
    default: return mac_builtin_not_yet(code, count, arguments);
  }
}

void mac_geom_builtins_install() {
  static const std::int16_t codes[] = {133, 134, 402, 465, 468, 207, 208, 209, 210, 211, 212, 204, 406,
                                       423, 466, 205, 206, 415, 152, 418, 419, 431, 408, 428, 467, 429, -1};
  mac_builtin_set_handler(&geom_builtin, codes);
}

int arcs_path_check(const ENT_HEADER*) { return -2; }
int arcs_path_approximate(ENT_HEADER*, ENT_HEADER**, std::int32_t*) { return 0; }
ENT_HEADER* arcs_path_tidy(ENT_HEADER* made) { return made; }
int geo_fillet_points(const D_POINT*, const D_POINT*, double, D_POINT*) { return -1; }
int obj_place_recent(std::int32_t, const D_POINT*, const D_POINT*, double) { return 0; }
