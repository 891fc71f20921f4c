/*
 * Converts arcs, circles and paths with curve_to_spline_object and compares the splines with the
 * exact curves. The convert helper makes the spline object, lists it for destruction and loads its
 * data into a SPLINE record, which the tests sample with point_at over the parameters 0 to 1. Arcs
 * and circles are also checked for control point counts, paths for the joining and turning of
 * their members. The last test takes Open CASCADE as an independent oracle and compares point
 * sets, so the two curves need not share a parametrisation.
 */
#include "geom/model/curve_to_spline.h"

#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/curves/spline_edit.h"
#include "geom/model/curve_ends.h"
#include "geom/tests/curves/occt_spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using spline_test::Owned;
using spline_test::point_at;

class CurveToSplineTest : public model_test::ModelTest {
 protected:
  void TearDown() override {
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    owned_.clear();
    ModelTest::TearDown();
  }
  ENT_HEADER* own(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }
  // The arc about z through centre c of radius r from angle a0 over sweep s.
  static ENT_HEADER* arc(D_POINT c, double r, double a0, double s) {
    ENT_HEADER* e = obj_alloc(OT_ARC);
    auto* d = ent_data_as<ARC_DATA>(e);
    d->radius = r;
    d->normal = {0, 0, 1};
    d->centre = c;
    // Both ends are worked out from the angles stored below, so the fields agree; a negative sweep
    // runs clockwise seen from +z. The arc is returned unlisted: the caller passes it to own or
    // adds it to a path.
    d->start = {c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z};
    d->end = {c.x + r * std::cos(a0 + s), c.y + r * std::sin(a0 + s), c.z};
    d->start_angle = a0;
    d->sweep = s;
    return e;
  }
  static ENT_HEADER* circle(D_POINT c, double r, D_POINT normal = {0, 0, 1}) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, normal, c};
    return e;
  }
  // Converts and loads the result into a record.
  void convert(ENT_HEADER* source, SPLINE* out, std::int16_t* kind = nullptr) {
    ENT_HEADER* made = nullptr;
    // A failed ASSERT returns from this helper only; the calling test goes on with a record that
    // may not have been loaded.
    ASSERT_EQ(curve_to_spline_object(source, &made), 1);
    ASSERT_NE(made, nullptr);
    own(made);
    EXPECT_EQ(made->colour, source->colour);
    if (kind) *kind = ent_data_as<SPLINE_DATA>(made)->kind;
    ASSERT_EQ(spline_from_object_data(ent_data_as<SPLINE_DATA>(made), out), 1);
    EXPECT_TRUE(out->flags & SPL_RATIONAL);
  }

 private:
  std::vector<ENT_HEADER*> owned_;
};

TEST_F(CurveToSplineTest, ArcPiecesFollowTheSweep) {
  // Each piece spans at most a quarter turn, give or take a small slack, and n joined quadratic
  // pieces need 2n + 1 control points. A quarter turn plus 0.01 takes two pieces and 5 points,
  // three quarters plus 0.01 four pieces and 9, while an excess of 5e-7 still fits one piece. The
  // sign of the sweep does not change the count.
  struct Case {
    double sweep;
    int points;
  } cases[] = {{GEO_HALF_PI, 3},        {GEO_HALF_PI + 5e-7, 3}, {GEO_HALF_PI + 0.01, 5}, {-GEO_HALF_PI - 0.01, 5},
               {GEO_PI, 5},             {GEO_PI + 0.01, 7},      {1.5 * GEO_PI + 0.01, 9}, {0.3, 3}};
  for (const Case& c : cases) {
    ENT_HEADER* a = own(arc({1, 2, 3}, 2.5, 0.7, c.sweep));
    a->colour = 5;
    Owned s;
    convert(a, s.get());
    EXPECT_EQ(s->ctrl_count, c.points) << c.sweep;
    EXPECT_EQ(s->degree, 2);
    const auto* d = ent_data_as<ARC_DATA>(a);
    EXPECT_TRUE(near(point_at(s.get(), 0), d->start, 1e-9)) << c.sweep;
    EXPECT_TRUE(near(point_at(s.get(), 1), d->end, 1e-9)) << c.sweep;
    for (int i = 0; i <= 40; ++i) {
      const D_POINT p = point_at(s.get(), i / 40.0);
      // A rational quadratic can follow a circle exactly, so the tight tolerance holds between the
      // ends too.
      EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 2.5, 1e-9);
      EXPECT_NEAR(p.z, 3, 1e-12);
    }
  }
}

TEST_F(CurveToSplineTest, FullTurnArcAndCircle) {
  Owned full;
  convert(own(arc({0, 0, 0}, 1, 0, GEO_TWO_PI)), full.get());
  EXPECT_EQ(full->ctrl_count, 9);
  EXPECT_EQ(spline_test::knots_of(full.get()), (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}));
  Owned c;
  std::int16_t kind = 0;
  convert(own(circle({2, 0, 1}, 3, {0, 1, 1})), c.get(), &kind);
  EXPECT_EQ(c->ctrl_count, 7);
  EXPECT_TRUE(kind & SPL_DATA_CLOSED);
  EXPECT_TRUE(c->flags & SPL_CLOSED);
  EXPECT_TRUE(near(point_at(c.get(), 0), point_at(c.get(), 1), 1e-12));
  // Ten knots for 7 points of degree 2 (7 + 2 + 1), where the full-turn arc above has twelve for
  // 9. The circle has single knots at 0.25 and 0.75, the arc double ones.
  EXPECT_EQ(spline_test::knots_of(c.get()), (std::vector<double>{0, 0, 0, 0.25, 0.5, 0.5, 0.75, 1, 1, 1}));
  for (int i = 0; i <= 40; ++i) {
    const D_POINT p = point_at(c.get(), i / 40.0);
    EXPECT_NEAR(std::sqrt((p.x - 2) * (p.x - 2) + p.y * p.y + (p.z - 1) * (p.z - 1)), 3, 1e-9);
    EXPECT_NEAR(p.y + p.z - 1, 0, 1e-9);  // in the plane through the centre across the normal
  }
}

TEST_F(CurveToSplineTest, ChainsJoinInWalkOrderAndReversedElementsTurn) {
  // A line from (-2, 0) to (1, 0) then a half turn from (1, 0) round to (-1, 0).
  ENT_HEADER* p = own(composite(OT_PATH));
  add(p, line({-2, 0, 0}, {1, 0, 0}));
  add(p, arc({0, 0, 0}, 1, 0, GEO_PI));
  Owned s;
  convert(p, s.get());
  EXPECT_EQ(s->knots[0], 0);
  EXPECT_EQ(s->knots[s->knot_count - 1], 1);
  EXPECT_TRUE(near(point_at(s.get(), 0), {-2, 0, 0}, 1e-9));
  EXPECT_TRUE(near(point_at(s.get(), 1), {-1, 0, 0}, 1e-9));
  // The same with the line drawn the other way and marked reversed in the path.
  ENT_HEADER* q = own(composite(OT_PATH));
  ENT_HEADER* back = add(q, line({1, 0, 0}, {-2, 0, 0}));
  curve_toggle_reversed(back);
  add(q, arc({0, 0, 0}, 1, 0, GEO_PI));
  Owned r;
  convert(q, r.get());
  // Compared at equal parameters, so the turned line has to match in parametrisation as well as in
  // shape.
  for (int i = 0; i <= 20; ++i) EXPECT_TRUE(near(point_at(r.get(), i / 20.0), point_at(s.get(), i / 20.0), 1e-9));
  // A circle after the first piece is passed over; nothing convertible fails.
  ENT_HEADER* g = own(composite(OT_PATH));
  add(g, line({0, 0, 0}, {1, 0, 0}));
  add(g, circle({5, 5, 0}, 1));
  Owned only;
  convert(g, only.get());
  EXPECT_TRUE(near(point_at(only.get(), 1), {1, 0, 0}, 1e-9));
  ENT_HEADER* empty = own(composite(OT_GROUP));
  // A non-null start value shows that a failed conversion writes null; it must never be followed
  // or passed to own.
  ENT_HEADER* made = reinterpret_cast<ENT_HEADER*>(1);
  EXPECT_EQ(curve_to_spline_object(empty, &made), 0);
  EXPECT_EQ(made, nullptr);
}

// Every sample of one curve within tol of the other.
::testing::AssertionResult covers(const SPLINE* ours, const Handle(Geom_Curve) & theirs, double tol) {
  const double f = theirs->FirstParameter(), l = theirs->LastParameter();
  const Handle(Geom_BSplineCurve) mine = occt_spline::curve3d(ours);
  for (int i = 0; i <= 200; ++i) {
    const D_POINT p = point_at(ours, i / 200.0);
    GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p.x, p.y, p.z), theirs);
    // Projection finds only the feet of perpendiculars, and a point near the end of an open curve
    // may have none. The huge value stands in then, and the distances to both ends are taken into
    // account below.
    double d = proj.NbPoints() > 0 ? proj.LowerDistance() : 1e300;
    for (double e : {f, l}) d = std::min(d, theirs->Value(e).Distance(gp_Pnt(p.x, p.y, p.z)));
    if (d > tol) return ::testing::AssertionFailure() << "ours at " << i / 200.0 << " is " << d << " off";
    // Theirs onto ours: projected onto our curve handed to the oracle.
    const gp_Pnt q = theirs->Value(f + (l - f) * i / 200.0);
    // Without this way back, a spline that covered only part of the oracle's curve would pass.
    GeomAPI_ProjectPointOnCurve back(q, mine);
    double e = back.NbPoints() > 0 ? back.LowerDistance() : 1e300;
    for (double t : {0.0, 1.0}) {
      const D_POINT c = point_at(ours, t);
      e = std::min(e, q.Distance(gp_Pnt(c.x, c.y, c.z)));
    }
    if (e > tol) return ::testing::AssertionFailure() << "theirs at " << i << " is " << e << " off";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(CurveToSplineTest, SamePointSetsAsTheOracle) {
  // With its x direction along +x, the oracle's circle has the angle about z as its parameter, so
  // trimming from 0.25 to 0.25 + sweep cuts out the same arc as ours.
  const gp_Ax2 axis(gp_Pnt(1, -2, 0.5), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
  const Handle(Geom_Circle) circ = new Geom_Circle(axis, 4);
  for (double sweep : {0.4, GEO_HALF_PI, 2.0, GEO_PI + 0.3, 5.5, GEO_TWO_PI}) {
    Owned s;
    convert(own(arc({1, -2, 0.5}, 4, 0.25, sweep)), s.get());
    const Handle(Geom_Curve) theirs =
        GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(circ, 0.25, 0.25 + sweep));
    EXPECT_TRUE(covers(s.get(), theirs, 1e-9)) << sweep;
  }
  Owned c;
  convert(own(circle({1, -2, 0.5}, 4)), c.get());
  EXPECT_TRUE(covers(c.get(), GeomConvert::CurveToBSplineCurve(circ), 1e-9));
}

}  // namespace
