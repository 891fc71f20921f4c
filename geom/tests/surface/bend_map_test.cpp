// The bend mapping and the transformers of points, lines and curves, in a
// bend frame equal to the world's: radius 10, material along z = 10.
#include "geom/surface/bend/bend_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/kernel/elem_data.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::identity;

class BendMapTest : public model_test::ModelTest {
 protected:
  static BEND_RECORD quarter() {
    BEND_RECORD r;
    r.angle = GEO_HALF_PI;
    r.radius = 10;
    mat4_identity(&r.to_world);
    return r;
  }
  static std::vector<D_POINT> path_points(ENT_HEADER* path) {
    std::vector<D_POINT> out;
    for (ENT_HEADER* m = ent_data_as<PATH_DATA>(path)->members.first; m; m = m->links[0].next) {
      const LINE_DATA* l = ent_data_as<LINE_DATA>(m);
      if (out.empty()) out.push_back(l->start);
      EXPECT_NEAR(vec3_distance(&out.back(), &l->start), 0, 1e-9) << "members joined end to start";
      out.push_back(l->end);
    }
    return out;
  }
};

TEST_F(BendMapTest, TheZoneIsCutIntoSegmentsByTheAngle) {
  struct Case {
    double angle;
    int segments;
    int c;
  };
  const Case cases[] = {{GEO_HALF_PI, 48, 13}, {GEO_PI, 48, 25}, {0.01, 48, 2}, {GEO_HALF_PI, 4, 2}};
  for (const Case& k : cases) {
    BEND_RECORD r = quarter();
    r.angle = k.angle;
    r.segments_per_turn = k.segments;
    r.thickness = -4;
    const BEND_STEPS s = bend_steps(&r);
    EXPECT_EQ(s.c, k.c) << k.angle;
    EXPECT_NEAR(s.length, 12 * k.angle, 1e-12) << "the middle of the thickness";
    EXPECT_NEAR(s.h * (s.c - 1), s.length, 1e-12);
  }
}

TEST_F(BendMapTest, PointsBeforeInsideAndBeyondTheZone) {
  const BEND_RECORD r = quarter();
  const BEND_STEPS s = bend_steps(&r);
  const double L = s.length;
  for (double x : {-3.0, 0.0, s.h, 2.5 * s.h, L * 0.77, L, L + 5}) {
    D_POINT p{x, 2, 10};
    bend_map_point(&r, &s, &p);
    D_POINT want{x, 2, 10};
    if (x > 0 && x < L) {
      const double a = x / 10;  // the angle is x · angle / L inside the zone
      want = {10 * std::sin(a), 2, 10 * std::cos(a)};
    } else if (x >= L) {
      want = {10, 2, -(x - L)};
    }
    EXPECT_NEAR(vec3_distance(&p, &want), 0, 1e-9) << x;
  }
  D_POINT back{s.h, 0, 10};
  BEND_RECORD down = r;
  down.direction = 0;
  const BEND_STEPS ds = bend_steps(&down);
  bend_map_point(&down, &ds, &back);
  EXPECT_NEAR(back.x, -10 * std::sin(s.h / 10), 1e-9) << "direction 0 turns the other way";
}

TEST_F(BendMapTest, LinesStayCopiedOrBreakAtEveryBoundary) {
  const BEND_RECORD r = quarter();
  const BEND_STEPS s = bend_steps(&r);
  const MAT4 frame = identity();
  // Before the zone: an unchanged Line.
  ENT_HEADER* before = line({-9, 0, 10}, {-2, 1, 10}, 5);
  ENT_HEADER* copy = bend_line_object(before, &r, &frame);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type, OT_LINE);
  EXPECT_EQ(copy->colour, 5);
  EXPECT_NEAR(ent_data_as<LINE_DATA>(copy)->start.x, -9, 1e-12);
  // From inside (after boundary 3) to beyond L, drawn backwards.
  const double from = 3.5 * s.h, beyond = 6;
  ENT_HEADER* across = line({s.length + beyond, 0, 10}, {from, 0, 10}, 5);
  ENT_HEADER* bent = bend_line_object(across, &r, &frame);
  ASSERT_NE(bent, nullptr);
  ASSERT_EQ(bent->type, OT_PATH);
  const std::vector<D_POINT> pts = path_points(bent);
  // Boundaries 4 .. 12 crossed: the two ends and nine inner vertices.
  ASSERT_EQ(pts.size(), 11u);
  EXPECT_NEAR(pts.front().z, -beyond, 1e-9) << "it runs the source's way";
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
    const double a = (12 - static_cast<int>(i) + 1) * s.t;
    const D_POINT want{10 * std::sin(a), 0, 10 * std::cos(a)};
    EXPECT_NEAR(vec3_distance(&pts[i], &want), 0, 1e-9) << i;
  }
  // The last part beyond the zone is straight, along the turned direction.
  EXPECT_NEAR(pts[0].x, 10, 1e-9);
  EXPECT_NEAR(pts[1].x, 10, 1e-9);
  // A point before the zone is a copy; one inside is mapped.
  ENT_HEADER* p = obj_alloc(OT_POINT);
  *ent_data_as<D_POINT>(p) = {s.length, 1, 10};
  ENT_HEADER* moved = bend_point_object(p, &r, &frame);
  ASSERT_NE(moved, nullptr);
  EXPECT_NEAR(ent_data_as<D_POINT>(moved)->x, 10, 1e-9);
  EXPECT_NEAR(ent_data_as<D_POINT>(moved)->z, 0, 1e-9);
  for (ENT_HEADER* e : {before, copy, across, bent, p, moved}) obj_destroy(e, nullptr);
}

TEST_F(BendMapTest, ACurveBecomesAPathOfBentSegments) {
  const BEND_RECORD r = quarter();
  const BEND_STEPS s = bend_steps(&r);
  const MAT4 frame = identity();
  // A circle lying in the zone, in the plane z = 10: every vertex lands on the cylinder.
  ENT_HEADER* c = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{s.length / 3, {0, 0, 1}, {s.length / 2, 0, 10}};
  c->colour = 3;
  ENT_HEADER* bent = bend_curve_object(c, &r, &frame);
  ASSERT_NE(bent, nullptr);
  ASSERT_EQ(bent->type, OT_PATH);
  EXPECT_EQ(bent->colour, 3);
  const std::vector<D_POINT> pts = path_points(bent);
  ASSERT_GT(pts.size(), 12u);
  for (const D_POINT& p : pts) EXPECT_NEAR(std::hypot(p.x, p.z), 10, 1e-9);
  EXPECT_NEAR(vec3_distance(&pts.front(), &pts.back()), 0, 1e-9) << "still closed";
  obj_destroy(c, nullptr);
  obj_destroy(bent, nullptr);
}

}  // namespace
