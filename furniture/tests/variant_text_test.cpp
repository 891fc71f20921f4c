// Field values read as numbers and texts, and texts stored as values.
#include <gtest/gtest.h>

#include "furniture/grids/variant_text.h"

namespace {

// Fractions are cut towards zero, so -2.7 gives -2 and 3.9 gives 3, and the text is made from the
// whole number. A text value isn't parsed, even "12".
TEST(VariantText, NumbersAndTextsByType) {
  const struct {
    plat::Variant v;
    bool ok;
    int whole;
    const char* text;
  } cases[] = {
      {plat::Variant::from_r8(-2.7), true, -2, "-2"},
      {plat::Variant::from_r4(3.9f), true, 3, "3"},
      {plat::Variant::from_i2(-5), true, -5, "-5"},
      {plat::Variant::from_ui4(70000), true, 70000, "70000"},
      {plat::Variant::from_utf8("12"), false, 0, ""},
      {plat::Variant::null(), false, 0, ""},
  };
  for (const auto& c : cases) {
    // A copy, because the call empties the variant it reads. The "?" and 99 below show that both
    // outputs are overwritten even on failure.
    plat::Variant v = c.v;
    std::string text = "?";
    int out = 99;
    EXPECT_EQ(VariantToInt(v, &text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.whole) << c.text;
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(v.is_empty());  // cleared afterwards
  }
  plat::Variant v = plat::Variant::null();
  double d = 5;
  std::string text = "?";
  // Null counts as a successful 0.0 with an empty text here, whereas VariantToInt refuses it.
  EXPECT_TRUE(VariantToDouble(v, &text, d));
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(text, "");
  v = plat::Variant::from_r8(2.5);
  EXPECT_TRUE(VariantToDouble(v, &text, d));
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(text, "2.5");
  v = plat::Variant::from_i4(7);
  // The text output is optional: a null pointer skips it.
  EXPECT_TRUE(VariantToDouble(v, nullptr, d));
  EXPECT_EQ(d, 7.0);
  v = plat::Variant::from_utf8("x");
  EXPECT_FALSE(VariantToDouble(v, &text, d));
  EXPECT_EQ(text, "");
}

TEST(VariantText, AnEmptyTextIsNullNeverAnEmptyText) {
  // Starts as a number, so VT_NULL can only come from the call.
  plat::Variant v = plat::Variant::from_i4(1);
  SetVariantFromString("", v);
  EXPECT_EQ(v.vt(), plat::VT_NULL);
  SetVariantFromString(nullptr, v);
  EXPECT_EQ(v.vt(), plat::VT_NULL);
  SetVariantFromString("\xC4\xE0", v);  // "Да" in Windows-1251
  ASSERT_EQ(v.vt(), plat::VT_BSTR);
  EXPECT_TRUE(v.to_text().value == u"Да");
}

}  // namespace
