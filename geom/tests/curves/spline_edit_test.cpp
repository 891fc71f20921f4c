/*
 * Runs the spline editing calls on SPLINE records in their two forms, one given by fit points and
 * one by control points. Each test builds a record, applies one or more edits and then checks the
 * stored arrays, the counts and points sampled along the curve. Exact comparisons (tolerance 0)
 * are for stored values, small tolerances for evaluated ones. Refused edits return 0, and several
 * tests also check that the record stayed as it was. The last test mirrors a chain of edits on an
 * Open CASCADE curve and compares the two after each step.
 */
#include "geom/curves/spline_edit.h"

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/curves/curve_nearest.h"
#include "geom/curves/spline_restructure.h"
#include "geom/tests/curves/occt_spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;
using spline_test::Owned;
using spline_test::point_at;

class SplineEditTest : public geo_test::GeoMessagesTest {
 protected:
  // 1 when a message or box holding the text was shown.
  bool shown(int text_id) {
    // Searches for the text as a substring, so a message that carries more around it still counts,
    // and looks in both the message lines and the boxes.
    const std::string want = txt_load(text_id);
    for (const std::string& l : lines())
      if (l.find(want) != std::string::npos) return true;
    for (const auto& b : boxes_.shown())
      if (b.text.find(want) != std::string::npos) return true;
    return false;
  }
};

// Returns a copy, not a view, so a list taken before an edit still holds the old points
// afterwards.
std::vector<D_POINT> fit_of(const SPLINE* s) { return std::vector<D_POINT>(s->fit_points, s->fit_points + s->fit_count); }

// An open cubic through five points, with the record interpolated.
void fit5(SPLINE* s, std::int32_t flags = 0) {
  // make_fit only stores the points; spline_rebuild computes the curve through them. ASSERT_EQ
  // needs a function returning void, so the result goes out through s, and a failure here leaves
  // only this helper, not the calling test.
  spline_test::make_fit(s, 3, {{0, 0, 0}, {2, 3, 0}, {5, 4, 1}, {8, 2, 0}, {10, 5, 0}}, flags);
  ASSERT_EQ(spline_rebuild(s, 1), 1);
}
// A closed cubic through five distinct points (six with the closing one).
void closed5(SPLINE* s) {
  // The closing point is stored as well: fit_count is 6 and point 5 repeats point 0.
  spline_test::make_fit(s, 3, {{0, 0, 0}, {4, -1, 0}, {6, 3, 0}, {3, 6, 0}, {-1, 4, 0}, {0, 0, 0}}, SPL_CLOSED);
  ASSERT_EQ(spline_rebuild(s, 1), 1);
}

TEST_F(SplineEditTest, MovingOntoANeighbourIsRefusedAndChangesNothing) {
  Owned fit, ctrl;
  fit5(fit.get());
  spline_test::cubic7(ctrl.get(), {1, 2, 1, 0.5, 1, 1, 1});
  for (SPLINE* s : {fit.get(), ctrl.get()}) {
    const std::vector<D_POINT> before = fit_of(s);
    const std::vector<double> knots = spline_test::knots_of(s);
    D_POINT onto = s->fit_points[1];
    // Point 1 of the control form has weight 2, so its position is taken through hpoint_to_point.
    if (s->flags & SPL_RATIONAL) hpoint_to_point(&s->ctrl[1], &onto, nullptr);  // the neighbour's position
    // A shift of 3e-8 makes the target differ from the neighbour as a number, so the refusal must
    // come from a tolerance and not from a test for equality.
    onto.x += 3e-8;
    EXPECT_EQ(spline_move_point(s, 2, &onto), 0);
    EXPECT_EQ(fit_of(s).size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_TRUE(near(s->fit_points[k], before[k], 0));
    EXPECT_EQ(spline_test::knots_of(s), knots);
    const D_POINT far = {100, 100, 100};
    EXPECT_EQ(spline_move_point(s, -1, &far), 0);
    // Valid indices run from 0 to count - 1, and the form decides which count applies. The target
    // is well away from the fit points, so here it is the index that gets refused.
    EXPECT_EQ(spline_move_point(s, (s->flags & SPL_RATIONAL) ? s->ctrl_count : s->fit_count, &far), 0);
  }
}

TEST_F(SplineEditTest, MovingTheFirstPointOfAClosedSplineMovesItsLast) {
  Owned fit, ctrl;
  closed5(fit.get());
  // Degree 2 with five points needs 5 + 2 + 1 = 8 knots. Three equal knots at each end make the
  // curve start and finish on its end control points, which is why the moved point can be looked
  // up at parameter 0.
  spline_test::make_ctrl(ctrl.get(), 2, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}},
                         {0, 0, 0, 0.3, 0.6, 1, 1, 1});
  ctrl->flags |= SPL_CLOSED;
  const D_POINT p = {-0.5, -0.5, 0.25};
  ASSERT_EQ(spline_move_point(fit.get(), 0, &p), 1);
  EXPECT_TRUE(near(fit->fit_points[5], p, 0));
  EXPECT_TRUE(near(point_at(fit.get(), 0), p, 1e-9));
  EXPECT_TRUE(near(point_at(fit.get(), 1), p, 1e-9));
  const D_POINT q = {0.5, 0.25, 0};
  // The fit form was moved at its first point; this one is moved at its last, so the coupling is
  // checked in both directions.
  ASSERT_EQ(spline_move_point(ctrl.get(), 4, &q), 1);
  D_POINT first;
  hpoint_to_point(&ctrl->ctrl[0], &first, nullptr);
  EXPECT_TRUE(near(first, q, 0));
  EXPECT_TRUE(near(point_at(ctrl.get(), 0), q, 1e-12));
}

TEST_F(SplineEditTest, DeletingFitPointsKeepsTangentsCountedAndOpensShortClosedSplines) {
  Owned s;
  fit5(s.get());
  const D_POINT t = {1, 1, 0};
  ASSERT_EQ(spline_set_tangent(s.get(), 4, &t), 1);
  ASSERT_EQ(spline_set_tangent(s.get(), 2, &t), 1);
  EXPECT_EQ(s->tangent_count, 2);
  // Point 4 takes its tangent with it, so the count drops from 2 to 1. The tangent at point 2
  // keeps its index because only points behind a deleted one shift.
  ASSERT_EQ(spline_delete_point(s.get(), 4), 1);
  EXPECT_EQ(s->fit_count, 4);
  EXPECT_EQ(s->tangent_count, 1);
  EXPECT_TRUE(near(point_at(s.get(), 1), {8, 2, 0}, 1e-9));
  ASSERT_EQ(spline_clear_tangent(s.get(), 2), 1);
  EXPECT_EQ(s->tangent_count, 0);
  // Clearing a tangent that is not set still succeeds.
  EXPECT_EQ(spline_clear_tangent(s.get(), 2), 1);

  // A closed cubic of four points (with the closing one): fewer than degree + 2.
  Owned c;
  // Four stored points are fewer than 3 + 2 = 5. Deleting point 1 leaves (0, 0, 0), (2, 3, 0), (0,
  // 0, 0); the closed flag goes and the repeated end with it, so two points remain.
  spline_test::make_fit(c.get(), 3, {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}, {0, 0, 0}}, SPL_CLOSED);
  ASSERT_EQ(spline_rebuild(c.get(), 1), 1);
  ASSERT_EQ(spline_delete_point(c.get(), 1), 1);
  EXPECT_FALSE(c->flags & SPL_CLOSED);
  ASSERT_EQ(c->fit_count, 2);
  EXPECT_TRUE(near(c->fit_points[0], {0, 0, 0}, 0));
  EXPECT_TRUE(near(c->fit_points[1], {2, 3, 0}, 0));

  // An interior point whose neighbours coincide: spline error 6, nothing changes.
  Owned v;
  // Points 1 and 3 are both (2, 0, 0); without point 2 between them they would become coincident
  // neighbours.
  spline_test::make_fit(v.get(), 2, {{0, 0, 0}, {2, 0, 0}, {4, 2, 0}, {2, 0, 0}, {0, 4, 0}});
  ASSERT_EQ(spline_rebuild(v.get(), 1), 1);
  EXPECT_EQ(spline_delete_point(v.get(), 2), 0);
  EXPECT_TRUE(shown(SPL_TXT_EDIT));
  EXPECT_EQ(v->fit_count, 5);
}

TEST_F(SplineEditTest, ClosingAndOpening) {
  // Ends already together: no point is added; apart: the first is repeated.
  Owned same, apart;
  spline_test::make_fit(same.get(), 3, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
  ASSERT_EQ(spline_rebuild(same.get(), 1), 1);
  fit5(apart.get());
  ASSERT_EQ(spline_close(same.get()), 1);
  EXPECT_EQ(same->fit_count, 5);
  ASSERT_EQ(spline_close(apart.get()), 1);
  EXPECT_EQ(apart->fit_count, 6);
  EXPECT_TRUE(near(apart->fit_points[5], {0, 0, 0}, 0));
  for (SPLINE* s : {same.get(), apart.get()}) {
    EXPECT_TRUE(s->flags & SPL_CLOSED);
    EXPECT_TRUE(near(point_at(s, 0), point_at(s, 1), 1e-9));
  }
  EXPECT_EQ(spline_close(apart.get()), 0);
  EXPECT_TRUE(shown(SPL_TXT_DEGREE));

  Owned two;
  spline_test::make_fit(two.get(), 3, {{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(spline_close(two.get()), 0);
  // Looks at the latest line only, where shown() would also accept an earlier one.
  EXPECT_EQ(lines().back(), std::string(txt_load(SPL_TXT_TOO_FEW_CTRL)));
  EXPECT_EQ(two->fit_count, 2);

  // Opening after point 2 of five distinct points: 3, 4, 0, 1, 2.
  Owned c;
  closed5(c.get());
  const std::vector<D_POINT> pts = fit_of(c.get());
  const D_POINT t = {0, 1, 0};
  ASSERT_EQ(spline_set_tangent(c.get(), 2, &t), 1);
  // The new start is the point after the given index: (2 + 1) % 5 = 3. The repeated closing point
  // is dropped, hence five points, and the tangent set above does not survive.
  ASSERT_EQ(spline_open(c.get(), 2), 1);
  ASSERT_EQ(c->fit_count, 5);
  const int order[5] = {3, 4, 0, 1, 2};
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(near(c->fit_points[k], pts[static_cast<std::size_t>(order[k])], 0)) << k;
  EXPECT_EQ(c->tangent_count, 0);
  EXPECT_FALSE(c->flags & SPL_CLOSED);
  EXPECT_EQ(spline_open(c.get(), 2), 0);

  // The control-point form closes by a bridge: the curve ends where it starts,
  // the old part kept.
  Owned k;
  spline_test::cubic7(k.get(), {1, 1.5, 1, 0.75, 1, 1, 1});
  const D_POINT start = point_at(k.get(), 0);
  ASSERT_EQ(spline_close(k.get()), 1);
  EXPECT_TRUE(k->flags & SPL_CLOSED);
  // How many control points the bridge needs is left open; only the relation between the counts is
  // required.
  EXPECT_EQ(k->knot_count, k->ctrl_count + k->degree + 1);
  EXPECT_TRUE(near(point_at(k.get(), 0), start, 1e-9));
  EXPECT_TRUE(near(point_at(k.get(), 1), start, 1e-9));
}

TEST_F(SplineEditTest, InsertedFitPointLiesOnTheCurveAsItWas) {
  Owned s, before;
  fit5(s.get());
  // An untouched twin, since the insertion changes s and the added point has to be compared with
  // the curve as it was.
  fit5(before.get());
  const D_POINT off = {3.5, 4.5, 2};  // beside the curve between fit points 1 and 2
  ASSERT_EQ(spline_insert_point(s.get(), 2, &off), 1);
  ASSERT_EQ(s->fit_count, 6);
  const D_POINT added = s->fit_points[2];
  EXPECT_FALSE(near(added, off, 0.1));
  // On the old curve: its nearest point there is itself.
  double best = 1e300;
  // A search by brute force, independent of curve_nearest_to_point. It can miss the true nearest
  // point by part of a step, so its limit is 1e-3; the call below tightens that to 1e-7.
  for (int i = 0; i <= 20000; ++i) {
    const D_POINT c = point_at(before.get(), i / 20000.0);
    best = std::min(best, vec3_distance(&c, &added));
  }
  EXPECT_LT(best, 1e-3);
  double t = 0.4, d = -1;
  ASSERT_EQ(curve_nearest_to_point(before.get(), &added, &t, &d), 1);
  EXPECT_LT(d, 1e-7);
  // A new point goes between index - 1 and index, so with six points only 1 to 5 are accepted; 0
  // and 6 have a neighbour on one side only.
  EXPECT_EQ(spline_insert_point(s.get(), 0, &off), 0);
  EXPECT_EQ(spline_insert_point(s.get(), 6, &off), 0);
}

TEST_F(SplineEditTest, TwoReversalsRestoreKnotsAndParameters) {
  Owned s;
  spline_test::cubic7(s.get(), {1, 2, 1, 0.5, 1, 1, 1});
  const std::vector<double> knots = spline_test::knots_of(s.get());
  const std::vector<double> params(s->params, s->params + s->ctrl_count);
  Owned once;
  spline_test::cubic7(once.get(), {1, 2, 1, 0.5, 1, 1, 1});
  ASSERT_EQ(spline_reverse(once.get()), 1);
  // The reversed curve at t must be the original at 1 - t.
  for (int i = 0; i <= 50; ++i) EXPECT_TRUE(near(point_at(once.get(), i / 50.0), point_at(s.get(), 1 - i / 50.0), 1e-12));
  ASSERT_EQ(spline_reverse(s.get()), 1);
  ASSERT_EQ(spline_reverse(s.get()), 1);
  EXPECT_EQ(spline_test::knots_of(s.get()), knots);  // quarters: exact
  for (int i = 0; i < s->ctrl_count; ++i) EXPECT_DOUBLE_EQ(s->params[i], params[static_cast<std::size_t>(i)]);
  // A fit spline's tangents follow their points.
  Owned f, g;
  fit5(f.get());
  const D_POINT t = {0, 3, 0};
  ASSERT_EQ(spline_set_tangent(f.get(), 1, &t), 1);
  ASSERT_EQ(spline_reverse(f.get()), 1);
  // With five points, index 1 becomes 4 - 1 = 3, and the vector changes sign because the curve is
  // now run through the other way.
  EXPECT_EQ(f->tangents[3].given, 1);
  EXPECT_TRUE(near(f->tangents[3].v, {0, -3, 0}, 0));
  ASSERT_EQ(spline_rebuild(f.get(), 1), 1);
  fit5(g.get());
  // g gets no explicit rebuild after this, so the comparison also relies on spline_set_tangent
  // bringing the curve up to date.
  ASSERT_EQ(spline_set_tangent(g.get(), 1, &t), 1);
  for (int i = 0; i <= 20; ++i) EXPECT_TRUE(near(point_at(f.get(), i / 20.0), point_at(g.get(), 1 - i / 20.0), 1e-9));
}

TEST_F(SplineEditTest, DegreeChanges) {
  Owned s;
  spline_test::cubic7(s.get());
  EXPECT_EQ(spline_set_degree(s.get(), 0), 0);
  EXPECT_EQ(spline_set_degree(s.get(), 3), 1);
  EXPECT_EQ(spline_set_degree(s.get(), 10), 0);
  EXPECT_TRUE(shown(SPL_TXT_EDIT));
  EXPECT_EQ(s->degree, 3);
  ASSERT_EQ(spline_set_degree(s.get(), 2), 1);
  EXPECT_EQ(s->degree, 2);
  EXPECT_EQ(s->knot_count, s->ctrl_count + 3);
  Owned f;
  fit5(f.get());
  // Degree 4 is the highest that five points can carry, as a curve needs degree + 1 of them.
  ASSERT_EQ(spline_set_degree(f.get(), 4), 1);
  EXPECT_EQ(f->degree, 4);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(point_at(f.get(), f->params[i]), f->fit_points[i], 1e-9));
}

TEST_F(SplineEditTest, DroppingAndDeletingControlPoints) {
  Owned s;
  spline_test::cubic7(s.get());
  ASSERT_EQ(spline_drop_end_point(s.get(), 1), 1);
  EXPECT_EQ(s->ctrl_count, 6);
  EXPECT_EQ(s->knot_count, 10);
  // After the drop the knots must still run from 0 to 1.
  EXPECT_EQ(s->knots[0], 0);
  EXPECT_EQ(s->knots[9], 1);
  // Taken after the first drop, because dropping the start must leave this end in place.
  const D_POINT end = point_at(s.get(), 1);
  ASSERT_EQ(spline_drop_end_point(s.get(), 0), 1);
  EXPECT_EQ(s->ctrl_count, 5);
  EXPECT_TRUE(near(point_at(s.get(), 1), end, 1e-9));
  EXPECT_TRUE(near(point_at(s.get(), 0), {1, 2, 0}, 1e-9));
  ASSERT_EQ(spline_delete_point(s.get(), 2), 1);
  EXPECT_EQ(s->ctrl_count, 4);
  EXPECT_EQ(s->knot_count, 8);
  // Four control points are the fewest a cubic can have, yet removing one more is accepted.
  ASSERT_EQ(spline_remove_point(s.get(), 0), 1);
  EXPECT_EQ(s->ctrl_count, 3);
}

// One span (degree + 1 points): dropping an end leaves the curve of the
// points that stay, one degree lower, in both forms; the knots of a single
// span have nothing to fold onto.
TEST_F(SplineEditTest, DroppingAnEndOfOneSpanKeepsACurve) {
  for (int which : {0, 1}) {
    Owned c, f;
    spline_test::make_ctrl(c.get(), 3, {{0, 0, 0}, {3, 1, 0}, {6, -1, 0}, {9, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    ASSERT_EQ(spline_drop_end_point(c.get(), which), 1) << which;
    EXPECT_EQ(c->ctrl_count, 3);
    // Six knots for three points mean degree 2: 3 + 2 + 1 = 6.
    EXPECT_EQ(c->knot_count, 6);
    EXPECT_TRUE(near(point_at(c.get(), 0), which ? D_POINT{0, 0, 0} : D_POINT{3, 1, 0}, 1e-9)) << which;
    EXPECT_TRUE(near(point_at(c.get(), 1), which ? D_POINT{6, -1, 0} : D_POINT{9, 0, 0}, 1e-9)) << which;
    spline_test::make_fit(f.get(), 3, {{0, 0, 0}, {3, 1, 0}, {6, -1, 0}, {9, 0, 0}});
    ASSERT_EQ(spline_rebuild(f.get(), 1), 1);
    ASSERT_EQ(spline_drop_end_point(f.get(), which), 1) << which;
    ASSERT_EQ(f->fit_count, 3);
    EXPECT_TRUE(near(f->fit_points[0], which ? D_POINT{0, 0, 0} : D_POINT{3, 1, 0}, 0)) << which;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(point_at(f.get(), f->params[i]), f->fit_points[i], 1e-9)) << i;
  }
}

// A point given past an end has that end as its nearest curve point: as a
// new fit point it would coincide with its neighbour, so it is refused.
TEST_F(SplineEditTest, AnInsertedFitPointOnItsNeighbourIsRefused) {
  Owned s;
  fit5(s.get());
  const std::vector<D_POINT> before = fit_of(s.get());
  const D_POINT past_start = {-3, -1, 0};
  EXPECT_EQ(spline_insert_point(s.get(), 1, &past_start), 0);
  EXPECT_EQ(fit_of(s.get()).size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(near(s->fit_points[i], before[i], 0)) << i;
}

// Our curve against the oracle's at 1,000 parameters (theirs at map(t)).
template <typename Map>
::testing::AssertionResult agrees(const SPLINE* ours, const Handle(Geom_BSplineCurve) & theirs, Map map) {
  // Dividing by 999 puts the first and last samples exactly on 0 and 1. The first deviation ends
  // the comparison and is reported with its parameter.
  for (int i = 0; i < 1000; ++i) {
    const double t = i / 999.0;
    const D_POINT a = spline_test::at(ours, t);
    const D_POINT b = occt_spline::value(theirs, map(t));
    if (!near(a, b, 1e-9)) return ::testing::AssertionFailure() << "t = " << t << ": " << a << " vs " << b;
  }
  return ::testing::AssertionSuccess();
}

// A seeded rational cubic of 9 control points.
void seeded(SPLINE* s, std::mt19937* rng) {
  // Weights between 0.5 and 2 stay positive, so the denominator of the rational curve cannot
  // become zero.
  std::uniform_real_distribution<double> c(-10, 10), w(0.5, 2);
  std::vector<D_POINT> pts;
  std::vector<double> wts;
  for (int i = 0; i < 9; ++i) {
    // Initialisers in braces are evaluated from left to right, so the order of the draws is fixed.
    pts.push_back({i * 3.0 + c(*rng) * 0.2, c(*rng), c(*rng)});
    wts.push_back(w(*rng));
  }
  spline_test::make_ctrl(s, 3, pts, {0, 0, 0, 0, 0.15, 0.3, 0.5, 0.65, 0.8, 1, 1, 1, 1}, wts);
}

TEST_F(SplineEditTest, EditsAgreeWithTheOracle) {
  // One generator serves all rounds, so each gets a different curve while the whole run stays
  // repeatable.
  std::mt19937 rng(104);
  const auto same = [](double t) { return t; };
  // The try block is the loop body: an exception from Open CASCADE fails its own round and the
  // next one still runs. Within a round the edits build on each other, so their order matters.
  for (int round = 0; round < 10; ++round) try {
    Owned s;
    seeded(s.get(), &rng);
    Handle(Geom_BSplineCurve) c = occt_spline::curve3d(s.get());
    // A moved control point and a new weight.
    const D_POINT p = {5, 7, -3};
    ASSERT_EQ(spline_move_point(s.get(), 4, &p), 1);
    // Poles count from 1 there, so our point 4 is pole 5; the weight below shifts from 6 to 7
    // likewise.
    c->SetPole(5, gp_Pnt(p.x, p.y, p.z));
    EXPECT_TRUE(agrees(s.get(), c, same)) << "move, round " << round;
    ASSERT_EQ(spline_set_weight(s.get(), 6, 1.7), 1);
    c->SetWeight(7, 1.7);
    EXPECT_TRUE(agrees(s.get(), c, same)) << "weight, round " << round;
    // Knots: at a point's parameter up to the degree, and where a point is inserted.
    const double u = s->params[3];
    ASSERT_EQ(spline_knot_at_point(s.get(), 3), 1);
    c->InsertKnot(u, 3);
    EXPECT_TRUE(agrees(s.get(), c, same)) << "knot, round " << round;
    EXPECT_EQ(s->ctrl_count, c->NbPoles());
    const D_POINT q = {4, 0, 0};
    // The other curve gets no matching call: inserting a control point must leave the shape alone,
    // so the two still have to agree.
    ASSERT_EQ(spline_insert_point(s.get(), 7, &q), 1);
    EXPECT_TRUE(agrees(s.get(), c, same)) << "insert, round " << round;
    // Degree raising and reversal.
    ASSERT_EQ(spline_set_degree(s.get(), 5), 1);
    c->IncreaseDegree(5);
    EXPECT_TRUE(agrees(s.get(), c, same)) << "degree, round " << round;
    ASSERT_EQ(spline_reverse(s.get()), 1);
    c->Reverse();
    EXPECT_TRUE(agrees(s.get(), c, same)) << "reverse, round " << round;
    // What changes the shape: the record stays a sound curve of its arrays.
    ASSERT_EQ(spline_delete_point(s.get(), 5), 1);
    // From here on the shape changes, so the comparison curve is built afresh from the record.
    // Agreement shows that the arrays are consistent and evaluated correctly, not that the edit
    // produced one particular shape.
    EXPECT_TRUE(agrees(s.get(), occt_spline::curve3d(s.get()), same)) << "delete, round " << round;
    ASSERT_EQ(spline_remove_point(s.get(), 4), 1);
    EXPECT_TRUE(agrees(s.get(), occt_spline::curve3d(s.get()), same)) << "remove, round " << round;
    ASSERT_EQ(spline_close(s.get()), 1);
    EXPECT_TRUE(agrees(s.get(), occt_spline::curve3d(s.get()), same)) << "close, round " << round;
  } catch (const Standard_Failure& e) {
    ADD_FAILURE() << e.GetMessageString() << " round " << round;
  }
}

}  // namespace
