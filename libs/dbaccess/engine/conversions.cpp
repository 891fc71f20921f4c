/*
 * Converts a Variant to another type and reports failure as an HRESULT in the result. change_type
 * picks the route by target: the numeric targets go through to_int32 or to_double and are then
 * checked against the target's range, while dates and booleans first try a text as words of their
 * own. changed_type is the same conversion for callers that want an exception instead of a code.
 */
#include "libs/dbaccess/engine/conversions.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

using plat::Variant;
using plat::VarResult;

VarResult<Variant> converted(Variant v) { return {std::move(v), S_OK}; }

VarResult<Variant> failed(HRESULT hr) {
  VarResult<Variant> r;
  r.hr = hr;
  return r;
}

// OLE dates run from 1.1.100 to the end of 31.12.9999.
constexpr double kFirstDate = -657434.0;
// The bound itself is outside: 2958465.75 is 18:00 on the last day and passes, 2958466.0 does not.
constexpr double kEndDate = 2958466.0;

// Reads the value as 32 bits first, then narrows it within lo and hi: 300 fits VT_I2 but overflows
// VT_UI1.
VarResult<Variant> to_small(const Variant& v, plat::VarType to, std::int32_t lo, std::int32_t hi) {
  const VarResult<std::int32_t> n = v.to_int32();
  if (!n) return failed(n.hr);
  if (n.value < lo || n.value > hi) return failed(DISP_E_OVERFLOW);
  return converted(to == plat::VT_I2 ? Variant::from_i2(static_cast<std::int16_t>(n.value))
                                     : Variant::from_ui1(static_cast<std::uint8_t>(n.value)));
}

// "True" and "False" in any case, with blanks around.
int bool_word(const std::string& text) {
  const std::size_t b = text.find_first_not_of(" \t");
  const std::size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return 0;
  std::string word = text.substr(b, e - b + 1);
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Zero means neither word, which lets the caller go on to read the text as a number.
  return word == "true" ? 1 : word == "false" ? -1 : 0;
}

}  // namespace

VarResult<Variant> change_type(const Variant& value, plat::VarType to) {
  // Stands before the null test and the switch, so a value already of the target type passes
  // unchanged, even a null or a type that the switch refuses.
  if (value.vt() == to) return converted(value);
  if (value.is_null()) return failed(DISP_E_TYPEMISMATCH);
  switch (to) {
    case plat::VT_EMPTY: return converted(Variant());
    case plat::VT_I2: return to_small(value, to, -32768, 32767);
    case plat::VT_UI1: return to_small(value, to, 0, 255);
    case plat::VT_I4: {
      const VarResult<std::int32_t> n = value.to_int32();
      return n ? converted(Variant::from_i4(n.value)) : failed(n.hr);
    }
    case plat::VT_R8: {
      const VarResult<double> d = value.to_double();
      return d ? converted(Variant::from_r8(d.value)) : failed(d.hr);
    }
    case plat::VT_R4: {
      const VarResult<double> d = value.to_double();
      if (!d) return failed(d.hr);
      // Tested before the cast, since casting a double beyond float's range is undefined.
      if (std::fabs(d.value) > FLT_MAX) return failed(DISP_E_OVERFLOW);
      return converted(Variant::from_r4(static_cast<float>(d.value)));
    }
    case plat::VT_CY: {
      const VarResult<double> d = value.to_double();
      if (!d) return failed(d.hr);
      // Currency is a count of ten-thousandths: 12.34567 gives 123456.7, rounded to 123457, which
      // is 12.3457.
      const double units = std::nearbyint(d.value * 10000.0);  // to nearest, ties to even
      // The limit is 2 to the 63rd, the first value too large for int64. Written as a negated
      // "less than" so that a NaN is refused too.
      if (!(std::fabs(units) < 9.2233720368547758e18)) return failed(DISP_E_OVERFLOW);
      return converted(Variant::from_cy(static_cast<std::int64_t>(units)));
    }
    case plat::VT_DATE: {
      // A text gets its date from jet_parse_date and leaves here either way; the range test below
      // serves the other types.
      if (value.vt() == plat::VT_BSTR) {
        double date = 0;
        const VarResult<std::string> text = value.to_utf8();
        if (text && jet_parse_date(text.value, true, date)) return converted(Variant::from_date(date));
        return failed(DISP_E_TYPEMISMATCH);
      }
      const VarResult<double> d = value.to_double();
      if (!d) return failed(d.hr);
      // A NaN fails both comparisons and so counts as overflow.
      if (!(d.value >= kFirstDate && d.value < kEndDate)) return failed(DISP_E_OVERFLOW);
      return converted(Variant::from_date(d.value));
    }
    case plat::VT_BOOL: {
      if (value.vt() == plat::VT_BSTR) {
        const VarResult<std::string> text = value.to_utf8();
        // Only a recognised word returns here; a text such as "0" falls through to the number test
        // and gives False.
        if (const int word = text ? bool_word(text.value) : 0) return converted(Variant::from_bool(word > 0));
      }
      const VarResult<double> d = value.to_double();
      return d ? converted(Variant::from_bool(d.value != 0.0)) : failed(d.hr);
    }
    case plat::VT_BSTR: {
      const VarResult<std::u16string> t = value.to_text();
      return t ? converted(Variant::from_text(t.value)) : failed(t.hr);
    }
    default: return failed(DISP_E_TYPEMISMATCH);
  }
}

Variant changed_type(const Variant& value, plat::VarType to) {
  VarResult<Variant> r = change_type(value, to);
  // The message gives both types as their numeric VT codes, and the exception keeps change_type's
  // HRESULT.
  if (!r)
    raise(r.hr, plat::c_format("Значение типа %d не приводится к типу %d", static_cast<int>(value.vt()),
                               static_cast<int>(to)));
  return std::move(r.value);
}

}  // namespace dbx
