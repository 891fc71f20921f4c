/*
 * Evaluates the operators of a script language on Variants. Apart from two texts that VarAdd joins
 * directly, operands pass through Operand, which strips references and objects and carries a
 * failure code to be checked before the value is used. Arithmetic then settles Null, picks a Kind
 * from both operand types, computes in 64-bit integers, currency units or doubles, and lets
 * widened, exact, real_result or currency_result choose the final type or report overflow. The
 * logical operators reduce each side to a Logical instead. No state is kept between calls.
 */
#include "platform/com/varops.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/text/codepage.h"

namespace plat {
namespace {

// The arithmetic kinds, narrowest first; the result of two takes the wider.
enum class Kind { ui1, i2, i4, r4, r8, cy, date };

constexpr double kDateMin = -657434.0;      // 01.01.0100
constexpr double kDateMax = 2958465.99999;  // 31.12.9999 23:59:59

// The operand as a value of its own: references resolved, an object's
// default member taken.
HRESULT plain(const Variant* in, Variant& out) {
  if (in->is_byref()) {
    out = in->resolved();
  } else if (in->vt() == VT_DISPATCH) {
    if (in->dispatch() == nullptr) return DISP_E_TYPEMISMATCH;
    Variant v;
    const HRESULT hr = dispatch_call(in->dispatch(), DISPID_VALUE, DISPATCH_PROPERTYGET, {}, &v);
    // A default member that is itself an object is not followed further, so the lookup stops after
    // one step. Whatever code the failed call returned, the caller sees a type mismatch.
    if (FAILED(hr) || v.vt() == VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    out = std::move(v);
  } else {
    out = *in;
  }
  // Checked on the resolved value, so an array or error value that comes out of a reference or a
  // default member is refused just like a direct one.
  return out.is_array() || out.vt() == VT_UNKNOWN || out.vt() == VT_ERROR ? DISP_E_TYPEMISMATCH : S_OK;
}

// Copies only when needed: the operand itself when it is plain already.
struct Operand {
  // Storage for the resolved value, used only when v cannot point at the caller's Variant.
  Variant held;
  // Points either at the caller's Variant, which must outlive this object, or at held in this same
  // object. A copied Operand would therefore still point into the original.
  const Variant* v = nullptr;
  // Must be tested before v is read: after a failure held may be empty or contain the refused
  // value.
  HRESULT hr = S_OK;
  explicit Operand(const Variant* in) {
    if (!in->is_byref() && in->vt() != VT_DISPATCH && !in->is_array() && in->vt() != VT_UNKNOWN &&
        in->vt() != VT_ERROR) {
      v = in;
    } else {
      hr = plain(in, held);
      v = &held;
    }
  }
  VarType vt() const { return v->vt(); }
};

// Null would fall into the default branch as a Double, so callers deal with VT_NULL before they
// use the kind.
Kind kind_of(VarType vt) {
  switch (vt) {
    case VT_UI1: return Kind::ui1;
    // A signed byte counts as Integer because Kind::ui1 has no negative values. Boolean belongs
    // here since it computes as -1 or 0.
    case VT_EMPTY: case VT_BOOL: case VT_I2: case VT_I1: return Kind::i2;
    // VT_UI2 needs Long, since 65535 is past the Integer range. A VT_UI4 above 2147483647 still
    // has this kind, and widened then turns such a result into a Double.
    case VT_I4: case VT_INT: case VT_UI2: case VT_UI4: case VT_UINT: return Kind::i4;
    case VT_R4: return Kind::r4;
    case VT_CY: return Kind::cy;
    case VT_DATE: return Kind::date;
    default: return Kind::r8;  // texts, 64-bit integers, doubles
  }
}

Kind wider(Kind a, Kind b) {
  // The one exception to the enum's order: a float has 24 significant bits and cannot hold a Long
  // such as 16777217 exactly.
  if ((a == Kind::r4 && b == Kind::i4) || (a == Kind::i4 && b == Kind::r4)) return Kind::r8;
  return a > b ? a : b;
}

// Depends on the order of Kind: the three integer kinds must stay in front of r4.
bool integral(Kind k) { return k <= Kind::i4; }

HRESULT number(const Variant& v, double& out) {
  const auto r = v.to_double();
  out = r.value;
  return r.hr;
}

// Integer types are taken over exactly; what is left, such as reals, currency, dates and texts,
// goes through a double and is rounded half to even.
HRESULT whole(const Variant& v, std::int64_t& out) {
  switch (v.vt()) {
    case VT_EMPTY: out = 0; return S_OK;
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_BOOL: case VT_I8: out = v.integer(); return S_OK;
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UINT: out = static_cast<std::int64_t>(v.unsigned_integer()); return S_OK;
    default: break;
  }
  double d;
  if (HRESULT hr = number(v, d); FAILED(hr)) return hr;
  // Written as a negated range test so that NaN, for which both comparisons are false, fails too.
  // The bound lies just under 2^63, about 9.223e18, which keeps the cast below defined.
  if (!(d >= -9.2e18 && d <= 9.2e18)) return DISP_E_OVERFLOW;
  // Floor leaves a fraction from 0 up to 1 for negative numbers as well. 2.5 gives 2 and 0.5, and
  // 2 is even, so it stays 2; 3.5 gives 3, which is odd, and becomes 4; -2.5 gives -3 and becomes
  // -2.
  double r = std::floor(d);
  const double frac = d - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  out = static_cast<std::int64_t>(r);
  return S_OK;
}

// A whole number into the narrowest type from `at` up that holds it.
Variant widened(std::int64_t x, Kind at) {
  // A Byte result that does not fit falls through to the next test: 200 + 100 = 300 and 3 - 5 = -2
  // both become Integer.
  if (at == Kind::ui1 && x >= 0 && x <= 255) return Variant::from_ui1(static_cast<std::uint8_t>(x));
  // The test on `at` keeps a Long from shrinking: 1 + 1 of two Longs stays a Long, while 30000 +
  // 30000 of two Integers moves on to Long.
  if (at <= Kind::i2 && x >= -32768 && x <= 32767) return Variant::from_i2(static_cast<std::int16_t>(x));
  if (x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max())
    return Variant::from_i4(static_cast<std::int32_t>(x));
  // Past the Long range a Double takes over; it is exact up to 2^53 and rounded beyond that.
  return Variant::from_r8(static_cast<double>(x));
}

// A whole number into exactly the type `k`; overflow fails.
HRESULT exact(std::int64_t x, Kind k, Variant* result) {
  if (k == Kind::ui1) {
    if (x < 0 || x > 255) return DISP_E_OVERFLOW;
    *result = Variant::from_ui1(static_cast<std::uint8_t>(x));
  } else if (k == Kind::i2) {
    if (x < -32768 || x > 32767) return DISP_E_OVERFLOW;
    *result = Variant::from_i2(static_cast<std::int16_t>(x));
  } else {
    if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
      return DISP_E_OVERFLOW;
    *result = Variant::from_i4(static_cast<std::int32_t>(x));
  }
  return S_OK;
}

// Common exit for real results. Kind::r4 and Kind::date get their own range tests; what remains is
// returned as a Double.
HRESULT real_result(double x, Kind k, Variant* result) {
  // Catches infinity from an overflowing operation as well as NaN, before any cast or range test
  // sees them.
  if (!std::isfinite(x)) return DISP_E_OVERFLOW;
  if (k == Kind::r4) {
    // A Single result past the float range, such as 3e38 * 10, is not an error: it falls through
    // and is returned as a Double.
    if (std::fabs(x) <= std::numeric_limits<float>::max()) {
      *result = Variant::from_r4(static_cast<float>(x));
      return S_OK;
    }
    k = Kind::r8;
  }
  if (k == Kind::date) {
    if (x < kDateMin || x > kDateMax) return DISP_E_OVERFLOW;
    *result = Variant::from_date(x);
    return S_OK;
  }
  *result = Variant::from_r8(x);
  return S_OK;
}

// Currency is a 64-bit count of ten-thousandths, so 1.5 is 15000 units. A VT_CY operand skips the
// double and keeps all its digits.
HRESULT currency_of(const Variant& v, std::int64_t& units) {
  if (v.vt() == VT_CY) {
    units = v.cy();
    return S_OK;
  }
  double d;
  if (HRESULT hr = number(v, d); FAILED(hr)) return hr;
  const double scaled = d * 10000.0;
  // The negated comparison also refuses NaN, and the limit keeps the cast to 64 bits in range.
  if (!(std::fabs(scaled) < 9.2e18)) return DISP_E_OVERFLOW;
  // nearbyint follows the current rounding mode, which by default is half to even.
  units = static_cast<std::int64_t>(std::nearbyint(scaled));
  return S_OK;
}

// Takes units, not currency amounts, and as long double, so that a caller can pass a sum or
// product that would not fit 64 bits and have it refused here.
HRESULT currency_result(long double units, Variant* result) {
  const long double r = std::nearbyint(units);
  if (!(std::fabs(r) < 9.2e18L)) return DISP_E_OVERFLOW;
  *result = Variant::from_cy(static_cast<std::int64_t>(r));
  return S_OK;
}

enum class Op { add, sub, mul };

// Addition, subtraction and multiplication after the Null, text and Empty rules.
HRESULT arith(const Variant* left, const Variant* right, Variant* result, Op op) {
  *result = Variant();
  // *result is already empty at this point, so it must be a different Variant from both operands.
  Operand a(left), b(right);
  if (FAILED(a.hr)) return a.hr;
  if (FAILED(b.hr)) return b.hr;
  // Null is settled before any conversion, so Null plus a text that is no number still gives Null,
  // not a failure.
  if (a.vt() == VT_NULL || b.vt() == VT_NULL) {
    *result = Variant::null();
    return S_OK;
  }
  Kind k = wider(kind_of(a.vt()), kind_of(b.vt()));
  // Two dates would otherwise give a date; their difference is a number of days, returned as a
  // Double.
  if (op == Op::sub && a.vt() == VT_DATE && b.vt() == VT_DATE) k = Kind::r8;
  // Multiplying a date yields a plain number, so the date type and its range test are dropped.
  if (op == Op::mul && k == Kind::date) k = Kind::r8;
  if (integral(k)) {
    std::int64_t x, y;
    if (HRESULT hr = whole(*a.v, x); FAILED(hr)) return hr;
    if (HRESULT hr = whole(*b.v, y); FAILED(hr)) return hr;
    // Computed in 64 bits so that a result past the Long range is still exact when widened looks
    // at it: 2147483647 + 1 arrives as 2147483648 and becomes a Double.
    const std::int64_t r = op == Op::add ? x + y : op == Op::sub ? x - y : x * y;
    *result = widened(r, k);
    return S_OK;
  }
  if (k == Kind::cy) {
    std::int64_t x, y;
    if (HRESULT hr = currency_of(*a.v, x); FAILED(hr)) return hr;
    if (HRESULT hr = currency_of(*b.v, y); FAILED(hr)) return hr;
    const long double lx = static_cast<long double>(x), ly = static_cast<long double>(y);
    // A product of two unit counts carries the factor 10000 twice, so one is divided out: 1.5 * 2
    // is 15000 * 20000 / 10000 = 30000 units, that is 3.
    return currency_result(op == Op::add ? lx + ly : op == Op::sub ? lx - ly : lx * ly / 10000.0L, result);
  }
  double x, y;
  if (HRESULT hr = number(*a.v, x); FAILED(hr)) return hr;
  if (HRESULT hr = number(*b.v, y); FAILED(hr)) return hr;
  // A date plus or minus a number keeps Kind::date here and so must stay within the calendar
  // limits.
  return real_result(op == Op::add ? x + y : op == Op::sub ? x - y : x * y, k, result);
}

// The two operands as whole numbers for \ and Mod, and the result's type.
HRESULT whole_pair(const Variant* left, const Variant* right, std::int64_t& x, std::int64_t& y, Kind& k,
                   Variant* result, bool& null) {
  *result = Variant();
  // Tells the caller that S_OK means a finished Null result. In that case x, y and k are not set
  // and the caller must not go on to divide.
  null = false;
  Operand a(left), b(right);
  if (FAILED(a.hr)) return a.hr;
  if (FAILED(b.hr)) return b.hr;
  if (a.vt() == VT_NULL || b.vt() == VT_NULL) {
    null = true;
    *result = Variant::null();
    return S_OK;
  }
  k = wider(kind_of(a.vt()), kind_of(b.vt()));
  if (!integral(k)) k = Kind::i4;
  if (HRESULT hr = whole(*a.v, x); FAILED(hr)) return hr;
  if (HRESULT hr = whole(*b.v, y); FAILED(hr)) return hr;
  // Tested after rounding, since a divisor such as 0.4 only becomes 0 there.
  if (y == 0) return DISP_E_DIVBYZERO;
  return S_OK;
}

// Text of a value as a script writes it (Boolean as True/False).
HRESULT text_of(const Variant& v, std::u16string& out) {
  switch (v.vt()) {
    case VT_NULL: case VT_EMPTY: out.clear(); return S_OK;
    case VT_BOOL: out = v.integer() != 0 ? u"True" : u"False"; return S_OK;
    // The length comes from the BSTR itself, so embedded zero characters survive. A null BSTR has
    // length 0 and reads as an empty text.
    case VT_BSTR: out.assign(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr())); return S_OK;
    default: {
      auto t = v.to_text();
      if (!t) return t.hr;
      out = std::move(t.value);
      return S_OK;
    }
  }
}

// An operand of the logical operators: Boolean stays Boolean, texts "True" and
// "False" read as Boolean, other texts as numbers.
struct Logical {
  // When set, kind and bits keep their defaults and bits has no meaning.
  bool is_null = false;
  // True for a real Boolean and for the words true and false. kind then stays at Integer.
  bool is_bool = false;
  Kind kind = Kind::i2;
  // The operand sign-extended to 64 bits, with True as -1, so the bitwise operators work alike for
  // every kind.
  std::int64_t bits = 0;
};

// Sets only the fields that differ from the defaults, so it must be given a freshly made Logical.
HRESULT logical(const Variant* in, Logical& out) {
  Operand o(in);
  if (FAILED(o.hr)) return o.hr;
  const Variant& v = *o.v;
  switch (v.vt()) {
    case VT_NULL: out.is_null = true; return S_OK;
    case VT_BOOL: out.is_bool = true; out.bits = v.integer() != 0 ? -1 : 0; return S_OK;
    case VT_BSTR: {
      std::u16string t(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr()));
      // Folded first, so the letter case of the word does not matter.
      const std::u16string low = text_lower(t);
      if (low == u"true" || low == u"false") {
        out.is_bool = true;
        out.bits = low == u"true" ? -1 : 0;
        return S_OK;
      }
      // Other texts count as Long, rounded by whole: "2.5" gives 2. A text that number cannot
      // convert fails with its code.
      out.kind = Kind::i4;
      break;
    }
    default: out.kind = kind_of(v.vt()); break;
  }
  if (!integral(out.kind)) out.kind = Kind::i4;
  std::int64_t x;
  if (HRESULT hr = whole(v, x); FAILED(hr)) return hr;
  // whole accepts much larger values than a Long has room for; without this test 3000000000 would
  // be cut down silently when the result is made.
  if (out.kind == Kind::i4 && (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()))
    return DISP_E_OVERFLOW;
  out.bits = x;
  return S_OK;
}

enum class Logic { and_, or_, xor_, eqv, imp };

HRESULT logic(const Variant* left, const Variant* right, Variant* result, Logic op) {
  *result = Variant();
  Logical a, b;
  if (HRESULT hr = logical(left, a); FAILED(hr)) return hr;
  if (HRESULT hr = logical(right, b); FAILED(hr)) return hr;
  // The result's type: Boolean of two Booleans, else the wider integer.
  const Kind ka = a.is_bool ? Kind::i2 : a.kind, kb = b.is_bool ? Kind::i2 : b.kind;
  // Null goes along with a Boolean partner, so True Or Null comes out as a Boolean rather than as
  // the Integer -1.
  const bool both_bool = (a.is_bool || a.is_null) && (b.is_bool || b.is_null);
  const Kind k = wider(ka, kb);
  // Gives the bits the result's type; the narrowing casts drop only the high bits of the
  // sign-extended value.
  auto make = [&](std::int64_t bits) {
    if (both_bool) return Variant::from_bool(bits != 0);
    if (k == Kind::ui1) return Variant::from_ui1(static_cast<std::uint8_t>(bits));
    if (k == Kind::i2) return Variant::from_i2(static_cast<std::int16_t>(bits));
    return Variant::from_i4(static_cast<std::int32_t>(bits));
  };
  // The value with all bits set. An operand equal to it settles Or, and on the right side Imp,
  // whatever the Null stands for.
  const std::int64_t ones = k == Kind::ui1 && !both_bool ? 0xFF : -1;
  if (a.is_null || b.is_null) {
    const Logical& other = a.is_null ? b : a;
    const bool other_null = a.is_null && b.is_null;
    switch (op) {
      case Logic::and_:
        // A zero operand settles And: 0 And Null is 0, but 5 And Null is Null because its set bits
        // depend on the unknown side.
        if (!other_null && other.bits == 0) *result = make(0);
        else *result = Variant::null();
        return S_OK;
      case Logic::or_:
        // 5 Or Null stays Null, as the bits that are clear in 5 depend on the unknown side.
        if (!other_null && (other.bits & ones) == ones) *result = make(ones);
        else *result = Variant::null();
        return S_OK;
      case Logic::imp:
        // Null Imp True is True; False Imp Null is True.
        if (a.is_null && !b.is_null && (b.bits & ones) == ones) *result = make(ones);
        else if (!a.is_null && b.is_null && a.bits == 0) *result = make(ones);
        else *result = Variant::null();
        return S_OK;
      // For Xor and Eqv each result bit depends on both sides, so no known operand can settle
      // them.
      default: *result = Variant::null(); return S_OK;
    }
  }
  std::int64_t r = 0;
  switch (op) {
    case Logic::and_: r = a.bits & b.bits; break;
    case Logic::or_: r = a.bits | b.bits; break;
    case Logic::xor_: r = a.bits ^ b.bits; break;
    // Sets the bits in which both sides agree: 12 Eqv 10 is ~6 = -7.
    case Logic::eqv: r = ~(a.bits ^ b.bits); break;
    case Logic::imp: r = ~a.bits | b.bits; break;
  }
  *result = make(r & (k == Kind::ui1 && !both_bool ? 0xFF : ~std::int64_t{0}));
  return S_OK;
}

// Negation, or with `magnitude` the absolute value: Integer and Long widen
// past their range, Byte stays Byte for the magnitude.
HRESULT negate(const Variant* in, Variant* result, bool magnitude) {
  *result = Variant();
  Operand o(in);
  if (FAILED(o.hr)) return o.hr;
  const Variant& v = *o.v;
  // Without magnitude it always changes the sign; with it, only for values below zero.
  auto flip = [magnitude](auto x) { return magnitude && !(x < 0) ? x : -x; };
  switch (v.vt()) {
    case VT_NULL: *result = Variant::null(); return S_OK;
    case VT_EMPTY: *result = Variant::from_i2(0); return S_OK;
    case VT_UI1:
      if (magnitude) *result = v;
      else *result = widened(-static_cast<std::int64_t>(v.unsigned_integer()), Kind::i2);
      return S_OK;
    // The flipped value can leave the type: -32768 becomes 32768, which widened returns as a Long.
    // A Boolean comes out as an Integer, True giving 1.
    case VT_BOOL: case VT_I2: case VT_I1: *result = widened(flip(v.integer()), Kind::i2); return S_OK;
    case VT_I4: case VT_INT: *result = widened(flip(v.integer()), Kind::i4); return S_OK;
    case VT_R4: *result = Variant::from_r4(flip(static_cast<float>(v.real()))); return S_OK;
    // The calendar range is not symmetric around 0, so a flip can overflow: day 700000 negated
    // lies before the first valid date.
    case VT_DATE: return real_result(flip(v.real()), Kind::date, result);
    case VT_CY:
      // The smallest 64-bit value has no positive counterpart, so flipping it would be undefined.
      if (v.cy() == std::numeric_limits<std::int64_t>::min()) return DISP_E_OVERFLOW;
      *result = Variant::from_cy(flip(v.cy()));
      return S_OK;
    default: {
      double d;
      if (HRESULT hr = number(v, d); FAILED(hr)) return hr;
      *result = Variant::from_r8(flip(d));
      return S_OK;
    }
  }
}

// Floor, truncation or rounding of one operand, keeping its type.
template <class Fn>
HRESULT keep_type(const Variant* in, Variant* result, Fn fn) {
  *result = Variant();
  Operand o(in);
  if (FAILED(o.hr)) return o.hr;
  const Variant& v = *o.v;
  switch (v.vt()) {
    case VT_NULL: *result = Variant::null(); return S_OK;
    case VT_EMPTY: *result = Variant::from_i2(0); return S_OK;
    // Boolean is the type that is not kept: True comes back as the Integer -1.
    case VT_BOOL: *result = Variant::from_i2(static_cast<std::int16_t>(v.integer())); return S_OK;
    case VT_UI1: case VT_I2: case VT_I4: case VT_I1: case VT_UI2: case VT_UI4: case VT_INT: case VT_UINT:
    case VT_I8: case VT_UI8:
      *result = v;
      return S_OK;
    case VT_R4: return real_result(fn(static_cast<double>(v.real())), Kind::r4, result);
    case VT_DATE: return real_result(fn(v.real()), Kind::date, result);
    // fn works on the amount, not on the units: -15000 units are -1.5, floor gives -2, and that
    // goes back as -20000 units.
    case VT_CY: return currency_result(static_cast<long double>(fn(static_cast<double>(v.cy()) / 10000.0)) * 10000.0L, result);
    default: {
      // Texts end up here and come back as a Double.
      double d;
      if (HRESULT hr = number(v, d); FAILED(hr)) return hr;
      return real_result(fn(d), Kind::r8, result);
    }
  }
}

// Latin letters here, the others through the code page's case tables.
std::u16string folded(std::u16string_view text, bool lower) {
  // Each UTF-16 unit is replaced by exactly one other, so the length never changes.
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c < 0x80) {
      if (lower && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      if (!lower && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    } else {
      c = static_cast<char16_t>(lower ? cp1251_lower_code_point(c) : cp1251_upper_code_point(c));
    }
  }
  return out;
}

// The same rule as in whole, but the result stays a double and has no range limit, which VarRound
// needs for its scaled values.
double round_half_even(double x) {
  double r = std::floor(x);
  const double frac = x - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

}  // namespace

HRESULT VarAdd(const Variant* left, const Variant* right, Variant* result) {
  // Only a pair of texts joins: "1" + "2" is "12", while "1" + 2 goes to arith and gives 3.
  if (left->vt() == VT_BSTR && right->vt() == VT_BSTR) {
    std::u16string s(left->bstr() ? left->bstr() : u"", SysStringLen(left->bstr()));
    s.append(right->bstr() ? right->bstr() : u"", SysStringLen(right->bstr()));
    *result = Variant::from_text(s);
    return S_OK;
  }
  // References are resolved before the types are looked at again, so that two references to texts
  // join too. The recursion ends because resolved() is relied on to return values that are no
  // references.
  if (left->is_byref() || right->is_byref()) {
    const Variant a = left->resolved(), b = right->resolved();
    return VarAdd(&a, &b, result);
  }
  return arith(left, right, result, Op::add);
}

HRESULT VarSub(const Variant* left, const Variant* right, Variant* result) { return arith(left, right, result, Op::sub); }
HRESULT VarMul(const Variant* left, const Variant* right, Variant* result) { return arith(left, right, result, Op::mul); }

HRESULT VarDiv(const Variant* left, const Variant* right, Variant* result) {
  *result = Variant();
  Operand a(left), b(right);
  if (FAILED(a.hr)) return a.hr;
  if (FAILED(b.hr)) return b.hr;
  if (a.vt() == VT_NULL || b.vt() == VT_NULL) {
    *result = Variant::null();
    return S_OK;
  }
  const Kind ka = kind_of(a.vt()), kb = kind_of(b.vt());
  // Single survives only beside Single, Byte or Integer, where Empty and Boolean count as Integer.
  // With a Long or anything wider the quotient is a Double.
  const bool single = (ka == Kind::r4 && (kb == Kind::r4 || kb <= Kind::i2)) || (kb == Kind::r4 && ka <= Kind::i2);
  double x, y;
  if (HRESULT hr = number(*a.v, x); FAILED(hr)) return hr;
  if (HRESULT hr = number(*b.v, y); FAILED(hr)) return hr;
  // Both cases need their own codes, so they are caught before the division, which would only
  // yield NaN or infinity.
  if (y == 0.0) return x == 0.0 ? DISP_E_OVERFLOW : DISP_E_DIVBYZERO;
  return real_result(x / y, single ? Kind::r4 : Kind::r8, result);
}

HRESULT VarIdiv(const Variant* left, const Variant* right, Variant* result) {
  std::int64_t x = 0, y = 1;
  Kind k = Kind::i4;
  bool null = false;
  // A Null result is complete already; hr is S_OK then, so the flag has to stop the division.
  if (HRESULT hr = whole_pair(left, right, x, y, k, result, null); FAILED(hr) || null) return hr;
  return exact(x / y, k, result);
}

HRESULT VarMod(const Variant* left, const Variant* right, Variant* result) {
  std::int64_t x = 0, y = 1;
  Kind k = Kind::i4;
  bool null = false;
  if (HRESULT hr = whole_pair(left, right, x, y, k, result, null); FAILED(hr) || null) return hr;
  // The operands are rounded first: -7.6 Mod 3 becomes -8 % 3 = -2.
  return exact(x % y, k, result);
}

HRESULT VarPow(const Variant* left, const Variant* right, Variant* result) {
  *result = Variant();
  Operand a(left), b(right);
  if (FAILED(a.hr)) return a.hr;
  if (FAILED(b.hr)) return b.hr;
  if (a.vt() == VT_NULL || b.vt() == VT_NULL) {
    *result = Variant::null();
    return S_OK;
  }
  double x, y;
  if (HRESULT hr = number(*a.v, x); FAILED(hr)) return hr;
  if (HRESULT hr = number(*b.v, y); FAILED(hr)) return hr;
  const double r = std::pow(x, y);
  // NaN must be caught before real_result, which would report it as an overflow. It arises for
  // example from a negative base with a fractional exponent; 0 to the power -1 is infinite instead
  // and does overflow.
  if (std::isnan(r)) return E_INVALIDARG;
  return real_result(r, Kind::r8, result);
}

HRESULT VarText(const Variant& value, std::u16string& out) {
  Operand o(&value);
  if (FAILED(o.hr)) return o.hr;
  return text_of(*o.v, out);
}

HRESULT VarCat(const Variant* left, const Variant* right, Variant* result) {
  *result = Variant();
  Operand a(left), b(right);
  if (FAILED(a.hr)) return a.hr;
  if (FAILED(b.hr)) return b.hr;
  // Null wins only when both sides are Null; a single one reads as an empty text, so "a" & Null is
  // "a".
  if (a.vt() == VT_NULL && b.vt() == VT_NULL) {
    *result = Variant::null();
    return S_OK;
  }
  std::u16string x, y;
  if (HRESULT hr = text_of(*a.v, x); FAILED(hr)) return hr;
  if (HRESULT hr = text_of(*b.v, y); FAILED(hr)) return hr;
  x += y;
  *result = Variant::from_text(x);
  return S_OK;
}

HRESULT VarAnd(const Variant* l, const Variant* r, Variant* out) { return logic(l, r, out, Logic::and_); }
HRESULT VarOr(const Variant* l, const Variant* r, Variant* out) { return logic(l, r, out, Logic::or_); }
HRESULT VarXor(const Variant* l, const Variant* r, Variant* out) { return logic(l, r, out, Logic::xor_); }
HRESULT VarEqv(const Variant* l, const Variant* r, Variant* out) { return logic(l, r, out, Logic::eqv); }
HRESULT VarImp(const Variant* l, const Variant* r, Variant* out) { return logic(l, r, out, Logic::imp); }

HRESULT VarNot(const Variant* in, Variant* result) {
  *result = Variant();
  Logical a;
  // Not on a Byte keeps eight bits: ~5 is -6, which is stored as 250. An Integer 5 gives -6.
  if (HRESULT hr = logical(in, a); FAILED(hr)) return hr;
  if (a.is_null) *result = Variant::null();
  else if (a.is_bool) *result = Variant::from_bool(a.bits == 0);
  else if (a.kind == Kind::ui1) *result = Variant::from_ui1(static_cast<std::uint8_t>(~a.bits));
  else if (a.kind == Kind::i2) *result = Variant::from_i2(static_cast<std::int16_t>(~a.bits));
  else *result = Variant::from_i4(static_cast<std::int32_t>(~a.bits));
  return S_OK;
}

HRESULT VarNeg(const Variant* in, Variant* result) { return negate(in, result, false); }
HRESULT VarAbs(const Variant* in, Variant* result) { return negate(in, result, true); }

HRESULT VarInt(const Variant* in, Variant* result) {
  // Rounds down, so -2.5 becomes -3, where VarFix gives -2.
  return keep_type(in, result, [](double x) { return std::floor(x); });
}

HRESULT VarFix(const Variant* in, Variant* result) {
  return keep_type(in, result, [](double x) { return std::trunc(x); });
}

HRESULT VarRound(const Variant* in, int decimals, Variant* result) {
  if (decimals < 0) {
    *result = Variant();
    return E_INVALIDARG;
  }
  // 10^22 is the highest power of ten that a double holds exactly.
  if (decimals > 22) decimals = 22;
  const double scale = std::pow(10.0, decimals);
  return keep_type(in, result, [scale](double x) {
    const double scaled = x * scale;
    // Scaling can overflow, as with 1e300 at 22 places. A number that large has no fraction to
    // round, so it is returned unchanged.
    if (!std::isfinite(scaled)) return x;
    // 0.125 at two places is scaled to 12.5, rounds to the even 12 and gives 0.12.
    return round_half_even(scaled) / scale;
  });
}

// The outcome shares the HRESULT with failures: the four VARCMP codes are not negative, so FAILED
// tells them apart. The locale is ignored.
HRESULT VarCmp(const Variant* left, const Variant* right, LCID, unsigned flags) {
  Operand a(left), b(right);
  if (FAILED(a.hr)) return a.hr;
  if (FAILED(b.hr)) return b.hr;
  if (a.vt() == VT_NULL || b.vt() == VT_NULL) return VARCMP_NULL;
  const bool ta = a.vt() == VT_BSTR, tb = b.vt() == VT_BSTR;
  // Empty acts as a text only beside a text. Two Empties skip this branch and compare equal as 0.
  if ((ta || a.vt() == VT_EMPTY) && (tb || b.vt() == VT_EMPTY) && (ta || tb)) {
    std::u16string x, y;
    // The results need no check: only texts and Empty get here, and text_of cannot fail for them.
    text_of(*a.v, x);
    text_of(*b.v, y);
    if (flags & NORM_IGNORECASE) {
      x = text_lower(x);
      y = text_lower(y);
    }
    const int c = x.compare(y);
    return c < 0 ? VARCMP_LT : c > 0 ? VARCMP_GT : VARCMP_EQ;
  }
  // A text that meets anything other than text or Empty is never converted, so "5" is greater than
  // 10.
  if (ta) return VARCMP_GT;  // a number is less than a text
  if (tb) return VARCMP_LT;
  // Compared as raw units, because a double could not tell neighbouring large amounts apart.
  if (a.vt() == VT_CY && b.vt() == VT_CY) {
    return a.v->cy() < b.v->cy() ? VARCMP_LT : a.v->cy() > b.v->cy() ? VARCMP_GT : VARCMP_EQ;
  }
  const Kind ka = kind_of(a.vt()), kb = kind_of(b.vt());
  if (integral(ka) && integral(kb)) {
    std::int64_t x, y;
    // The types of the integer kinds are all read directly by whole, which cannot fail for them,
    // so the results are not checked.
    whole(*a.v, x);
    whole(*b.v, y);
    return x < y ? VARCMP_LT : x > y ? VARCMP_GT : VARCMP_EQ;
  }
  double x, y;
  if (HRESULT hr = number(*a.v, x); FAILED(hr)) return hr;
  if (HRESULT hr = number(*b.v, y); FAILED(hr)) return hr;
  return x < y ? VARCMP_LT : x > y ? VARCMP_GT : VARCMP_EQ;
}

std::u16string text_lower(std::u16string_view text) { return folded(text, true); }
std::u16string text_upper(std::u16string_view text) { return folded(text, false); }

}  // namespace plat
