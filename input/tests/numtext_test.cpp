// The degree, minute and second text of angles.
#include <gtest/gtest.h>

#include <string>

#include "input/numtext.h"

namespace {

TEST(AngleTextDms, CarriesAndBlanks) {
  const struct {
    double degrees;
    const char* text;
  } cases[] = {
      {90, "  90\xB0 (90)"},
      {360 - 1e-9, "   0\xB0 (0)"},  // seconds showing as 60 carry up to 360
      {360, "   0\xB0 (0)"},
      {12.5, "  12\xB0" "30' (12.5)"},
      {12.504166666666666, "  12\xB0" "30'15\" (12.504)"},
      {1.0 + 5.0 / 60, "   1\xB0 5' (1.083)"},
      {0.5 / 3600, "   0\xB0 0'0.5\" (0)"},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(std::string(angle_text_dms(c.degrees, sizeof out, out)), c.text) << c.degrees;
  }
  char small[6];
  EXPECT_EQ(std::string(angle_text_dms(90, sizeof small, small)), "  90\xB0");
}

}  // namespace
