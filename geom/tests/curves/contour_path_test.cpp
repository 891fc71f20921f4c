#include "geom/curves/contour_path.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/curves/curve_sample.h"
#include "geom/kernel/arc_frame.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using contour_test::arc;
using contour_test::line;
using contour_test::Taken;
using geo_test::near;

class ContourPathTest : public geo_test::GeoTest {
 protected:
  // The upper half of a circle of radius 10 closed by its diameter; pieces_
  // is the arc's line count at the sampling step.
  void SetUp() override {
    GeoTest::SetUp();
    CNT_BUILDER b;
    cntb_init(&b, 0, nullptr, 0);
    const CNT_PRIM half = arc({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}), back = line({-10, 0, 0}, {10, 0, 0}, 5);
    ASSERT_EQ(cntb_add_primitive(&b, &half, 1e-7, 0), 1);
    ASSERT_EQ(cntb_add_primitive(&b, &back, 1e-7, 0), 1);
    ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
    ASSERT_NE(cntb_take(&b, &t_.c, 1), nullptr);
    ARC_DATA a;
    const D_POINT s = {10, 0, 0}, m = {0, 10, 0}, e = {-10, 0, 0};
    ASSERT_EQ(arc_from_3points(&s, &m, &e, &a), 1);
    ARC_EVAL eval;
    pieces_ = arc_local_matrix(&eval, &a, 1, curve_sample_step);
  }
  Taken t_;
  int pieces_ = 0;
};

TEST_F(ContourPathTest, FlatteningDividesArcsAndMarksTheLines) {
  Taken f;
  ASSERT_EQ(path_flatten_curves(&t_.c, &f.c), 1);
  EXPECT_EQ(f.c.flags & (CNT_LINES_ONLY | CNT_CLOSED), CNT_LINES_ONLY | CNT_CLOSED);
  ASSERT_EQ(pieces_, 8);
  ASSERT_EQ(f.c.point_count, pieces_ + 2);
  for (int k = 0; k < pieces_; ++k) {
    EXPECT_EQ(f.c.points[k].flags & 0xF011, PATH_FROM_ARC | 0x11) << k;
    EXPECT_NEAR(std::hypot(f.c.points[k].x, f.c.points[k].y), 10, 1e-9) << k;
  }
  EXPECT_EQ(f.c.points[pieces_].flags & 0xF011, PATH_FROM_ARC | PATH_AFTER_RUN | 0x11);
  EXPECT_EQ(+f.c.points[pieces_].tag, 5u);
  EXPECT_EQ(f.c.points[pieces_ + 1].flags & 0x201, 0x201);
  EXPECT_TRUE(near({f.c.points[pieces_].x, f.c.points[pieces_].y, 0}, {-10, 0, 0}));
  CONTOUR empty{};
  Taken none;
  EXPECT_EQ(path_flatten_curves(&empty, &none.c), 0);
  EXPECT_EQ(none.c.points, nullptr);
}

TEST_F(ContourPathTest, ListingAContour) {
  BARR chain{};
  ASSERT_EQ(path_collect_segments(&t_.c, 0, &chain, 1), 1);
  ASSERT_EQ(chain.count, pieces_ + 2);
  // Copied out of the packed records.
  const CHAIN_PT first = *static_cast<const CHAIN_PT*>(barr_at(&chain, 0)),
                 inner = *static_cast<const CHAIN_PT*>(barr_at(&chain, 1)),
                 joint = *static_cast<const CHAIN_PT*>(barr_at(&chain, pieces_)),
                 last = *static_cast<const CHAIN_PT*>(barr_at(&chain, pieces_ + 1));
  EXPECT_EQ(+first.mark, CHAIN_VERTEX);
  EXPECT_EQ(+inner.mark, CHAIN_SAMPLE);
  EXPECT_EQ(+joint.mark, CHAIN_VERTEX);  // the arc's end, numbered with the arc
  EXPECT_EQ(+last.mark, CHAIN_VERTEX | (1 << 4));
  const D_POINT a = last.p, b = first.p;
  EXPECT_TRUE(near(a, b));
  EXPECT_EQ(path_collect_segments(&t_.c, 1, &chain, 0), 0);
  barr_free(&chain);
}

}  // namespace
