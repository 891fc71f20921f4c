// The Variant conversions of the recordset getters and the flat functions.
#include "libs/dbaccess/engine/conversions.h"

#include <gtest/gtest.h>

#include "platform/types/comerror.h"

namespace {

using plat::Variant;

TEST(ConvertTest, ChangesTypeAsVariantChangeTypeDoes) {
  const struct {
    const char* what;
    Variant from;
    plat::VarType to;
    HRESULT hr;
    const char* text;  // the result as text, when it converts
  } cases[] = {
      {"same type", Variant::from_i2(7), plat::VT_I2, S_OK, "7"},
      {"to empty", Variant::from_i4(7), plat::VT_EMPTY, S_OK, ""},
      {"16-bit range", Variant::from_i4(32768), plat::VT_I2, DISP_E_OVERFLOW, nullptr},
      {"16-bit rounds half to even", Variant::from_r8(-2.5), plat::VT_I2, S_OK, "-2"},
      {"byte range", Variant::from_i4(-1), plat::VT_UI1, DISP_E_OVERFLOW, nullptr},
      {"byte from text", Variant::from_utf8(" 255 "), plat::VT_UI1, S_OK, "255"},
      {"single range", Variant::from_r8(1e39), plat::VT_R4, DISP_E_OVERFLOW, nullptr},
      {"currency from text", Variant::from_utf8("1.23456"), plat::VT_CY, S_OK, "1.2346"},
      {"currency range", Variant::from_r8(1e15), plat::VT_CY, DISP_E_OVERFLOW, nullptr},
      {"date from a day-first text", Variant::from_utf8("31.12.1999 7:05"), plat::VT_DATE, S_OK, "31.12.1999 7:05:00"},
      {"date from a number text", Variant::from_utf8("36525"), plat::VT_DATE, DISP_E_TYPEMISMATCH, nullptr},
      {"date range", Variant::from_r8(3e6), plat::VT_DATE, DISP_E_OVERFLOW, nullptr},
      {"boolean from a word", Variant::from_utf8(" tRUE"), plat::VT_BOOL, S_OK, "-1"},
      {"boolean from zero text", Variant::from_utf8("0"), plat::VT_BOOL, S_OK, "0"},
      {"boolean from letters", Variant::from_utf8("yes"), plat::VT_BOOL, DISP_E_TYPEMISMATCH, nullptr},
      {"null converts to nothing", Variant::null(), plat::VT_BSTR, DISP_E_TYPEMISMATCH, nullptr},
      {"no such target", Variant::from_i4(1), plat::VT_UI8, DISP_E_TYPEMISMATCH, nullptr},
  };
  for (const auto& c : cases) {
    const plat::VarResult<Variant> r = dbx::change_type(c.from, c.to);
    EXPECT_EQ(r.hr, c.hr) << c.what;
    // A null text marks a conversion that fails, which leaves no value to compare. The empty text
    // of the VT_EMPTY case is not null, so that result is still checked.
    if (!c.text) continue;
    EXPECT_EQ(r.value.vt(), c.to) << c.what;
    EXPECT_EQ(r.value.to_utf8().value, c.text) << c.what;
  }
  // changed_type reports a failed conversion by throwing, where change_type returns the code in
  // hr.
  EXPECT_THROW(dbx::changed_type(Variant::from_utf8("x"), plat::VT_I4), plat::ComError);
}

}  // namespace
