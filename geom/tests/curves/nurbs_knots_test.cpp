#include "geom/curves/nurbs_knots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/geo_test.h"
#include "platform/libraries/boundary.h"

namespace {

using geo_test::near;
using spline_test::Owned;

class NurbsKnotsTest : public geo_test::GeoMessagesTest {
 protected:
  void TearDown() override {
    plat::fault_clear();
    GeoMessagesTest::TearDown();
  }
};

bool hnear(const HPOINT& a, const HPOINT& b, double tol = 1e-12) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
         std::fabs(a.w - b.w) <= tol;
}

// The arrays of a record after inserting u r times, as a second record.
void inserted(const SPLINE* s, double u, int r, SPLINE* out) {
  int mult = 0, k = 0;
  knot_find_span(s->knots, s->degree, u, s->ctrl_count, &mult, &k);
  double* knots = nullptr;
  HPOINT* points = nullptr;
  double* values = nullptr;
  int n = 0;
  ASSERT_EQ(nurbs_knot_insert(s->knots, s->ctrl, s->params, s->ctrl_count, s->degree, u, k, mult, r, &knots, &points,
                              &values, &n),
            1);
  ASSERT_EQ(n, s->ctrl_count + r);
  std::vector<D_POINT> cart(static_cast<std::size_t>(n));
  std::vector<double> weights(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) hpoint_to_point(&points[i], &cart[static_cast<std::size_t>(i)], &weights[static_cast<std::size_t>(i)]);
  spline_test::make_ctrl(out, s->degree, cart, std::vector<double>(knots, knots + n + s->degree + 1), weights);
  for (int i = 0; i < n; ++i) out->params[i] = values[i];
  VFree(knots);
  VFree(points);
  VFree(values);
}

TEST_F(NurbsKnotsTest, InsertionKeepsTheCurveAndRemovalRestoresIt) {
  Owned s;
  spline_test::cubic7(s.get(), {1, 2, 0.5, 1, 3, 1, 1});
  for (int r : {1, 2, 3, 4}) {
    Owned more;
    inserted(s.get(), 0.6, r, more.get());
    EXPECT_TRUE(spline_test::same_curve(s.get(), more.get(), 1e-12)) << r;
    EXPECT_EQ(more->knots[6 + r], 0.75);
    if (r == 4) {
      // Full multiplicity doubles the curve point at the knot.
      EXPECT_TRUE(hnear(more->ctrl[5], more->ctrl[6]));
      EXPECT_EQ(more->params[5], 0.6);
    }
    std::int16_t count = more->ctrl_count;
    EXPECT_EQ(nurbs_knot_remove(more->knots, more->ctrl, more->params, &count, more->knot_count, 3, 0.6, r), r);
    EXPECT_EQ(count, 7);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(hnear(more->ctrl[i], s->ctrl[i], 1e-9)) << r << " " << i;
    for (int i = 0; i < 11; ++i) EXPECT_EQ(more->knots[i], s->knots[i]);
  }
}

// A knot of multiplicity p reaches p + 1 with one insertion and no blending:
// the point at the knot is doubled and nothing else moves.
TEST_F(NurbsKnotsTest, InsertingUpToFullMultiplicityTakesOneStepLess) {
  Owned s;
  spline_test::make_ctrl(s.get(), 2, {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, 1, 0}},
                         {0, 0, 0, 0.5, 0.5, 1, 1, 1});
  Owned more;
  inserted(s.get(), 0.5, 1, more.get());
  EXPECT_EQ(more->ctrl_count, 6);
  const int from[] = {0, 1, 2, 2, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(hnear(more->ctrl[i], s->ctrl[from[i]])) << i;
  EXPECT_TRUE(spline_test::same_curve(s.get(), more.get(), 1e-12));
  // Past p + 1 there is nothing to insert: refused.
  double* k = nullptr;
  HPOINT* p = nullptr;
  double* v = nullptr;
  int n = 0;
  EXPECT_EQ(nurbs_knot_insert(s->knots, s->ctrl, s->params, 5, 2, 0.5, 4, 2, 2, &k, &p, &v, &n), 0);
  EXPECT_EQ(k, nullptr);
}

TEST_F(NurbsKnotsTest, InsertionRefusesWhatDoesNotFit) {
  Owned s;
  spline_test::cubic7(s.get());
  double* k = nullptr;
  HPOINT* p = nullptr;
  double* v = nullptr;
  int n = 0;
  struct Case {
    double u;
    int k, s, r;
  } cases[] = {{std::nan(""), 4, 0, 1}, {0.3, 2, 0, 1}, {0.3, 5, 0, 1}, {0.3, 10, 0, 1},
               {0.3, 4, 0, 0},          {1.5, 6, 0, 1}, {0.6, 5, 4, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(nurbs_knot_insert(s->knots, s->ctrl, s->params, 7, 3, c.u, c.k, c.s, c.r, &k, &p, &v, &n), 0) << c.u;
    EXPECT_EQ(k, nullptr);
  }
}

TEST_F(NurbsKnotsTest, RemovalThatCannotBeDone) {
  Owned s;
  spline_test::cubic7(s.get());
  std::vector<HPOINT> before(s->ctrl, s->ctrl + 7);
  std::int16_t count = 7;
  // An absent knot, an end knot, and a kink (the knot of a curve that needs it).
  EXPECT_EQ(nurbs_knot_remove(s->knots, s->ctrl, s->params, &count, 11, 3, 0.6, 2), 0);
  EXPECT_EQ(nurbs_knot_remove(s->knots, s->ctrl, s->params, &count, 11, 3, 0.0, 1), 0);
  EXPECT_EQ(nurbs_knot_remove(s->knots, s->ctrl, s->params, &count, 11, 3, 0.5, 1), 0);
  EXPECT_EQ(count, 7);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(hnear(s->ctrl[i], before[static_cast<std::size_t>(i)]));
  // A malformed vector whose knot span in the removal range is zero: not removable, nothing divided by zero.
  double bad[] = {0, 0, 0, 0, 0.2, 0.5, 0.7, 0.5, 0.2, 1, 1, 1, 1};
  HPOINT points[9];
  double values[9];
  for (int i = 0; i < 9; ++i) {
    points[i] = {static_cast<double>(i), 1, 0, 1};
    values[i] = i / 8.0;
  }
  std::int16_t n9 = 9;
  EXPECT_EQ(nurbs_knot_remove(bad, points, values, &n9, 13, 3, 0.5, 1), 0);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::isfinite(points[i].x) && points[i].x == i);
}

TEST_F(NurbsKnotsTest, BezierElevation) {
  // A degree-2 piece raised by 1: P0, (P0 + 2 P1) / 3, (2 P1 + P2) / 3, P2.
  const HPOINT p[3] = {{0, 0, 0, 1}, {3, 6, 0, 1}, {9, 0, 3, 1}};
  const double v[3] = {0, 0.5, 1};
  HPOINT q[4];
  double qv[4];
  bezier_elevate_piece(p, v, 2, 1, q, qv);
  EXPECT_TRUE(hnear(q[0], p[0]));
  EXPECT_TRUE(hnear(q[1], {2, 4, 0, 1}));
  EXPECT_TRUE(hnear(q[2], {5, 4, 1, 1}));
  EXPECT_TRUE(hnear(q[3], p[2]));
  EXPECT_NEAR(qv[1], 1.0 / 3, 1e-15);

  // Two pieces marked by a doubled point are raised one by one.
  const HPOINT two[6] = {p[0], p[1], p[2], p[2], {12, 3, 0, 1}, {15, 0, 0, 1}};
  const double tv[6] = {0, 0.25, 0.5, 0.5, 0.75, 1};
  HPOINT* out = nullptr;
  double* ov = nullptr;
  int n = 0;
  ASSERT_EQ(nurbs_bezier_elevate(two, tv, 6, 2, 2, &out, &ov, &n), 1);
  EXPECT_EQ(n, 10);
  EXPECT_TRUE(hnear(out[4], p[2]));
  EXPECT_TRUE(hnear(out[5], p[2]));
  HPOINT first[5];
  double fv[5];
  bezier_elevate_piece(p, v, 2, 2, first, fv);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(hnear(out[i], first[i]));
  VFree(out);
  VFree(ov);
  // A single piece is one piece; a run of another length is none.
  ASSERT_EQ(nurbs_bezier_elevate(p, v, 3, 2, 1, &out, &ov, &n), 1);
  EXPECT_EQ(n, 4);
  VFree(out);
  VFree(ov);
  EXPECT_EQ(nurbs_bezier_elevate(two, tv, 5, 2, 1, &out, &ov, &n), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(NurbsNumbers, BinomialAndFactorial) {
  EXPECT_EQ(binomial(5, 2), 10);
  EXPECT_EQ(binomial(13, 6), 1716);  // beyond what a 32-bit 13! allows
  EXPECT_EQ(binomial(30, 15), 155117520);
  EXPECT_EQ(binomial(4, 5), 0);
  EXPECT_EQ(binomial(4, -1), 0);
  EXPECT_EQ(factorial(0), 1);
  EXPECT_EQ(factorial(12), 479001600);
  EXPECT_EQ(factorial(13), 0);
  EXPECT_EQ(factorial(-1), 0);
}

TEST_F(NurbsKnotsTest, RowTables) {
  double** t = mat_rows_alloc(3, 4);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t[i][j], 0.0);
  mat_rows_free(t, 3);
  D_POINT** pts = mat_rows_alloc_points(2, 2);
  ASSERT_NE(pts, nullptr);
  mat_rows_free_points(pts, 2);
  EXPECT_TRUE(lines().empty());
  // The third row fails: the table and the two rows made are freed (the
  // sanitizer build sees any leak), and error 1 is shown.
  plat::fault_arm("spline.alloc", E_OUTOFMEMORY, 3);
  EXPECT_EQ(mat_rows_alloc(5, 5), nullptr);
  EXPECT_EQ(mat_rows_alloc_points(0, 5), nullptr);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0], std::string(txt_load(SPL_TXT_PREFIX)) + txt_load2(SPL_TXT_MEMORY));
}

}  // namespace
