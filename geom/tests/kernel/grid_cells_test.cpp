#include "geom/kernel/grid_cells.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geom/tests/geo_test.h"

namespace {

class GridCellsTest : public geo_test::GeoTest {};

struct Grid {
  int n, m;
  std::vector<double> cells;
  Grid(int n_, int m_, double fill = 7) : n(n_), m(m_), cells(static_cast<std::size_t>(n_) * m_, fill) {}
  double mark(D_POINT r0, D_POINT r1, D_POINT p, D_POINT q) {
    return grid_mark_segment(&r0, &r1, &p, &q, cells.data(), n, m);
  }
  double at(int i, int j) const { return cells[static_cast<std::size_t>(i) * m + j]; }
};

TEST_F(GridCellsTest, RefusalsLeaveTheGridUntouched) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    D_POINT r0, r1, p, q;
  } cases[] = {
      {{0, 0, 0}, {4, 3, 0}, {1, 1, 0}, {5, 1, 0}},    // an end outside
      {{0, 0, 0}, {4, 3, 0}, {-1, 1, 0}, {1, 1, 0}},   // the other end outside
      {{0, 0, 0}, {0, 3, 0}, {0, 1, 0}, {0, 2, 0}},    // no width
      {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}, {3, 0, 0}},    // no height
      {{0, 0, 0}, {inf, 3, 0}, {1, 1, 0}, {2, 1, 0}},  // not finite
  };
  for (const Case& k : cases) {
    Grid g(4, 3);
    EXPECT_EQ(g.mark(k.r0, k.r1, k.p, k.q), -1);
    EXPECT_EQ(g.cells, std::vector<double>(12, 7));
  }
}

TEST_F(GridCellsTest, MarksTheCellsTheSegmentCrosses) {
  Grid one(4, 3);
  EXPECT_EQ(one.mark({0, 0, 0}, {4, 3, 0}, {1.2, 1.2, 0}, {1.8, 1.7, 0}), 1);
  EXPECT_EQ(one.at(1, 1), 1);
  double sum = 0;
  for (double c : one.cells) sum += c;
  EXPECT_EQ(sum, 1);  // the rest cleared

  Grid row(4, 1);
  EXPECT_EQ(row.mark({0, 0, 0}, {4, 1, 0}, {0.1, 0.5, 0}, {3.9, 0.5, 0}), 4);
  EXPECT_EQ(row.cells, std::vector<double>(4, 1));
  // A diagonal marks the cells it crosses, not the box around it: (0.5,
  // 0.5) to (3.5, 2.5) in a 4 x 3 grid of unit cells crosses six cells.
  Grid diag(4, 3);
  EXPECT_EQ(diag.mark({0, 0, 0}, {4, 3, 0}, {0.5, 0.5, 0}, {3.5, 2.5, 0}), 6);
  const double want[12] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
  EXPECT_EQ(diag.cells, std::vector<double>(want, want + 12));

  // Either way along the row.
  Grid back(4, 1);
  EXPECT_EQ(back.mark({0, 0, 0}, {4, 1, 0}, {3.9, 0.5, 0}, {0.1, 0.5, 0}), 4);
  EXPECT_EQ(back.cells, std::vector<double>(4, 1));

  // Marking again counts each cell once.
  const D_POINT r0 = {0, 0, 0}, r1 = {4, 1, 0}, a = {2.9, 0.5, 0}, b = {2.1, 0.5, 0};
  EXPECT_EQ(grid_mark_piece(&a, &b, &r0, &r1, row.cells.data(), 4, 1), 0);
  row.cells[2] = 0;
  EXPECT_EQ(grid_mark_piece(&a, &b, &r0, &r1, row.cells.data(), 4, 1), 1);
}

}  // namespace
