/*
 * Tests how text is quoted as an SQL literal and which texts may go into a statement unquoted, as
 * numbers.
 */
#include "platform/text/sqltext.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlText, JetLiteralDoublesApostrophes) {
  // In the last row the bytes above 0x7F pass through unchanged and just the apostrophe doubles.
  const struct {
    const char* text;
    const char* literal;
  } cases[] = {
      {"", "''"},
      {"Calc", "'Calc'"},
      {"O'Neil", "'O''Neil'"},
      {"''", "''''''"},
      {"\xcc\xee\xe4'", "'\xcc\xee\xe4'''"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::jet_literal(c.text), c.literal) << c.text;
}

TEST(SqlText, NumbersThatMayStandBare) {
  for (const char* yes : {"5", "-1.5e3", "+2", "   12.0000", "0.5 ", ".5", "1E-3"}) EXPECT_TRUE(plat::sql_number(yes)) << yes;
  for (const char* no : {"", " ", "1,5", "1); DROP TABLE T; --", "inf", "nan", "0x10", "1 2", "--1", "5'", "e"})
    EXPECT_FALSE(plat::sql_number(no)) << no;
}

}  // namespace
