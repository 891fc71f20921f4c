// Section shapes: each type's outline by its pieces, area and box, the
// refused sizes, the arc middle point; profile cuts on a box bar.
#include "geom/surface/section_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/curves/contour_bool.h"
#include "geom/surface/prim_make.h"
#include "geom/tests/surface/surf_fixture.h"
#include "geom/tests/geo_test.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"

namespace section_shape_test {

class SectionShape : public geo_test::GeoTest {
 protected:
  void TearDown() override {
    cnt_free_points(&c);
    geo_test::GeoTest::TearDown();
  }
  bool make(std::int32_t type, double a, double b = 0, double cc = 0, double d = 0) {
    cnt_free_points(&c);
    c = CONTOUR{};
    const SECTION_SHAPE s{type, a, b, cc, d, 3};
    return section_shape_contour(&s, &c) != nullptr;
  }
  D_POINT box_min() const {
    D_POINT lo{}, hi{};
    g2_bbox(c.points, c.point_count, &lo, &hi, 0);
    return lo;
  }
  D_POINT box_max() const {
    D_POINT lo{}, hi{};
    g2_bbox(c.points, c.point_count, &lo, &hi, 0);
    return hi;
  }
  CONTOUR c{};
};

TEST_F(SectionShape, OutlinesHaveTheirPiecesAreasAndBoxes) {
  struct Case {
    const char* what;
    std::int32_t type;
    double a, b, cc, d;
    int pieces;
    double area;
  } cases[] = {
      {"type 0, square corners", 0, 10, 6, 0, 0, 4, 120},
      {"type 0, 2C = A", 0, 10, 20, 5, 0, 8, 400 - (4 - GEO_PI) * 25},
      {"type 1, slot end", 1, 10, 2, 0, 0, 4, 10 * 4 + GEO_PI * 2},
      {"type 3, circle", 3, 2, 0, 0, 0, 2, GEO_PI * 4},
      {"type 4, wedge", 4, 10, 6, 2, 0, 3, 0.5 * 6 * (10 + 10 * 2 / 4.0)},
      {"type 5, no chamfer (D = A, C = B)", 5, 4, 3, 3, 4, 4, 5 * 4},
      {"type 5, chamfer", 5, 4, 1, 3, 2, 5, 5 * 4 - 0.5 * 2 * 2},
      {"type 11, C = pi/2 is a rectangle", 11, 5, 4, GEO_PI / 2, 0, 6, 40},
      {"type 15, V", 15, 4, 2, 0, 0, 3, 0},
      {"type 16, circle by diameter", 16, 4, 0, 0, 0, 2, GEO_PI * 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(make(k.type, k.a, k.b, k.cc, k.d));
    EXPECT_EQ(cnt_piece_count(&c, 0), k.pieces);
    EXPECT_TRUE(c.flags & CNT_CLOSED);
    // Arcs are measured flattened into chords: inside their true area.
    bool curved = false;
    for (std::int32_t i = 0; i < c.point_count; ++i) curved |= (c.points[i].flags & CNT_PT_ARC) != 0;
    if (k.area > 0 && !curved) {
      EXPECT_NEAR(cnt_area(&c), k.area, 1e-9);
    } else if (k.area > 0) {
      EXPECT_LE(cnt_area(&c), k.area + 1e-9);
      EXPECT_GE(cnt_area(&c), 0.85 * k.area);
    }
    EXPECT_EQ(c.points[0].attribute, 3);
  }
}

TEST_F(SectionShape, SizesOutsideTheirChecksGiveNoOutline) {
  struct Case {
    const char* what;
    std::int32_t type;
    double a, b, cc, d;
  } cases[] = {
      {"type above 17", 18, 1, 1, 1, 1},     {"negative type", -1, 1, 1, 1, 1},
      {"circle of negative radius", 3, -2, 0, 0, 0}, {"flat deeper than the radius", 2, 10, 2, 3, 0},
      {"corner radius too large", 0, 10, 6, 6, 0}, {"type 11, C = 0", 11, 5, 4, 0, 0},
      {"type 11, C = pi", 11, 5, 4, GEO_PI, 0},   {"tube with B = A", 12, 4, 4, 0, 0},
      {"type 17 with A = 0", 17, 0, 1, 1, 0},
  };
  for (const Case& k : cases) EXPECT_FALSE(make(k.type, k.a, k.b, k.cc, k.d)) << k.what;
}

TEST_F(SectionShape, TubeHasTwoLoopsRunningOppositeWays) {
  ASSERT_TRUE(make(12, 4, 2));
  ASSERT_EQ(c.contour_count, 2);
  CONTOUR outer{}, hole{};
  ASSERT_EQ(cnt_extract(&c, &outer, 0), 1);
  ASSERT_EQ(cnt_extract(&c, &hole, 1), 1);
  EXPECT_EQ(cnt_first_loop_sign(&outer), 1);
  EXPECT_EQ(cnt_first_loop_sign(&hole), -1);
  cnt_free_points(&outer);
  cnt_free_points(&hole);
}

TEST_F(SectionShape, RoundedBlockArcStartsHalfwayUpWhenTheRadiusExceedsTheHalfHeight) {
  ASSERT_TRUE(make(13, 10, 2, 3));
  EXPECT_TRUE(geo_test::near_xy({c.points[1].x, c.points[1].y, 0}, {10, 0, 0}));
  EXPECT_TRUE(c.points[1].flags & CNT_PT_ARC);
  ASSERT_TRUE(make(13, 10, 2, 1));  // within the half height: tangent to both sides
  EXPECT_TRUE(geo_test::near_xy({c.points[1].x, c.points[1].y, 0}, {10, 1, 0}));
}

TEST_F(SectionShape, TongueCutterWithNegativeLengthIsANotch) {
  ASSERT_TRUE(make(17, -2, 3, 4, 1));
  const double m = 20 * 4;
  EXPECT_TRUE(geo_test::near_xy(box_min(), {-m, -m, 0}));
  EXPECT_TRUE(geo_test::near_xy(box_max(), {0, m, 0}));
  // The block less the notch: the trapezoid of parallel sides 4 and 3, 2 deep.
  EXPECT_NEAR(cnt_area(&c), m * 2 * m - 0.5 * (4 + 3) * 2, 1e-6);
  ASSERT_TRUE(make(17, 2, 3, 4, 1));
  EXPECT_NEAR(cnt_area(&c), m * 2 * m + 0.5 * (4 + 3) * 2, 1e-6);
}

TEST(SectionShapeTools, ArcMidPointLiesOnTheCounterClockwiseArc) {
  const D_POINT a{1, 0, 0}, b{0, 1, 0};
  D_POINT m{};
  ASSERT_EQ(arc_mid_point(&a, &b, 1, &m), 1);
  EXPECT_TRUE(geo_test::near_xy(m, {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-12));
  EXPECT_EQ(arc_mid_point(&a, &b, 0.5, &m), 0);  // half the chord exceeds the radius
}

}  // namespace section_shape_test


namespace section_shape_test {

class ProfileCut : public surf_test::SurfTest {};

// A bar 10 x 2 x 2 cut by a 1-wide slot across it (splitting it) or by a
// groove along its top edge (one piece left).
TEST_F(ProfileCut, ASplittingCutLeavesTheBodyWithoutAResultList) {
  const double size[3] = {10, 2, 2};
  ENT_HEADER* body = prim_create_body(1, size, nullptr);
  ASSERT_NE(body, nullptr);
  ENT_HEADER* const original = body;
  const SECTION_SHAPE slot{0, 0.5, 10, 0, 0, 0};
  MAT4 m;
  const D_POINT at{5, 1, 0};
  ASSERT_EQ(profile_cut_frame(nullptr, nullptr, &at, &m), 1);
  EXPECT_EQ(profile_cut_shape(&slot, &body, &m, 0, 10, nullptr), 0);
  EXPECT_EQ(body, original);
  ENT_LIST pieces{};
  EXPECT_EQ(profile_cut_shape(&slot, &body, &m, 0, 10, &pieces), 1);
  EXPECT_EQ(pieces.count, 2);
  EXPECT_EQ(body, original);
  obj_destroy_list(&pieces);
  // A groove: the square of half side 0.5 about the top front edge.
  const SECTION_SHAPE groove{0, 0.5, 1, 0, 0, 0};
  const D_POINT o{0, 0, 2}, x{0, 1, 2}, y{0, 0, 3};
  MAT4 g;
  ASSERT_EQ(profile_cut_frame(&o, &x, &y, &g), 1);
  EXPECT_EQ(profile_cut_shape(&groove, &body, &g, 0, 20, nullptr), 1);
  EXPECT_NE(body, original);
  obj_destroy(body, nullptr);
}

}  // namespace section_shape_test

namespace section_shape_test {

class ProfileShapes : public SectionShape {
 protected:
  bool build(std::int32_t code, std::initializer_list<double> values, std::int32_t size = -1) {
    cnt_free_points(&c);
    c = CONTOUR{};
    const std::vector<double> v(values);
    std::int32_t items = 0;
    const std::int32_t bytes = size >= 0 ? size : static_cast<std::int32_t>(v.size() * sizeof(double));
    const bool ok = profile_shape_build(code, bytes, v.data(), &c, &items) != nullptr;
    if (ok) {
      EXPECT_EQ(items, 1);
    }
    return ok;
  }
};

TEST_F(ProfileShapes, RectangleAndItsRefusals) {
  ASSERT_TRUE(build(1000, {2, 1}));
  const D_POINT corners[] = {{-1, 0, 0}, {-1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  ASSERT_EQ(c.point_count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(geo_test::near_xy({c.points[i].x, c.points[i].y, 0}, corners[i])) << i;
  EXPECT_FALSE(build(1000, {0, 1}));
  EXPECT_FALSE(build(1000, {2}));           // too short a block
  EXPECT_FALSE(build(1003, {4, 3, 4, 1}));  // the notch as wide as the shape
  EXPECT_FALSE(build(1006, {4, 1, 1, 1}));  // four doubles: shorter than 40 bytes
  EXPECT_FALSE(build(77, {1, 1}));
  EXPECT_EQ(shape_check_288(nullptr, 288), 1);
  EXPECT_EQ(shape_check_288(nullptr, 280), 0);
  EXPECT_FALSE(build(2, {1, 1}));  // refused by its checker
}

TEST_F(ProfileShapes, OutlinesByCode) {
  struct Case {
    std::int32_t code;
    std::vector<double> v;
    double area;  // 0: curved, checked by its box
    D_POINT lo, hi;
  } cases[] = {
      {1003, {10, 4, 2, 1}, 10 * 4 - 2 * 1, {-5, -1, 0}, {5, 3, 0}},
      {1002, {10, 4, 2, 1}, 0, {-5, -1, 0}, {5, 3, 0}},
      {1001, {6, 2}, 0, {-3, 0, 0}, {3, 2, 0}},
      {1004, {10, 5, 0, 0, 2, 1}, 50 - 2, {-5, 0, 0}, {5, 5, 0}},
      {1004, {10, 5, 1, 2, 2, 1}, 0, {-5, 0, 0}, {5, 5, 0}},
      {1005, {4, 0, 0}, 8 * 1 + 0 + 0 + 0, {-4, -1, 0}, {4, 0, 0}},
      {1006, {4, 1, 1, 1, 1}, 8 + 2 + 0.5 + 0.5 + 2, {-4, -1, 0}, {4, 1, 0}},
      {500, {3, 2}, 12, {-3, -1, 0}, {3, 1, 0}},
      {503, {6, 2, 0}, 12, {-3, -1, 0}, {3, 1, 0}},
      {502, {1}, 0, {-1, -1, 0}, {1, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    EXPECT_FALSE(build(k.code, {}, 0));  // an empty block
    cnt_free_points(&c);
    c = CONTOUR{};
    std::int32_t items = 0;
    ASSERT_NE(profile_shape_build(k.code, static_cast<std::int32_t>(k.v.size() * 8), k.v.data(), &c, &items), nullptr);
    EXPECT_TRUE(c.flags & CNT_CLOSED);
    if (k.area > 0) {
      EXPECT_NEAR(cnt_area(&c), k.area, 1e-9);
    }
    EXPECT_TRUE(geo_test::near_xy(box_min(), k.lo, 1e-9));
    EXPECT_TRUE(geo_test::near_xy(box_max(), k.hi, 1e-9));
  }
}

}  // namespace section_shape_test
