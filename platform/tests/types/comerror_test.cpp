/*
 * Tests the exception that carries an HRESULT with an optional source and description, and the
 * function that turns a code into words. The description, when given, becomes what(); otherwise
 * the code in hexadecimal stands in for it.
 */
#include "platform/types/comerror.h"

#include <gtest/gtest.h>

#include "platform/text/codepage.h"

namespace {

TEST(ComError, CodeMeaningWithoutSystemText) {
  // The number after # is the low word less 0x200: 0x0E37 - 0x0200 = 0x0C37, which is 3127. At
  // 0x80040200 itself the difference is 0, and the code counts as unknown.
  const struct {
    std::uint32_t code;
    const char* meaning;
  } cases[] = {
      {0x80040201u, "IDispatch error #1"},
      {0x80040E37u, "IDispatch error #3127"},
      {0x8004FFFFu, "IDispatch error #65023"},
      {0x80040200u, "Unknown error 0x80040200"},
      {0x80050000u, "Unknown error 0x80050000"},
      {0x800A0BCDu, "Unknown error 0x800A0BCD"},
      {0x00000002u, "Unknown error 0x2"},
  };
  for (const auto& c : cases) {
    const std::string m = plat::com_code_meaning(static_cast<HRESULT>(c.code));
    EXPECT_EQ(m, c.meaning);
    EXPECT_LE(m.size(), 31u);
  }
  // The meaning comes back in code page 1251, so it is converted before being compared with this
  // UTF-8 literal.
  EXPECT_EQ(plat::cp1251_to_utf8(plat::com_code_meaning(E_POINTER)), "Недопустимый указатель");
}

TEST(ComError, CarriesCodeSourceAndDescription) {
  const plat::ComError bare(E_POINTER);
  EXPECT_EQ(bare.code(), E_POINTER);
  EXPECT_FALSE(bare.source().has_value());
  EXPECT_FALSE(bare.description().has_value());
  EXPECT_STREQ(bare.what(), "HRESULT 0x80004003");
  EXPECT_EQ(bare.error_message(), plat::com_code_meaning(E_POINTER));

  const plat::ComError empty_texts(E_FAIL, std::string(), std::string());
  ASSERT_TRUE(empty_texts.source().has_value());  // empty, but present
  EXPECT_EQ(*empty_texts.description(), "");

  plat::ComError full(static_cast<HRESULT>(0x800A0BCDu), std::string("src"), std::string("no current row"));
  EXPECT_STREQ(full.what(), "no current row");
  // Replaces the text that would otherwise be derived from the code.
  full.set_error_message("our own text");
  EXPECT_EQ(full.error_message(), "our own text");

  // It is caught as a standard exception too.
  try {
    throw plat::ComError(E_FAIL, std::nullopt, std::string("boom"));
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
}

}  // namespace
