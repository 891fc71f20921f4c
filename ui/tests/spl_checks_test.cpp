/*
 * Runs the degree and weight checks on values at and just past their limits, and requires a
 * message line or a box exactly when a value is refused. Degrees pass from 2 to 9 and weights from
 * 1e-6 to 1, while NaN fails both. A short vector difference check closes the test.
 */
#include "ui/editors/spl_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/text/resfield.h"
#include "geom/curves/spline.h"
#include "geom/tests/geo_test.h"

namespace {

class SplChecksTest : public geo_test::GeoMessagesTest {};

TEST_F(SplChecksTest, DegreesAndWeightsOutsideTheirRangesAreRefusedWithTheirField) {
  struct Case {
    int (*check)(double);
    double value;
    int accepted;
    int field;
  } cases[] = {
      {&spl_degree_check, 2, 1, 0},      {&spl_degree_check, 9, 1, 0},     {&spl_degree_check, 1, 0, 0},
      {&spl_degree_check, 10, 0, 0},     {&spl_degree_check, std::nan(""), 0, 0},
      {&surf_weight_check, 1e-6, 1, 5},  {&surf_weight_check, 1, 1, 5},    {&surf_weight_check, 0.5e-6, 0, 5},
      {&surf_weight_check, 1.0001, 0, 5}, {&surf_weight_check, std::nan(""), 0, 5},
  };
  for (const Case& c : cases) {
    lines().clear();
    // Boxes are not cleared between cases, so only a rise in their count shows that this case
    // opened one.
    const int before = static_cast<int>(boxes_.count());
    EXPECT_EQ(c.check(c.value), c.accepted) << c.value;
    const bool said = !lines().empty() || static_cast<int>(boxes_.count()) > before;
    EXPECT_EQ(said, !c.accepted) << c.value;
    if (!c.accepted && !lines().empty()) {
      EXPECT_EQ(lines().back(), std::string(txt_res_field(SPL_TXT_EDIT_FIELDS, c.field))) << c.value;
    }
  }
  D_POINT d;
  const D_POINT a = {1, 2, 3}, b = {4, 0, 3};
  vec3_from_to(&a, &b, &d);
  EXPECT_TRUE(geo_test::near(d, {3, -2, 0}, 0));
}

}  // namespace
