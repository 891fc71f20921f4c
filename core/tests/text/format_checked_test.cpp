/*
 * Checks that txt_format_checked formats only when the format holds exactly the conversions asked
 * for, and that the result stays inside the buffer.
 */
#include <gtest/gtest.h>

#include "core/text/textutil.h"

namespace {

TEST(FormatChecked, OnlyTheExpectedConversionsAreFormatted) {
  const struct {
    const char* format;
    const char* conversions;
    const char* out;
    int formatted;
  } cases[] = {
      {"Файл %s повреждён", "s", "Файл a.jmn повреждён", 1},
      {"%-12s|%%", "s", "a.jmn       |%", 1},
      {"%s и %s", "ss", "a.jmn и a.jmn", 1},
      {"%s %n", "s", "%s %n", 0},  // a conversion not asked for: never a format
      {"%d", "s", "%d", 0},
      {"%s %s", "s", "%s %s", 0},
      {"без преобразований", "s", "без преобразований", 0},
      {"%*s", "s", "%*s", 0},
      {"100%", "s", "100%", 0},
  };
  // Two arguments go with every row, enough for "ss"; a refused format must come back unchanged.
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(txt_format_checked(out, sizeof out, c.format, c.conversions, "a.jmn", "a.jmn"), c.formatted)
        << c.format;
    EXPECT_STREQ(out, c.out) << c.format;
  }
  // Six bytes take five characters and the terminator.
  char small[6];
  txt_format_checked(small, sizeof small, "%s", "s", "abcdefgh");
  EXPECT_STREQ(small, "abcde");
}

}  // namespace
