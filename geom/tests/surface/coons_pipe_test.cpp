/*
 * Checks grids of surface points, filled either between four boundary curves or by sweeping a ring
 * along a line, path or circle, and the bodies built from them. A grid is initialised with its
 * column count, filled, read by row and column, and freed by the test. For a pipe each row is one
 * ring, and its last column repeats the first. Paths go through cntr_collect_from_tree before they
 * are swept, while single lines and circles are passed directly. When a body cannot be built, the
 * tests expect a result of 0, a body pointer still null and a message as the last entry of
 * lines().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/curve_sample.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/path_joints.h"
#include "geom/surface/coons_pipe.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class CoonsPipeTest : public surf_test::SurfTest {
 protected:
  // The array is returned by value and belongs to the caller, which frees it with barr_free.
  static BARR points(const std::vector<D_POINT>& v) {
    BARR a{};
    barr_init(&a, sizeof(D_POINT));
    for (const D_POINT& p : v) barr_append(&a, &p);
    return a;
  }
  // Gives n evenly spaced points with both ends included, so n must be at least 2: the step
  // divides by n - 1. With n = 5, t runs 0, 0.25, 0.5, 0.75, 1.
  static std::vector<D_POINT> segment(D_POINT a, D_POINT b, int n) {
    std::vector<D_POINT> v;
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / (n - 1);
      v.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
    }
    return v;
  }
};

TEST_F(CoonsPipeTest, CoonsGridFlagsItsDrawnRowsAndColumns) {
  // Rows C1 (y = 0) and C3 (y = 2), columns C2 (x = 0) and C4 (x = 4).
  BARR c1 = points(segment({0, 0, 0}, {4, 0, 0}, 5)), c3 = points(segment({0, 2, 0}, {4, 2, 0}, 5));
  BARR c2 = points(segment({0, 0, 0}, {0, 2, 0}, 3)), c4 = points(segment({4, 0, 0}, {4, 2, 0}, 3));
  SURF_GRID g{};
  ASSERT_TRUE(surf_grid_init(&g, 5));
  // c1 and c3 run along the rows and need as many points as there are columns (5); c2 and c4 need
  // one for each row (3). The last two arguments are the spacings of the drawn rows and columns.
  ASSERT_TRUE(coons_fill_grid(3, 5, &g, &c1, &c2, &c3, &c4, 2, 2));
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.cols, 5);
  ASSERT_EQ(g.points.count, 15);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 5; ++j) {
      // With a spacing of 2, rows 0 and 2 and columns 0, 2 and 4 are drawn. Point (0,1) lies on a
      // drawn row only and has 0x2000, (1,2) on a drawn column only and has 0x1000, (0,2) on both
      // and has 0x3000, and (1,1) has 0.
      const int row = i % 2 == 0, col = j % 2 == 0;
      const int want = row && col ? 0x3000 : row ? 0x2000 : col ? 0x1000 : 0;
      EXPECT_EQ(surf_grid_at(&g, i, j)->flags, want) << i << "," << j;
    }
  // Spacings of 0 and fewer than two points are refused.
  SURF_GRID bad{};
  ASSERT_TRUE(surf_grid_init(&bad, 5));
  EXPECT_EQ(coons_fill_grid(3, 5, &bad, &c1, &c2, &c3, &c4, 0, 2), 0);
  EXPECT_EQ(coons_fill_grid(1, 5, &bad, &c1, &c2, &c3, &c4, 1, 1), 0);
  surf_grid_free(&bad);
  surf_grid_free(&g);
  for (BARR* a : {&c1, &c2, &c3, &c4}) barr_free(a);
}

TEST_F(CoonsPipeTest, PlanarQuadrilateralGivesItsBilinearSurface) {
  const D_POINT p00{0, 0, 0}, p01{5, 1, 0}, p10{1, 4, 0}, p11{6, 6, 0};
  const int rows = 4, cols = 6;
  BARR c1 = points(segment(p00, p01, cols)), c3 = points(segment(p10, p11, cols));
  BARR c2 = points(segment(p00, p10, rows)), c4 = points(segment(p01, p11, rows));
  SURF_GRID g{};
  ASSERT_TRUE(surf_grid_init(&g, cols));
  ASSERT_TRUE(coons_fill_grid(rows, cols, &g, &c1, &c2, &c3, &c4, 1, 1));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      // Straight, evenly divided borders reduce the surface to a bilinear blend of the four
      // corners, with s going down the rows and t along the columns. At i = 1, j = 0, s is 1/3 and
      // t is 0, which gives a third of p10: (1/3, 4/3, 0).
      const double s = static_cast<double>(i) / (rows - 1), t = static_cast<double>(j) / (cols - 1);
      const auto bl = [&](double a, double b, double c, double d) {
        return (1 - s) * ((1 - t) * a + t * b) + s * ((1 - t) * c + t * d);
      };
      const D_POINT want{bl(p00.x, p01.x, p10.x, p11.x), bl(p00.y, p01.y, p10.y, p11.y), 0};
      EXPECT_TRUE(geo_test::near(surf_grid_at(&g, i, j)->p, want, 1e-12));
    }
  surf_grid_free(&g);
  // The body: one open sheet of 2·(rows-1)·(cols-1) triangles.
  ENT_HEADER* body = nullptr;
  // The column count comes before the row count here, the reverse of coons_fill_grid.
  ASSERT_EQ(coons_make_body(&c1, &c2, &c3, &c4, cols, rows, 1, 1, &body), 1);
  ASSERT_NE(body, nullptr);
  const surf_test::Measure m = surf_test::measure_object(body);
  EXPECT_EQ(m.faces, 2 * (rows - 1) * (cols - 1));
  EXPECT_GT(m.free_edges, 0);
  obj_destroy(body, nullptr);
  for (BARR* a : {&c1, &c2, &c3, &c4}) barr_free(a);
}

TEST_F(CoonsPipeTest, StraightPipeRingsLieAcrossTheLine) {
  ENT_HEADER* l = line({1, 2, 3}, {1, 2, 13});
  SURF_GRID g{};
  ASSERT_TRUE(surf_grid_init(&g, 25));
  // Radius 5 and 24 segments: the grid needs 25 columns, and a straight line needs just two rings,
  // one at each end.
  ASSERT_TRUE(pipe_make_grid(5, 24, l, &g));
  EXPECT_EQ(g.rows, 2);
  EXPECT_EQ(g.cols, 25);
  ASSERT_EQ(g.points.count, 50);
  for (int i = 0; i <= 24; ++i) {
    const GRID_PT* p = surf_grid_at(&g, 0, i);
    EXPECT_NEAR(p->p.z, 3, 1e-12);
    EXPECT_NEAR(std::hypot(p->p.x - 1, p->p.y - 2), 5, 1e-12);
    // The 0x1000 flag sits at every quarter of the ring, 24 / 4 = 6 points apart: 0, 6, 12, 18 and
    // 24.
    EXPECT_EQ(p->flags & 0x1000, i % 6 == 0 ? 0x1000 : 0) << i;
    EXPECT_EQ(p->flags & 0x8000, 0x8000);  // an open path
    EXPECT_NEAR(surf_grid_at(&g, 1, i)->p.z, 13, 1e-12);
  }
  EXPECT_TRUE(geo_test::near(surf_grid_at(&g, 0, 24)->p, surf_grid_at(&g, 0, 0)->p, 1e-12));
  surf_grid_free(&g);
  obj_destroy(l, nullptr);
}

TEST_F(CoonsPipeTest, ClosedPathStartsWithDrawnRingsAndWallsRunOppositeWays) {
  ENT_HEADER* p = path({line({0, 0, 0}, {20, 0, 0}), line({20, 0, 0}, {20, 20, 0}), line({20, 20, 0}, {0, 20, 0}),
                        line({0, 20, 0}, {0, 0, 0})});
  ASSERT_TRUE(cntr_collect_from_tree(p));
  SURF_GRID g{};
  ASSERT_TRUE(surf_grid_init(&g, 13));
  ASSERT_TRUE(pipe_make_grid(2, 12, p, &g));
  // Four sides give four rings, and a fifth repeats the first to close the path.
  EXPECT_EQ(g.rows, 5);
  // Point 1 is off the quarter points, which are 3 apart with 12 segments, so only the flag of the
  // drawn ring remains.
  EXPECT_EQ(surf_grid_at(&g, 0, 1)->flags, 0x2000);
  // The rings after a corner carry the element end flags (2) only.
  EXPECT_EQ(surf_grid_at(&g, 1, 1)->flags, 2);
  SURF_GRID inner{};
  ASSERT_TRUE(surf_grid_init(&inner, 13));
  ASSERT_TRUE(pipe_make_grid(-1, 12, p, &inner));
  // Seen along the path (+x), the outer ring turns one way and the inner the other.
  const auto turn = [](const SURF_GRID& s) {
    // The path starts at the origin, so the points of the first ring serve as vectors from its
    // centre. The sign of the x component of their cross product tells which way the ring turns.
    const D_POINT a = surf_grid_at(&s, 0, 0)->p, b = surf_grid_at(&s, 0, 1)->p;
    return (a.y * b.z - a.z * b.y) > 0 ? 1 : -1;
  };
  EXPECT_EQ(turn(g), -turn(inner));
  surf_grid_free(&g);
  surf_grid_free(&inner);

  ENT_HEADER* body = nullptr;
  ASSERT_EQ(pipe_make_body(2, 1, 12, p, &body), 1);
  ASSERT_NE(body, nullptr);
  const surf_test::Measure m = surf_test::measure_object(body);
  // Two walls, each with 4 sides of 12 segments and one face for each grid cell; the cells are not
  // split into triangles as in the Coons body.
  EXPECT_EQ(m.faces, 2 * 4 * 12);
  obj_destroy(body, nullptr);
  // Without an inner radius only the outer wall.
  ASSERT_EQ(pipe_make_body(2, 0, 12, p, &body), 1);
  EXPECT_EQ(surf_test::measure_object(body).faces, 4 * 12);
  obj_destroy(body, nullptr);
  obj_destroy(p, nullptr);
}

TEST_F(CoonsPipeTest, ArcTighterThanThePipeFails) {
  ENT_HEADER* a = arc({0, 0, 0}, 4, 0, GEO_PI / 2, {0, 0, 1});
  ENT_HEADER* p = path({a});
  ASSERT_TRUE(cntr_collect_from_tree(p));
  ENT_HEADER* body = nullptr;
  // A pipe radius equal to the arc's radius of 4 already fails; 3.9 below passes.
  EXPECT_EQ(pipe_make_body(4, 0, 24, p, &body), 0);
  EXPECT_EQ(body, nullptr);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(5208)), std::string::npos);
  // Emptied so that the check after the second call sees only what that call reports.
  lines().clear();
  ASSERT_EQ(pipe_make_body(3.9, 0, 24, p, &body), 1);
  EXPECT_TRUE(lines().empty());
  obj_destroy(body, nullptr);
  obj_destroy(p, nullptr);
}

TEST_F(CoonsPipeTest, CircleIsSweptInWholeQuarters) {
  ENT_HEADER* c = circle({0, 0, 0}, 10, {0, 0, 1});
  ARC_EVAL eval;
  const int k = arc_local_matrix(&eval, ent_data_as<CIRCLE_DATA>(c), 0, curves_state.curve_sample_step);
  ASSERT_GT(k, 0);
  // Rounds the step count up to a multiple of 4 by integer division: 9 becomes 12, and 8 stays 8.
  const int want = (k + 3) / 4 * 4;
  SURF_GRID g{};
  ASSERT_TRUE(surf_grid_init(&g, 9));
  ASSERT_TRUE(pipe_make_grid(1, 8, c, &g));
  EXPECT_EQ(g.rows, want + 1);
  EXPECT_EQ((g.rows - 1) % 4, 0);
  // Round the circle the last ring comes back onto the first.
  for (int i = 0; i <= 8; ++i)
    EXPECT_TRUE(geo_test::near(surf_grid_at(&g, g.rows - 1, i)->p, surf_grid_at(&g, 0, i)->p, 1e-9));
  surf_grid_free(&g);
  obj_destroy(c, nullptr);
}

TEST_F(CoonsPipeTest, GridsPastThePointLimitAreRefusedBeforeTheyGrow) {
  // 32767 x 32767 points would take tens of gigabytes.
  const int n = 32767;
  BARR c1 = points(segment({0, 0, 0}, {1, 0, 0}, n)), c3 = points(segment({0, 1, 0}, {1, 1, 0}, n));
  BARR c2 = points(segment({0, 0, 0}, {0, 1, 0}, n)), c4 = points(segment({1, 0, 0}, {1, 1, 0}, n));
  ENT_HEADER* body = nullptr;
  lines().clear();
  // Each border list is small; only the product of the two counts goes past the limit.
  EXPECT_EQ(coons_make_body(&c1, &c2, &c3, &c4, n, n, 1, 1, &body), 0);
  EXPECT_EQ(body, nullptr);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(5181)), std::string::npos);
  for (BARR* a : {&c1, &c2, &c3, &c4}) barr_free(a);

  // 32766 segments round a circle of some 700 steps.
  ENT_HEADER* c = circle({0, 0, 0}, 10, {0, 0, 1});
  const double saved = curves_state.curve_sample_step;
  curves_state.curve_sample_step = 0.0001;
  // Drops the message of the Coons call above, so the last entry checked below comes from the
  // pipe.
  lines().clear();
  EXPECT_EQ(pipe_make_body(1, 0, 32766, c, &body), 0);
  // The step is shared state. It is put back before the assertions, since a failing ASSERT leaves
  // the test at once and would keep the tiny step for later tests.
  curves_state.curve_sample_step = saved;
  EXPECT_EQ(body, nullptr);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(5185)), std::string::npos);
  obj_destroy(c, nullptr);
}

TEST_F(CoonsPipeTest, ThreeSegmentRingsMarkEveryPoint) {
  ENT_HEADER* l = line({0, 0, 0}, {0, 0, 5});
  SURF_GRID g{};
  ASSERT_TRUE(surf_grid_init(&g, 4));
  ASSERT_TRUE(pipe_make_grid(1, 3, l, &g));
  // Three segments have no whole quarter step, as 3 / 4 is 0 in integers, so all four points carry
  // the flag, the repeated one included.
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(surf_grid_at(&g, 0, i)->flags & 0x1000, 0x1000);
  surf_grid_free(&g);
  obj_destroy(l, nullptr);
}

}  // namespace
