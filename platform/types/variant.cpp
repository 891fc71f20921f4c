/*
 * Implements a tagged value in the manner of a COM VARIANT: vt_ says which member of v_ is in use,
 * and copying, clearing and the factories keep ownership of strings, objects and arrays in step
 * with it. Conversions start at change_type() or the to_ methods. These first replace a reference
 * or an object by the plain value behind it, then pick a helper by the tag. Failed conversions
 * come back as an HRESULT inside a VarResult, while running out of memory throws std::bad_alloc.
 */
#include "platform/types/variant.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/calendar.h"

namespace plat {
namespace {

// Copies by the stored length, not up to a terminator, so embedded zero characters survive. Null
// stays null and does not become an allocated empty string.
BSTR copy_bstr(BSTR s) {
  if (s == nullptr) return nullptr;
  BSTR out = SysAllocStringLen(s, SysStringLen(s));
  if (out == nullptr) throw std::bad_alloc();
  return out;
}

template <typename T>
VarResult<T> fail(HRESULT hr) {
  VarResult<T> r;
  r.hr = hr;
  return r;
}

template <typename T>
VarResult<T> done(T value) {
  // hr is left as VarResult initialises it, so that initial value has to count as success.
  VarResult<T> r;
  r.value = std::move(value);
  return r;
}

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A text as a number by the grammar the header gives; the C locale's strtod
// does the arithmetic once the text is known to be plain decimal.
VarResult<double> number_from_text(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  text = text.substr(b, e - b);

  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  // Digits on both sides of the point go into one count, so "5." and ".5" pass while "." alone
  // fails.
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return fail<double>(DISP_E_TYPEMISMATCH);
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    std::size_t exp_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exp_digits;
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (exp_digits == 0) return fail<double>(DISP_E_TYPEMISMATCH);
  }
  // Whatever is left over refuses the whole text. Without this check strtod would read "1,5" as 1
  // and drop the rest.
  if (i != text.size()) return fail<double>(DISP_E_TYPEMISMATCH);

  const std::string ascii(text.begin(), text.end());  // checked: ASCII only
  const double v = c_strtod(ascii.c_str(), nullptr);
  // A number too large for a double, such as "1e999", comes back from strtod as infinity.
  if (!std::isfinite(v)) return fail<double>(DISP_E_OVERFLOW);
  return done(v);  // an underflow reads as the nearest tiny value or zero
}

// Round half to even, then the range check of a 32-bit integer.
VarResult<std::int32_t> int32_from_double(double x) {
  // The negated form also refuses NaN. The bounds differ because halves go to the even neighbour:
  // -2147483648.5 rounds to -2147483648, which fits, but 2147483647.5 would round to 2147483648,
  // which does not.
  if (!(x >= -2147483648.5 && x < 2147483647.5)) return fail<std::int32_t>(DISP_E_OVERFLOW);
  double r = std::floor(x);
  const double frac = x - r;  // exact in this range
  // 2.5 has floor 2, which is even, and stays 2; 3.5 becomes 4; -2.5 has floor -3, which is odd,
  // and becomes -2.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return done(static_cast<std::int32_t>(r));
}

template <typename I>
VarResult<std::int32_t> int32_from_integer(I v) {
  // The std::cmp functions compare by value whatever the signedness, so a large unsigned 64-bit
  // number is not taken for a negative one.
  if (std::cmp_less(v, std::numeric_limits<std::int32_t>::min()) ||
      std::cmp_greater(v, std::numeric_limits<std::int32_t>::max()))
    return fail<std::int32_t>(DISP_E_OVERFLOW);
  return done(static_cast<std::int32_t>(v));
}

// Currency units to whole units, half to even, in integers (no double rounding).
VarResult<std::int32_t> int32_from_cy(std::int64_t units) {
  std::int64_t q = units / 10000;
  const std::int64_t rem = units % 10000;
  const std::int64_t mag = rem < 0 ? -rem : rem;
  // 25000 units (2.5) stay at 2 and 35000 go to 4. The direction comes from units, not from q,
  // because q has lost the sign when it is 0: -7500 units (-0.75) must give -1.
  if (mag > 5000 || (mag == 5000 && q % 2 != 0)) q += units < 0 ? -1 : 1;
  return int32_from_integer(q);
}

std::string text_of_double(double v, int digits) {
  if (v == 0.0) return "0";  // also -0
  // %G drops trailing zeros and changes to an exponent when the number needs more digits than
  // allowed: with 15 digits, 1e15 is written "1E+15".
  return c_format("%.*G", digits, v);
}

std::string text_of_cy(std::int64_t units) {
  const bool negative = units < 0;
  // The sign is removed in unsigned arithmetic because the lowest 64-bit value has no positive
  // counterpart.
  const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string out = c_format("%s%llu", negative ? "-" : "", static_cast<unsigned long long>(mag / 10000));
  unsigned frac = static_cast<unsigned>(mag % 10000);
  if (frac != 0) {
    int width = 4;
    while (frac % 10 == 0) frac /= 10, --width;
    out += c_format(".%0*u", width, frac);
  }
  return out;
}

// A date as the platform writes it: day first, no date on day 0 (30.12.1899),
// no time at midnight.
VarResult<std::string> text_of_date(double date) {
  OleDayTime t;
  if (!ole_day_time_in_range(date, t)) return fail<std::string>(E_INVALIDARG);
  std::string out;
  if (t.day != 0) {
    const CivilDate c = civil_from_ole_day(t.day);
    out = c_format("%02d.%02d.%04d", c.day, c.month, c.year);
  }
  // On day 0 the time is written even at midnight, so the text is never empty: date 0.0 gives
  // "0:00:00".
  if (t.seconds != 0 || t.day == 0) {
    if (!out.empty()) out += ' ';
    out += c_format("%d:%02d:%02d", t.seconds / 3600, t.seconds / 60 % 60, t.seconds % 60);
  }
  return done(std::move(out));
}

template <typename I>
std::string text_of_integer(I v) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
  // room. It writes no terminator; the length comes from r.ptr.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

// The tag and the raw value are copied first, then whatever the source owns is replaced by
// something this variant owns itself: a new string, another object reference or a new array. A
// reference is not copied as such; the copy holds the value its target has now.
Variant::Variant(const Variant& other) : vt_(other.vt_), v_(other.v_) {
  if (other.is_byref()) {
    vt_ = VT_EMPTY;
    v_.raw = 0;
    *this = other.resolved();
  } else if (vt_ == VT_BSTR) {
    v_.s = copy_bstr(other.v_.s);
  } else if (vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN) {
    // An object is shared, not duplicated; the added reference is the one that clear() releases.
    if (v_.unk) v_.unk->AddRef();
  } else if (is_array()) {
    // The pointer copied from the source is dropped first, so this variant never holds an array
    // that the source owns.
    v_.array = nullptr;
    if (SafeArrayCopy(other.v_.array, &v_.array) != S_OK) {
      vt_ = VT_EMPTY;
      throw std::bad_alloc();
    }
  }
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The full copy is made before the old value is touched, so if it throws, this variant keeps
    // what it had.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Variant::clear() noexcept {
  // Pins the memory layout, tag at offset 0 and value at 8, for code that handles a Variant as a
  // raw VARIANT.
  static_assert(offsetof(Variant, vt_) == 0 && offsetof(Variant, v_) == 8, "VARIANT layout");
  const VarType vt = vt_;
  const Value v = v_;
  // The variant is marked empty before anything is released, because Release() can run an object's
  // own code, which may reach this variant again and must not find the old pointer.
  vt_ = VT_EMPTY;
  v_.raw = 0;
  if (vt == VT_BSTR) {
    SysFreeString(v.s);
  } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (v.unk) v.unk->Release();
  } else if ((vt & VT_ARRAY) != 0 && (vt & VT_BYREF) == 0) {
    SafeArrayDestroy(v.array);
  }
}

Variant Variant::null() { return Variant(VT_NULL); }

Variant Variant::from_i1(std::int8_t v) { return make(VT_I1, &Value::i1, v); }
Variant Variant::from_ui1(std::uint8_t v) { return make(VT_UI1, &Value::ui1, v); }
Variant Variant::from_i2(std::int16_t v) { return make(VT_I2, &Value::i2, v); }
Variant Variant::from_ui2(std::uint16_t v) { return make(VT_UI2, &Value::ui2, v); }
Variant Variant::from_i4(std::int32_t v) { return make(VT_I4, &Value::i4, v); }
Variant Variant::from_ui4(std::uint32_t v) { return make(VT_UI4, &Value::ui4, v); }
Variant Variant::from_i8(std::int64_t v) { return make(VT_I8, &Value::i8, v); }
Variant Variant::from_ui8(std::uint64_t v) { return make(VT_UI8, &Value::ui8, v); }
// VT_INT and VT_UINT are stored in the same members as VT_I4 and VT_UI4; only the tag tells them
// apart.
Variant Variant::from_int(std::int32_t v) { return make(VT_INT, &Value::i4, v); }
Variant Variant::from_uint(std::uint32_t v) { return make(VT_UINT, &Value::ui4, v); }
Variant Variant::from_r4(float v) { return make(VT_R4, &Value::r4, v); }
Variant Variant::from_r8(double v) { return make(VT_R8, &Value::r8, v); }
Variant Variant::from_cy(std::int64_t v) { return make(VT_CY, &Value::cy, v); }
Variant Variant::from_date(double v) { return make(VT_DATE, &Value::r8, v); }
Variant Variant::from_error(HRESULT v) { return make(VT_ERROR, &Value::scode, v); }

// VARIANT_TRUE is -1, all bits set, not the 1 that a C++ bool would convert to.
Variant Variant::from_bool(bool v) { return make(VT_BOOL, &Value::boolean, v ? VARIANT_TRUE : VARIANT_FALSE); }

Variant Variant::from_text(std::u16string_view text) {
  // SysAllocStringLen takes a 32-bit length; a longer text would be cut short silently by the cast
  // below.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  BSTR s = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
  if (s == nullptr) throw std::bad_alloc();
  Variant out(VT_BSTR);
  out.v_.s = s;
  return out;
}

Variant Variant::from_utf8(std::string_view text) { return from_text(utf8_to_utf16(text)); }

Variant Variant::from_dispatch(IDispatch* object) {
  // The variant takes a reference of its own and the caller keeps theirs. Null is allowed and
  // gives an object variant without an object.
  if (object) object->AddRef();
  Variant out(VT_DISPATCH);
  out.v_.disp = object;
  return out;
}

Variant Variant::from_unknown(IUnknown* object) {
  if (object) object->AddRef();
  Variant out(VT_UNKNOWN);
  out.v_.unk = object;
  return out;
}

// Takes over the array without copying it. clear() destroys it later, so the caller must not
// destroy it as well.
Variant Variant::from_array(SAFEARRAY* array) noexcept {
  Variant out(VT_ARRAY | VT_VARIANT);
  out.v_.array = array;
  return out;
}

Variant Variant::by_ref(Variant* target) noexcept { return by_ref(VT_VARIANT, target); }

// Stores only the address. The target must outlive the variant and really be of type vt, since
// resolved() reads it through a cast to that type.
Variant Variant::by_ref(VarType vt, void* target) noexcept {
  Variant out(vt | VT_BYREF);
  out.v_.ref = target;
  return out;
}

Variant Variant::resolved() const {
  if (!is_byref()) return *this;
  const void* p = v_.ref;
  // A reference to nowhere reads as an empty variant, not as an error.
  if (p == nullptr) return Variant();
  if (is_array()) {
    SAFEARRAY* copy = nullptr;
    // A reference to an array holds the address of the array pointer, hence the extra dereference.
    // The array is copied, so the result does not depend on the target.
    if (SafeArrayCopy(*static_cast<SAFEARRAY* const*>(p), &copy) != S_OK) throw std::bad_alloc();
    return from_array(copy);
  }
  switch (static_cast<VarType>(vt_ & ~VT_BYREF)) {
    // A reference to another variant is followed until a value is reached, so the result is never
    // itself a reference.
    case VT_VARIANT: return static_cast<const Variant*>(p)->resolved();
    case VT_I1: return from_i1(*static_cast<const std::int8_t*>(p));
    case VT_UI1: return from_ui1(*static_cast<const std::uint8_t*>(p));
    case VT_I2: return from_i2(*static_cast<const std::int16_t*>(p));
    case VT_UI2: return from_ui2(*static_cast<const std::uint16_t*>(p));
    case VT_I4: return from_i4(*static_cast<const std::int32_t*>(p));
    case VT_UI4: return from_ui4(*static_cast<const std::uint32_t*>(p));
    case VT_INT: return from_int(*static_cast<const std::int32_t*>(p));
    case VT_UINT: return from_uint(*static_cast<const std::uint32_t*>(p));
    case VT_I8: return from_i8(*static_cast<const std::int64_t*>(p));
    case VT_UI8: return from_ui8(*static_cast<const std::uint64_t*>(p));
    case VT_R4: return from_r4(*static_cast<const float*>(p));
    case VT_R8: return from_r8(*static_cast<const double*>(p));
    case VT_DATE: return from_date(*static_cast<const double*>(p));
    case VT_CY: return from_cy(*static_cast<const std::int64_t*>(p));
    // Any nonzero value counts as true and comes out as VARIANT_TRUE.
    case VT_BOOL: return from_bool(*static_cast<const VARIANT_BOOL*>(p) != 0);
    case VT_ERROR: return from_error(*static_cast<const HRESULT*>(p));
    case VT_BSTR: {
      const BSTR b = *static_cast<const BSTR*>(p);
      // A null BSTR stands for an empty text; SysStringLen gives 0 for it.
      return from_text(std::u16string_view(b ? b : u"", SysStringLen(b)));
    }
    case VT_DISPATCH: return from_dispatch(*static_cast<IDispatch* const*>(p));
    case VT_UNKNOWN: return from_unknown(*static_cast<IUnknown* const*>(p));
    default: return Variant();
  }
}

// This accessor and the three after it lend their pointer without adding a reference or copying,
// so it holds only while the variant keeps its value. A different tag gives null.
IDispatch* Variant::dispatch() const { return vt_ == VT_DISPATCH ? v_.disp : nullptr; }
IUnknown* Variant::unknown() const { return vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN ? v_.unk : nullptr; }
SAFEARRAY* Variant::array() const { return is_array() && !is_byref() ? v_.array : nullptr; }
void* Variant::byref() const { return is_byref() ? v_.ref : nullptr; }

// The value an object or a reference stands for in a conversion: a reference's
// target, an object's default value; false when there is none.
static bool plain_value(const Variant& v, Variant& out) {
  if (v.is_byref()) {
    out = v.resolved();
    return !out.is_byref();
  }
  if (v.vt() == VT_DISPATCH) {
    if (v.dispatch() == nullptr) return false;
    // Reads the object's default property. A default value that is again a dispatch object is
    // refused, so a conversion does not wander from object to object.
    return SUCCEEDED(dispatch_call(v.dispatch(), DISPID_VALUE, DISPATCH_PROPERTYGET, {}, &out)) &&
           out.vt() != VT_DISPATCH;
  }
  return false;
}

// Each failing path returns before out is assigned, so out keeps its old value when the conversion
// is refused.
HRESULT Variant::change_type(VarType vt, Variant& out) const {
  if (vt == VT_VARIANT) {
    out = *this;
    return S_OK;
  }
  // Resolving first lets the code below compare plain tags; a reference to a VT_I4 asked for VT_I4
  // ends as a simple copy.
  if (is_byref()) return resolved().change_type(vt, out);
  if (vt_ == vt) {
    out = *this;
    return S_OK;
  }
  switch (vt) {
    case VT_EMPTY: out = Variant(); return S_OK;
    case VT_I2: {
      const auto r = to_int32();
      if (!r) return r.hr;
      // The range is checked after rounding: 32767.5 becomes 32768 and overflows, while 32766.5
      // becomes 32766 and fits.
      if (r.value < -32768 || r.value > 32767) return DISP_E_OVERFLOW;
      out = from_i2(static_cast<std::int16_t>(r.value));
      return S_OK;
    }
    case VT_I4: case VT_INT: {
      const auto r = to_int32();
      if (!r) return r.hr;
      out = vt == VT_I4 ? from_i4(r.value) : from_int(r.value);
      return S_OK;
    }
    case VT_UI1: {
      const auto r = to_int32();
      if (!r) return r.hr;
      if (r.value < 0 || r.value > 255) return DISP_E_OVERFLOW;
      out = from_ui1(static_cast<std::uint8_t>(r.value));
      return S_OK;
    }
    case VT_R4: {
      const auto r = to_double();
      if (!r) return r.hr;
      // Only finite values can overflow here; infinity and NaN pass on to the float unchanged.
      if (std::isfinite(r.value) && std::fabs(r.value) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      out = from_r4(static_cast<float>(r.value));
      return S_OK;
    }
    case VT_R8: case VT_DATE: {
      const auto r = to_double();
      if (!r) return r.hr;
      out = vt == VT_R8 ? from_r8(r.value) : from_date(r.value);
      return S_OK;
    }
    case VT_BOOL: {
      if (vt_ == VT_BSTR) {
        const auto t = to_utf8();
        // Just these spellings are words for a truth value. Other text has to be a number: "0" is
        // false, "-1" is true, and "TRUE" is a type mismatch.
        if (t && (t.value == "True" || t.value == "true" || t.value == "#TRUE#")) { out = from_bool(true); return S_OK; }
        if (t && (t.value == "False" || t.value == "false" || t.value == "#FALSE#")) { out = from_bool(false); return S_OK; }
      }
      // Goes through double, not the rounding integer conversion, so 0.4 is true and not rounded
      // to 0.
      const auto r = to_double();
      if (!r) return r.hr;
      out = from_bool(r.value != 0.0);
      return S_OK;
    }
    case VT_BSTR: {
      const auto r = to_text();
      if (!r) return r.hr;
      out = from_text(r.value);
      return S_OK;
    }
    case VT_DISPATCH: case VT_UNKNOWN:
      // An empty variant turns into an object variant holding null.
      if (vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN || vt_ == VT_EMPTY) {
        out = vt == VT_DISPATCH ? from_dispatch(dispatch()) : from_unknown(unknown());
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    // Types without a case, VT_I8 for one, can be had only when the variant already has that type.
    default: return DISP_E_BADVARTYPE;
  }
}

// These accessors read without converting. A different tag gives null or 0, so a zero alone does
// not tell whether the type matched.
BSTR Variant::bstr() const { return vt_ == VT_BSTR ? v_.s : nullptr; }
std::int64_t Variant::cy() const { return vt_ == VT_CY ? v_.cy : 0; }
HRESULT Variant::scode() const { return vt_ == VT_ERROR ? v_.scode : 0; }

std::uint64_t Variant::unsigned_integer() const {
  switch (vt_) {
    case VT_UI1: return v_.ui1;
    case VT_UI2: return v_.ui2;
    case VT_UI4: case VT_UINT: return v_.ui4;
    case VT_UI8: return v_.ui8;
    // Signed types also end here with 0; callers choose between integer() and this method by the
    // tag.
    default: return 0;
  }
}

double Variant::real() const {
  switch (vt_) {
    case VT_R4: return v_.r4;
    case VT_R8: case VT_DATE: return v_.r8;
    default: return 0.0;
  }
}

VarResult<double> Variant::to_double() const {
  if (is_byref() || vt_ == VT_DISPATCH) {
    Variant plain;
    if (!plain_value(*this, plain)) return fail<double>(DISP_E_TYPEMISMATCH);
    return plain.to_double();
  }
  switch (vt_) {
    case VT_EMPTY: return done(0.0);
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT: case VT_BOOL:
      return done(static_cast<double>(integer()));
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
      return done(static_cast<double>(unsigned_integer()));
    case VT_R4: case VT_R8: case VT_DATE: return done(real());
    // Currency counts ten-thousandths: 12500 units are 1.25.
    case VT_CY: return done(static_cast<double>(v_.cy) / 10000.0);
    case VT_BSTR: return number_from_text(std::u16string_view(v_.s, SysStringLen(v_.s)));
    // VT_NULL, VT_ERROR, arrays and plain IUnknown objects have no numeric value, unlike VT_EMPTY,
    // which counts as 0.
    default: return fail<double>(DISP_E_TYPEMISMATCH);
  }
}

VarResult<std::int32_t> Variant::to_int32() const {
  if (is_byref() || vt_ == VT_DISPATCH) {
    Variant plain;
    if (!plain_value(*this, plain)) return fail<std::int32_t>(DISP_E_TYPEMISMATCH);
    return plain.to_int32();
  }
  switch (vt_) {
    case VT_EMPTY: return done(std::int32_t{0});
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT: case VT_BOOL:
      // Integers are range-checked as integers, without a detour through double, which cannot hold
      // every 64-bit value.
      return int32_from_integer(integer());
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
      return int32_from_integer(unsigned_integer());
    case VT_R4: case VT_R8: case VT_DATE: return int32_from_double(real());
    case VT_CY: return int32_from_cy(v_.cy);
    case VT_BSTR: {
      const VarResult<double> d = to_double();
      // Text rounds like a real number, so "2.5" gives 2 and "3.5" gives 4; a parse error keeps
      // its own code.
      return d ? int32_from_double(d.value) : fail<std::int32_t>(d.hr);
    }
    default: return fail<std::int32_t>(DISP_E_TYPEMISMATCH);
  }
}

VarResult<std::string> Variant::to_utf8() const {
  if (is_byref() || vt_ == VT_DISPATCH) {
    Variant plain;
    if (!plain_value(*this, plain)) return fail<std::string>(DISP_E_TYPEMISMATCH);
    return plain.to_utf8();
  }
  switch (vt_) {
    case VT_EMPTY: return done(std::string());
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT: case VT_BOOL:
      // A VT_BOOL is also written as a number here, not as a word.
      return done(text_of_integer(integer()));
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
      return done(text_of_integer(unsigned_integer()));
    // A float is reliable to fewer digits than a double. Seven digits write 0.1f as "0.1"; fifteen
    // would show 0.100000001490116.
    case VT_R4: return done(text_of_double(v_.r4, 7));
    case VT_R8: return done(text_of_double(v_.r8, 15));
    case VT_CY: return done(text_of_cy(v_.cy));
    case VT_DATE: return text_of_date(v_.r8);
    case VT_BSTR: return done(utf16_to_utf8(std::u16string_view(v_.s, SysStringLen(v_.s))));
    default: return fail<std::string>(DISP_E_TYPEMISMATCH);
  }
}

VarResult<std::u16string> Variant::to_text() const {
  // A string is copied directly, so its UTF-16 units stay as they are; other types are formatted
  // as UTF-8 first and then widened.
  if (vt_ == VT_BSTR) return done(std::u16string(v_.s, SysStringLen(v_.s)));
  const VarResult<std::string> t = to_utf8();
  return t ? done(utf8_to_utf16(t.value)) : fail<std::u16string>(t.hr);
}

}  // namespace plat
