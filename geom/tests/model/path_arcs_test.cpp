/*
 * Checks path_to_arcs, which replaces runs of lines in a flat path by arcs within a tolerance. The
 * tests build a path from points, convert it, and inspect the members of the new path. A call can
 * succeed with 1 and still give no new path when nothing was converted, so the result pointer is
 * tested apart from the return code. Source and result are separate objects, both handed to the
 * fixture for release. The last test samples random outlines and measures each source vertex
 * against the result.
 */
#include "geom/model/path_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geom/curves/curve_split.h"
#include "geom/model/o_list.h"
#include "geom/model/path_joints.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;

class PathArcsTest : public model_test::ModelTest {
 protected:
  // The objects go before the base fixture is taken down, since they were made under its set-up.
  void TearDown() override {
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    owned_.clear();
    ModelTest::TearDown();
  }
  // A Path through the points; closed when the last equals the first.
  ENT_HEADER* path_of(const std::vector<D_POINT>& pts) {
    ENT_HEADER* p = composite(OT_PATH);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) add(p, line(pts[i], pts[i + 1]));
    // Tolerance 0 asks for the very same coordinates, so an outline meant to be closed must repeat
    // its first point exactly.
    if (near(pts.front(), pts.back(), 0)) p->flags2 |= ENT2_PATH_CLOSED;
    owned_.push_back(p);
    return p;
  }
  // Accepts null, which is what a conversion that changed nothing leaves behind.
  ENT_HEADER* keep(ENT_HEADER* e) {
    if (e) owned_.push_back(e);
    return e;
  }
  static std::vector<ENT_HEADER*> members(ENT_HEADER* p) {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = ent_data_as<PATH_DATA>(p)->members.first; e; lst_next(e, &e)) out.push_back(e);
    return out;
  }
  static std::vector<D_POINT> polygon(int n, double r, double z = 0) {
    std::vector<D_POINT> pts;
    for (int i = 0; i <= n; ++i) {
      // i % n makes the last point use angle 0 again, not a full turn, whose sine is not exactly
      // 0; path_of can then see the outline as closed.
      const double a = GEO_TWO_PI * (i % n) / n;
      pts.push_back({r * std::cos(a), r * std::sin(a), z});
    }
    return pts;
  }

 private:
  std::vector<ENT_HEADER*> owned_;
};

TEST_F(PathArcsTest, RegularPolygonBecomesTwoHalfArcs) {
  ENT_HEADER* p = path_of(polygon(36, 50, 3));
  ENT_HEADER* made = nullptr;
  // -1 is no possible count, so the value checked later must have been written by the call.
  int converted = -1;
  ASSERT_EQ(path_to_arcs(p, &made, &converted, 0.5, 0.1308996938995747), 1);
  keep(made);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(converted, 1);
  const std::vector<ENT_HEADER*> m = members(made);
  ASSERT_EQ(m.size(), 2u);
  for (ENT_HEADER* e : m) {
    ASSERT_EQ(e->type, OT_ARC);
    EXPECT_EQ(e->owner, made);
    const auto* a = ent_data_as<ARC_DATA>(e);
    // The sides of the polygon lie between 50 cos 5° = 49.81 and 50 from the centre, so the radius
    // has room within the 0.5 tolerance, while symmetry fixes the centre much more closely.
    EXPECT_NEAR(a->radius, 50, 0.5);
    EXPECT_TRUE(near(a->centre, {0, 0, 3}, 1e-6));
    // The sign of the sweep depends on which way the arc's normal points, so only its size is
    // compared.
    EXPECT_NEAR(std::fabs(a->sweep), GEO_PI, 1e-9);
  }
  EXPECT_TRUE(made->flags2 & ENT2_PATH_CLOSED);
}

TEST_F(PathArcsTest, ShortRunsAndSharpCornersStayLines) {
  ENT_HEADER* made = nullptr;
  int converted = -1;
  // Two lines on a circle.
  const std::vector<D_POINT> two = {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}};
  ASSERT_EQ(path_to_arcs(path_of(two), &made, &converted, 0.5, 0.1), 1);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(converted, 0);
  // A zigzag whose corners are all sharper than the limit.
  const std::vector<D_POINT> zig = {{0, 0, 0}, {10, 0.5, 0}, {0, 1, 0}, {10, 1.5, 0}, {0, 2, 0}};
  ASSERT_EQ(path_to_arcs(path_of(zig), &made, &converted, 5, 0.5), 1);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(converted, 0);
  // A rectangle: nothing on a circle.
  const std::vector<D_POINT> rect = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}, {0, 0, 0}};
  ASSERT_EQ(path_to_arcs(path_of(rect), &made, &converted, 1, 0.13), 1);
  EXPECT_EQ(made, nullptr);
}

TEST_F(PathArcsTest, AnArcInTheSourceFlushesTheChain) {
  // Four lines on a circle of radius 10, then an arc, then a line.
  ENT_HEADER* p = composite(OT_PATH);
  std::vector<D_POINT> pts;
  // Steps of 0.2 radians: each chord strays 10 (1 - cos 0.1) = 0.05 from the circle, inside the
  // tolerance of 0.1 used below.
  for (int i = 0; i <= 4; ++i) pts.push_back({10 * std::cos(0.2 * i), 10 * std::sin(0.2 * i), 0});
  for (int i = 0; i < 4; ++i) add(p, line(pts[i], pts[i + 1]));
  ENT_HEADER* arc = obj_alloc(OT_ARC);
  auto* ad = ent_data_as<ARC_DATA>(arc);
  ad->radius = 1;
  ad->normal = {0, 0, 1};
  // Centre 1 to the left of the last point with radius 1: the arc starts there at angle 0 and its
  // half turn ends 2 to the left, where the closing line takes over.
  ad->centre = {pts[4].x - 1, pts[4].y, 0};
  ad->start = pts[4];
  ad->end = {pts[4].x - 2, pts[4].y, 0};
  ad->start_angle = 0;
  ad->sweep = GEO_PI;
  add(p, arc);
  add(p, line(ad->end, {0, 0, 0}));
  keep(p);
  ENT_HEADER* made = nullptr;
  int converted = 0;
  ASSERT_EQ(path_to_arcs(p, &made, &converted, 0.1, 0.1), 1);
  keep(made);
  ASSERT_NE(made, nullptr);
  const std::vector<ENT_HEADER*> m = members(made);
  // Six members become three: the four lines merge into one arc, and the source arc and the last
  // line follow unmerged.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0]->type, OT_ARC);
  EXPECT_NEAR(ent_data_as<ARC_DATA>(m[0])->radius, 10, 1e-9);
  EXPECT_TRUE(near(ent_data_as<ARC_DATA>(m[0])->end, pts[4], 1e-9));
  ASSERT_EQ(m[1]->type, OT_ARC);
  EXPECT_TRUE(near(ent_data_as<ARC_DATA>(m[1])->centre, ad->centre, 0));  // copied as it was
  EXPECT_EQ(m[2]->type, OT_LINE);
}

TEST_F(PathArcsTest, RefusesWhatIsNoFlatPath) {
  ENT_HEADER* made = nullptr;
  int converted = 0;
  // The fourth point rises to z = 10, so no single plane holds the outline.
  const std::vector<D_POINT> bent = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 10}, {0, 0, 0}};
  EXPECT_EQ(path_to_arcs(path_of(bent), &made, &converted, 1, 0.1), 0);
  EXPECT_EQ(made, nullptr);
  ENT_HEADER* l = keep(line({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(path_to_arcs(l, &made, &converted, 1, 0.1), 0);
}

// Sampled outlines: every source vertex lies within the tolerance of the result.
double distance_to(const ENT_HEADER* e, const D_POINT& p) {
  if (e->type == OT_LINE) {
    const auto* l = ent_data_as<LINE_DATA>(e);
    return vec3_segment_distance(&p, &l->start, &l->end);
  }
  const auto* a = ent_data_as<ARC_DATA>(e);
  // Angle travelled from the arc's start in the direction of its sweep, hence the swapped
  // difference for a negative one. With start 0, sweep -90° and a point at 315° this gives -315°,
  // which the wrap below turns into 45°, inside the sweep.
  double from = a->sweep >= 0 ? curve_angle_in_frame(a, &p) - a->start_angle
                              : a->start_angle - curve_angle_in_frame(a, &p);
  from = std::fmod(from, GEO_TWO_PI);
  // fmod keeps the sign of its first argument, so a negative angle still needs a full turn added.
  if (from < 0) from += GEO_TWO_PI;
  // Within the sweep the distance is measured radially; outside it the nearer end point counts.
  // The small slack keeps a point at the very end on the arc.
  if (from <= std::fabs(a->sweep) + 1e-9) return std::fabs(vec3_distance(&p, &a->centre) - a->radius);
  return std::min(vec3_distance(&p, &a->start), vec3_distance(&p, &a->end));
}

TEST_F(PathArcsTest, ArcsStayWithinTheToleranceOfTheSource) {
  // A fixed seed, so a failing round comes back the same on the next run with the same library.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (int round = 0; round < 6; ++round) {
    std::vector<D_POINT> pts;
    const double tol = 0.05 + 0.2 * u(rng);
    if (round % 3 == 0) {
      pts = polygon(20 + static_cast<int>(40 * u(rng)), 10 + 50 * u(rng));
    } else if (round % 3 == 1) {
      const double a = 20 + 30 * u(rng), b = 10 + 10 * u(rng);
      for (int i = 0; i <= 60; ++i) pts.push_back({a * std::cos(GEO_TWO_PI * (i % 60) / 60), b * std::sin(GEO_TWO_PI * (i % 60) / 60), 0});
    } else {
      // A slot: two straight sides and two half circles, sampled.
      const double r = 5 + 5 * u(rng);
      // The first loop runs from (40, r) round the right end to (40, -r), the second from (0, -r)
      // round the left end to (0, r). The straight sides come from joining the loops and from the
      // closing point.
      for (int i = 0; i <= 12; ++i) pts.push_back({40 + r * std::sin(GEO_PI * i / 12), r * std::cos(GEO_PI * i / 12), 0});
      for (int i = 0; i <= 12; ++i) pts.push_back({-r * std::sin(GEO_PI * i / 12), -r * std::cos(GEO_PI * i / 12), 0});
      pts.push_back(pts.front());
    }
    ENT_HEADER* p = path_of(pts);
    ENT_HEADER* made = nullptr;
    int converted = 0;
    ASSERT_EQ(path_to_arcs(p, &made, &converted, tol, 0.13), 1) << round;
    // No new path means nothing was converted, which is a valid outcome here and leaves nothing to
    // measure.
    if (!made) continue;
    keep(made);
    const std::vector<ENT_HEADER*> m = members(made);
    for (const D_POINT& v : pts) {
      // The nearest member decides, so the check does not depend on which arc or line took over a
      // vertex.
      double best = 1e300;
      for (ENT_HEADER* e : m) best = std::min(best, distance_to(e, v));
      EXPECT_LT(best, tol) << "round " << round << " at " << v;
    }
  }
}

}  // namespace
