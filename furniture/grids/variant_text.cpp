/*
 * Turns text into variant values and variant values into numbers, the two readers also giving a
 * display text on request. VariantToDouble settles null and reals itself and leaves the other
 * types to VariantToInt, and both readers empty the variant they were given.
 */
#include "furniture/grids/variant_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/text/helpers.h"
#include "platform/text/codepage.h"

void SetVariantFromString(const char* text, plat::Variant& out) {
  if (!text || !*text) {
    out = plat::Variant::null();
    return;
  }
  out = plat::Variant::from_text(plat::cp1251_to_utf16(text));
}

namespace {

// A real number cut toward zero, held within the range of int.
int cut(double v) {
  // NaN compares false with both limits, so without this test it would reach the cast, which is
  // undefined for it. As for the rest, 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (t >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(t);
}

}  // namespace

bool VariantToInt(plat::Variant& v, std::string* text, int& out) {
  bool ok = true;
  switch (v.vt()) {
    case plat::VT_I2: case plat::VT_I4: case plat::VT_INT:
      out = static_cast<int>(v.integer());
      break;
    case plat::VT_UINT: case plat::VT_UI1: case plat::VT_UI2: case plat::VT_UI4:
      // As the 32-bit value is read: above INT_MAX it wraps.
      out = static_cast<int>(static_cast<std::uint32_t>(v.unsigned_integer()));
      break;
    case plat::VT_R4: case plat::VT_R8:
      out = cut(v.real());
      break;
    default:
      out = 0;
      ok = false;
  }
  if (text) *text = ok ? text_number_slot(out, 0, 3) : "";
  v = plat::Variant();
  return ok;
}

bool VariantToDouble(plat::Variant& v, std::string* text, double& out) {
  // Null must be taken here: VariantToInt has no case for it and would report failure.
  if (v.vt() == plat::VT_NULL) {
    out = 0;
    if (text) text->clear();
    v = plat::Variant();
    return true;
  }
  if (v.vt() == plat::VT_R4 || v.vt() == plat::VT_R8) {
    out = v.real();
    if (text) *text = text_number_slot(out, 0, 3);
    v = plat::Variant();
    return true;
  }
  int whole = 0;
  const bool ok = VariantToInt(v, text, whole);
  out = whole;
  return ok;
}
