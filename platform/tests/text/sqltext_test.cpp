#include "platform/text/sqltext.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlText, JetLiteralDoublesApostrophes) {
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

}  // namespace
