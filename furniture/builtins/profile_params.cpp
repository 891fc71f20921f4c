/*
 * Keeps one current profile description that macros read and change in numbered groups through an
 * array. Group 1 loads it from an object, and the others cover material and colour, end cuts,
 * section placement and section shape. A set call stores the array's values and then runs the
 * matching read, so both calls answer with the same result and write the stored values back.
 * Angles are degrees in the array and radians in the description. The description is module state
 * and lasts between calls until it is reset or another object is loaded.
 */
#include "furniture/builtins/profile_params.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "furniture/builtins/builtin_args.h"
#include "geom/model/o_types.h"
#include "macro/builtins.h"

namespace prof6 {

constexpr int kParamText = 29480;
constexpr double kDegree = std::numbers::pi / 180;

ProfileDesc g_profile;

// Only 0 and 1 name an end; callers must handle null for the rest.
ElemEnd* end_of(int c) { return c == 0 ? &g_profile.start : c == 1 ? &g_profile.finish : nullptr; }

// The result is -1 on failure and otherwise depends on the group: it is not always n, as group 4
// gives 5 and group 5 varies with the shape.
double get_par(int n, const MacArr& a) {
  ProfileDesc& p = g_profile;
  switch (n) {
    case 1: {
      // Reset comes before the object is looked at, so a failed load leaves the initial
      // description, not the previous profile.
      ObjBlob62Init(&p);
      ENT_HEADER* object = a.object(1);
      return object && object->type == OT_GROUP && ObjBlob62Read(object, &p) ? 1 : -1;
    }
    case 2: return a.put(1, p.material) && a.put(2, p.colour) ? 2 : -1;
    case 3: {
      double c = 0;
      // Slot 1 is input here, choosing the end; the answers start at slot 2.
      if (!a.get(1, &c)) return -1;
      const int end = static_cast<int>(c);
      const ElemEnd* e = end_of(end);
      if (!e) return -1;
      const double value = end == 0 ? p.trim_start : p.trim_end;
      // At the finish end with mitre 1 the stored angle has the opposite sign. set_par flips it
      // the same way, so 45 is stored as about -0.785 and reads back as 45.
      const double angle = e->angle / kDegree * (end == 1 && e->mitre == 1 ? -1 : 1);
      return a.put(2, value) && a.put(3, e->mitre) && a.put(4, angle) ? 3 : -1;
    }
    case 4:
      return a.put(1, p.section_angle / kDegree) && a.put(2, p.section_offset[0]) && a.put(3, p.section_offset[1]) &&
                     a.put(4, p.mirror_x) && a.put(5, p.mirror_y)
                 ? 5
                 : -1;
    case 5: {
      if (!a.put(1, p.path_kind)) return -1;
      const double* v = p.path;
      // For the known shapes the result is the number of slots filled, the shape number in slot 1
      // included: shape 2 with its five values gives 6.
      switch (p.path_kind) {
        case 0: return a.put(2, v[0]) ? 2 : -1;
        case 1: return a.put(2, v[0]) && a.put(3, v[1]) ? 3 : -1;
        case 2:
          return a.put(2, v[0]) && a.put(3, v[1]) && a.put(4, v[2] / kDegree) && a.put(5, v[3]) && a.put(6, v[4]) ? 6
                                                                                                                    : -1;
        case 3: return a.put(2, v[0]) && a.put(3, v[1] / kDegree) && a.put(4, v[2] / kDegree) ? 4 : -1;
        default: return 5;
      }
    }
    default: return n;
  }
}

// A value below 0.1 refused with the message naming the type and the element.
bool refused(double value, int type, int element, bool magnitude = false) {
  // With magnitude set the sign is ignored, so -5 passes while -0.05 is refused. NaN fails the
  // comparison and is refused as well.
  if ((magnitude ? std::fabs(value) : value) >= 0.1) return false;
  builtin_message(kParamText, magnitude ? 8 : 7,
                  "SetProf6Par(5,Par) Par[1]=" + std::to_string(type) + " Par[" + std::to_string(element) + "]");
  return true;
}

// The section of n = 5; false (after the message) when a value is refused.
bool set_section(const MacArr& a) {
  ProfileDesc& p = g_profile;
  double type = 0, v[5] = {};
  if (!a.get(1, &type)) return false;
  const int t = static_cast<int>(type);
  p.path_kind = t;
  // Number of values each shape reads from slot 2 onward; an unknown shape reads none and is
  // accepted.
  const int count = t == 0 ? 1 : t == 1 ? 2 : t == 2 ? 5 : t == 3 ? 3 : 0;
  for (int i = 0; i < count; ++i)
    if (!a.get(2 + i, &v[i])) return false;
  switch (t) {
    case 0:
      if (refused(v[0], 0, 2)) return false;
      p.path[0] = v[0];
      return true;
    case 1:
      p.path[0] = v[0];
      if (refused(v[0], 1, 2) || refused(v[1], 1, 3, true)) return false;
      p.path[1] = v[1];
      return true;
    case 2:
      // Index k sits in array slot k + 2, so the message names Par[2], Par[3] or Par[5]. The angle
      // in v[2] and the value in v[4] have no lower limit.
      for (int k : {0, 1, 3})
        if (refused(v[k], 2, k + 2)) return false;
      p.path[0] = v[0], p.path[1] = v[1], p.path[2] = v[2] * kDegree, p.path[3] = v[3], p.path[4] = v[4];
      return true;
    case 3:
      if (refused(v[0], 3, 2)) return false;
      p.path[0] = v[0], p.path[1] = v[1] * kDegree, p.path[2] = v[2] * kDegree;
      return true;
    default: return true;
  }
}

bool set_par(int n, const MacArr& a) {
  ProfileDesc& p = g_profile;
  double v[5] = {};
  switch (n) {
    case 2:
      if (!a.get(1, &v[0]) || !a.get(2, &v[1])) return false;
      p.material = static_cast<std::int32_t>(v[0]), p.colour = static_cast<std::int32_t>(v[1]);
      return true;
    case 3: {
      for (int i = 0; i < 4; ++i)
        if (!a.get(1 + i, &v[i])) return false;
      const int end = static_cast<int>(v[0]);
      ElemEnd* e = end_of(end);
      if (!e) return false;
      (end == 0 ? p.trim_start : p.trim_end) = v[1];
      // Stored before the angle, because the sign on the next line depends on the new mitre.
      e->mitre = static_cast<std::int32_t>(v[2]);
      e->angle = v[3] * kDegree * (end == 1 && e->mitre == 1 ? -1 : 1);
      return true;
    }
    case 4:
      for (int i = 0; i < 5; ++i)
        if (!a.get(1 + i, &v[i])) return false;
      p.section_angle = v[0] * kDegree, p.section_offset[0] = v[1], p.section_offset[1] = v[2];
      p.mirror_x = static_cast<std::int32_t>(v[3]), p.mirror_y = static_cast<std::int32_t>(v[4]);
      return true;
    case 5: return set_section(a);
    // Group 1 and unknown groups store nothing and still succeed, so a set call with n = 1 goes on
    // to load the object in get_par.
    default: return true;
  }
}

}  // namespace prof6

ProfileDesc& prof6_current() { return prof6::g_profile; }
void prof6_reset() { ObjBlob62Init(&prof6::g_profile); }

int prof6_builtin(int code, int, void* arguments) {
  using namespace prof6;
  MAC_REF* args = mac_args(arguments);
  double number = 0;
  MacArr a;
  if (!mac_get_number(args[0], &number)) {
    // The array has not been taken yet on this path, so its temporary is released here by hand.
    mac_release_temp(args[1]);
    return mac_number_result(-1);
  }
  if (!a.take(args[1])) return mac_number_result(-1);
  // Casting an out-of-range double to int is undefined, so the number is clamped first; NaN and
  // infinity become 0, which matches no group and comes back as 0.
  const int n = std::isfinite(number) ? static_cast<int>(std::clamp(number, -1e6, 1e6)) : 0;
  // Any code other than 1247 only reads. A failed set returns before the read, so the array is not
  // written back.
  if (code == 1247 && !set_par(n, a)) return mac_number_result(-1);
  return mac_number_result(get_par(n, a));
}
