/*
 * Checks surfaces of revolution at several stages: the profile spline with its axis ratio, the
 * control net swept from it, and the finished definition or body. Several tests pass the profile
 * straight to the net builder and compare points evaluated on the surface with the exact radius,
 * height or tube distance. Nets are built in the global construction frame, which one test shifts
 * and the fixture's teardown resets. The primitive bodies are measured for free edges and volume.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/surface/surf_revolve.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class SurfRevolveTest : public surf_test::SurfTest {
 protected:
  void TearDown() override {
    // The frame is global state, so a shift left by one test would move the nets of the next.
    mat4_identity(&surf_state.construction_frame);
    SurfTest::TearDown();
  }
  static D_POINT ctrl(const SURF_BUILDER& b, int i, int j, double* w = nullptr) {
    D_POINT p;
    // The net is stored row by row: i runs round the ring and j along the profile, so with nu = 7
    // point (1, 1) is entry 8.
    hpoint_to_point(static_cast<const HPOINT*>(barr_at(&b.ctrl, j * b.nu + i)), &p, w);
    return p;
  }
};

TEST_F(SurfRevolveTest, CylinderNetFollowsItsProfile) {
  SPLINE p;
  double ratio = 0;
  ASSERT_TRUE(surf_cone_profile(10, 10, 10, 10, 5, &p, &ratio));
  EXPECT_EQ(ratio, 1);
  SURF_BUILDER b;
  ASSERT_TRUE(surf_revolve_builder(&p, ratio, SURF_CLOSED_FIRST, &b));
  EXPECT_EQ(b.nu, 7);
  // The profile is three quadratic pieces, bottom radius, wall and top radius, that share their
  // end points: 3 * 2 + 1 = 7.
  EXPECT_EQ(b.nv, 7);
  EXPECT_EQ(b.flags2, 12);
  EXPECT_EQ(b.flags & (SURF_NET | SURF_CLOSED_FIRST | 1), SURF_NET | SURF_CLOSED_FIRST | 1);
  const std::vector<D_POINT> profile = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, 2.5}, {10, 0, 5}, {5, 0, 5}, {0, 0, 5}};
  for (int j = 0; j < 7; ++j) {
    EXPECT_TRUE(geo_test::near(ctrl(b, 0, j), profile[static_cast<std::size_t>(j)])) << j;
    double w = 0;
    const D_POINT corner = ctrl(b, 1, j, &w);
    // Ring point 1 lies off the circle, its y equal to the radius, and pulls the curve with weight
    // 0.5.
    EXPECT_NEAR(w, 0.5, 1e-12);
    EXPECT_NEAR(corner.y, profile[static_cast<std::size_t>(j)].x, 1e-12);
  }
  // The surface passes through the profile's end points and its rings are circles.
  for (double u : {0.0, 0.1, 0.3, 0.5, 0.77}) {
    D_POINT s;
    ASSERT_TRUE(surf_builder_point(&b, u, 0.5, &s));
    // v = 0.5 is the middle of the wall. Several u values fall inside a knot span, where a wrong
    // weight would show as a radius other than 10.
    EXPECT_NEAR(std::hypot(s.x, s.y), 10, 1e-9);
    EXPECT_NEAR(s.z, 2.5, 1e-9);
  }
  SURF_DEF def;
  ASSERT_TRUE(surf_builder_to_definition(&b, &def));
  EXPECT_EQ(def.n, 49);
  EXPECT_EQ(def.flags & 0x500, 0x500);
  EXPECT_NEAR(def.params[8].w, 0.5, 1e-12);
  surf_definition_free(&def);
  surf_builder_free(&b);
}

TEST_F(SurfRevolveTest, ConeWithPointedBottomHasFiveProfilePoints) {
  SPLINE p;
  double ratio = 0;
  ASSERT_TRUE(surf_cone_profile(0, 0, 4, 4, 3, &p, &ratio));
  // A bottom radius of 0 drops the bottom line and leaves the slanted side and the top radius: 2 *
  // 2 + 1 = 5 points.
  EXPECT_EQ(p.ctrl_count, 5);
  ASSERT_EQ(p.knot_count, 8);
  // Degree 2 needs 5 + 3 = 8 knots. The double knot at 0.5 lets the profile turn sharply where
  // side and top meet.
  const double knots[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.knots[i], knots[i]);
  D_POINT apex;
  hpoint_to_point(&p.ctrl[0], &apex, nullptr);
  EXPECT_TRUE(geo_test::near(apex, {0, 0, 0}));
  spline_free(&p);
}

TEST_F(SurfRevolveTest, EllipsoidRingsFollowTheRatio) {
  for (double b_axis : {2.0, 1.0}) {
    SPLINE p;
    double ratio = 0;
    ASSERT_TRUE(surf_ellipsoid_profile(2, b_axis, 1, &p, &ratio));
    SURF_BUILDER b;
    ASSERT_TRUE(surf_revolve_builder(&p, ratio, SURF_CLOSED_FIRST, &b));
    // The equator: x extent 2, y extent b.
    D_POINT east, north;
    ASSERT_TRUE(surf_builder_point(&b, 0, 0.5, &east));
    ASSERT_TRUE(surf_builder_point(&b, 0.25, 0.5, &north));
    EXPECT_NEAR(east.x, 2, 1e-9);
    // u = 0.25 is a quarter turn; the absolute value accepts either sense of rotation.
    EXPECT_NEAR(std::fabs(north.y), b_axis, 1e-9);
    surf_builder_free(&b);
  }
}

TEST_F(SurfRevolveTest, WholeZoneHasNoCapLinesAndTorusClosesBothWays) {
  // The limits are fractions of the radius, so -1 to 1 runs from pole to pole, where the caps
  // shrink to points and the arc stands alone.
  ENT_HEADER* path = surf_zone_path(2, -1, 1);
  ASSERT_NE(path, nullptr);
  const auto* members = &ent_data_as<PATH_DATA>(path)->members;
  ASSERT_EQ(members->count, 1);
  EXPECT_EQ(members->first->type, OT_ARC);
  EXPECT_TRUE(geo_test::near(ent_data_as<ARC_DATA>(members->first)->normal, {0, -1, 0}));
  obj_destroy(path, nullptr);
  path = surf_zone_path(2, -0.5, 0.5);
  ASSERT_NE(path, nullptr);
  // Cut at half the radius, the zone has a cap line at each end besides the arc.
  EXPECT_EQ(ent_data_as<PATH_DATA>(path)->members.count, 3);
  obj_destroy(path, nullptr);

  SPLINE p;
  double ratio = 0;
  ASSERT_TRUE(surf_torus_profile(5, 5, 1, &p, &ratio));
  SURF_BUILDER b;
  ASSERT_TRUE(surf_revolve_builder(&p, ratio, SURF_CLOSED_FIRST | SURF_CLOSED_SECOND, &b));
  EXPECT_EQ(b.flags & 0x3000, 0x3000);
  EXPECT_EQ(b.flags2, 0);
  // Every point of the surface lies on the tube.
  for (double u : {0.0, 0.2, 0.6})
    for (double v : {0.0, 0.3, 0.55, 0.9}) {
      D_POINT s;
      ASSERT_TRUE(surf_builder_point(&b, u, v, &s));
      // The distance from the axis less the main radius 5 is the offset from the tube's centre
      // circle; together with z it must have length 1.
      EXPECT_NEAR(std::hypot(std::hypot(s.x, s.y) - 5, s.z), 1, 1e-9);
    }
  surf_builder_free(&b);
}

TEST_F(SurfRevolveTest, PrimitiveSurfaceBodiesAreClosed) {
  struct Case {
    const char* name;
    ENT_HEADER* body;
    double volume;
  };
  // The volumes are exact. The frustum with radii 3 and 1 and height 4 has pi * 4 / 3 * (9 + 3 +
  // 1). The zone cuts a sphere of radius 2 at z = -1 and 1, and pi * (4 - z * z) summed between
  // them gives pi * (8 - 2 / 3).
  const std::vector<Case> cases = {
      {"cylinder", surf_make_cone(2, 2, 2, 2, 5), GEO_PI * 4 * 5},
      {"cone", surf_make_cone(3, 3, 1, 1, 4), GEO_PI * 4 / 3 * 13},
      {"ellipsoid", surf_make_ellipsoid(3, 3, 1), 4 * GEO_PI * 9 / 3},
      {"zone", surf_make_sphere_zone(2, -0.5, 0.5), GEO_PI * (8 - 2.0 / 3)},
      {"sphere", surf_make_sphere_zone(2, -1, 1), 4 * GEO_PI * 8 / 3},
      {"torus", surf_make_torus(5, 5, 1, 0), 2 * GEO_PI * GEO_PI * 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.body, nullptr);
    const surf_test::Measure m = surf_test::measure_object(c.body);
    EXPECT_EQ(m.free_edges, 0);
    // Sampled with three lines a knot span: within a tenth of the round shape.
    EXPECT_NEAR(m.volume, c.volume, 0.1 * c.volume);
    obj_destroy(c.body, nullptr);
  }
}

TEST_F(SurfRevolveTest, ConstructionFrameMovesTheNetAndTheDefinitionBack) {
  const D_POINT shift{10, 0, 0};
  mat4_identity(&surf_state.construction_frame);
  mat4_translate(&surf_state.construction_frame, &shift);
  SPLINE p;
  double ratio = 0;
  ASSERT_TRUE(surf_ellipsoid_profile(1, 1, 1, &p, &ratio));
  SURF_BUILDER b;
  ASSERT_TRUE(surf_revolve_builder(&p, ratio, SURF_CLOSED_FIRST, &b));
  // The sphere's lowest point (0, 0, -1), moved by 10 along x; the definition below has it back in
  // the unshifted place.
  EXPECT_TRUE(geo_test::near(ctrl(b, 0, 0), {10, 0, -1}));
  SURF_DEF def;
  ASSERT_TRUE(surf_builder_to_definition(&b, &def));
  EXPECT_TRUE(geo_test::near(def.points[0], {0, 0, -1}));
  surf_definition_free(&def);
  // Too few control points in a direction: refused with message 13001.
  b.nv = 2;
  // Earlier output is dropped so that a line found afterwards must come from the refused call.
  lines().clear();
  EXPECT_EQ(surf_builder_to_definition(&b, &def), 0);
  EXPECT_FALSE(lines().empty());
  surf_builder_free(&b);
}

}  // namespace
