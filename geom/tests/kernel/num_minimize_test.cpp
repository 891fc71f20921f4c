#include "geom/kernel/num_minimize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geom/tests/geo_test.h"

namespace {

class NumMinimizeTest : public geo_test::GeoTest {};

// Σ a_i (x_i - c_i)^2 + floor over the first n coordinates.
struct Bowl {
  double a[5];
  double c[5];
  double floor;
  int n;
};

double bowl_value(const void* ctx, const void*, const double* x) {
  const Bowl* b = static_cast<const Bowl*>(ctx);
  double f = b->floor;
  for (int i = 0; i < b->n; ++i) f += b->a[i] * (x[i] - b->c[i]) * (x[i] - b->c[i]);
  return f;
}
double bowl_grad(const void* ctx, const void*, const double* x, double* g) {
  const Bowl* b = static_cast<const Bowl*>(ctx);
  for (int i = 0; i < b->n; ++i) g[i] = 2 * b->a[i] * (x[i] - b->c[i]);
  return vec_norm_n(g, b->n);
}

TEST_F(NumMinimizeTest, BowlsOfOneToFiveUnknownsReachTheirMinimum) {
  // A coupled bowl too: (x0 + x1 - 3)^2 + (x0 - x1)^2 + 4 is not diagonal.
  const std::vector<Bowl> bowls = {
      {{1}, {2}, 4, 1},
      {{1, 10}, {2, -1}, 9, 2},
      {{3, 1, 0.5}, {-1, 2, 5}, 1, 3},
      {{1, 2, 3, 4}, {1, 1, 1, 1}, 16, 4},
      {{5, 4, 3, 2, 1}, {0.5, -0.5, 1.5, 2, 3}, 0.25, 5},
      {{1}, {2}, 0, 1},  // the minimum itself is 0: answered as 0
  };
  for (const Bowl& b : bowls) {
    double x[5] = {0, 0, 0, 0, 0};
    const double d = num_minimize(&bowl_value, &bowl_grad, &b, nullptr, x, b.n, 50);
    EXPECT_NEAR(d, std::sqrt(b.floor), 1e-7) << "n = " << b.n;
    for (int i = 0; i < b.n; ++i) EXPECT_NEAR(x[i], b.c[i], 1e-5) << "n = " << b.n << " i = " << i;
  }
}

TEST_F(NumMinimizeTest, StartBelowTheSquaredToleranceAnswersZeroAndKeepsX) {
  const Bowl b = {{1}, {2}, 0, 1};
  double x[1] = {2 + 5e-8};  // value 2.5e-15 < 1e-14
  EXPECT_EQ(num_minimize(&bowl_value, &bowl_grad, &b, nullptr, x, 1, 50), 0.0);
  EXPECT_EQ(x[0], 2 + 5e-8);
  double y[1] = {7};
  EXPECT_EQ(num_minimize(&bowl_value, &bowl_grad, &b, nullptr, y, 0, 50), 0.0);  // no unknowns
  EXPECT_EQ(y[0], 7);
}

// Records the points of every call to see the solver's iterations: an
// iteration starts with a value at the point of the gradient just before.
struct Recorder {
  std::vector<double> value_at;     // first unknown of each value call
  std::vector<int> iteration_start;  // index into value_at
  double last_grad_x = std::numeric_limits<double>::quiet_NaN();
  int grad_sign = 1;  // -1: the gradient lies, with the wrong sign
  double (*f)(double) = nullptr;
  double (*df)(double) = nullptr;
};

double rec_value(const void*, const void* ctx, const double* x) {
  Recorder* r = static_cast<Recorder*>(const_cast<void*>(ctx));
  if (x[0] == r->last_grad_x) r->iteration_start.push_back(static_cast<int>(r->value_at.size()));
  r->value_at.push_back(x[0]);
  return r->f(x[0]);
}
double rec_grad(const void*, const void* ctx, const double* x, double* g) {
  Recorder* r = static_cast<Recorder*>(const_cast<void*>(ctx));
  r->last_grad_x = x[0];
  g[0] = r->grad_sign * r->df(x[0]);
  return std::fabs(g[0]);
}

TEST_F(NumMinimizeTest, FlatGradientKeepsTheMetricAndTheLimitBoundsTheIterations) {
  // A gradient that never changes (and never vanishes): B = C = 0, so the
  // metric stays the identity, and only the limit stops the solver.
  for (int limit : {0, 3, 50}) {
    Recorder r;
    r.f = [](double x) { return 1e6 + x * x; };
    r.df = [](double) { return 1.0; };
    double x[1] = {0};
    const double d = num_minimize(&rec_value, &rec_grad, nullptr, &r, x, 1, limit);
    EXPECT_TRUE(std::isfinite(d));
    // limit + 1 iterations: the first, then one start per further iteration.
    EXPECT_EQ(static_cast<int>(r.iteration_start.size()) + 1, limit + 1) << "limit " << limit;
    // With the identity metric every iteration tries a step of 1 down the slope first.
    for (int s : r.iteration_start) {
      ASSERT_LT(s + 1, static_cast<int>(r.value_at.size()));
      EXPECT_EQ(r.value_at[static_cast<std::size_t>(s) + 1], r.value_at[static_cast<std::size_t>(s)] - 1);
    }
  }
}

TEST_F(NumMinimizeTest, UphillDirectionMovesTheLeftEndBack) {
  // A gradient of the wrong sign makes the update turn the metric negative,
  // so the second iteration's direction leads uphill along the reported slope.
  Recorder r;
  r.f = [](double x) { return (x - 3) * (x - 3) + 1; };
  r.df = [](double x) { return 2 * (x - 3); };
  r.grad_sign = -1;
  double x[1] = {0};
  const double d = num_minimize(&rec_value, &rec_grad, nullptr, &r, x, 1, 5);
  EXPECT_TRUE(std::isfinite(d));
  ASSERT_FALSE(r.iteration_start.empty());
  const std::size_t s = static_cast<std::size_t>(r.iteration_start[0]);
  ASSERT_LT(s + 1, r.value_at.size());
  const double start = r.value_at[s];
  const double reported = -r.df(start);  // the lying gradient there; d has its sign
  // Moved back against d: opposite to the reported gradient's sign.
  EXPECT_LT((r.value_at[s + 1] - start) * reported, 0.0);
}

TEST_F(NumMinimizeTest, NonFiniteValuesEndTheSearchWithTheLastFiniteResult) {
  // Finite down to x = 1, NaN beyond; the first trial step lands past it.
  Recorder r;
  r.f = [](double x) { return x < 1 ? std::numeric_limits<double>::quiet_NaN() : 4 + x; };
  r.df = [](double) { return 1.0; };
  double x[1] = {1.5};
  const double d = num_minimize(&rec_value, &rec_grad, nullptr, &r, x, 1, 400);
  EXPECT_DOUBLE_EQ(d, std::sqrt(5.5));
  EXPECT_EQ(r.value_at.size(), 2u);
  // A zero direction: the doubling loop is bounded and the solver returns.
  Recorder z;
  z.f = [](double) { return 1.0; };
  z.df = [](double) { return 0.0; };
  double y[1] = {0};
  EXPECT_DOUBLE_EQ(num_minimize(&rec_value, &rec_grad, nullptr, &z, y, 1, 400), 1.0);
  EXPECT_LE(z.value_at.size(), 200u);
}

}  // namespace
