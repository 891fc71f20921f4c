#include "furniture/frame/type_builtins.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/numbers/numtext.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "geom/model/o_attr.h"
#include "macro/builtins.h"
#include "macro/obj_refs.h"
#include "macro/textfile_builtins.h"
#include "macro/value.h"

namespace {

// Substitution number -> slot of the catalogue's five.
constexpr int kSubstSlot[5] = {0, 1, 3, 4, 2};

// The slot of substitution n (taken by truncation); -1 outside 1..5.
int subst_slot(double n) {
  if (!std::isfinite(n)) return -1;
  const double k = std::trunc(n);
  return k >= 1 && k <= 5 ? kSubstSlot[static_cast<int>(k) - 1] : -1;
}

// The prototype number of the object's "$ProtoInfo": 0 when it has none, is
// of another form or its prototype is no number.
double prototype_number(ENT_HEADER* object) {
  std::string library, prototype;
  if (mac_textfile::proto_info(object, &library, &prototype) != 1) return 0;
  double x = 0;
  std::int16_t error = 0;
  return text_parse_number_only(prototype.c_str(), &x, &error) ? x : 0;
}

}  // namespace

int furn_type_builtin(int, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    mac_release_temp(args[1]);
    return 0;
  }
  MAC_ARRAY out{};
  if (!mac_get_array_arg(args[1], &out)) return 0;
  char code[7];
  ReadFurnTypeAttr(object, code);
  for (int k = 0; k < 3; ++k) {
    // A pair's digits as a number; a character that is no digit ends it.
    double v = 0;
    for (int i = 0; i < 2 && code[2 * k + i] >= '0' && code[2 * k + i] <= '9'; ++i) v = v * 10 + (code[2 * k + i] - '0');
    const MAC_REF element = mac_array_elem_ptr(out, k + 1, 0);
    if (!element || !mac_store_value(element, MAC_NUMBER, &v)) return 0;
  }
  return mac_number_result(prototype_number(object));
}

int yad_subst_builtin(int code, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  double n = 0;
  if (!mac_get_number(args[0], &n)) {
    if (code == 1252) mac_release_temp(args[1]);
    mac_call_error_hook(nullptr);
    return 0;
  }
  const int slot = subst_slot(n);
  std::int32_t* held = catmem_catalogue && slot >= 0 ? &catmem_catalogue->substitutions[slot] : nullptr;
  if (code == 1251) return mac_number_result(held ? 0.0 - static_cast<double>(*held) : 0.0);
  double id = 0;
  if (!mac_get_number(args[1], &id)) {
    mac_call_error_hook(nullptr);
    return 0;
  }
  if (!held) return mac_number_result(0);
  // Stored negated; an id beyond 32 bits keeps its largest magnitude.
  const double magnitude = std::isfinite(id) ? std::fmin(std::fabs(std::trunc(id)), 2147483647.0) : 0.0;
  *held = -static_cast<std::int32_t>(magnitude);
  return mac_number_result(magnitude);
}
