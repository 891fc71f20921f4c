// Small spline records for the spline tests: control-point records built from
// arrays, and sampling helpers that compare two curves.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/spline.h"
#include "geom/tests/geo_test.h"

namespace spline_test {

// A control-point record of degree p over the given points, weights (1 when
// empty) and knots; parameters uniform, display points computed.
inline void make_ctrl(SPLINE* s, int p, const std::vector<D_POINT>& points, const std::vector<double>& knots,
                      const std::vector<double>& weights = {}) {
  const int n = static_cast<int>(points.size());
  ASSERT_EQ(static_cast<int>(knots.size()), n + p + 1);
  ASSERT_EQ(spline_init(p, SPL_RATIONAL, s, n), 1);
  for (int i = 0; i < n; ++i) {
    hpoint_from_point(&s->ctrl[i], &points[static_cast<std::size_t>(i)],
                      weights.empty() ? 1.0 : weights[static_cast<std::size_t>(i)]);
    s->params[i] = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
  }
  for (int i = 0; i < n + p + 1; ++i) s->knots[i] = knots[static_cast<std::size_t>(i)];
  s->ctrl_count = static_cast<std::int16_t>(n);
  s->knot_count = static_cast<std::int16_t>(n + p + 1);
  ASSERT_EQ(spline_solve(s, SPLK_OPEN), 1);
}

// A fit-form record of the given degree through the points.
inline void make_fit(SPLINE* s, int p, const std::vector<D_POINT>& points, std::int32_t flags = 0) {
  const int n = static_cast<int>(points.size());
  ASSERT_EQ(spline_init(p, flags, s, n + 2), 1);
  for (int i = 0; i < n; ++i) s->fit_points[i] = points[static_cast<std::size_t>(i)];
  s->fit_count = static_cast<std::int16_t>(n);
}

// The rational point at t, evaluated with the record's own degree.
inline D_POINT at(const SPLINE* s, double t) {
  D_POINT r;
  EXPECT_EQ(spline_eval_point(s, s->degree, t, &r), 1);
  return r;
}

inline D_POINT point_at(const SPLINE* s, double t, int kind = 0) {
  double xyz[3];
  EXPECT_EQ(curve_point_at(s, t, xyz, kind), 1);
  return {xyz[0], xyz[1], xyz[2]};
}

// Two curves agree at 41 parameters; b's parameter is map(t).
template <typename Map>
::testing::AssertionResult same_curve(const SPLINE* a, const SPLINE* b, Map map, double tol = 1e-9) {
  const double t0 = a->knots[0], t1 = a->knots[a->knot_count - 1];
  for (int i = 0; i <= 40; ++i) {
    // The last sample stops short of the end: a curve mapped to a range that
    // does not end at 1.0 has every basis function zero at its end.
    const double t = i < 40 ? t0 + (t1 - t0) * i / 40.0 : t1 - (t1 - t0) * 1e-12;
    const D_POINT pa = at(a, t), pb = at(b, map(t));
    if (!geo_test::near(pa, pb, tol)) return ::testing::AssertionFailure() << "at t = " << t << ": " << pa << " vs " << pb;
  }
  return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult same_curve(const SPLINE* a, const SPLINE* b, double tol = 1e-9) {
  return same_curve(a, b, [](double t) { return t; }, tol);
}

// A record kept for a test and freed after it.
struct Owned {
  SPLINE s{};
  Owned() = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { spline_free(&s); }
  SPLINE* operator->() { return &s; }
  SPLINE* get() { return &s; }
};

inline std::vector<double> knots_of(const SPLINE* s) { return std::vector<double>(s->knots, s->knots + s->knot_count); }

// A planar cubic of 7 control points with simple interior knots 0.25, 0.5, 0.75.
inline void cubic7(SPLINE* s, const std::vector<double>& weights = {}) {
  make_ctrl(s, 3, {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 3, 0}, {5, 1, 0}, {6, 0, 2}, {8, 1, 0}},
            {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}, weights);
}

}  // namespace spline_test
