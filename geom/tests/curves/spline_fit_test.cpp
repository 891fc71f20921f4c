#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/msg/txt.h"
#include "geom/curves/spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;
using spline_test::Owned;

class SplineFitTest : public geo_test::GeoMessagesTest {
 protected:
  static std::string error_text(int item) { return std::string(txt_load(SPL_TXT_PREFIX)) + txt_load2(item); }
};

const std::vector<D_POINT> kIrregular = {{0, 0, 0}, {0.1, 1, 0}, {3, 1.5, 0.5}, {3.2, 0, 0}, {9, 2, 1}};

TEST_F(SplineFitTest, UniformParametersAndAveragedKnots) {
  double params[5], knots[9];
  EXPECT_EQ(spline_params_uniform(4, 3, kIrregular.data(), params, knots), 9);
  const double want_params[] = {0, 0.25, 0.5, 0.75, 1};
  const double want_knots[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(params[i], want_params[i]);
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(knots[i], want_knots[i]);
  // The degree is lowered to the last index; nothing for a single point.
  EXPECT_EQ(spline_params_uniform(2, 5, kIrregular.data(), params, knots), 6);
  EXPECT_EQ(spline_params_uniform(0, 3, kIrregular.data(), params, knots), 0);
  // Closed: two more knots, halfway into the first and last interior spans.
  double closed[11];
  EXPECT_EQ(spline_params_closed(4, 3, kIrregular.data(), params, closed), 11);
  const double want_closed[] = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
  for (int i = 0; i < 11; ++i) EXPECT_DOUBLE_EQ(closed[i], want_closed[i]);
  // A given tangent adds the midpoint of its span.
  SPLINE_TANGENT tangents[5] = {};
  tangents[1].given = 1;
  double with_tangent[10];
  EXPECT_EQ(spline_params_tangents(4, 3, kIrregular.data(), tangents, params, with_tangent), 10);
  const double want_tangent[] = {0, 0, 0, 0, 0.25, 0.5, 1, 1, 1, 1};
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(with_tangent[i], want_tangent[i]);
}

TEST_F(SplineFitTest, OpenFitPassesThroughItsPoints) {
  for (int degree : {2, 3, 5}) {
    Owned s;
    spline_test::make_fit(s.get(), degree, kIrregular);
    ASSERT_EQ(spline_rebuild(s.get(), 1), 1);
    EXPECT_EQ(s->ctrl_count, 5);
    EXPECT_EQ(s->knot_count, 5 + (degree > 4 ? 4 : degree) + 1);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(spline_test::point_at(s.get(), s->params[i]), kIrregular[i], 1e-9));
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(SplineFitTest, GivenTangentsAreTheFirstDerivative) {
  Owned s;
  spline_test::make_fit(s.get(), 3, kIrregular);
  s->tangents[0] = {{0, 4, 0}, 1};
  s->tangents[2] = {{6, 0, 1}, 1};
  s->tangents[4] = {{10, 0, 0}, 1};
  s->tangent_count = 3;
  ASSERT_EQ(spline_rebuild(s.get(), 1), 1);
  EXPECT_EQ(s->ctrl_count, 8);
  for (int i : {0, 2, 4}) {
    EXPECT_TRUE(near(spline_test::point_at(s.get(), s->params[i], 1), s->tangents[i].v, 1e-8)) << i;
    EXPECT_TRUE(near(spline_test::point_at(s.get(), s->params[i]), kIrregular[i], 1e-9)) << i;
  }
  for (int i : {1, 3}) EXPECT_TRUE(near(spline_test::point_at(s.get(), s->params[i]), kIrregular[i], 1e-9)) << i;
}

TEST_F(SplineFitTest, ClosedFitHasASmoothSeam) {
  std::vector<D_POINT> loop = {{2, 0, 0}, {0, 1.5, 0}, {-2, 0, 1}, {0, -1, 0}, {1.5, -1, 0}, {2, 0, 0}};
  for (bool with_tangent : {false, true}) {
    Owned s;
    spline_test::make_fit(s.get(), 3, loop, SPL_CLOSED);
    if (with_tangent) {
      s->tangents[2] = {{0, -3, 0}, 1};
      s->tangent_count = 1;
    }
    ASSERT_EQ(spline_rebuild(s.get(), 1), 1);
    EXPECT_EQ(s->ctrl_count, 6 + 2 + (with_tangent ? 1 : 0));
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(near(spline_test::point_at(s.get(), s->params[i]), loop[i], 1e-9)) << i;
    D_POINT d0 = {0, 0, 0}, d1 = {0, 0, 0}, e0 = {0, 0, 0}, e1 = {0, 0, 0};
    nurbs_derivative_poly(s.get(), 3, 0.0, &d0, 1);
    nurbs_derivative_poly(s.get(), 3, 1.0, &d1, 1);
    nurbs_derivative_poly(s.get(), 3, 0.0, &e0, 2);
    nurbs_derivative_poly(s.get(), 3, 1.0, &e1, 2);
    EXPECT_TRUE(near(d0, d1, 1e-8));
    EXPECT_TRUE(near(e0, e1, 1e-7));
    if (with_tangent) {
      EXPECT_TRUE(near(spline_test::point_at(s.get(), s->params[2], 1), {0, -3, 0}, 1e-8));
    }
  }
  // Degree 1: a closed fit is not interpolated, and that is no error.
  Owned poly;
  spline_test::make_fit(poly.get(), 1, loop, SPL_CLOSED);
  EXPECT_EQ(spline_rebuild(poly.get(), 1), 1);
  EXPECT_TRUE(lines().empty());
}

TEST_F(SplineFitTest, FewPoints) {
  // rebuild leaves fewer than 3 fit points alone.
  Owned s;
  spline_test::make_fit(s.get(), 3, {{0, 0, 0}, {4, 2, 0}});
  s->ctrl_count = 0;
  s->knot_count = 0;
  EXPECT_EQ(spline_rebuild(s.get(), 1), 1);
  EXPECT_EQ(s->ctrl_count, 0);
  EXPECT_EQ(s->knot_count, 0);
  EXPECT_TRUE(near(spline_test::point_at(s.get(), 0.5), {2, 1, 0}));
  // solve fits two with degree 1...
  ASSERT_EQ(nurbs_prepare(s.get(), SPLK_OPEN, 1), 1);
  EXPECT_EQ(spline_solve(s.get(), SPLK_OPEN), 1);
  EXPECT_EQ(s->ctrl_count, 2);
  EXPECT_EQ(spline_test::knots_of(s.get()), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_TRUE(lines().empty());
  // ...and one is spline error 4, shown.
  s->fit_count = 1;
  EXPECT_EQ(spline_solve(s.get(), SPLK_OPEN), 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], error_text(SPL_TXT_DEGREE));
}

TEST_F(SplineFitTest, AppendingPointsRebuilds) {
  Owned s;
  ASSERT_EQ(spline_init(3, 0, s.get(), 1), 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(nurbs_append_point(s.get(), &kIrregular[i], i), 1);
  EXPECT_EQ(s->fit_count, 5);
  EXPECT_GE(s->fit_cap, 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(spline_test::point_at(s.get(), s->params[i]), kIrregular[i], 1e-9));
  EXPECT_EQ(nurbs_append_point(s.get(), &kIrregular[0], 9), 0);  // not at the end

  // The control-point form appends control points; the display points follow.
  Owned c;
  ASSERT_EQ(spline_init(2, SPL_RATIONAL, c.get(), 1), 1);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(nurbs_append_point(c.get(), &kIrregular[i], i), 1);
  EXPECT_EQ(c->ctrl_count, 4);
  EXPECT_EQ(c->knot_count, 7);
  EXPECT_TRUE(near(c->fit_points[0], kIrregular[0]));
  EXPECT_TRUE(near(c->fit_points[3], kIrregular[3]));
}

TEST_F(SplineFitTest, SingularSystemIsErrorFour) {
  double a0[] = {1, 2}, a1[] = {2, 4};
  double* rows[] = {a0, a1};
  HPOINT rhs[2] = {{1, 1, 1, 1}, {2, 2, 2, 1}};
  EXPECT_EQ(spline_solve_system(rows, rhs, 1), 0);
  // A zero entry where the pivot would be is passed over.
  double b0[] = {0, 2}, b1[] = {1e-3, 1};
  double* rows2[] = {b0, b1};
  HPOINT rhs2[2] = {{4, 0, 0, 1}, {3, 0, 0, 1}};
  ASSERT_EQ(spline_solve_system(rows2, rhs2, 1), 1);
  EXPECT_NEAR(rhs2[0].x, 1000, 1e-9);
  EXPECT_NEAR(rhs2[1].x, 2, 1e-12);
}

// The pivot is the largest entry of its column: a tiny one that is merely not
// zero would swamp the other row (x + y = 2 with 1e-20 x + y = 1: both 1).
TEST_F(SplineFitTest, PivotsAreChosenBySize) {
  double a0[] = {1e-20, 1}, a1[] = {1, 1};
  double* rows[] = {a0, a1};
  HPOINT rhs[2] = {{1, 0, 0, 1}, {2, 0, 0, 1}};
  ASSERT_EQ(spline_solve_system(rows, rhs, 1), 1);
  EXPECT_NEAR(rhs[0].x, 1, 1e-15);
  EXPECT_NEAR(rhs[1].x, 1, 1e-15);
}

// Every degree meets its fit points to the rounding of the coordinates, also
// for high degrees, whose systems need pivoting, and coordinates far from 0.
TEST_F(SplineFitTest, HighDegreesMeetTheirFitPoints) {
  std::vector<D_POINT> points;
  for (int i = 0; i < 14; ++i)
    points.push_back({100 + 3.0 * i + std::sin(1.7 * i), 100 + 7 * std::cos(0.9 * i), 100 - 2.5 * i * std::sin(0.4 * i)});
  for (int degree = 2; degree <= 9; ++degree) {
    Owned s;
    spline_test::make_fit(s.get(), degree, points);
    ASSERT_EQ(spline_rebuild(s.get(), 1), 1) << degree;
    for (int i = 0; i < 14; ++i)
      EXPECT_TRUE(near(spline_test::point_at(s.get(), s->params[i]), points[static_cast<std::size_t>(i)], 1e-9 * 100))
          << "degree " << degree << ", point " << i;
  }
  EXPECT_TRUE(lines().empty());
}

// A fit whose dense matrix would pass the budget is refused before anything
// is allocated, with spline error 1.
TEST_F(SplineFitTest, OversizedInterpolationIsRefused) {
  const int n = 3000;
  Owned s;
  ASSERT_EQ(spline_init(3, 0, s.get(), n + 2), 1);
  for (int i = 0; i < n; ++i) s->fit_points[i] = {static_cast<double>(i), std::sin(i * 0.1), 0};
  s->fit_count = n;
  EXPECT_EQ(spline_rebuild(s.get(), 1), 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], error_text(SPL_TXT_MEMORY));
}

}  // namespace
