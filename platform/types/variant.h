// The value that scripts, automation objects and controls pass around in place
// of the Windows VARIANT: the same type codes, the same 16-byte layout, and the
// conversions that VariantChangeType makes (without flags) for the types it
// holds. Object references (VT_DISPATCH, VT_UNKNOWN) are counted: a Variant
// holds one reference. A reference to a value (VT_BYREF) points at storage the
// Variant does not own; a copy resolves it to the value. Arrays are
// VT_ARRAY | VT_VARIANT over a SAFEARRAY (platform/com/safearray.h) that the
// Variant owns; a copy copies the array.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/types/wintypes.h"

namespace plat {

class IDispatch;
class IUnknown;
struct SAFEARRAY;

// VARIANT type codes (VARTYPE). Variant holds all of them except VT_DECIMAL;
// VT_VARIANT only as the element type of an array or the target of a reference.
enum VarType : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,  // flags combined with an element type
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};
constexpr VarType operator|(VarType a, VarType b) {
  return static_cast<VarType>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}

// The outcome of a conversion. On success hr is S_OK and value the result;
// otherwise value is T{} and hr says why:
//   DISP_E_TYPEMISMATCH  the value has no such meaning (null, an error code,
//                        a text that is not a number);
//   DISP_E_OVERFLOW      it has, but does not fit the target type;
//   E_INVALIDARG         a date outside the years 100..9999.
template <typename T>
struct VarResult {
  T value{};
  HRESULT hr = S_OK;
  bool ok() const { return hr == S_OK; }
  explicit operator bool() const { return ok(); }
};

class Variant {
 public:
  Variant() noexcept = default;  // VT_EMPTY
  Variant(const Variant& other);  // a text is copied into a new BSTR
  Variant(Variant&& other) noexcept : vt_(other.vt_), v_(other.v_) {  // takes the BSTR; other becomes VT_EMPTY
    other.vt_ = VT_EMPTY;
    other.v_.raw = 0;
  }
  Variant& operator=(const Variant& other);
  // The new value is in place before the old one goes: letting go of an
  // object can run code (a class's terminator) that reads or sets this place.
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      Variant old;
      old.vt_ = vt_;
      old.v_ = v_;
      vt_ = other.vt_;
      v_ = other.v_;
      other.vt_ = VT_EMPTY;
      other.v_.raw = 0;
    }
    return *this;
  }
  // Only values that own something (a text, an object, an array) need the
  // out-of-line clear; the rest end here, as scripts make many of them.
  ~Variant() {
    if (owns()) clear();
  }

  static Variant null();
  static Variant from_i1(std::int8_t v);
  static Variant from_ui1(std::uint8_t v);
  static Variant from_i2(std::int16_t v);
  static Variant from_ui2(std::uint16_t v);
  static Variant from_i4(std::int32_t v);
  static Variant from_ui4(std::uint32_t v);
  static Variant from_i8(std::int64_t v);
  static Variant from_ui8(std::uint64_t v);
  static Variant from_int(std::int32_t v);    // VT_INT
  static Variant from_uint(std::uint32_t v);  // VT_UINT
  static Variant from_r4(float v);
  static Variant from_r8(double v);
  static Variant from_bool(bool v);            // VARIANT_TRUE (-1) or VARIANT_FALSE (0)
  static Variant from_cy(std::int64_t units);  // currency in units of 1/10000
  static Variant from_date(double date);       // days since 30.12.1899; the fraction is the time of day
  static Variant from_error(HRESULT scode);    // VT_ERROR; DISP_E_PARAMNOTFOUND marks a missing argument
  // VT_BSTR. Throws std::bad_alloc when the BSTR cannot be allocated.
  static Variant from_text(std::u16string_view text);
  static Variant from_utf8(std::string_view text);
  // Object references: the Variant takes a reference of its own (null is allowed).
  static Variant from_dispatch(IDispatch* object);
  static Variant from_unknown(IUnknown* object);
  // VT_ARRAY | VT_VARIANT; the Variant owns the array from then on.
  static Variant from_array(SAFEARRAY* array) noexcept;
  // VT_BYREF | VT_VARIANT to a Variant, or VT_BYREF | vt to a value of that type.
  static Variant by_ref(Variant* target) noexcept;
  static Variant by_ref(VarType vt, void* target) noexcept;

  VarType vt() const { return vt_; }
  bool is_empty() const { return vt_ == VT_EMPTY; }
  bool is_null() const { return vt_ == VT_NULL; }
  bool is_byref() const { return (vt_ & VT_BYREF) != 0; }
  bool is_array() const { return (vt_ & VT_ARRAY) != 0; }

  // The value itself: a copy with references resolved (a plain copy does the same).
  Variant resolved() const;
  // A copy converted to vt (VT_VARIANT: a plain copy), or the reason it does not convert.
  HRESULT change_type(VarType vt, Variant& out) const;

  // Raw values, each for its own type only (otherwise null or 0).
  BSTR bstr() const;        // still owned by the Variant; null is an empty text
  std::int64_t cy() const;  // units of 1/10000
  HRESULT scode() const;
  std::int64_t integer() const {  // VT_I1, VT_I2, VT_I4, VT_I8, VT_INT, VT_BOOL, widened
    switch (vt_) {
      case VT_I1: return v_.i1;
      case VT_I2: return v_.i2;
      case VT_I4: case VT_INT: return v_.i4;
      case VT_I8: return v_.i8;
      case VT_BOOL: return v_.boolean;
      default: return 0;
    }
  }
  std::uint64_t unsigned_integer() const;  // VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_UINT, widened
  double real() const;                     // VT_R4 (widened, exact), VT_R8, VT_DATE
  IDispatch* dispatch() const;  // VT_DISPATCH; the Variant keeps its reference
  IUnknown* unknown() const;    // VT_UNKNOWN or VT_DISPATCH
  SAFEARRAY* array() const;     // VT_ARRAY | VT_VARIANT; still owned by the Variant
  void* byref() const;          // the target of a VT_BYREF value

  // Conversions, as VariantChangeType makes them without flags:
  // - VT_EMPTY is 0 or ""; VT_NULL and VT_ERROR convert to nothing.
  // - VT_BOOL is -1 or 0, as text "-1" or "0".
  // - A text is a number when it reads, in the C locale, as optional blanks, a
  //   sign, digits with an optional '.', an optional exponent, optional blanks
  //   (never a decimal comma, hex, "inf" or "nan").
  // - To an integer a value rounds half to even (2.5 -> 2, 3.5 -> 4).
  // - As text: R8 with 15 significant digits and R4 with 7 ("0.1", "1E+20"),
  //   currency with up to 4 decimals, '.' always; a date as a Russian Windows
  //   writes it, "31.12.1999 7:05:00", without the date on day 0 (30.12.1899)
  //   and without the time at midnight.
  VarResult<double> to_double() const;  // VT_DATE gives the date number itself
  VarResult<std::int32_t> to_int32() const;
  VarResult<std::u16string> to_text() const;
  VarResult<std::string> to_utf8() const;

 private:
  // The eight data bytes, each type at its VARIANT width from the first byte.
  // Unused bytes stay zero.
  union Value {
    std::uint64_t raw;     // all eight bytes
    std::int8_t i1;
    std::uint8_t ui1;
    std::int16_t i2;
    std::uint16_t ui2;
    std::int32_t i4;       // VT_I4, VT_INT
    std::uint32_t ui4;     // VT_UI4, VT_UINT
    std::int64_t i8;
    std::uint64_t ui8;
    float r4;
    double r8;             // VT_R8, VT_DATE
    VARIANT_BOOL boolean;
    std::int64_t cy;
    HRESULT scode;
    BSTR s;                // VT_BSTR, owned
    IDispatch* disp;       // VT_DISPATCH, one reference
    IUnknown* unk;         // VT_UNKNOWN, one reference
    SAFEARRAY* array;      // VT_ARRAY | VT_VARIANT, owned
    void* ref;             // VT_BYREF, not owned
  };

  explicit Variant(VarType vt) noexcept : vt_(vt) {}
  // A value of one type: its own member written over the zeroed data bytes.
  template <typename T>
  static Variant make(VarType vt, T Value::*member, std::type_identity_t<T> v) noexcept {
    Variant out(vt);
    out.v_.*member = v;
    return out;
  }
  // Empties the Variant, then lets go of what it held.
  void clear() noexcept;
  bool owns() const noexcept { return vt_ == VT_BSTR || vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN || (vt_ & VT_ARRAY) != 0; }

  // The VARIANT layout: type tag, three reserved words, data at offset 8.
  VarType vt_ = VT_EMPTY;
  std::uint16_t reserved_[3] = {0, 0, 0};
  Value v_{.raw = 0};
};

// Arrays of Variants cross library boundaries as VARIANT arrays (row buffers).
static_assert(sizeof(Variant) == 16);
static_assert(std::is_standard_layout_v<Variant>);

}  // namespace plat
