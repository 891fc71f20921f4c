#include "geom/curves/spline_restructure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;
using spline_test::Owned;

class SplineRestructureTest : public geo_test::GeoMessagesTest {};

// The multiplicity of the knot value u.
int mult(const SPLINE* s, double u) {
  int m = 0;
  for (int i = 0; i < s->knot_count; ++i) m += std::fabs(s->knots[i] - u) <= 1e-9 ? 1 : 0;
  return m;
}

// A block array of pieces, freed after the test.
struct Pieces {
  BARR list{};
  ~Pieces() { barr_free(&list); }
  const BEZIER_PIECE* at(int i) { return static_cast<const BEZIER_PIECE*>(barr_at(&list, i)); }
};

D_POINT bezier_point(const BEZIER_PIECE* b, double t) {
  // de Casteljau on the homogeneous points.
  HPOINT q[BEZIER_MAX_POINTS];
  for (int i = 0; i <= b->degree; ++i) {
    const HPOINT& p = b->points[i];
    q[i] = {p.x * p.w, p.y * p.w, p.z * p.w, p.w};
  }
  for (int r = 1; r <= b->degree; ++r)
    for (int i = 0; i <= b->degree - r; ++i)
      q[i] = {(1 - t) * q[i].x + t * q[i + 1].x, (1 - t) * q[i].y + t * q[i + 1].y, (1 - t) * q[i].z + t * q[i + 1].z,
              (1 - t) * q[i].w + t * q[i + 1].w};
  return {q[0].x / q[0].w, q[0].y / q[0].w, q[0].z / q[0].w};
}

TEST_F(SplineRestructureTest, InsertKnotModes) {
  Owned s;
  spline_test::cubic7(s.get());
  // Mode 0 fills an interior knot up to the degree, mode 1 one further, 20 + k k times.
  Owned a, b, c;
  spline_test::cubic7(a.get());
  spline_test::cubic7(b.get());
  spline_test::cubic7(c.get());
  ASSERT_EQ(spline_insert_knot(a.get(), 0.5, 0), 1);
  EXPECT_EQ(mult(a.get(), 0.5), 3);
  ASSERT_EQ(spline_insert_knot(b.get(), 0.5, 1), 1);
  EXPECT_EQ(mult(b.get(), 0.5), 4);
  ASSERT_EQ(spline_insert_knot(c.get(), 0.4, 22), 1);
  EXPECT_EQ(mult(c.get(), 0.4), 2);
  for (SPLINE* r : {a.get(), b.get(), c.get()}) {
    EXPECT_EQ(r->knot_count, r->ctrl_count + 4);
    EXPECT_TRUE(spline_test::same_curve(s.get(), r, 1e-12));
  }
  // Mode 0 on a knot already of multiplicity degree changes nothing and answers 1.
  const std::vector<double> before = spline_test::knots_of(a.get());
  EXPECT_EQ(spline_insert_knot(a.get(), 0.5, 0), 1);
  EXPECT_EQ(spline_test::knots_of(a.get()), before);
  // Refused: NaN, outside the knots, more than full multiplicity; nothing changes.
  for (double t : {std::nan(""), -0.1, 1.5}) EXPECT_EQ(spline_insert_knot(a.get(), t, 0), 0);
  EXPECT_EQ(spline_insert_knot(a.get(), 0.5, 22), 0);
  EXPECT_EQ(spline_test::knots_of(a.get()), before);
  // The display points follow the new control points.
  EXPECT_EQ(a->fit_count, a->ctrl_count);
  EXPECT_TRUE(near(a->fit_points[a->fit_count - 1], {8, 1, 0}));
}

TEST_F(SplineRestructureTest, InsertingAKnotJustBelowAnExistingOneKeepsTheShape) {
  // An interior knot a rounding step above 0.4, as averaged parameters give
  // it: inserting 0.4 fills that knot and the curve stays.
  Owned s, before;
  const std::vector<D_POINT> pts = {{0, 0, 0}, {2, 0, 1}, {4, 1, 0.3}, {6, 0, -0.5}, {8, 2, 0.2}, {10, 0, 1}};
  const std::vector<double> knots = {0, 0, 0, 0, (0.2 + 0.4 + 0.6) / 3, 0.6, 1, 1, 1, 1};
  spline_test::make_ctrl(s.get(), 3, pts, knots, {1, 1.1, 1.2, 1, 1.1, 1.2});
  spline_test::make_ctrl(before.get(), 3, pts, knots, {1, 1.1, 1.2, 1, 1.1, 1.2});
  ASSERT_GT(knots[4], 0.4);
  for (double t : {0.4, knots[4] + 1e-9}) {
    ASSERT_EQ(spline_insert_knot(s.get(), t, 0), 1);
    EXPECT_EQ(s->ctrl_count, 8);
    EXPECT_TRUE(spline_test::same_curve(before.get(), s.get(), 1e-12));
  }
}

TEST_F(SplineRestructureTest, Reparametrize) {
  Owned s, m;
  spline_test::cubic7(s.get());
  spline_test::cubic7(m.get());
  ASSERT_EQ(spline_reparametrize(7, 11, 2, 5, 3, m->knots, m->ctrl, m->params), 1);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(m->knots[i], 2 + 3 * s->knots[i], 1e-12);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(m->params[i], 2 + 3 * s->params[i], 1e-12);
  // The curve keeps its shape on the new range.
  EXPECT_TRUE(spline_test::same_curve(s.get(), m.get(), [](double t) { return 2 + 3 * t; }, 1e-12));
  // Unequal end weights: the knots move by the rational map, and the shape stays.
  Owned w, wm;
  spline_test::cubic7(w.get(), {0.5, 2, 1, 0.5, 1, 3, 2});
  spline_test::cubic7(wm.get(), {0.5, 2, 1, 0.5, 1, 3, 2});
  ASSERT_EQ(spline_reparametrize(7, 11, 0, 1, 3, wm->knots, wm->ctrl, wm->params), 1);
  const double f = std::cbrt(0.5), g = std::cbrt(2.0);
  auto map = [&](double u) { return g * u / (f * (1 - u) + g * u); };
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(wm->knots[i], map(w->knots[i]), 1e-15);
  EXPECT_NE(wm->knots[4], 0.25);
  EXPECT_NEAR(wm->ctrl[0].w, wm->ctrl[6].w, 1e-12);
  EXPECT_TRUE(spline_test::same_curve(w.get(), wm.get(), map, 1e-12));

  // Refused before anything changes.
  const std::vector<double> before = spline_test::knots_of(m.get());
  EXPECT_EQ(spline_reparametrize(7, 11, 0, 1, 0, m->knots, m->ctrl, m->params), 0);
  EXPECT_EQ(spline_reparametrize(7, 11, 1, 1, 3, m->knots, m->ctrl, m->params), 0);
  EXPECT_EQ(spline_reparametrize(7, 11, 1, 0, 3, m->knots, m->ctrl, m->params), 0);
  m->ctrl[6].w = 0;
  EXPECT_EQ(spline_reparametrize(7, 11, 0, 1, 3, m->knots, m->ctrl, m->params), 0);
  m->ctrl[6].w = 1;
  m->ctrl[0] = {0, 0, 0, -1};
  EXPECT_EQ(spline_reparametrize(7, 11, 0, 1, 3, m->knots, m->ctrl, m->params), 0);
  EXPECT_EQ(spline_test::knots_of(m.get()), before);
}

TEST_F(SplineRestructureTest, SubCurves) {
  Owned s;
  spline_test::cubic7(s.get(), {1, 2, 1, 0.5, 1, 1, 1});
  Owned sub;
  ASSERT_EQ(spline_sub_curve(s.get(), 0.2, 0.7, sub.get()), 1);
  EXPECT_EQ(sub->knots[0], 0.2);
  EXPECT_EQ(sub->knots[sub->knot_count - 1], 0.7);
  EXPECT_EQ(sub->knot_count, sub->ctrl_count + 4);
  EXPECT_TRUE(spline_test::same_curve(sub.get(), s.get(), 1e-12));
  // From an end to an interior knot.
  Owned head;
  ASSERT_EQ(spline_sub_curve(s.get(), 0.0, 0.5, head.get()), 1);
  EXPECT_EQ(head->ctrl_count, 5);
  EXPECT_TRUE(spline_test::same_curve(head.get(), s.get(), 1e-12));
  // Refused: t1 >= t2, NaN, outside the knots.
  Owned none;
  for (auto [t1, t2] : {std::pair{0.7, 0.2}, {0.5, 0.5}, {std::nan(""), 0.5}, {0.2, 1.2}, {-0.5, 0.5}})
    EXPECT_EQ(spline_sub_curve(s.get(), t1, t2, none.get()), 0) << t1 << " " << t2;

  // As object data on 0..1.
  SPLINE_DATA d;
  ASSERT_EQ(spline_sub_curve_data(s.get(), 0.2, 0.7, &d), 1);
  EXPECT_EQ(d.knots[0], 0);
  EXPECT_EQ(d.knots[d.knot_count - 1], 1);
  Owned back;
  ASSERT_EQ(spline_from_object_data(&d, back.get()), 1);
  spline_data_free(&d);
  // The rational map of unequal end weights moves the parameters, not the curve.
  const double f = std::cbrt(sub->ctrl[0].w), g = std::cbrt(sub->ctrl[sub->ctrl_count - 1].w);
  auto map = [&](double t) { return g * (t - 0.2) / (f * (0.7 - t) + g * (t - 0.2)); };
  EXPECT_TRUE(spline_test::same_curve(sub.get(), back.get(), map, 1e-9));
  EXPECT_TRUE(near(spline_test::point_at(back.get(), 1.0), spline_test::at(s.get(), 0.7), 1e-12));
}

// A sub-curve of more control points than the record's usual 35 gets a record of its size.
TEST_F(SplineRestructureTest, LongSubCurve) {
  const int n = 60;
  std::vector<D_POINT> points;
  std::vector<double> knots = {0, 0, 0};
  for (int i = 0; i < n; ++i) points.push_back({static_cast<double>(i), std::sin(i * 0.3), 0});
  for (int i = 1; i <= n - 3; ++i) knots.push_back(static_cast<double>(i) / (n - 2));
  knots.insert(knots.end(), {1, 1, 1});
  Owned s, sub;
  spline_test::make_ctrl(s.get(), 2, points, knots);
  ASSERT_EQ(spline_sub_curve(s.get(), 0.01, 0.99, sub.get()), 1);
  EXPECT_GT(sub->ctrl_count, 35);
  EXPECT_GE(sub->ctrl_cap, sub->ctrl_count);
  EXPECT_GE(sub->knot_cap, sub->knot_count);
  EXPECT_TRUE(spline_test::same_curve(sub.get(), s.get(), 1e-12));
}

TEST_F(SplineRestructureTest, BezierPieces) {
  Owned s;
  spline_test::cubic7(s.get(), {1, 2, 1, 0.5, 1, 3, 1});
  Pieces pieces;
  ASSERT_EQ(spline_to_bezier_list(s.get(), &pieces.list), 1);
  ASSERT_EQ(pieces.list.count, 4);
  for (int k = 0; k < 4; ++k) {
    const BEZIER_PIECE* b = pieces.at(k);
    EXPECT_EQ(b->degree, 3);
    for (double u : {0.0, 0.4, 1.0})
      EXPECT_TRUE(near(bezier_point(b, u), spline_test::at(s.get(), 0.25 * (k + u)), 1e-12)) << k << " " << u;
  }
  // Back from the pieces: the same curve on 0..1, the junction knots simple again.
  Owned joined;
  ASSERT_EQ(spline_from_bezier_list(joined.get(), &pieces.list), 1);
  EXPECT_EQ(joined->knots[0], 0);
  EXPECT_EQ(joined->knots[joined->knot_count - 1], 1);
  EXPECT_TRUE(spline_test::same_curve(s.get(), joined.get(), 1e-9));
  EXPECT_EQ(joined->ctrl_count, 7);
  for (double u : {0.25, 0.5, 0.75}) EXPECT_EQ(mult(joined.get(), u), 1) << u;

  // ctrl_count = degree + 1: one piece, as it is.
  Owned one;
  spline_test::make_ctrl(one.get(), 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1});
  Pieces single;
  ASSERT_EQ(spline_to_bezier_list(one.get(), &single.list), 1);
  ASSERT_EQ(single.list.count, 1);
  EXPECT_EQ(single.at(0)->points[1].x, 1);

  // Degree 11 is refused; so is a run of more points than a piece holds,
  // which a coincidence test that never succeeds would make.
  Owned high;
  std::vector<D_POINT> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({static_cast<double>(i), 0, 0});
  spline_test::make_ctrl(high.get(), 11, twelve, std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  Pieces refused;
  EXPECT_EQ(spline_to_bezier_list(high.get(), &refused.list), 0);
  {
    GeoToleranceScope never(-1);
    EXPECT_EQ(spline_to_bezier_list(s.get(), &refused.list), 0);
  }
  EXPECT_EQ(refused.list.count, 0);
  Pieces empty;
  Owned nothing;
  EXPECT_EQ(spline_from_bezier_list(nothing.get(), &empty.list), 0);
}

TEST_F(SplineRestructureTest, JoiningTwoPieces) {
  // A smooth cubic split at its knot 0.5, joined back: the junction knot goes.
  Owned smooth;
  spline_test::make_ctrl(smooth.get(), 3, {{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 1, 0}, {6, 0, 0}},
                         {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
  Pieces pieces;
  ASSERT_EQ(spline_to_bezier_list(smooth.get(), &pieces.list), 1);
  ASSERT_EQ(pieces.list.count, 2);
  Owned a, b, joined;
  ASSERT_EQ(spline_from_bezier(pieces.at(1), a.get(), 1), 1);
  ASSERT_EQ(spline_from_bezier(pieces.at(0), b.get(), 1), 1);
  ASSERT_EQ(spline_join(a.get(), b.get(), joined.get()), 1);
  EXPECT_EQ(spline_test::knots_of(joined.get()), (std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}));
  EXPECT_EQ(joined->ctrl_count, 5);
  EXPECT_TRUE(spline_test::same_curve(smooth.get(), joined.get(), [](double t) { return 2 * t; }, 1e-9));
  // A kinked junction keeps its knot at multiplicity p.
  Owned kinked;
  BEZIER_PIECE up = {};
  up.degree = 3;
  for (int i = 0; i < 4; ++i) up.points[i] = {static_cast<double>(i), static_cast<double>(i), 0, 1};
  Owned c;
  ASSERT_EQ(spline_from_bezier(&up, c.get(), 1), 1);
  ASSERT_EQ(spline_join(c.get(), b.get(), kinked.get()), 0 + 1);
  EXPECT_EQ(mult(kinked.get(), 1.0), 3);
  // Different degrees are refused.
  Owned quad, refused;
  spline_test::make_ctrl(quad.get(), 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1});
  EXPECT_EQ(spline_join(quad.get(), b.get(), refused.get()), 0);
}

TEST_F(SplineRestructureTest, RaiseDegree) {
  Owned s, r;
  spline_test::cubic7(s.get(), {1, 2, 1, 0.5, 1, 3, 1});
  spline_test::cubic7(r.get(), {1, 2, 1, 0.5, 1, 3, 1});
  ASSERT_EQ(spline_raise_degree(r.get(), 5), 1);
  EXPECT_EQ(r->degree, 5);
  EXPECT_EQ(r->knot_count, r->ctrl_count + 6);
  for (double u : {0.25, 0.5, 0.75}) EXPECT_EQ(mult(r.get(), u), 3) << u;
  EXPECT_EQ(mult(r.get(), 0.0), 6);
  EXPECT_TRUE(spline_test::same_curve(s.get(), r.get(), 1e-9));
  EXPECT_TRUE(lines().empty());

  // One piece: a quadratic raised by one is the elevated Bézier.
  Owned q;
  spline_test::make_ctrl(q.get(), 2, {{0, 0, 0}, {3, 6, 0}, {9, 0, 3}}, {0, 0, 0, 1, 1, 1});
  ASSERT_EQ(spline_raise_degree(q.get(), 3), 1);
  ASSERT_EQ(q->ctrl_count, 4);
  EXPECT_DOUBLE_EQ(q->ctrl[1].x, 2);
  EXPECT_DOUBLE_EQ(q->ctrl[2].y, 4);

  // Not raising: field 1 of text 5986.
  EXPECT_EQ(spline_raise_degree(q.get(), 3), 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], std::string(txt_res_field(SPL_TXT_EDIT_FIELDS, 1)));
}

TEST_F(SplineRestructureTest, CompatibleKnotVectors) {
  BARR list{};
  ASSERT_EQ(barr_init(&list, sizeof(SPLINE)), 1);
  SPLINE a, b;
  spline_test::make_ctrl(&a, 2, {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}}, {0, 0, 0, 0.5, 1, 1, 1});
  spline_test::make_ctrl(&b, 2, {{0, 1, 0}, {1, 3, 1}, {2, 3, 0}, {3, 1, 2}}, {0, 0, 0, 0.25, 1, 1, 1}, {1, 2, 1, 1});
  ASSERT_EQ(barr_append(&list, &a), 1);
  ASSERT_EQ(barr_append(&list, &b), 1);
  ASSERT_EQ(splines_make_compatible(&list), 1);
  const std::vector<double> common = {0, 0, 0, 0.25, 0.5, 1, 1, 1};
  auto* ra = static_cast<SPLINE*>(barr_at(&list, 0));
  auto* rb = static_cast<SPLINE*>(barr_at(&list, 1));
  EXPECT_EQ(spline_test::knots_of(ra), common);
  EXPECT_EQ(spline_test::knots_of(rb), common);
  Owned a0, b0;
  spline_test::make_ctrl(a0.get(), 2, {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}}, {0, 0, 0, 0.5, 1, 1, 1});
  spline_test::make_ctrl(b0.get(), 2, {{0, 1, 0}, {1, 3, 1}, {2, 3, 0}, {3, 1, 2}}, {0, 0, 0, 0.25, 1, 1, 1},
                         {1, 2, 1, 1});
  EXPECT_TRUE(spline_test::same_curve(a0.get(), ra, 1e-12));
  EXPECT_TRUE(spline_test::same_curve(b0.get(), rb, 1e-12));

  // A third record of another degree, or of another range, is refused.
  SPLINE cubic;
  spline_test::make_ctrl(&cubic, 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
  ASSERT_EQ(barr_append(&list, &cubic), 1);
  EXPECT_EQ(splines_make_compatible(&list), 0);
  static_cast<SPLINE*>(barr_at(&list, 2))->degree = 2;
  spline_free(static_cast<SPLINE*>(barr_at(&list, 2)));
  SPLINE longer;
  spline_test::make_ctrl(&longer, 2, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {0, 0, 0, 1, 2, 2, 2});
  barr_set(&list, 2, &longer);
  EXPECT_EQ(splines_make_compatible(&list), 0);
  for (int i = 0; i < list.count; ++i) spline_free(static_cast<SPLINE*>(barr_at(&list, i)));
  barr_free(&list);
}

TEST(SplineKnotLists, DistinctAndMerge) {
  const double knots[] = {0, 0, 0, 0.3, 0.3 + 5e-7, 0.6, 1, 1, 1};
  double values[8];
  int mults[8], count = 0;
  ASSERT_EQ(knots_distinct(&count, knots, 9, values, mults, 8), 1);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(mults[1], 2);
  EXPECT_EQ(knots_distinct(&count, knots, 9, values, mults, 2), 0);
  EXPECT_EQ(count, 2);

  double u[6] = {0, 0.5, 1};
  int um[6] = {3, 1, 3}, uc = 3;
  const double add[] = {0, 0.25, 0.5, 1};
  const int am[] = {3, 2, 2, 3};
  ASSERT_EQ(knots_merge(4, am, add, um, &uc, u, 6), 1);
  ASSERT_EQ(uc, 4);
  EXPECT_EQ(u[1], 0.25);
  EXPECT_EQ(um[1], 2);
  EXPECT_EQ(um[2], 2);
  // A full union, or a value outside its range, takes no more.
  const double more[] = {0.75, 2.0};
  const int mm[] = {1, 1};
  EXPECT_EQ(knots_merge(2, mm, more, um, &uc, u, 4), 0);
  EXPECT_EQ(uc, 4);
  EXPECT_EQ(knots_merge(1, mm + 1, more + 1, um, &uc, u, 6), 0);
}

}  // namespace
