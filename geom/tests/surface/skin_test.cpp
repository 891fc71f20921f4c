/*
 * Drives skinning at several depths: sections sampled into counts and points, the sampled sections
 * laid as rows of a grid, and the grid turned into a body. Sections come from the fixture's curve
 * makers, and the start points of closed sections travel beside them in a BARR. Expected column
 * counts are computed from the sampling step in force, so they follow that setting instead of
 * fixed numbers. The sampling step and the section sampler are shared global state, so a test that
 * changes the step must put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/alloc/alloc.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/path_joints.h"
#include "geom/surface/skin.h"
#include "geom/surface/surf_collect.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class SkinTest : public surf_test::SurfTest {
 protected:
  // The caller frees the array with barr_free. An empty list still gives an initialised array,
  // which is what the tests on open sections pass.
  static BARR starts(const std::vector<D_POINT>& v) {
    BARR a{};
    barr_init(&a, sizeof(D_POINT));
    for (const D_POINT& p : v) barr_append(&a, &p);
    return a;
  }
  // The sides run from (0, 0, z) along x, up y, back and down, so element three starts at (h, h,
  // z); the restart test counts on that order. The path is collected as a contour before it is
  // handed out.
  static ENT_HEADER* square(double z, double h = 1) {
    ENT_HEADER* p = path({line({0, 0, z}, {h, 0, z}), line({h, 0, z}, {h, h, z}), line({h, h, z}, {0, h, z}),
                          line({0, h, z}, {0, 0, z})});
    EXPECT_TRUE(cntr_collect_from_tree(p));
    return p;
  }
  // A closed spline through the points (the first repeated at the end).
  static ENT_HEADER* closed_spline(std::vector<D_POINT> pts) {
    // Four points become five fit points here, and the spline below is then asked for 5 + 2 = 7
    // places.
    pts.push_back(pts.front());
    SPLINE sp;
    EXPECT_EQ(spline_init(3, SPL_CLOSED, &sp, static_cast<int>(pts.size()) + 2), 1);
    for (std::size_t i = 0; i < pts.size(); ++i) sp.fit_points[i] = pts[i];
    // The fit points were written straight into the record, so their count has to be set by hand
    // before the rebuild reads them.
    sp.fit_count = static_cast<std::int16_t>(pts.size());
    EXPECT_EQ(spline_rebuild(&sp, 1), 1);
    ENT_HEADER* e = obj_alloc(OT_SPLINE);
    EXPECT_EQ(spline_to_object_data(&sp, ent_data_as<SPLINE_DATA>(e)), 1);
    ent_data_as<SPLINE_DATA>(e)->kind |= SPL_DATA_CLOSED;
    spline_free(&sp);
    return e;
  }
  // Gives the number of steps for the sampling step in force at the moment of the call, so it must
  // be called under the same setting as the code it is compared with. An arc of k steps has k + 1
  // points.
  static int arc_steps(ENT_HEADER* a) {
    ARC_EVAL eval;
    return arc_local_matrix(&eval, ent_data_as<CIRCLE_DATA>(a), a->type == OT_ARC ? 1 : 0,
                            curves_state.curve_sample_step);
  }
  // The grid is initialised anew on each call, so a grid already filled must be freed by the
  // caller before it is passed again.
  int fill(std::vector<ENT_HEADER*> sections, const BARR* s, SURF_GRID* g) {
    EXPECT_TRUE(surf_grid_init(g, 2));
    return skin_fill_grid(sections.data(), static_cast<int>(sections.size()), s, g);
  }
};

TEST_F(SkinTest, TwoLinesGiveTwoRowsOfTwoSharpCorners) {
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0});
  ENT_HEADER* b = line({0, 0, 1}, {1, 0, 1});
  BARR s = starts({});
  SURF_GRID g{};
  ASSERT_TRUE(fill({a, b}, &s, &g));
  EXPECT_EQ(g.rows, 2);
  // A line contributes just its two ends, so two lines make a grid of 2 x 2 points, each of them a
  // curve end with the same flags.
  EXPECT_EQ(g.cols, 2);
  for (std::int32_t i = 0; i < g.points.count; ++i) EXPECT_EQ(static_cast<GRID_PT*>(barr_at(&g.points, i))->flags, 0xC000);
  surf_grid_free(&g);
  barr_free(&s);
  obj_destroy(a, nullptr);
  obj_destroy(b, nullptr);
}

TEST_F(SkinTest, EachElementTakesTheLargestCountOfTheSections) {
  // A line and an arc: the line is sampled like the arc.
  ENT_HEADER* l = line({0, 0, 0}, {10, 0, 0});
  // The arc goes clockwise from (0, 0, 3) over (5, 5, 3) to (10, 0, 3), the same way along x as
  // the line below it.
  ENT_HEADER* a = arc({5, 0, 3}, 5, GEO_PI, -GEO_PI);
  const int k = arc_steps(a);
  ASSERT_GT(k, 2);
  BARR s = starts({});
  SURF_GRID g{};
  ASSERT_TRUE(fill({l, a}, &s, &g));
  EXPECT_EQ(g.cols, k + 1);
  surf_grid_free(&g);
  // Two arcs of different steps: both rows get the larger count.
  ENT_HEADER* small = arc({5, 0, 6}, 1, GEO_PI, -GEO_PI);
  const int k_small = arc_steps(small);
  // Without this the k + 1 columns expected next would not show which of the two arcs set the
  // count.
  ASSERT_LT(k_small, k);
  SURF_GRID g2{};
  // The small arc runs from (4, 0, 6) to (6, 0, 6), so with the larger count its column k must
  // still fall exactly on its end.
  ASSERT_TRUE(fill({small, a}, &s, &g2));
  EXPECT_EQ(g2.cols, k + 1);
  // Points of the smaller arc spread evenly along it.
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g2, 0, k)->p, {6, 0, 6}, 1e-9));
  surf_grid_free(&g2);
  barr_free(&s);
  for (ENT_HEADER* e : {l, a, small}) obj_destroy(e, nullptr);
}

TEST_F(SkinTest, CircleSectionsTakeWholeQuartersAndMarkThem) {
  ENT_HEADER* c = circle({0, 0, 0}, 10);
  const int k = arc_steps(c);
  // Rounds the step count up to a multiple of four: k = 13 gives 16 / 4 * 4 = 16, and k = 12 gives
  // 15 / 4 * 4 = 12.
  const int d = (k + 3) / 4 * 4;
  std::int16_t counts[1] = {0};
  surf_state.sect_sampler.n_elems = 1;
  // The sampler is global and works in two passes over the same counts: the first stores a count
  // for the element, the second fills the points. It is pointed at a local array here, so the
  // pointer has to be cleared before the test returns.
  surf_state.sect_sampler.counts = counts;
  surf_state.sect_sampler.elem = 0;
  ASSERT_TRUE(sect_sample(c, 1));
  EXPECT_EQ(counts[0], d + 1);
  // The element index goes back to 0 so that the second pass uses the count stored for this circle
  // by the first.
  surf_state.sect_sampler.elem = 0;
  ASSERT_TRUE(barr_init(&surf_state.sect_sampler.points, sizeof(GRID_PT)));
  ASSERT_TRUE(sect_sample(c, 2));
  ASSERT_EQ(surf_state.sect_sampler.points.count, d + 1);
  // With d = 16 the marked points are 0, 4, 8, 12 and 16; the closing point repeats the start and
  // is marked as well.
  for (int i = 0; i <= d; ++i)
    EXPECT_EQ(static_cast<const GRID_PT*>(barr_at(&surf_state.sect_sampler.points, i))->flags & 4,
              i % (d / 4) == 0 ? 4 : 0)
        << i;
  barr_free(&surf_state.sect_sampler.points);
  surf_state.sect_sampler.counts = nullptr;
  // Skinned, a closed circle starts at its chosen point and its row closes there.
  ENT_HEADER* c2 = circle({0, 0, 5}, 10);
  BARR s = starts({{0, 10, 0}, {0, 10, 5}});
  SURF_GRID g{};
  ASSERT_TRUE(fill({c, c2}, &s, &g));
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g, 0, 0)->p, {0, 10, 0}, 1e-9));
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g, 1, g.cols - 1)->p, {0, 10, 5}, 1e-9));
  surf_grid_free(&g);
  barr_free(&s);
  obj_destroy(c, nullptr);
  obj_destroy(c2, nullptr);
}

TEST_F(SkinTest, ClosedPathRestartsAtTheChosenPointLeavingThePathAlone) {
  ENT_HEADER* p = square(0, 2);
  // Remembered to show later that the restart did not reorder the section's own member list.
  const ENT_HEADER* first_member = ent_data_as<PATH_DATA>(p)->members.first;
  BARR s = starts({{2, 2, 0}});  // the start of the third element
  // For a closed path the result is a separate object which the caller destroys. For an open
  // section the section itself comes back, as checked below with the line, and must be destroyed
  // just once.
  ENT_HEADER* t = c_skin1(p, &s, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t, p);
  D_POINT start;
  ASSERT_TRUE(geo_curve_point_at(t, &start, 0));
  EXPECT_TRUE(geo_test::near(start, {2, 2, 0}));
  // The chosen point is a joint between two lines, so no line is cut and the count stays at four.
  EXPECT_EQ(ent_data_as<PATH_DATA>(t)->members.count, 4);
  obj_destroy(t, nullptr);
  EXPECT_EQ(ent_data_as<PATH_DATA>(p)->members.first, first_member);
  ASSERT_TRUE(geo_curve_point_at(p, &start, 0));
  EXPECT_TRUE(geo_test::near(start, {0, 0, 0}));
  // An open section is sampled as it is.
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(c_skin1(l, &s, 0), l);
  obj_destroy(l, nullptr);
  barr_free(&s);
  obj_destroy(p, nullptr);
}

TEST_F(SkinTest, ClosedSplineTurnsToItsStartOrRefusesWithoutTouchingAnything) {
  ENT_HEADER* a = closed_spline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  ENT_HEADER* b = closed_spline({{0, 0, 3}, {4, 0, 3}, {4, 4, 3}, {0, 4, 3}});
  // The second start is no defining point of b: nothing changes, 13004.
  BARR bad = starts({{4, 4, 0}, {1, 1, 3}});
  ENT_HEADER* out = nullptr;
  ENT_HEADER* pair[2] = {a, b};
  // The first start is a valid point of a, the second is not one of b. Spline a must therefore not
  // be turned before b has been checked, which its unchanged first point shows.
  EXPECT_EQ(skin_make_body(pair, 2, &bad, 0, 1, &out), 0);
  EXPECT_EQ(out, nullptr);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find("c_skin1"), std::string::npos);
  EXPECT_TRUE(geo_test::near(ent_data_as<SPLINE_DATA>(a)->points[0], {0, 0, 0}));
  // A defining point: the spline is turned to start there.
  BARR good = starts({{4, 4, 0}, {4, 4, 3}});
  lines().clear();
  ASSERT_EQ(sect_count_elements(a), 1);
  ASSERT_EQ(skin_make_body(pair, 2, &good, 0, 1, &out), 1);
  ASSERT_NE(out, nullptr);
  const auto* d = ent_data_as<SPLINE_DATA>(a);
  // Unlike a path, the spline section itself is turned. Its points (0,0) (4,0) (4,4) (0,4) (0,0)
  // become (4,4) (0,4) (0,0) (4,0) (4,4), so the old start is now at index 2 and the closing point
  // repeats the new one.
  EXPECT_TRUE(geo_test::near(d->points[0], {4, 4, 0}));
  EXPECT_TRUE(geo_test::near(d->points[d->point_count - 1], {4, 4, 0}));
  EXPECT_TRUE(geo_test::near(d->points[2], {0, 0, 0}));
  const surf_test::Measure m = surf_test::measure_object(out);
  EXPECT_EQ(m.free_edges, 0);
  EXPECT_GT(m.volume, 0);
  obj_destroy(out, nullptr);
  barr_free(&bad);
  barr_free(&good);
  obj_destroy(a, nullptr);
  obj_destroy(b, nullptr);
}

TEST_F(SkinTest, SquaresSkinIntoAClosedPrism) {
  ENT_HEADER* bottom = square(0, 2);
  ENT_HEADER* top = square(3, 2);
  BARR s = starts({{0, 0, 0}, {0, 0, 3}});
  ENT_HEADER* pair[2] = {bottom, top};
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(skin_make_body(pair, 2, &s, 0, 1, &out), 1);
  surf_test::Measure m = surf_test::measure_object(out);
  EXPECT_EQ(m.free_edges, 0);
  // A base of 2 x 2 and a height of 3 give 12; flat sides lose nothing to faceting, hence the
  // tight tolerance.
  EXPECT_NEAR(m.volume, 12, 1e-9);
  obj_destroy(out, nullptr);
  // No end faces: an open tube.
  ASSERT_EQ(skin_make_body(pair, 2, &s, 1, 1, &out), 1);
  m = surf_test::measure_object(out);
  EXPECT_GT(m.free_edges, 0);
  // Four sides between two rows give eight faces, two for each side.
  EXPECT_EQ(m.faces, 8);
  obj_destroy(out, nullptr);
  // Element counts: a square has four.
  EXPECT_EQ(sect_count_elements(bottom), 4);
  barr_free(&s);
  obj_destroy(bottom, nullptr);
  obj_destroy(top, nullptr);
}

}  // namespace

namespace {

TEST_F(SkinTest, EndFacesOverThePieceLimitAreSplit) {
  ENT_HEADER* c1 = circle({0, 0, 0}, 20);
  ENT_HEADER* c2 = circle({0, 0, 10}, 20);
  const double saved = curves_state.curve_sample_step;
  // A very fine step gives the circles enough points to push an end face past the limit of 250
  // vertices.
  curves_state.curve_sample_step = 0.001;
  BARR s = starts({{20, 0, 0}, {20, 0, 10}});
  ENT_HEADER* pair[2] = {c1, c2};
  ENT_HEADER* out = nullptr;
  const int made = skin_make_body(pair, 2, &s, 0, 1, &out);
  // Put back right after the build and before the first assertion, so a failure below cannot leave
  // the fine step to later tests.
  curves_state.curve_sample_step = saved;
  ASSERT_EQ(made, 1);
  const surf_test::Measure m = surf_test::measure_object(out);
  EXPECT_GT(m.faces, 2 * 250);
  EXPECT_EQ(m.free_edges, 0);
  for (int size : m.face_sizes) EXPECT_LE(size, 250);
  // The expected volume is about 12566, and the fine sampling allows a tolerance of a thousandth
  // of it, about 12.6.
  EXPECT_NEAR(m.volume, GEO_PI * 400 * 10, 0.001 * GEO_PI * 400 * 10);
  obj_destroy(out, nullptr);
  barr_free(&s);
  obj_destroy(c1, nullptr);
  obj_destroy(c2, nullptr);
}

}  // namespace
