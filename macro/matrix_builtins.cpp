/*
 * Runs the matrix built-ins of the macro language through one handler that branches on the code.
 * Arguments are fetched in order, matrices are copied from macro arrays into local MAT4 values,
 * the kernel works on those, and the result is stored back element by element. A handler answers
 * the number 1 when done, the number 2 for a refusal, and 0 when an argument or a store fails. On
 * an early failure the arguments not yet fetched have to be released, which is why the order of
 * fetching matters throughout.
 */
#include "macro/matrix_builtins.h"

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/scene_state.h"
#include "macro/builtins.h"
#include "macro/obj_refs.h"
#include "render/draw/draw.h"
#include "scene/objops/objops.h"

namespace {

enum : int {
  kGetGeoMatr = 434,
  kOTrans = 435,
  kOTdRot = 436,
  kOMInv = 437,
  kOhcMult = 438,
  kOhcUnit = 439,
  kOTdTran = 440,
  kOTdRotXyz = 469,
};

// The family's refusal: nothing written.
constexpr double kRefused = 2;

// What the arguments from `from` on still hold goes back (temporaries).
MAC_REF omat_fail(MAC_REF* args, int from, int count) {
  // Callers pass the index after the last argument they tried to fetch: when the second of four
  // fails, from is 2 and the last two are released.
  for (int i = from; i < count; ++i) mac_release_temp(args[i]);
  return 0;
}

// Element k (0..15) of a matrix array: (k / 4 + 1, k % 4 + 1) of a table,
// k + 1 of a list. 0 with error 29 when the array has no such element.
MAC_REF omat_element(const MAC_ARRAY& a, int k) {
  // With k = 6 a table gives element (2, 3) and a list gives element 7.
  return a.columns ? mac_array_elem_ptr(a, k / 4 + 1, k % 4 + 1) : mac_array_elem_ptr(a, k + 1, 0);
}

// A null element returns without setting an error, since the lookup has already set its own; the
// type error is for an element that exists but holds no number.
int omat_number_at(MAC_REF element, double* out) {
  if (!element) return 0;
  if (mac_get_number(element, out)) return 1;
  mac_set_error(MAC_ERR_TYPE, nullptr);
  return 0;
}

int omat_read(const MAC_ARRAY& a, MAT4* m) {
  for (int k = 0; k < 16; ++k)
    if (!omat_number_at(omat_element(a, k), &m->m[k])) return 0;
  return 1;
}

// Stores in element order and stops at the first failure, so the elements before it keep their new
// values.
int omat_write(const MAC_ARRAY& a, const MAT4& m) {
  for (int k = 0; k < 16; ++k) {
    const MAC_REF e = omat_element(a, k);
    if (!e || !mac_store_value(e, MAC_NUMBER, &m.m[k])) return 0;
  }
  return 1;
}

int omat_read_vector(const MAC_ARRAY& a, D_POINT* v) {
  double x[3];
  for (int k = 0; k < 3; ++k)
    if (!omat_number_at(mac_array_elem_ptr(a, k + 1, 0), &x[k])) return 0;
  *v = {x[0], x[1], x[2]};
  return 1;
}

// Both arguments are fetched before the type is tested, so the refusal has nothing left to
// release.
MAC_REF omat_get_placement(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return omat_fail(args, 1, 2);
  MAC_ARRAY out;
  if (!mac_get_array_arg(args[1], &out)) return 0;
  if (!omod_is_placed(object->type)) return mac_number_result(kRefused);
  return omat_write(out, ent_data_as<PLACED_DATA>(object)->placement) ? mac_number_result(1) : 0;
}

MAC_REF omat_transform_object(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return omat_fail(args, 1, 2);
  MAC_ARRAY a;
  MAT4 m;
  if (!mac_get_array_arg(args[1], &a) || !omat_read(a, &m)) return 0;
  // The matrix has been read in full by now, so a bad argument cannot leave the redraw bracket
  // open. The object is erased before the transform, while its old position is still known, and
  // drawn again after it.
  view_redraw_begin();
  obj_erase(object);
  obj_transform_tree(object, &m);
  // Where it stands now belongs to the scene's box, as after any move.
  D_POINT lo, hi;
  if (obj_extents(object, &lo, &hi)) scene_extents_add(&lo, &hi);
  obj_redraw(object, 0);
  view_redraw_end();
  return mac_number_result(1);
}

// The in/out built-ins: the first array's matrix, changed by the rest of the
// arguments, written back into it.
MAC_REF omat_in_place(int code, int count, MAC_REF* args) {
  // The caller's array is written at the very end, so a failed argument or a refusal on the way
  // leaves it as it was.
  MAC_ARRAY a;
  MAT4 m;
  if (!mac_get_array_arg(args[0], &a)) return omat_fail(args, 1, count);
  if (!omat_read(a, &m)) return omat_fail(args, 1, count);
  if (code == kOTdRot) {
    double axis = 0, angle = 0;
    if (!mac_get_number(args[1], &axis)) return omat_fail(args, 2, count);
    if (!mac_get_number(args[2], &angle)) return 0;
    // Compared as a double before the cast: 1.5 is refused here, where the cast would have turned
    // it into axis 1. The angle is fetched first so that no argument is pending at the refusal.
    if (axis != 1 && axis != 2 && axis != 3) return mac_number_result(kRefused);
    mat4_rotate_axis(&m, static_cast<std::int32_t>(axis), angle);
  } else if (code == kOTdTran) {
    MAC_ARRAY v;
    D_POINT shift;
    if (!mac_get_array_arg(args[1], &v) || !omat_read_vector(v, &shift)) return 0;
    mat4_translate(&m, &shift);
  } else {
    // Arguments here are the matrix, a point on the line, its direction and the angle.
    MAC_ARRAY pa, da;
    D_POINT p, d;
    double angle = 0;
    if (!mac_get_array_arg(args[1], &pa)) return omat_fail(args, 2, count);
    if (!omat_read_vector(pa, &p)) return omat_fail(args, 2, count);
    if (!mac_get_array_arg(args[2], &da)) return omat_fail(args, 3, count);
    if (!omat_read_vector(da, &d)) return omat_fail(args, 3, count);
    if (!mac_get_number(args[3], &angle)) return 0;
    // A null direction turns about no line: the matrix stays as it was.
    if (!mat4_rotate_about_line(&m, &p, &d, angle)) return mac_number_result(kRefused);
  }
  return omat_write(a, m) ? mac_number_result(1) : 0;
}

}  // namespace

int omat_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case kGetGeoMatr: return omat_get_placement(args);
    case kOTrans: return omat_transform_object(args);
    case kOTdRot:
    case kOTdTran:
    case kOTdRotXyz: return omat_in_place(code, count, args);
    case kOhcUnit: {
      MAC_ARRAY out;
      if (!mac_get_array_arg(args[0], &out)) return 0;
      MAT4 m;
      mat4_identity(&m);
      return omat_write(out, m) ? mac_number_result(1) : 0;
    }
    case kOMInv: {
      MAC_ARRAY in, out;
      MAT4 m, inverse;
      if (!mac_get_array_arg(args[0], &in)) return omat_fail(args, 1, count);
      if (!omat_read(in, &m)) return omat_fail(args, 1, count);
      // The output array is fetched before the inversion, so a singular matrix is refused with no
      // argument outstanding.
      if (!mac_get_array_arg(args[1], &out)) return 0;
      // The kernel has shown why; the output keeps what it held.
      if (!mat4_invert(&m, &inverse)) return mac_number_result(kRefused);
      return omat_write(out, inverse) ? mac_number_result(1) : 0;
    }
    case kOhcMult: {
      MAC_ARRAY a, b, out;
      MAT4 first, second;
      // Both factors are copied into locals before the output is written, so the output may be the
      // same array as either of them.
      if (!mac_get_array_arg(args[0], &a) || !omat_read(a, &first)) return omat_fail(args, 1, count);
      if (!mac_get_array_arg(args[1], &b) || !omat_read(b, &second)) return omat_fail(args, 2, count);
      if (!mac_get_array_arg(args[2], &out)) return 0;
      mat4_premultiply(&first, &second);  // second · first: first applied, then second
      return omat_write(out, first) ? mac_number_result(1) : 0;
    }
    default: break;
  }
  mac_set_error(MAC_ERR_INTERNAL, nullptr);
  return 0;
}

void mac_matrix_builtins_install() {
  // The -1 closes the list. A new code needs an entry here and a case in the switch, or the
  // handler ends in the internal error.
  static const std::int16_t kCodes[] = {kGetGeoMatr, kOTrans, kOTdRot, kOMInv, kOhcMult, kOhcUnit, kOTdTran, kOTdRotXyz, -1};
  mac_builtin_set_handler(&omat_builtin, kCodes);
}
