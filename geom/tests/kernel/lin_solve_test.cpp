/*
 * Solves small dense linear systems through lin_solve and checks the answers by hand-worked cases
 * and against Eigen, then checks two initialisers of contour data. A LinSystem owns the matrix and
 * right-hand side. The solver gets pointers to its rows and writes the solution over b, so a
 * system is good for one solve and anything to compare with must be kept elsewhere.
 */
#include "geom/kernel/lin_solve.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/kernel/mat4.h"

namespace {

// A system held as rows the solver may consume.
struct LinSystem {
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  // The pointers lead into the row buffers of a, so a must not be resized while they are in use.
  std::vector<double*> rows() {
    std::vector<double*> r;
    for (auto& row : a) r.push_back(row.data());
    return r;
  }
  int solve(int n) {
    auto r = rows();
    return lin_solve(r, b, n);
  }
};

TEST(LinSolveTest, SolvesOrRefusesAsThePivotsAllow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    LinSystem s;
    int n;
    int solved;
    std::vector<double> x;  // the solution, or the right-hand side left alone
  } cases[] = {
      {"identity", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {4, 5, 6}}, 3, 1, {4, 5, 6}},
      {"zero first pivot", {{{0, 2}, {3, 1}}, {4, 5}}, 2, 1, {1, 2}},
      {"zero column", {{{1, 0, 2}, {3, 0, 1}, {4, 0, 5}}, {1, 2, 3}}, 3, 0, {}},
      // A first entry at the tolerance is no pivot: the rows are exchanged.
      {"tiny entry is zero", {{{1e-7, 1}, {1, 1}}, {1, 2}}, 2, 1, {1, 1}},
      {"n beyond the rows", {{{1, 0}, {0, 1}}, {1, 2}}, 3, 0, {1, 2}},
      {"n below one", {{{1}}, {7}}, 0, 0, {7}},
      {"not finite", {{{1, 0}, {0, nan}}, {1, 2}}, 2, 0, {1, 2}},
      {"infinite right side", {{{1, 0}, {0, 1}}, {1, std::numeric_limits<double>::infinity()}}, 2, 0, {}},
  };
  // Taken by value because solving overwrites the system, which is const in the table.
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.s.solve(c.n), c.solved);
    // An empty x leaves b unchecked. For the tiny entry the exact solution is about (1.0000001,
    // 0.9999999), so matching (1, 1) to 1e-12 requires 1e-7 to count as zero after the exchange
    // too.
    for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(c.s.b[i], c.x[i], 1e-12) << i;
  }
}

TEST(LinSolveTest, AgreesWithADenseSolverOnRandomSystems) {
  std::mt19937 random(45);
  std::uniform_real_distribution<double> value(-10, 10);
  for (int round = 0; round < 50; ++round) {
    // Sizes cycle from 1 to 8: round 7 gives 8 and round 8 gives 1 again.
    const int n = 1 + round % 8;
    Eigen::MatrixXd m(n, n);
    Eigen::VectorXd rhs(n);
    LinSystem s;
    s.a.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (int r = 0; r < n; ++r) {
      // Eigen keeps its own copy of the entries, since s is consumed by the solve.
      for (int c = 0; c < n; ++c) m(r, c) = s.a[r][c] = value(random);
      rhs(r) = value(random);
      s.b.push_back(rhs(r));
    }
    ASSERT_EQ(s.solve(n), 1);
    const Eigen::VectorXd x = m.partialPivLu().solve(rhs);
    // The tolerance is relative for large solutions and absolute near zero: 1.01e-4 at x = 100,
    // 1e-6 at x = 0.
    for (int r = 0; r < n; ++r) EXPECT_NEAR(s.b[r], x(r), 1e-6 * (1 + std::fabs(x(r)))) << round;
  }
}

TEST(ContourPrimitiveInitTest, FlagsByKindContinuationAndDirection) {
  const struct {
    int kind, direction, continued;
    std::uint16_t flags;
  } cases[] = {
      {1, 1, 0, 17}, {1, 0, 0, 18}, {2, 1, 0, 33}, {4, 0, 0, 66}, {2, 1, 1, 1}, {4, 0, 1, 2}, {3, 1, 0, 1},
  };
  // Direction 1 sets 1 and direction 0 sets 2. A primitive that is not continued adds 16, 32 or 64
  // for kinds 1, 2 and 4, so kind 4 with direction 0 gives 64 + 2 = 66. Kind 3 adds nothing.
  for (const auto& c : cases) {
    CNT_PT p{};
    p.tag = 9;
    const D_POINT source{2, 3, 4};
    cntb_primitive_init(&p, &source, c.kind, c.direction, c.continued, 0.5);
    EXPECT_EQ(p.flags, c.flags) << c.kind << " " << c.direction << " " << c.continued;
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(p.value, 0.5);
    const auto tag = p.tag;  // packed record: compare a copy
    EXPECT_EQ(tag, 9u);      // not the routine's field
  }
}

TEST(InitRecordTest, ClearsTheRecordBehindAnIdentityMatrix) {
  CONTOUR c;
  // The nonzero fill makes a checked field that the initialiser skips show up.
  std::memset(&c, 0x5A, sizeof c);
  mac_init_record(&c);
  MAT4 identity;
  mat4_identity(&identity);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(c.placement[i], identity[i]) << i;
  EXPECT_EQ(c.flags, 0);
  EXPECT_EQ(c.point_count, 0);
  EXPECT_EQ(c.points, nullptr);
}

}  // namespace
