/*
 * Checks the stack of 2D translations and rotations and how points and lines pass through it.
 * Entries are pushed onto one stack shared by the whole process, then applied either from the top
 * entry alone or from the first pushed to the last; unapplying undoes the whole stack. Since the
 * stack outlives a test, the fixture empties it before and after each one.
 */
#include "geom/kernel/xf2_stack.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/tests/geo_test.h"

namespace {

using geo_test::near_xy;

class Xf2StackTest : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    xf2_stack_clear();
  }
  void TearDown() override {
    xf2_stack_clear();
    GeoTest::TearDown();
  }
};

TEST_F(Xf2StackTest, RefusesAFifthEntry) {
  for (int i = 0; i < XF2_STACK_MAX; ++i) EXPECT_EQ(xf2_stack_push(XF2_TRANSLATE, i, 0), 1);
  EXPECT_EQ(xf2_stack_push(XF2_TRANSLATE, 100, 0), 0);
  EXPECT_EQ(xf2_stack_count(), XF2_STACK_MAX);
  const D_POINT o = {0, 0, 5};
  D_POINT out;
  xf2_apply_all_point(&o, &out);
  // The four accepted shifts add up to 6 in x. Had the refused push been stored, the sum would be
  // 106.
  EXPECT_TRUE(near_xy(out, {0 + 1 + 2 + 3, 0, 0}, 0));  // the refused entry is not there
  EXPECT_EQ(out.z, 5);
  xf2_stack_clear();
  EXPECT_EQ(xf2_stack_count(), 0);
}

TEST_F(Xf2StackTest, EmptyStackCopies) {
  const D_POINT p = {1, 2, 3};
  D_POINT out;
  xf2_apply_top_point(&p, &out);
  EXPECT_TRUE(near_xy(out, p, 0));
  double line[3] = {0.6, 0.8, -5}, moved[3];
  xf2_apply_top_line(line, moved);
  // With no entry the line's constant term must come through unchanged, just as the point does.
  EXPECT_EQ(moved[2], -5);
}

TEST_F(Xf2StackTest, TopEntryOnlyAndTheWholeStackBothWays) {
  const double t = 0.5;
  xf2_stack_push(XF2_TRANSLATE, 3, 4);
  // A rotation takes the sine first and the cosine second.
  xf2_stack_push(XF2_ROTATE, std::sin(t), std::cos(t));
  const D_POINT p = {1, 0, 0};
  D_POINT top, all, back;
  xf2_apply_top_point(&p, &top);
  EXPECT_TRUE(near_xy(top, {std::cos(t), std::sin(t), 0}, 1e-15));
  // (1, 0) moves by (3, 4) to (4, 4) and is then turned. Turning first would give a different
  // point, so this pins the order.
  xf2_apply_all_point(&p, &all);  // translated first, then turned
  EXPECT_TRUE(near_xy(all, {4 * std::cos(t) - 4 * std::sin(t), 4 * std::sin(t) + 4 * std::cos(t), 0}, 1e-14));
  xf2_unapply_all_point(&all, &back);
  EXPECT_TRUE(near_xy(back, p, 1e-14));
}

TEST_F(Xf2StackTest, LinesMoveWithTheirPoints) {
  // The line x + y - 2 = 0, normalised, and two of its points.
  const double s = std::sqrt(0.5);
  const double line[3] = {s, s, -2 * s};
  const D_POINT on[] = {{2, 0, 0}, {-1, 3, 0}};
  for (int kind : {XF2_TRANSLATE, XF2_ROTATE}) {
    xf2_stack_clear();
    if (kind == XF2_TRANSLATE)
      xf2_stack_push(XF2_TRANSLATE, -1, 5);
    else
      xf2_stack_push(XF2_ROTATE, std::sin(1.0), std::cos(1.0));
    double moved[3];
    // A line a x + b y + c = 0 moves by changing its coefficients. For the shift (-1, 5) the
    // constant goes from -2s to -6s, and the moved point (1, 5) gives 6s - 6s = 0.
    xf2_apply_top_line(line, moved);
    EXPECT_NEAR(moved[0] * moved[0] + moved[1] * moved[1], 1, 1e-15);
    for (const D_POINT& p : on) {
      D_POINT q;
      xf2_apply_top_point(&p, &q);
      EXPECT_NEAR(moved[0] * q.x + moved[1] * q.y + moved[2], 0, 1e-14) << kind;
    }
  }
}

}  // namespace
