// Profile sections by kind: area and extent of each outline, the size
// conditions that refuse one, and the three sizes by kind.
#include "furniture/elements/profile_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/curves/contour.h"
#include "geom/tests/geo_test.h"

namespace {

using ProfileSectionTest = geo_test::GeoTest;

struct Extent {
  double x0, y0, x1, y1;
};

TEST_F(ProfileSectionTest, OutlinesByKind) {
  const double h = 5 / std::numbers::sqrt2;  // an arc of radius 5 halfway round a corner
  // Polygon areas (arcs' areas are not measured: -1), and a point the
  // outline must pass through (an arc's middle where there is one).
  struct Case {
    ProfileSection p;
    double area;
    Extent box;
    D_POINT through;
  } const cases[] = {
      {{100, "", 0, 0, 0, 0, 20, 40}, 800, {0, 0, 40, 20}, {40, 20, 0}},
      {{101, "", 0, 0, 0, 0, 20, 40}, 800, {0, 0, 40, 20}, {40, 0, 0}},
      {{101, "", 5, 5, 5, 5, 20, 40}, -1, {0, 0, 40, 20}, {35 + h, 15 + h, 0}},
      {{101, "", 5, 0, 0, 0, 20, 40}, -1, {0, 0, 40, 20}, {0, 20, 0}},
      {{102, "", 0, 0, 0, 0, 20, 40}, 400, {0, 0, 40, 20}, {40, 0, 0}},
      {{103, "", 0, 0, 0, 0, 20, 40}, 400, {0, 0, 40, 20}, {0, 20, 0}},
      {{104, "", 3, 7, 0, 0, 20, 40}, 800, {7, 3, 47, 23}, {47, 23, 0}},
      {{1000, "", 0, 0, 0, 0, 20, 40}, 800, {-20, 0, 20, 20}, {20, 20, 0}},
      {{1003, "", 10, 4, 0, 0, 20, 40}, 800 - 40, {-20, -4, 20, 16}, {5, 0, 0}},
      {{1004, "", 0, 0, 0, 0, 20, 40}, 800, {-20, 0, 20, 20}, {-20, 20, 0}},
      {{1004, "", 0, 0, 10, 5, 20, 40}, -1, {-20, 0, 20, 20}, {0, 15, 0}},
      {{1004, "", 5, 5, 0, 0, 20, 40}, -1, {-20, 0, 20, 20}, {15 + h, 15 + h, 0}},
  };
  for (const Case& c : cases) {
    ProfileSection p = c.p;
    CONTOUR out{};
    ASSERT_EQ(ProfileSectionContour(&p, &out), 1) << p.kind << " " << p.a;
    if (c.area > 0) {
      EXPECT_NEAR(std::fabs(cnt_area(&out)), c.area, 1e-6) << p.kind;
    }
    bool through = false;
    for (std::int32_t i = 0; i < out.point_count; ++i)
      through = through || (std::fabs(out.points[i].x - c.through.x) < 1e-6 &&
                            std::fabs(out.points[i].y - c.through.y) < 1e-6);
    EXPECT_TRUE(through) << p.kind << " " << p.a;
    D_POINT lo, hi;
    g2_bbox(out.points, out.point_count, &lo, &hi, 0);
    EXPECT_NEAR(lo.x, c.box.x0, 1e-6) << p.kind;
    EXPECT_NEAR(lo.y, c.box.y0, 1e-6) << p.kind;
    EXPECT_NEAR(hi.x, c.box.x1, 1e-6) << p.kind;
    EXPECT_NEAR(hi.y, c.box.y1, 1e-6) << p.kind;
    cnt_free_points(&out);
  }
}

TEST_F(ProfileSectionTest, RefusedSizes) {
  const double tol = geo_tolerance;
  const ProfileSection cases[] = {
      {100, "", 0, 0, 0, 0, 0, 40},                    // no width
      {101, "", 20, 20 + 2 * tol, 0, 0, 50, 40},       // a + b just above H + tol
      {101, "", -1, 0, 0, 0, 20, 40},                  // a negative radius
      {102, "", 0, 50, 0, 0, 20, 40},                  // the end circles' tangent cannot exist
      {1002, "", 50, 4, 0, 0, 20, 40},                 // groove wider than the section
      {1004, "", 0, 0, 10, 20, 20, 40},                // groove as deep as the width
      {1004, "", 16, 0, 10, 2, 20, 40},                // a rounded corner into the groove
      {7, "", 0, 0, 0, 0, 20, 40},                     // unknown kind
      {SECTION_DRAWN, "", 0, 0, 0, 0, 20, 40},         // no section file
  };
  for (const ProfileSection& c : cases) {
    ProfileSection p = c;
    CONTOUR out{};
    EXPECT_EQ(ProfileSectionContour(&p, &out), 0) << p.kind << " " << p.a << " " << p.b;
    EXPECT_EQ(out.points, nullptr);
  }
  // Just inside the condition it is made.
  ProfileSection fits{101, "", 20, 20 + tol / 2, 0, 0, 50, 40};
  CONTOUR out{};
  EXPECT_EQ(ProfileSectionContour(&fits, &out), 1);
  cnt_free_points(&out);
}

TEST(ProfileSectionSizes, ByKind) {
  struct Case {
    std::int32_t kind;
    double width, inner, offset;
  } const cases[] = {
      {1, 30, 22, 8}, {100, 30, 30, 0}, {1004, 30, 30, 0}, {104, 30, 38, -8}, {1002, 30, 27, 3}, {5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ProfileSection p{c.kind, "", 8, 3, 0, 0, 30, 50};
    double w = -1, i = -1, o = -1;
    ProfileSectionSizes(p, &w, &i, &o);
    EXPECT_EQ(w, c.width) << c.kind;
    EXPECT_EQ(i, c.inner) << c.kind;
    EXPECT_EQ(o, c.offset) << c.kind;
  }
  ProfileSectionSizes(ProfileSection{104, "", 8, 0, 0, 0, 30, 50}, nullptr, nullptr, nullptr);
}

}  // namespace
