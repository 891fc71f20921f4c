/*
 * Gives the built-in macro functions checked access to an array argument and ways to report to the
 * user. take must succeed first; the accessors then share the descriptor it filled and number
 * elements from 1. A bad index or type comes back as false or null.
 */
#include "furniture/builtins/builtin_args.h"

#include <cmath>
#include <cstring>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "macro/obj_refs.h"

bool MacArr::take(MAC_REF argument) { return mac_get_array_arg(argument, &array_) != 0; }

// A column count of 0 is taken as one column: 5 rows by 0 gives 5, 3 by 2 gives 6.
int MacArr::size() const { return array_.rows * (array_.columns > 0 ? array_.columns : 1); }

MAC_REF MacArr::element(int k) const { return k >= 1 && k <= size() ? mac_array_elem_ptr(array_, k, 0) : 0; }

bool MacArr::get(int k, double* x) const {
  const MAC_REF e = element(k);
  return e && mac_get_number(e, x);
}

bool MacArr::get_or(int k, double fallback, double* x) const {
  // Only an index past the end takes the fallback; an element that exists but is no number still
  // fails, as does an index below 1.
  if (k > size()) {
    *x = fallback;
    return true;
  }
  return get(k, x);
}

bool MacArr::text(int k, std::string* out) const {
  const MAC_REF e = element(k);
  std::uint8_t tag = 0;
  // The tag is checked before reading, so a value of another type is refused, not converted.
  if (!e || !mac_peek(e, &tag, nullptr, nullptr, 0) || tag != MAC_STRING) return false;
  char buffer[MAC_STRING_MAX + 1] = {};
  if (!mac_get_string_arg(e, buffer)) return false;
  *out = buffer;
  return true;
}

ENT_HEADER* MacArr::object(int k) const {
  const MAC_REF e = element(k);
  std::uint8_t tag = 0;
  if (!e || !mac_peek(e, &tag, nullptr, nullptr, 0) || tag != MAC_OBJECT) return nullptr;
  return mac_ref_arg(e);
}

bool MacArr::put(int k, double x) const {
  const MAC_REF e = element(k);
  return e && mac_store_value(e, MAC_NUMBER, &x);
}

bool MacArr::put_object(int k, ENT_HEADER* object) const {
  const MAC_REF e = element(k);
  const std::int32_t reference = object ? mac_ref_number(object) : 0;
  // A null object or a reference that is not positive stores nothing and gives false.
  return e && reference > 0 && mac_store_value(e, MAC_OBJECT, &reference);
}

void builtin_report(const std::string& label, int text_id, int item) {
  const std::string said = label + ": " + txt_res_field(text_id, item);
  if (mac_interp.error_hook) mac_interp.error_hook(said.c_str());
  mac_set_error(MAC_ERR_NONE, nullptr);
}

void builtin_message(int text_id, int item, const std::string& label) {
  const std::string text = txt_res_field(text_id, item);
  msg_show(TXT_ID_BARE, label.empty() ? text.c_str() : (label + ": " + text).c_str(), 0);
}

std::int32_t arg_whole(double x) {
  if (!std::isfinite(x)) return 0;
  return static_cast<std::int32_t>(std::fmax(std::fmin(std::trunc(x), 2147483647.0), -2147483648.0));
}
