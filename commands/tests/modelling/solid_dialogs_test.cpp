// The parameter dialogs of the parametric solids on the headless host: the
// dependent sizes of the prism and the cone, the OK checks, the ordered band
// limits and the second button.
#include "commands/modelling/solid_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

class SolidDialogsTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
  }
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  static void answer(const std::string& steps) { plat::headless_ui().load_answer_script("dialog\n" + steps); }
};

TEST_F(SolidDialogsTest, PrismInradiusFollowsTheCircumradius) {
  double h = 5, big = 1, small = 0;
  std::int16_t n = 4;
  answer("set 10001 10\npress 10005\n");
  ASSERT_EQ(prism_dialog(&h, &big, &small, &n, 1), 3);
  EXPECT_DOUBLE_EQ(big, 10);
  EXPECT_DOUBLE_EQ(small, 7.0710678118654755);
  // The inradius typed gives the circumradius.
  answer("set 10003 6\nset 10002 5\npress 10005\n");
  ASSERT_EQ(prism_dialog(&h, &big, &small, &n, 1), 3);
  EXPECT_NEAR(big, 5 / std::cos(3.14159265358979323846 / 6), 1e-12);
  EXPECT_EQ(n, 6);
}

TEST_F(SolidDialogsTest, ConeComputesTheChosenSize) {
  ordel_test::HeadlessBoxes boxes;
  double h = 10, r1 = 5, r2 = 5;
  std::int16_t n = 24;
  // The angle of equal radii is 90 degrees: with the height computed, only equal radii keep it.
  answer("check 10000 1\nset 10005 6\nfocus 10006\nesc\n");
  EXPECT_EQ(cone_dialog(&h, &r1, &r2, &n, 1), 2);
  EXPECT_EQ(boxes.last_text(), txt_load(12610));
  EXPECT_DOUBLE_EQ(r1, 5);  // cancelled: nothing written back
  // The top radius computed from a new angle; one that would be negative is refused.
  answer("check 10002 1\nset 10007 45\nset 10005 20\npress 10015\n");
  ASSERT_EQ(cone_dialog(&h, &r1, &r2, &n, 1), 3);
  EXPECT_NEAR(r2, 10, 1e-9);
  answer("check 10002 1\nset 10007 45\nset 10005 5\npress 10015\n");
  ASSERT_EQ(cone_dialog(&h, &r1, &r2, &n, 1), 3);
  EXPECT_EQ(boxes.last_text(), txt_load(12611));
  EXPECT_NEAR(r2, 10, 1e-9);
}

struct RefusalCase {
  const char* name;
  int (*run)();
  int message;  // 0: accepted
};

int sphere_second_count_1() {
  double r = 5;
  std::int16_t a = 8, b = 1;
  return sphere_dialog(&r, &a, &b, 1);
}
int ellipsoid_second_count_2() {
  double a = 1, b = 2, c = 3;
  std::int16_t n = 8, m = 2;
  return ellipsoid_dialog(&a, &b, &c, &n, &m, 1);
}
int torus_second_count_2() {
  double a = 10, b = 2;
  std::int16_t n = 8, m = 2;
  return torus_dialog(&a, &b, &n, &m, 1);
}
int cone_both_radii_0() {
  double h = 10, r1 = 0, r2 = 0;
  std::int16_t n = 8;
  return cone_dialog(&h, &r1, &r2, &n, 1);
}
int box_zero_edge() {
  double x = 1, y = 0, z = 1;
  return box_dialog(&x, &y, &z, 1);
}

TEST_F(SolidDialogsTest, OkChecksRefuseWithTheirMessages) {
  const RefusalCase cases[] = {{"sphere", &sphere_second_count_1, 0},
                               {"ellipsoid", &ellipsoid_second_count_2, 12614},
                               {"torus", &torus_second_count_2, 12614},
                               {"cone", &cone_both_radii_0, 12612},
                               {"box", &box_zero_edge, 12537}};
  for (const RefusalCase& c : cases) {
    ordel_test::HeadlessBoxes boxes;
    // Enter, then Esc when Enter was refused.
    answer("enter\nesc\n");
    const int r = c.run();
    if (c.message == 0) {
      EXPECT_EQ(r, 3) << c.name;
      EXPECT_EQ(boxes.count(), 0u) << c.name;
    } else {
      EXPECT_EQ(r, 2) << c.name;
      EXPECT_EQ(boxes.last_text(), txt_load(c.message)) << c.name;
    }
  }
}

TEST_F(SolidDialogsTest, BandLimitsComeBackOrderedAndTheSecondButtonChangesNothing) {
  double r = 10, lower = 0.8, upper = 0.2, approx = 0.2;
  std::int16_t n = 24;
  answer("enter\n");
  ASSERT_EQ(sphband_dialog(&r, &lower, &upper, &approx, &n, 1), 3);
  EXPECT_DOUBLE_EQ(lower, 0.2);
  EXPECT_DOUBLE_EQ(upper, 0.8);
  answer("set 10000 99\npress 10007\n");
  EXPECT_EQ(sphband_dialog(&r, &lower, &upper, &approx, &n, 1), 2);
  EXPECT_DOUBLE_EQ(r, 10);
  double a = 1, b = 2, c = 3;
  std::int16_t p = 8, q = 7;
  answer("set 10000 5\npress 10007\n");
  EXPECT_EQ(ellipsoid_dialog(&a, &b, &c, &p, &q, 1), 2);
  EXPECT_DOUBLE_EQ(a, 1);
}

}  // namespace
