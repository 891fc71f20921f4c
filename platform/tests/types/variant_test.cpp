/*
 * Tests the Variant value type from three sides: who owns the text or object it holds, how its
 * bytes lie in memory, and what its conversions return. A copy gets its own BSTR, while a move
 * hands the pointer over and leaves the source empty. Raw accessors read the stored value without
 * converting and give zero or null when the type does not fit, whereas conversions return an
 * HRESULT together with a value. The conversion tests are tables of cases, each row checked for
 * both code and value, so a new rule is best added as a new row.
 */
#include "platform/types/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/text/codepage.h"

namespace {

using plat::Variant;

// --- ownership of the BSTR (AddressSanitizer reports leaks and double frees) ---

TEST(Variant, DefaultIsEmpty) {
  Variant v;
  EXPECT_EQ(v.vt(), plat::VT_EMPTY);
  EXPECT_TRUE(v.is_empty());
  EXPECT_EQ(v.bstr(), nullptr);
  EXPECT_TRUE(Variant::null().is_null());
}

TEST(Variant, TextOwnsItsOwnBstr) {
  std::u16string source = u"Дверь";
  Variant v = Variant::from_text(source);
  // Changing the source afterwards shows that the Variant kept a copy and not a view of it.
  source[0] = u'X';
  ASSERT_EQ(v.vt(), plat::VT_BSTR);
  EXPECT_EQ(SysStringLen(v.bstr()), 5u);
  EXPECT_EQ(std::u16string(v.bstr()), u"Дверь");

  Variant empty = Variant::from_text(u"");
  // An empty text still has a BSTR of length 0, which sets it apart from an empty Variant, whose
  // pointer is null.
  EXPECT_NE(empty.bstr(), nullptr);
  EXPECT_EQ(SysStringLen(empty.bstr()), 0u);
}

TEST(Variant, CopyMakesANewBstr) {
  const Variant a = Variant::from_utf8("Полка");
  Variant b(a);
  // Two owners of one pointer would each free it, so the copy must have a different one.
  EXPECT_NE(b.bstr(), a.bstr());
  EXPECT_EQ(std::u16string(b.bstr()), u"Полка");

  Variant c = Variant::from_utf8("old text, freed on assignment");
  c = a;
  EXPECT_NE(c.bstr(), a.bstr());
  EXPECT_EQ(c.to_utf8().value, "Полка");

  Variant& alias = c;
  // Assignment must not free the old text before copying it, because here both are the same BSTR.
  c = alias;  // self-assignment keeps the text
  EXPECT_EQ(c.to_utf8().value, "Полка");

  Variant d = Variant::from_i4(5);
  d = a;
  EXPECT_EQ(d.vt(), plat::VT_BSTR);
  d = Variant::from_r8(1.5);  // the text is freed
  EXPECT_EQ(d.vt(), plat::VT_R8);
}

TEST(Variant, MoveTransfersTheBstr) {
  Variant a = Variant::from_utf8("Ящик");
  const BSTR original = a.bstr();
  Variant b(std::move(a));
  // The same pointer, not just equal text, proves that nothing was copied.
  EXPECT_EQ(b.bstr(), original);
  EXPECT_TRUE(a.is_empty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(a.bstr(), nullptr);

  Variant c = Variant::from_utf8("replaced");
  c = std::move(b);
  EXPECT_EQ(c.bstr(), original);
  EXPECT_TRUE(b.is_empty());  // NOLINT(bugprone-use-after-move)

  Variant& alias = c;
  // A move onto itself must not empty the object or free the text it still holds.
  c = std::move(alias);
  EXPECT_EQ(c.bstr(), original);

  std::vector<Variant> many;
  // Growing the vector relocates the elements stored so far, so their ownership passes through
  // many moves or copies.
  for (int i = 0; i < 100; ++i) many.push_back(Variant::from_utf8(std::to_string(i)));
  EXPECT_EQ(many[57].to_utf8().value, "57");
  std::vector<Variant> copy = many;
  EXPECT_EQ(copy[99].to_utf8().value, "99");
  EXPECT_NE(copy[99].bstr(), many[99].bstr());
}

// An object whose last release looks at the Variant that held it, notes what
// that holds, and stores a text there (as a script's terminator may).
class Revisiting final : public plat::IUnknown {
 public:
  // Keeps references, so both the Variant and the list must outlive the object.
  Revisiting(Variant& place, std::vector<plat::VarType>& seen) : place_(place), seen_(seen) {}
  HRESULT QueryInterface(plat::REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  // The last release notes the type, then assigns to the very Variant that is letting the object
  // go. That nested assignment works only if the outer one has already put its new value in place
  // and no longer touches the old one. Nothing of the object may be used after the delete, hence
  // the literal 0.
  std::uint32_t Release() override {
    if (--refs_ != 0) return refs_;
    seen_.push_back(place_.vt());
    place_ = Variant::from_utf8("stored on release");
    delete this;
    return 0;
  }

 private:
  Variant& place_;
  std::vector<plat::VarType>& seen_;
  // The creator owns this first reference and must release it.
  std::uint32_t refs_ = 1;
};

TEST(Variant, AnObjectLetGoFindsItsPlaceHoldingTheNewValue) {
  std::vector<plat::VarType> seen;
  Variant place;
  // Leaves the Variant as the sole holder: it takes a reference of its own, then the creator's is
  // released. The object therefore dies at the next assignment to place, not here.
  const auto hold_new = [&] {
    auto* object = new Revisiting(place, seen);
    place = Variant::from_unknown(object);
    object->Release();
  };
  hold_new();
  place = Variant::from_i4(7);  // moved in
  hold_new();
  const Variant copied = Variant::from_r8(0.5);
  // The same check for copy assignment, which has to let the old object go just as late as the
  // move does.
  place = copied;
  // The types are those of the newly assigned values. An object type here would mean that the
  // release came before the new value was stored.
  EXPECT_EQ(seen, (std::vector<plat::VarType>{plat::VT_I4, plat::VT_R8}));
  // The text stored during the release stays, because the assignment writes nothing more after
  // letting the object go.
  EXPECT_EQ(place.to_utf8().value, "stored on release");
}

TEST(Variant, RawValues) {
  // A currency is held as a whole number of ten-thousandths, so -12345 stands for -1.2345.
  EXPECT_EQ(Variant::from_cy(-12345).cy(), -12345);
  EXPECT_EQ(Variant::from_error(DISP_E_PARAMNOTFOUND).scode(), DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(Variant::from_error(DISP_E_PARAMNOTFOUND).vt(), plat::VT_ERROR);
  // Reading through an accessor of another type yields 0 or null and does not convert.
  EXPECT_EQ(Variant::from_i4(3).cy(), 0);
  EXPECT_EQ(Variant::from_i4(3).bstr(), nullptr);
  // VARIANT_TRUE is -1, not 1, and the conversion to a number keeps that.
  EXPECT_EQ(Variant::from_bool(true).to_int32().value, VARIANT_TRUE);
  EXPECT_EQ(Variant::from_int(1).vt(), plat::VT_INT);
  EXPECT_EQ(Variant::from_uint(1).vt(), plat::VT_UINT);
  EXPECT_EQ(Variant::from_date(1.0).vt(), plat::VT_DATE);
}

// --- the VARIANT layout: row buffers of 16-byte entries cross library boundaries ---

struct LayoutCase {
  const char* what;
  Variant v;
  std::uint16_t vt;
  // Bytes not listed in a row are zero, so narrow values must also leave the rest of the eight
  // bytes cleared.
  unsigned char data[8];  // the expected data bytes, little-endian
};

TEST(Variant, HasTheVariantLayout) {
  const float f = 1.5f;
  const double d = -2.25;
  // The expected bytes of the real numbers are taken from memory, so they need not be worked out
  // by hand.
  unsigned char fb[4], db[8];
  std::memcpy(fb, &f, 4);
  std::memcpy(db, &d, 8);
  // 70000 is 0x00011170, so its bytes run 70 11 01 00. A true bool fills two bytes with FF, and a
  // date has the same eight bytes as a double but another type number.
  const LayoutCase cases[] = {
      {"empty", Variant(), 0, {}},
      {"null", Variant::null(), 1, {}},
      {"i1", Variant::from_i1(-2), 16, {0xFE}},
      {"ui1", Variant::from_ui1(200), 17, {200}},
      {"i2", Variant::from_i2(-2), 2, {0xFE, 0xFF}},
      {"ui2", Variant::from_ui2(0x1234), 18, {0x34, 0x12}},
      {"i4", Variant::from_i4(70000), 3, {0x70, 0x11, 0x01, 0x00}},
      {"int", Variant::from_int(-1), 22, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"uint", Variant::from_uint(0x01020304u), 23, {4, 3, 2, 1}},
      {"i8", Variant::from_i8(-2), 20, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"r4", Variant::from_r4(f), 4, {fb[0], fb[1], fb[2], fb[3]}},
      {"r8", Variant::from_r8(d), 5, {db[0], db[1], db[2], db[3], db[4], db[5], db[6], db[7]}},
      {"date", Variant::from_date(d), 7, {db[0], db[1], db[2], db[3], db[4], db[5], db[6], db[7]}},
      {"bool", Variant::from_bool(true), 11, {0xFF, 0xFF}},
      {"cy", Variant::from_cy(0x0102030405060708), 6, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"error", Variant::from_error(DISP_E_PARAMNOTFOUND), 10, {0x04, 0x00, 0x02, 0x80}},
  };
  for (const LayoutCase& c : cases) {
    unsigned char bytes[16];
    // Looks at the raw memory on purpose: the type number is in bytes 0 and 1, bytes 2 to 7 are
    // reserved and zero, and the value starts at byte 8.
    std::memcpy(bytes, &c.v, sizeof bytes);
    std::uint16_t vt;
    std::memcpy(&vt, bytes, 2);
    EXPECT_EQ(vt, c.vt) << c.what;
    for (int i = 2; i < 8; ++i) EXPECT_EQ(bytes[i], 0) << c.what << " reserved byte " << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[8 + i], c.data[i]) << c.what << " data byte " << i;
  }

  // A text's data is the BSTR pointer; an array of Variants is an array of 16-byte entries.
  const Variant row[2] = {Variant::from_utf8("Дверь"), Variant::from_i2(7)};
  BSTR s;
  std::memcpy(&s, reinterpret_cast<const unsigned char*>(&row[0]) + 8, sizeof s);
  EXPECT_EQ(s, row[0].bstr());
  std::int16_t second;
  // The second entry begins at byte 16 and its value 8 bytes further on.
  std::memcpy(&second, reinterpret_cast<const unsigned char*>(row) + 16 + 8, 2);
  EXPECT_EQ(second, 7);
}

TEST(Variant, RawIntegerAndRealValues) {
  EXPECT_EQ(Variant::from_i1(-5).integer(), -5);
  EXPECT_EQ(Variant::from_i2(-300).integer(), -300);
  EXPECT_EQ(Variant::from_int(-7).integer(), -7);
  EXPECT_EQ(Variant::from_bool(true).integer(), -1);
  EXPECT_EQ(Variant::from_i8(std::numeric_limits<std::int64_t>::min()).integer(),
            std::numeric_limits<std::int64_t>::min());
  // The signed reader does not accept unsigned types, even for a value that would fit, and the
  // unsigned reader below refuses signed ones likewise.
  EXPECT_EQ(Variant::from_ui4(7).integer(), 0);
  EXPECT_EQ(Variant::from_ui2(65535).unsigned_integer(), 65535u);
  EXPECT_EQ(Variant::from_uint(0xFFFFFFFFu).unsigned_integer(), 0xFFFFFFFFu);
  EXPECT_EQ(Variant::from_i4(7).unsigned_integer(), 0u);
  // The single is widened as it stands, so the result is the double nearest to 0.1f and not 0.1.
  EXPECT_EQ(Variant::from_r4(0.1f).real(), static_cast<double>(0.1f));
  EXPECT_EQ(Variant::from_date(2.5).real(), 2.5);
  // A currency is not stored as a real number, so reading it as one gives 0; to_double is the way
  // to get its value.
  EXPECT_EQ(Variant::from_cy(5).real(), 0.0);
}

// --- conversions ---

struct DoubleCase {
  const char* what;
  Variant v;
  HRESULT hr;
  double value;
};

TEST(Variant, ToDouble) {
  // Text must be one complete decimal number with a point, though blanks around it are allowed. A
  // number too small for a double becomes 0 and succeeds, while one too large is an overflow and
  // not a type mismatch. The literal with the embedded nul is split in two because "\02" would be
  // read as a single octal escape, and its length is given so that the part after the nul is kept.
  const DoubleCase cases[] = {
      {"empty", Variant(), S_OK, 0.0},
      {"i1", Variant::from_i1(-128), S_OK, -128.0},
      {"ui1", Variant::from_ui1(255), S_OK, 255.0},
      {"i2", Variant::from_i2(-5), S_OK, -5.0},
      {"ui2", Variant::from_ui2(65535), S_OK, 65535.0},
      {"i8", Variant::from_i8(-(std::int64_t{1} << 40)), S_OK, -1099511627776.0},
      {"ui8", Variant::from_ui8(std::uint64_t{1} << 63), S_OK, 9223372036854775808.0},
      {"r4", Variant::from_r4(0.5f), S_OK, 0.5},
      {"cy", Variant::from_cy(12345), S_OK, 1.2345},
      {"bool", Variant::from_bool(true), S_OK, -1.0},
      {"date", Variant::from_date(36525.5), S_OK, 36525.5},
      {"text", Variant::from_utf8(" 2.5e1\t"), S_OK, 25.0},
      {"text .5", Variant::from_utf8("-.5"), S_OK, -0.5},
      {"text 7.", Variant::from_utf8("+7."), S_OK, 7.0},
      {"text tiny", Variant::from_utf8("1e-400"), S_OK, 0.0},
      {"null", Variant::null(), DISP_E_TYPEMISMATCH, 0.0},
      {"error", Variant::from_error(DISP_E_PARAMNOTFOUND), DISP_E_TYPEMISMATCH, 0.0},
      {"comma", Variant::from_utf8("2,5"), DISP_E_TYPEMISMATCH, 0.0},
      {"empty text", Variant::from_utf8(""), DISP_E_TYPEMISMATCH, 0.0},
      {"blank text", Variant::from_utf8("  "), DISP_E_TYPEMISMATCH, 0.0},
      {"word", Variant::from_utf8("abc"), DISP_E_TYPEMISMATCH, 0.0},
      {"hex", Variant::from_utf8("0x10"), DISP_E_TYPEMISMATCH, 0.0},
      {"inf", Variant::from_utf8("inf"), DISP_E_TYPEMISMATCH, 0.0},
      {"nan", Variant::from_utf8("nan"), DISP_E_TYPEMISMATCH, 0.0},
      {"bare exponent", Variant::from_utf8("1e"), DISP_E_TYPEMISMATCH, 0.0},
      {"point only", Variant::from_utf8("."), DISP_E_TYPEMISMATCH, 0.0},
      {"sign only", Variant::from_utf8("-"), DISP_E_TYPEMISMATCH, 0.0},
      {"two numbers", Variant::from_utf8("1 2"), DISP_E_TYPEMISMATCH, 0.0},
      {"wide digit", Variant::from_utf8("１"), DISP_E_TYPEMISMATCH, 0.0},
      {"embedded nul", Variant::from_text(std::u16string(u"1\0" "2", 3)), DISP_E_TYPEMISMATCH, 0.0},
      {"too big", Variant::from_utf8("1e400"), DISP_E_OVERFLOW, 0.0},
      {"too small", Variant::from_utf8("-1e400"), DISP_E_OVERFLOW, 0.0},
  };
  for (const DoubleCase& c : cases) {
    const plat::VarResult<double> r = c.v.to_double();
    EXPECT_EQ(r.hr, c.hr) << c.what;
    EXPECT_EQ(r.ok(), c.hr == S_OK) << c.what;
    // The value is compared on failure too: it must then be 0 and not a half-parsed number.
    EXPECT_DOUBLE_EQ(r.value, c.value) << c.what;
  }
}

struct Int32Case {
  const char* what;
  Variant v;
  HRESULT hr;
  std::int32_t value;
};

TEST(Variant, ToInt32RoundsHalfToEvenAndChecksTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rounding comes before the range check. 2147483647.4 rounds down and fits, while 2147483647.5
  // goes to the even 2147483648 and overflows; at the other end -2147483648.5 rounds to the even
  // -2147483648 and fits. Currencies follow the same rule: 25000 is 2.5 and gives 2, 35000 is 3.5
  // and gives 4, and -35001 lies past the half and gives -4.
  const Int32Case cases[] = {
      {"empty", Variant(), S_OK, 0},
      {"2.5", Variant::from_r8(2.5), S_OK, 2},
      {"3.5", Variant::from_r8(3.5), S_OK, 4},
      {"-2.5", Variant::from_r8(-2.5), S_OK, -2},
      {"-3.5", Variant::from_r8(-3.5), S_OK, -4},
      {"2.4999", Variant::from_r8(2.4999), S_OK, 2},
      {"2.5001", Variant::from_r8(2.5001), S_OK, 3},
      {"r4 0.5", Variant::from_r4(0.5f), S_OK, 0},
      {"r4 1.5", Variant::from_r4(1.5f), S_OK, 2},
      {"top", Variant::from_r8(2147483647.4), S_OK, 2147483647},
      {"bottom", Variant::from_r8(-2147483648.5), S_OK, std::numeric_limits<std::int32_t>::min()},
      {"over top", Variant::from_r8(2147483647.5), DISP_E_OVERFLOW, 0},
      {"under bottom", Variant::from_r8(-2147483648.6), DISP_E_OVERFLOW, 0},
      {"nan", Variant::from_r8(nan), DISP_E_OVERFLOW, 0},
      {"ui4 high", Variant::from_ui4(0x80000000u), DISP_E_OVERFLOW, 0},
      {"uint high", Variant::from_uint(0xFFFFFFFFu), DISP_E_OVERFLOW, 0},
      {"i8 low", Variant::from_i8(-2147483649LL), DISP_E_OVERFLOW, 0},
      {"i8 fits", Variant::from_i8(-2147483648LL), S_OK, std::numeric_limits<std::int32_t>::min()},
      {"ui8 fits", Variant::from_ui8(5), S_OK, 5},
      {"ui8 max", Variant::from_ui8(~std::uint64_t{0}), DISP_E_OVERFLOW, 0},
      {"cy 2.5", Variant::from_cy(25000), S_OK, 2},
      {"cy 3.5", Variant::from_cy(35000), S_OK, 4},
      {"cy 1.5", Variant::from_cy(15000), S_OK, 2},
      {"cy -2.5", Variant::from_cy(-25000), S_OK, -2},
      {"cy -3.5001", Variant::from_cy(-35001), S_OK, -4},
      {"cy 0.4999", Variant::from_cy(4999), S_OK, 0},
      {"cy huge", Variant::from_cy(std::numeric_limits<std::int64_t>::max()), DISP_E_OVERFLOW, 0},
      {"bool", Variant::from_bool(false), S_OK, 0},
      {"date", Variant::from_date(36525.75), S_OK, 36526},
      {"text", Variant::from_utf8("2.5"), S_OK, 2},
      {"text big", Variant::from_utf8("1e10"), DISP_E_OVERFLOW, 0},
      {"text word", Variant::from_utf8("x"), DISP_E_TYPEMISMATCH, 0},
      {"null", Variant::null(), DISP_E_TYPEMISMATCH, 0},
  };
  for (const Int32Case& c : cases) {
    const plat::VarResult<std::int32_t> r = c.v.to_int32();
    EXPECT_EQ(r.hr, c.hr) << c.what;
    EXPECT_EQ(r.value, c.value) << c.what;
  }
}

struct TextCase {
  const char* what;
  Variant v;
  HRESULT hr;
  const char* text;
};

TEST(Variant, ToText) {
  // A double is written with up to 15 significant digits and a single with 7, so 0.1 + 0.2 comes
  // out as 0.3 and 16777216 as 1.677722E+07. A date leaves out its time at midnight and its day
  // when that is day 0, but never both: 0.0 is written as 0:00:00. Rounding to the second comes
  // first, so 36525.999999999 turns into the next day without a time. The smallest currency has no
  // positive counterpart in 64 bits, which makes it the critical case for handling the sign.
  const TextCase cases[] = {
      {"empty", Variant(), S_OK, ""},
      {"i4", Variant::from_i4(-42), S_OK, "-42"},
      {"i8 min", Variant::from_i8(std::numeric_limits<std::int64_t>::min()), S_OK, "-9223372036854775808"},
      {"ui8 max", Variant::from_ui8(~std::uint64_t{0}), S_OK, "18446744073709551615"},
      {"r8 0.1", Variant::from_r8(0.1), S_OK, "0.1"},
      {"r8 sum", Variant::from_r8(0.1 + 0.2), S_OK, "0.3"},
      {"r8 third", Variant::from_r8(1.0 / 3.0), S_OK, "0.333333333333333"},
      {"r8 whole", Variant::from_r8(123456789012345.0), S_OK, "123456789012345"},
      {"r8 big", Variant::from_r8(1e20), S_OK, "1E+20"},
      {"r8 small", Variant::from_r8(1e-5), S_OK, "1E-05"},
      {"r8 -0", Variant::from_r8(-0.0), S_OK, "0"},
      {"r8 neg", Variant::from_r8(-2.5), S_OK, "-2.5"},
      {"r4 0.1", Variant::from_r4(0.1f), S_OK, "0.1"},
      {"r4 big", Variant::from_r4(16777216.0f), S_OK, "1.677722E+07"},
      {"bool true", Variant::from_bool(true), S_OK, "-1"},
      {"bool false", Variant::from_bool(false), S_OK, "0"},
      {"cy", Variant::from_cy(12345), S_OK, "1.2345"},
      {"cy whole", Variant::from_cy(10000), S_OK, "1"},
      {"cy half", Variant::from_cy(15000), S_OK, "1.5"},
      {"cy tiny", Variant::from_cy(-5), S_OK, "-0.0005"},
      {"cy zero", Variant::from_cy(0), S_OK, "0"},
      {"cy min", Variant::from_cy(std::numeric_limits<std::int64_t>::min()), S_OK, "-922337203685477.5808"},
      {"date and time", Variant::from_date(36525.5), S_OK, "31.12.1999 12:00:00"},
      {"date only", Variant::from_date(36526.0), S_OK, "01.01.2000"},
      {"time only", Variant::from_date(0.25), S_OK, "6:00:00"},
      {"day zero", Variant::from_date(0.0), S_OK, "0:00:00"},
      {"day one", Variant::from_date(1.0), S_OK, "31.12.1899"},
      {"before 1899", Variant::from_date(-1.25), S_OK, "29.12.1899 6:00:00"},
      {"rounds to midnight", Variant::from_date(36525.999999999), S_OK, "01.01.2000"},
      {"seconds", Variant::from_date(36525.0 + (7 * 3600 + 5 * 60 + 9) / 86400.0), S_OK, "31.12.1999 7:05:09"},
      {"leap day", Variant::from_date(36585.0), S_OK, "29.02.2000"},
      {"last", Variant::from_date(2958465.0 + 86399.0 / 86400.0), S_OK, "31.12.9999 23:59:59"},
      {"first", Variant::from_date(-657434.0), S_OK, "01.01.0100"},
      {"after last", Variant::from_date(2958466.0), E_INVALIDARG, ""},
      {"before first", Variant::from_date(-657435.0), E_INVALIDARG, ""},
      {"nan date", Variant::from_date(std::numeric_limits<double>::quiet_NaN()), E_INVALIDARG, ""},
      {"text", Variant::from_utf8("Шкаф 600"), S_OK, "Шкаф 600"},
      {"null", Variant::null(), DISP_E_TYPEMISMATCH, ""},
      {"error", Variant::from_error(E_FAIL), DISP_E_TYPEMISMATCH, ""},
  };
  for (const TextCase& c : cases) {
    const plat::VarResult<std::string> r = c.v.to_utf8();
    EXPECT_EQ(r.hr, c.hr) << c.what;
    EXPECT_EQ(r.value, c.text) << c.what;
    // The UTF-16 form must agree with the UTF-8 one, in the error code as well.
    const plat::VarResult<std::u16string> w = c.v.to_text();
    EXPECT_EQ(w.hr, c.hr) << c.what;
    EXPECT_EQ(w.value, plat::utf8_to_utf16(c.text)) << c.what;
  }
  EXPECT_EQ(Variant::from_utf8("Шкаф").to_text().value, u"Шкаф");
  // The length counts, not a terminator, so a nul inside the text survives.
  EXPECT_EQ(Variant::from_text(std::u16string(u"a\0b", 3)).to_text().value, std::u16string(u"a\0b", 3));
}

TEST(Variant, TextRoundTripsThroughNumbers) {
  // These numbers need no more than 15 significant digits, so writing them as text loses nothing.
  for (double d : {0.5, -1234.125, 1e15, 3.14159265358979}) {
    const Variant text = Variant::from_utf8(Variant::from_r8(d).to_utf8().value);
    EXPECT_DOUBLE_EQ(text.to_double().value, d);
  }
}


TEST(Variant, ChangeTypeToAByteAndASingle) {
  // A byte takes 0 to 255 and anything else overflows. 1e39 is a valid double but exceeds the
  // largest single, about 3.4e38, so it overflows and does not become infinity.
  const struct {
    Variant from;
    plat::VarType vt;
    HRESULT hr;
    double value;
  } cases[] = {
      {Variant::from_i4(200), plat::VT_UI1, S_OK, 200},
      {Variant::from_r8(2.5), plat::VT_UI1, S_OK, 2},  // half to even
      {Variant::from_i4(256), plat::VT_UI1, DISP_E_OVERFLOW, 0},
      {Variant::from_i4(-1), plat::VT_UI1, DISP_E_OVERFLOW, 0},
      {Variant::from_r8(0.5), plat::VT_R4, S_OK, 0.5},
      {Variant::from_r8(1e39), plat::VT_R4, DISP_E_OVERFLOW, 0},
      {Variant::from_utf8("x"), plat::VT_R4, DISP_E_TYPEMISMATCH, 0},
  };
  for (const auto& c : cases) {
    Variant out;
    EXPECT_EQ(c.from.change_type(c.vt, out), c.hr) << c.value;
    // After a failure the output is not examined, so these cases promise nothing about its
    // content.
    if (c.hr != S_OK) continue;
    EXPECT_EQ(out.vt(), c.vt);
    // The byte is read with the unsigned accessor and the single with the real one, because raw
    // accessors do not convert.
    EXPECT_EQ(c.vt == plat::VT_UI1 ? double(out.unsigned_integer()) : out.real(), c.value);
  }
}

}  // namespace
