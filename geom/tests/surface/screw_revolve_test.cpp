/*
 * Sweeps profile curves along a helix or round an axis and checks the resulting grids and bodies.
 * Each test builds its profile with the fixture's curve helpers, fills a grid or makes a body,
 * reads counts, flags, points or volumes, then destroys profile and result separately. Grids go
 * through init, fill, read and free in that order. The sampling step and segment count are shared
 * state that steers the sampling, so a test sets them before the call they affect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/curve_sample.h"
#include "geom/model/path_joints.h"
#include "geom/surface/prim_body.h"
#include "geom/surface/screw_revolve.h"
#include "geom/model/curve_collect.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class ScrewRevolveTest : public surf_test::SurfTest {
 protected:
  // A closed rectangle in the xz plane, x0..x1 by z0..z1, counter-clockwise seen along -y.
  static ENT_HEADER* rectangle(double x0, double x1, double z0, double z1) {
    ENT_HEADER* p = path({line({x0, 0, z0}, {x1, 0, z0}), line({x1, 0, z0}, {x1, 0, z1}),
                          line({x1, 0, z1}, {x0, 0, z1}), line({x0, 0, z1}, {x0, 0, z0})});
    // EXPECT is used because a fatal assertion returns void and cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(cntr_collect_from_tree(p));
    return p;
  }
  // The zeroed record leaves out null until a body is made, and the identity to_axis means that
  // the profile already stands in the axis frame, with z as the axis. Callers pass as on_axis the
  // number of profile ends that lie on it: 0, 1 or 2.
  static REVOLVE_REC revolve(ENT_HEADER* profile, double angle, int ends, int on_axis) {
    REVOLVE_REC r{};
    r.profile = profile;
    r.angle = angle;
    r.ends = ends;
    r.on_axis = static_cast<std::int16_t>(on_axis);
    mat4_identity(&r.to_axis);
    return r;
  }
};

TEST_F(ScrewRevolveTest, ScrewHelixCountsAndFlags) {
  ENT_HEADER* l = line({2, 0, 0}, {3, 0, 0});
  const D_POINT a{0, 0, 0}, b{0, 0, 1};
  SURF_GRID g{};
  int closed = -1;
  ASSERT_TRUE(surf_grid_init(&g, 2));
  // With 24 segments a turn, pitch 10 and height 25 the helix makes 2.5 turns, so 60 steps and 61
  // columns. Each of the line's two points gives a row.
  ASSERT_TRUE(screw_fill_grid(24, l, &a, &g, &b, 10, 25, &closed));
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(g.rows, 2);
  ASSERT_EQ(g.cols, 61);
  for (int i = 0; i < 61; ++i) {
    const std::uint16_t f = surf_grid_at(&g, 0, i)->flags;
    // 0x4000 marks the two ends of the helix and 0x1000 the quarter turns, which are 24 / 4 = 6
    // columns apart.
    EXPECT_EQ(f & 0x4000, (i == 0 || i == 60) ? 0x4000 : 0) << i;
    EXPECT_EQ(f & 0x1000, i % 6 == 0 ? 0x1000 : 0) << i;
    EXPECT_EQ(f & 0x8000, 0x8000);  // a line's ends are corners
  }
  // The helix rises a pitch a turn.
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g, 0, 24)->p, {2, 0, 10}, 1e-9));
  // Two and a half turns end on the opposite side of the axis, so the profile point at x = 3
  // arrives at x = -3.
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g, 1, 60)->p, {-3, 0, 25}, 1e-9));
  surf_grid_free(&g);

  // Much lower than a pitch: still two points a helix.
  SURF_GRID low{};
  ASSERT_TRUE(surf_grid_init(&low, 2));
  // A height of 0.01 is only 0.024 of a segment, which must still round up to one step.
  ASSERT_TRUE(screw_fill_grid(24, l, &a, &low, &b, 10, 0.01, &closed));
  EXPECT_EQ(low.cols, 2);
  surf_grid_free(&low);
  obj_destroy(l, nullptr);
}

TEST_F(ScrewRevolveTest, ProfilesOfMoreThan32767PointsAreRefused) {
  // A fine step samples the half turn into some 35,000 points.
  ENT_HEADER* a = arc({0, 0, 0}, 1000, 0, GEO_PI);
  const double saved = curves_state.curve_sample_step;
  // Taken as a chord height on radius 1000, 1e-6 allows about 8.94e-5 rad a chord, and pi over
  // that is about 35,100 points, beyond the limit of 32767.
  curves_state.curve_sample_step = 1e-6;
  const D_POINT from{0, 0, 0}, to{0, 0, 1};
  SURF_GRID g{};
  int closed = -1;
  ASSERT_TRUE(surf_grid_init(&g, 2));
  // Emptied first so that the last line read below comes from this call.
  lines().clear();
  EXPECT_EQ(screw_fill_grid(3, a, &from, &g, &to, 10, 1, &closed), 0);
  // The refusal comes before any point is put into the grid.
  EXPECT_EQ(g.points.count, 0);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(5185)), std::string::npos);
  surf_grid_free(&g);
  // The same profile must also be refused on the way through the revolved body, which leaves no
  // output object.
  REVOLVE_REC rec = revolve(a, GEO_PI / 2, 0, 0);
  lines().clear();
  EXPECT_EQ(revolve_make_body(&rec), 0);
  EXPECT_EQ(rec.out, nullptr);
  EXPECT_FALSE(lines().empty());
  // The step is shared by later tests, so the saved value goes back.
  curves_state.curve_sample_step = saved;
  obj_destroy(a, nullptr);
}

TEST_F(ScrewRevolveTest, ScrewPointOnTheAxisStaysThere) {
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  const D_POINT a{0, 0, 0}, b{0, 0, 1};
  SURF_GRID g{};
  int closed = 0;
  ASSERT_TRUE(surf_grid_init(&g, 2));
  // Row 0 starts at distance zero from the axis and has no radial direction. A division by that
  // radius would give NaN, so each column is checked for finite values on the axis.
  ASSERT_TRUE(screw_fill_grid(3, l, &a, &g, &b, 3, 3, &closed));
  for (int i = 0; i < g.cols; ++i) {
    const D_POINT p = surf_grid_at(&g, 0, i)->p;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(std::hypot(p.x, p.y), 0, 1e-12);
  }
  surf_grid_free(&g);
  obj_destroy(l, nullptr);
}

TEST_F(ScrewRevolveTest, ClosedScrewWithEndsIsClosed) {
  ENT_HEADER* p = rectangle(2, 3, 0, 1);
  const D_POINT a{0, 0, 0}, b{0, 0, 1};
  ENT_HEADER* body = nullptr;
  ENT_HEADER* profiles[1] = {p};
  ASSERT_EQ(screw_make_body(profiles, 1, &a, &b, 10, 25, 24, 1, &body), 1);
  ASSERT_NE(body, nullptr);
  const surf_test::Measure m = surf_test::measure_object(body);
  // An edge with no neighbouring face would show that an end face is missing or not joined to the
  // tube.
  EXPECT_EQ(m.free_edges, 0);
  // Area 1 carried round 2.5 turns at radius 2.5.
  EXPECT_NEAR(m.volume, 2.5 * GEO_TWO_PI * 2.5, 0.02 * 2.5 * GEO_TWO_PI * 2.5);
  obj_destroy(body, nullptr);
  // Without end faces the tube stays open.
  ASSERT_EQ(screw_make_body(profiles, 1, &a, &b, 10, 25, 24, 0, &body), 1);
  EXPECT_GT(surf_test::measure_object(body).free_edges, 0);
  obj_destroy(body, nullptr);
  obj_destroy(p, nullptr);
}

TEST_F(ScrewRevolveTest, RevolutionCountsAndQuarterMarks) {
  surf_state.segment_count_setting = 24;
  ENT_HEADER* l = line({2, 0, 0}, {2, 0, 1});
  BARR pts;
  ASSERT_TRUE(obj_collect_curves(&pts, l, 0));
  // Revolves the same collected points by the given angle, returns the column count and, if asked,
  // lists the columns of row 0 that carry the quarter mark. The grid is freed on each call, while
  // pts is shared and freed once at the end.
  const auto columns = [&](double angle, std::vector<int>* marks) {
    SURF_GRID g{};
    EXPECT_TRUE(surf_grid_init(&g, 2));
    EXPECT_TRUE(revolve_fill_grid(&g, angle, &pts));
    const int cols = g.cols;
    if (marks)
      for (int i = 0; i < cols; ++i)
        if (surf_grid_at(&g, 0, i)->flags & 0x1000) marks->push_back(i);
    surf_grid_free(&g);
    return cols;
  };
  EXPECT_EQ(columns(GEO_TWO_PI, nullptr), 25);
  std::vector<int> marks;
  // A quarter of 24 segments is 6 steps, so 7 columns with marks on the first and last.
  EXPECT_EQ(columns(GEO_PI / 2, &marks), 7);
  EXPECT_EQ(marks, (std::vector<int>{0, 6}));
  EXPECT_EQ(columns(1e-9, nullptr), 2);
  // A negative angle turns clockwise about z.
  SURF_GRID g{};
  ASSERT_TRUE(surf_grid_init(&g, 2));
  ASSERT_TRUE(revolve_fill_grid(&g, -GEO_PI / 2, &pts));
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g, 0, g.cols - 1)->p, {0, -2, 0}, 1e-12));
  // A turn of +270 degrees would also end at (0, -2, 0); the sign of y after the first step tells
  // the directions apart.
  EXPECT_LT(surf_grid_at(&g, 0, 1)->p.y, 0);
  surf_grid_free(&g);
  barr_free(&pts);
  obj_destroy(l, nullptr);
}

TEST_F(ScrewRevolveTest, RevolvedRectanglesAreClosedWithTheirFacetedVolume) {
  surf_state.segment_count_setting = 24;
  ENT_HEADER* p = rectangle(1, 2, 0, 1);
  // Full turn: a washer, ring stack volume of the profile.
  REVOLVE_REC full = revolve(p, GEO_TWO_PI, 0, 0);
  ASSERT_EQ(revolve_make_body(&full), 1);
  EXPECT_EQ(full.closed, 1);
  surf_test::Measure m = surf_test::measure_object(full.out);
  EXPECT_EQ(m.free_edges, 0);
  // The outline repeats its first point, so the stack covers all four sides.
  const std::vector<double> rho{1, 2, 2, 1, 1}, z{0, 0, 1, 1, 0};
  EXPECT_NEAR(m.volume, surf_test::ring_stack_volume(rho, z, surf_test::ngon_factor(24)), 1e-9);
  obj_destroy(full.out, nullptr);
  // A quarter turn with end faces: 6 wedges of π/12.
  for (double angle : {GEO_PI / 2, -GEO_PI / 2}) {
    // A fresh record for each angle, because making the body writes its results into it.
    REVOLVE_REC part = revolve(p, angle, 1, 0);
    ASSERT_EQ(revolve_make_body(&part), 1);
    m = surf_test::measure_object(part.out);
    EXPECT_EQ(m.free_edges, 0);
    // Six triangles with unit sides have area 0.7765 together, and radii 1 and 2 over height 1
    // give (4 - 1) * 0.7765 = 2.329. Either direction of turning must give this same positive
    // volume.
    EXPECT_NEAR(m.volume, surf_test::ring_stack_volume(rho, z, 6 * 0.5 * std::sin(GEO_PI / 12)), 1e-9);
    obj_destroy(part.out, nullptr);
  }
  obj_destroy(p, nullptr);
}

TEST_F(ScrewRevolveTest, EndFacesNeedBothOrNoProfileEndsOnTheAxis) {
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 1});
  // Only the start of this line is on the axis, so the profile and the axis together do not bound
  // a flat end face.
  REVOLVE_REC rec = revolve(l, GEO_PI / 2, 1, 1);
  EXPECT_EQ(revolve_make_body(&rec), 0);
  EXPECT_EQ(rec.out, nullptr);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(5182)), std::string::npos);
  obj_destroy(l, nullptr);

  // A half disc profile with both ends on the axis (its arc at x <= 0, carried
  // over to x >= 0): a closed half ball.
  ENT_HEADER* arc_profile = prim_band_arc(-1, 1, 1);
  ASSERT_NE(arc_profile, nullptr);
  // The straight piece runs along the axis and closes the arc. Afterwards only the path is
  // destroyed, not its pieces.
  ENT_HEADER* half = path({arc_profile, line({0, 0, 1}, {0, 0, -1})});
  ASSERT_TRUE(cntr_collect_from_tree(half));
  REVOLVE_REC both = revolve(half, GEO_PI, 1, 2);
  mat4_rotate_axis(&both.to_axis, -3, GEO_PI);
  const double saved_step = curves_state.curve_sample_step;
  curves_state.curve_sample_step = 0.001;
  ASSERT_EQ(revolve_make_body(&both), 1);
  curves_state.curve_sample_step = saved_step;
  const surf_test::Measure m = surf_test::measure_object(both.out);
  EXPECT_EQ(m.free_edges, 0);
  // Half a unit ball is 2.094; the tolerance leaves room for the facets.
  EXPECT_NEAR(m.volume, 2 * GEO_PI / 3, 0.05);
  obj_destroy(both.out, nullptr);
  obj_destroy(half, nullptr);
}

TEST_F(ScrewRevolveTest, OrientationOfClosedCurves) {
  ENT_HEADER* square = path({line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0}), line({1, 1, 0}, {0, 1, 0}),
                             line({0, 1, 0}, {0, 0, 0})});
  ASSERT_TRUE(cntr_collect_from_tree(square));
  const D_POINT up{0, 0, 1}, down{0, 0, -1};
  // The sign is relative to the given normal: the same square is 1 seen from above and -1 from
  // below. An open curve has no orientation and gives 0.
  EXPECT_EQ(curve_orientation(square, &up), 1);
  EXPECT_EQ(curve_orientation(square, &down), -1);
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(curve_orientation(l, &up), 0);
  ENT_HEADER* c = circle({0, 0, 0}, 2, {0, 0, -1});
  EXPECT_EQ(curve_orientation(c, &up), -1);
  obj_destroy(square, nullptr);
  obj_destroy(l, nullptr);
  obj_destroy(c, nullptr);
}

}  // namespace
