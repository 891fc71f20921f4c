/*
 * Checks the plane or line that obj_plane_get reports for lines, paths and a polyline, and the
 * frame geo_curve_frame_at finds at a distance on a path. Given somewhere to write, obj_plane_get
 * answers 1 for a plane, 2 for a line and -1 for neither. With null outputs it answers 1 in these
 * cases and leaves its verdict in the CURVE_FLAT bit of flags2. The fixture lists the curves the
 * tests build and destroys them in TearDown.
 */
#include "geom/model/curve_plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/model/curve_ends.h"
#include "geom/tests/model/model_fixture.h"

namespace {

class CurvePlaneTest : public model_test::ModelTest {
 protected:
  void TearDown() override {
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    ModelTest::TearDown();
  }
  // A path through the points, one line a pair of neighbours.
  ENT_HEADER* chain(const std::vector<D_POINT>& points) {
    ENT_HEADER* p = composite(OT_PATH);
    // n points give n - 1 lines, so a closed path has to repeat its first point at the end. Only
    // the path is listed for destruction, not its lines.
    for (std::size_t i = 1; i < points.size(); ++i) add(p, line(points[i - 1], points[i]));
    owned_.push_back(p);
    return p;
  }
  ENT_HEADER* own(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }

 private:
  std::vector<ENT_HEADER*> owned_;
};

TEST_F(CurvePlaneTest, PointsOnOneLineGiveTheLineOrTheFlatBit) {
  struct Case {
    const char* what;
    std::vector<D_POINT> points;
  };
  const std::vector<Case> cases = {
      {"a single line", {{1, 2, 3}, {11, 2, 3}}},
      // The fan's sum is null; the farthest point lies on the line too.
      {"back and forth", {{1, 2, 3}, {11, 2, 3}, {6, 2, 3}, {21, 2, 3}}},
  };
  for (const Case& c : cases) {
    ENT_HEADER* e = c.points.size() == 2 ? own(line(c.points[0], c.points[1])) : chain(c.points);
    // Filled with nines so that an output the call leaves alone fails the checks below.
    double plane[4] = {9, 9, 9, 9}, l[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(obj_plane_get(e, plane, l), 2) << c.what;
    const double want[6] = {1, 2, 3, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(l[i], want[i], 1e-12) << c.what << " " << i;
    for (double v : plane) EXPECT_EQ(v, 0) << c.what;
    e->flags2 = 0;
    EXPECT_EQ(obj_plane_get(e, nullptr, nullptr), 1) << c.what;
    EXPECT_TRUE(e->flags2 & CURVE_FLAT) << c.what;
  }
}

TEST_F(CurvePlaneTest, APointIsInThePlaneWithinTheLengthTolerance) {
  const GeoToleranceScope tolerance(1e-7);
  struct Case {
    double off;
    int with_plane;
    bool flat;
  };
  for (const Case& c : {Case{0, 1, true}, Case{1e-8, 1, true}, Case{1e-6, -1, false}}) {
    ENT_HEADER* e = chain({{0, 0, 0.25}, {0.5, 0, 0.25}, {0.5, 0.5, 0.25 + c.off}, {0, 0.5, 0.25}, {0, 0, 0.25}});
    double plane[4];
    ASSERT_EQ(obj_plane_get(e, plane, nullptr), c.with_plane) << c.off;
    if (c.with_plane == 1) {
      EXPECT_NEAR(std::fabs(plane[2]), 1, 1e-6) << c.off;
      // The normal may point either way; dividing by its z cancels the sign, so the plane z = 0.25
      // gives -0.25 in both cases.
      EXPECT_NEAR(plane[3] / plane[2], -0.25, 1e-6) << c.off;
    }
    // The bit starts opposite to what is expected, so the call has to set it for a flat path and
    // clear it for a bent one.
    e->flags2 = c.flat ? 0 : CURVE_FLAT;
    EXPECT_EQ(obj_plane_get(e, nullptr, nullptr), 1) << c.off;
    EXPECT_EQ((e->flags2 & CURVE_FLAT) != 0, c.flat) << c.off;
  }
}

TEST_F(CurvePlaneTest, APolylineTakesThePlaneOfItsPlacement) {
  std::vector<CNT_PT> points(3);
  points[0].x = 0, points[0].y = 0;
  points[1].x = 4, points[1].y = 0;
  points[2].x = 4, points[2].y = 3;
  ENT_HEADER* e = own(obj_alloc(OT_POLYLINE));
  auto* c = ent_data_as<CONTOUR>(e);
  c->placement = model_test::shifted(0, 0, 5);
  c->point_count = 3;
  c->contour_count = 1;
  // The vector is gone before TearDown destroys the object, so the pointer is reset below; an
  // ASSERT in between could return early and skip that.
  c->points = points.data();
  double plane[4];
  EXPECT_EQ(obj_plane_get(e, plane, nullptr), 1);
  EXPECT_NEAR(plane[2], 1, 1e-12);
  EXPECT_NEAR(plane[3], -5, 1e-12);
  c->points = nullptr;  // borrowed
}

TEST_F(CurvePlaneTest, TheFrameAtADistanceLiesInThePlaneOfTheFirstAndLastMembers) {
  ENT_HEADER* p = chain({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 20, 0}});
  ent_data_as<PATH_DATA>(p)->members.first->colour = 5;
  D_POINT origin, first, second;
  std::uint8_t colour = 0;
  ASSERT_EQ(geo_curve_frame_at(p, 1, &origin, &first, &second, &colour), 1);
  // (h, h) is 1 away from the path's start, and (2h, 0) is 1 away from (h, h), since h * h + h * h
  // = 1.
  const double h = std::sqrt(0.5);
  EXPECT_NEAR(origin.x, h, 1e-12);
  EXPECT_NEAR(origin.y, h, 1e-12);
  EXPECT_NEAR(second.x, 2 * h, 1e-12);
  EXPECT_NEAR(second.y, 0, 1e-12);
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(colour, 5);
  // The path's scale stretches the distance.
  ent_data_as<PATH_DATA>(p)->placement.m[0] = 2;
  ASSERT_EQ(geo_curve_frame_at(p, 1, &origin, &first, &second, &colour), 1);
  EXPECT_NEAR(vec3_distance(&origin, &first), 2, 1e-12);
  // The last member starting on the first one's line spans no plane.
  ENT_HEADER* flat = chain({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 5, 0}});
  EXPECT_EQ(geo_curve_frame_at(flat, 1, &origin, &first, &second, &colour), 0);
}

}  // namespace
