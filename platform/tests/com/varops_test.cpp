/*
 * Checks the arithmetic, logical, comparison and rounding operators on Variants, and the case
 * folding of texts. Most tests are tables: each row gives operands and the expected type and text
 * of the result, so a right number in the wrong type still fails. The one-line helpers build
 * operands and text() renders results for comparison. The last operator test passes a reference
 * and an object, which have to be resolved to plain values before the same rules apply.
 */
#include "platform/com/varops.h"

#include <gtest/gtest.h>

#include "counted_object.h"
#include "platform/text/codepage.h"

namespace {

using plat::Variant;
using plat::VarType;

Variant s(const char* t) { return Variant::from_utf8(t); }
// Takes an int so that the tables can use plain literals; the cast narrows, so the value must lie
// within -32768..32767.
Variant i2(int v) { return Variant::from_i2(static_cast<std::int16_t>(v)); }
Variant i4(int v) { return Variant::from_i4(v); }
Variant r8(double v) { return Variant::from_r8(v); }
Variant b(bool v) { return Variant::from_bool(v); }
// Narrows as i2 does; the value must lie within 0..255.
Variant ui1(int v) { return Variant::from_ui1(static_cast<std::uint8_t>(v)); }

// Gives "?" when there is no text form. No row expects that, so a failed conversion shows up as a
// mismatch. Null has to convert to an empty text here, since the rows with a Null result expect
// "".
std::string text(const Variant& v) {
  std::u16string t;
  if (FAILED(plat::VarText(v, t))) return "?";
  return plat::utf16_to_utf8(t);
}

using Binary = HRESULT (*)(const Variant*, const Variant*, Variant*);

// A row of the binary table. The type is checked after failures too, where it is VT_EMPTY; the
// value is looked at only when hr is S_OK.
struct Case {
  const char* what;
  Binary op;
  Variant left, right;
  HRESULT hr;
  VarType vt;
  const char* value;
};

// Integer results move to the next wider type when they do not fit: 200 + 100 leaves Byte for
// Integer, 32767 + 1 leaves Integer for Long, and 2147483647 + 1 leaves Long for Double. Null
// generally spreads to the result, even for Mod by zero, but joining treats a single Null as an
// empty text, and a logical operator still answers when the other operand settles it: Null And
// False is False, while Null Or 4 stays Null because 4 leaves other bits open.
TEST(VarOps, BinaryOperatorsCoerceAndWiden) {
  // Some values need working out. Currency counts ten-thousandths, so 15000 is 1.5 and adding 0.25
  // gives 1.75. Date 1.0 is 31 December 1899, and one day later is 01.01.1900. Integer division
  // rounds its operands first, halves to even: 7.5 becomes 8, 2.5 becomes 2, and the result is 4.
  // True is -1, so two of them add up to -2. Only 0 / 0 is an overflow; 1 / 0 is a division by
  // zero.
  const Case cases[] = {
      {"two texts join", plat::VarAdd, s("2"), s("3"), S_OK, plat::VT_BSTR, "23"},
      {"text and number add", plat::VarAdd, i2(2), s("3"), S_OK, plat::VT_R8, "5"},
      {"text not a number", plat::VarAdd, i2(2), s("x"), DISP_E_TYPEMISMATCH, plat::VT_EMPTY, ""},
      {"Integer overflow widens", plat::VarAdd, i2(32767), i2(1), S_OK, plat::VT_I4, "32768"},
      {"Long overflow widens", plat::VarAdd, i4(2147483647), i2(1), S_OK, plat::VT_R8, "2147483648"},
      {"Byte overflow widens", plat::VarAdd, ui1(200), ui1(100), S_OK, plat::VT_I2, "300"},
      {"Byte stays Byte", plat::VarAdd, ui1(2), ui1(3), S_OK, plat::VT_UI1, "5"},
      {"Booleans are -1", plat::VarAdd, b(true), b(true), S_OK, plat::VT_I2, "-2"},
      {"Empty is 0", plat::VarAdd, Variant(), i4(4), S_OK, plat::VT_I4, "4"},
      {"Null makes Null", plat::VarAdd, Variant::null(), i2(1), S_OK, plat::VT_NULL, ""},
      {"Single with Long is Double", plat::VarAdd, Variant::from_r4(1.5f), i4(1), S_OK, plat::VT_R8, "2.5"},
      {"Single with Integer stays Single", plat::VarAdd, Variant::from_r4(1.5f), i2(1), S_OK, plat::VT_R4, "2.5"},
      {"Currency wins over Double", plat::VarAdd, Variant::from_cy(15000), r8(0.25), S_OK, plat::VT_CY, "1.75"},
      {"date plus days", plat::VarAdd, Variant::from_date(1.0), i2(1), S_OK, plat::VT_DATE, "01.01.1900"},
      {"dates subtract to days", plat::VarSub, Variant::from_date(3.5), Variant::from_date(1.0), S_OK, plat::VT_R8, "2.5"},
      {"texts subtract as numbers", plat::VarSub, s("2"), s("3"), S_OK, plat::VT_R8, "-1"},
      {"texts multiply as numbers", plat::VarMul, s("2"), s("3"), S_OK, plat::VT_R8, "6"},
      {"product widens", plat::VarMul, i2(300), i2(300), S_OK, plat::VT_I4, "90000"},
      {"integers divide to Double", plat::VarDiv, i2(7), i2(2), S_OK, plat::VT_R8, "3.5"},
      {"Singles divide to Single", plat::VarDiv, Variant::from_r4(1), i2(4), S_OK, plat::VT_R4, "0.25"},
      {"division by zero", plat::VarDiv, i2(1), i2(0), plat::DISP_E_DIVBYZERO, plat::VT_EMPTY, ""},
      {"zero by zero overflows", plat::VarDiv, i2(0), i2(0), DISP_E_OVERFLOW, plat::VT_EMPTY, ""},
      {"integer division truncates", plat::VarIdiv, i2(-7), i2(2), S_OK, plat::VT_I2, "-3"},
      {"integer division rounds operands", plat::VarIdiv, r8(7.5), r8(2.5), S_OK, plat::VT_I4, "4"},
      {"Mod takes the dividend's sign", plat::VarMod, i2(-7), i2(2), S_OK, plat::VT_I2, "-1"},
      {"Mod of Longs", plat::VarMod, i4(100000), i2(7), S_OK, plat::VT_I4, "5"},
      {"Mod by zero", plat::VarMod, i2(1), i2(0), plat::DISP_E_DIVBYZERO, plat::VT_EMPTY, ""},
      {"Mod of Null", plat::VarMod, Variant::null(), i2(0), S_OK, plat::VT_NULL, ""},
      {"power is Double", plat::VarPow, i2(2), i2(10), S_OK, plat::VT_R8, "1024"},
      {"no real root", plat::VarPow, i2(-8), r8(1.0 / 3), E_INVALIDARG, plat::VT_EMPTY, ""},
      {"Null joins as empty", plat::VarCat, s("a"), Variant::null(), S_OK, plat::VT_BSTR, "a"},
      {"Null & Null is Null", plat::VarCat, Variant::null(), Variant::null(), S_OK, plat::VT_NULL, ""},
      {"Boolean joins as a word", plat::VarCat, s("a"), b(true), S_OK, plat::VT_BSTR, "aTrue"},
      {"numbers join as text", plat::VarCat, r8(0.1), i2(7), S_OK, plat::VT_BSTR, "0.17"},
      {"bitwise And", plat::VarAnd, i2(12), i2(10), S_OK, plat::VT_I2, "8"},
      {"Boolean And stays Boolean", plat::VarAnd, b(true), b(false), S_OK, plat::VT_BOOL, "False"},
      {"Null And False is False", plat::VarAnd, Variant::null(), b(false), S_OK, plat::VT_BOOL, "False"},
      {"Null And True is Null", plat::VarAnd, Variant::null(), b(true), S_OK, plat::VT_NULL, ""},
      {"Null Or True is True", plat::VarOr, Variant::null(), b(true), S_OK, plat::VT_BOOL, "True"},
      {"Null Or 4 is Null", plat::VarOr, Variant::null(), i2(4), S_OK, plat::VT_NULL, ""},
      {"Xor", plat::VarXor, i4(6), i2(3), S_OK, plat::VT_I4, "5"},
      {"Eqv", plat::VarEqv, b(false), b(false), S_OK, plat::VT_BOOL, "True"},
      {"Imp", plat::VarImp, b(true), b(false), S_OK, plat::VT_BOOL, "False"},
      {"False Imp Null is True", plat::VarImp, b(false), Variant::null(), S_OK, plat::VT_BOOL, "True"},
      {"word texts are Boolean", plat::VarOr, s("True"), b(false), S_OK, plat::VT_BOOL, "True"},
  };
  for (const Case& c : cases) {
    // Starts with a value on purpose: the failing rows expect VT_EMPTY, so an operator that fails
    // without clearing its result is caught.
    Variant r = Variant::from_i4(99);
    EXPECT_EQ(c.op(&c.left, &c.right, &r), c.hr) << c.what;
    EXPECT_EQ(r.vt(), c.vt) << c.what;
    if (c.hr == S_OK) {
      EXPECT_EQ(text(r), c.value) << c.what;
    }
  }
}

TEST(VarOps, UnaryOperatorsKeepOrWidenTheirType) {
  struct Unary {
    const char* what;
    HRESULT (*op)(const Variant*, Variant*);
    Variant in;
    VarType vt;
    const char* value;
  } cases[] = {
      {"negated minimum Integer widens", plat::VarNeg, i2(-32768), plat::VT_I4, "32768"},
      {"negated text is Double", plat::VarNeg, s("2"), plat::VT_R8, "-2"},
      {"negated Boolean is Integer", plat::VarNeg, b(true), plat::VT_I2, "1"},
      {"Not of Boolean", plat::VarNot, b(true), plat::VT_BOOL, "False"},
      {"Not of Integer", plat::VarNot, i2(0), plat::VT_I2, "-1"},
      {"Not of Null", plat::VarNot, Variant::null(), plat::VT_NULL, ""},
      {"Int floors", plat::VarInt, r8(-2.5), plat::VT_R8, "-3"},
      {"Fix truncates", plat::VarFix, r8(-2.5), plat::VT_R8, "-2"},
      {"Int of a text", plat::VarInt, s("2.7"), plat::VT_R8, "2"},
      {"Int of Boolean", plat::VarInt, b(true), plat::VT_I2, "-1"},
      {"Int keeps Currency", plat::VarInt, Variant::from_cy(-15000), plat::VT_CY, "-2"},
      {"Abs of Long", plat::VarAbs, i4(-5), plat::VT_I4, "5"},
      {"Abs of Null", plat::VarAbs, Variant::null(), plat::VT_NULL, ""},
  };
  for (const Unary& c : cases) {
    Variant r;
    EXPECT_EQ(c.op(&c.in, &r), S_OK) << c.what;
    EXPECT_EQ(r.vt(), c.vt) << c.what;
    EXPECT_EQ(text(r), c.value) << c.what;
  }
}

// A half goes to the even neighbour: 2.5 down to 2 but 3.5 up to 4, and with one decimal 1.25 to
// 1.2 but 1.35 to 1.4. The last row is no half and rounds to the nearest as usual.
TEST(VarOps, RoundHalvesToEven) {
  struct {
    double in;
    int decimals;
    const char* out;
  } cases[] = {{2.5, 0, "2"}, {3.5, 0, "4"}, {-2.5, 0, "-2"}, {1.25, 1, "1.2"}, {1.35, 1, "1.4"}, {1234.5678, 2, "1234.57"}};
  for (const auto& c : cases) {
    Variant in = r8(c.in), r;
    ASSERT_EQ(plat::VarRound(&in, c.decimals, &r), S_OK);
    EXPECT_EQ(text(r), c.out) << c.in;
  }
  // The value is fine; a negative number of decimals is what is refused.
  Variant in = i2(7), r;
  EXPECT_EQ(plat::VarRound(&in, -1, &r), E_INVALIDARG);
}

// A number and a text are ordered by kind and not by value: "100" is greater than 1000, though it
// would be less both as a number and as a text. Empty takes the other side's kind, equal to "" as
// well as to 0, and so greater than -1. Null gives an answer of its own instead of an order. The
// Currency row differs by the smallest step, 0.0001.
TEST(VarOps, CompareNumbersTextsEmptyAndNull) {
  struct {
    Variant a, b;
    unsigned flags;
    HRESULT expected;
  } cases[] = {
      {i2(2), r8(2.0), 0, plat::VARCMP_EQ},
      {i4(100), s("1000"), 0, plat::VARCMP_LT},  // a number is less than a text
      {s("100"), i4(1000), 0, plat::VARCMP_GT},
      {s("abc"), s("abd"), 0, plat::VARCMP_LT},
      {s("B"), s("a"), 0, plat::VARCMP_LT},  // binary: capitals first
      {s("B"), s("a"), plat::NORM_IGNORECASE, plat::VARCMP_GT},
      {Variant::from_utf8("\xd0\x96"), Variant::from_utf8("\xd0\xb6"), plat::NORM_IGNORECASE, plat::VARCMP_EQ},
      {Variant(), s(""), 0, plat::VARCMP_EQ},
      {Variant(), i2(0), 0, plat::VARCMP_EQ},
      {Variant(), i2(-1), 0, plat::VARCMP_GT},
      {b(true), i2(-1), 0, plat::VARCMP_EQ},
      {Variant::null(), i2(1), 0, plat::VARCMP_NULL},
      {Variant::from_cy(10001), Variant::from_cy(10000), 0, plat::VARCMP_GT},
  };
  // The answer is the returned HRESULT itself, so there is no result Variant to check.
  for (const auto& c : cases) EXPECT_EQ(plat::VarCmp(&c.a, &c.b, 0, c.flags), c.expected) << text(c.a) << " ? " << text(c.b);
}

TEST(VarOps, ObjectsAndReferencesStandForTheirValues) {
  Variant target = i2(40);
  const Variant ref = Variant::by_ref(&target);
  const Variant two = i2(2);
  Variant r;
  ASSERT_EQ(plat::VarAdd(&ref, &two, &r), S_OK);
  EXPECT_EQ(r.integer(), 42);

  auto* o = new com_test::CountedObject;  // its default member answers a number
  const Variant obj = Variant::from_dispatch(o);
  // obj holds its own reference, so the test's can go now and the object lives as long as obj.
  o->Release();
  ASSERT_EQ(plat::VarMul(&obj, &two, &r), S_OK);
  // The default value is the Long 42, and Long times Integer stays Long.
  EXPECT_EQ(r.vt(), plat::VT_I4);
  // A null object has no default member to ask, so it is a type mismatch, unlike Empty, which
  // counts as 0.
  const Variant nothing = Variant::from_dispatch(nullptr);
  EXPECT_EQ(plat::VarAdd(&nothing, &two, &r), DISP_E_TYPEMISMATCH);
}

// U+0451 and U+0401 are 0x50 apart while U+0436 and U+0416 are 0x20 apart, so one fixed offset
// cannot fold both. In the expected bytes the Latin letter can follow the escape directly because
// z is no hexadecimal digit; a letter from a to f would be read as part of the escape.
TEST(VarOps, TextCaseFoldsCyrillic) {
  EXPECT_EQ(plat::utf16_to_utf8(plat::text_upper(u"\u0451\u0436z")), "\xd0\x81\xd0\x96Z");
  EXPECT_EQ(plat::utf16_to_utf8(plat::text_lower(u"\u0401\u0416Z")), "\xd1\x91\xd0\xb6z");
}

}  // namespace
