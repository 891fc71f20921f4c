/*
 * Follows surfaces between their working form, their stored definition, their sampled grid and the
 * finished body. Nets are built by hand in a builder, sampled, stored as a definition and loaded
 * again, or edited through a replaceable dialogue hook. The later tests go from curves to splines,
 * from splines to records of one degree, and from those to a ruled net and a body. The
 * construction frame and the dialogue hook are global, so they are reset after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/spline_restructure.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/surface/surf_record.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class SurfRecordTest : public surf_test::SurfTest {
 protected:
  // One test shifts the global construction frame; resetting it here also covers a test that stops
  // early.
  void TearDown() override {
    mat4_identity(&surf_state.construction_frame);
    SurfTest::TearDown();
  }
  // A builder of degrees du x dv over the points (rows of equal length),
  // parameters and clamped knots uniform on 0..1.
  static void net(const std::vector<std::vector<D_POINT>>& rows, int du, int dv, SURF_BUILDER* w) {
    // The builder must not hold anything yet, since its arrays are allocated here. The caller
    // releases it with surf_work_free.
    ASSERT_TRUE(surf_work_alloc(1, du, dv, SURF_NET, w));
    const int nv = static_cast<int>(rows.size()), nu = static_cast<int>(rows[0].size());
    for (const auto& row : rows)
      for (const D_POINT& p : row) {
        HPOINT h;
        hpoint_from_point(&h, &p, 1);
        barr_append(&w->ctrl, &h);
      }
    const auto knots = [](int n, int d, double* k, double* params) {
      // The first d + 1 knots are 0 and the last d + 1 are 1, with the rest evenly between: n = 4
      // and d = 2 give 0 0 0 0.5 1 1 1. Clamping makes the surface reach its corner points.
      for (int i = 0; i < n + d + 1; ++i) k[i] = i <= d ? 0 : i >= n ? 1 : double(i - d) / (n - d);
      // Needs at least two points in each direction, as it divides by n - 1.
      for (int i = 0; i < n; ++i) params[i] = double(i) / (n - 1);
    };
    knots(nu, du, w->u_knots, w->u_params);
    knots(nv, dv, w->v_knots, w->v_params);
    // Points, knots and parameters were written directly, so each count is set by hand to match
    // them.
    w->nu = static_cast<std::int16_t>(nu);
    w->nv = static_cast<std::int16_t>(nv);
    w->u_knot_count = static_cast<std::int16_t>(nu + du + 1);
    w->v_knot_count = static_cast<std::int16_t>(nv + dv + 1);
  }
  // A Spline object in the control-point form on uniform clamped knots.
  static ENT_HEADER* ctrl_spline(const std::vector<D_POINT>& pts, int degree) {
    const int n = static_cast<int>(pts.size());
    SPLINE sp;
    // The spline is declared rational although the weights are all 1, because the control points
    // are stored in weighted form.
    EXPECT_EQ(spline_init(degree, SPL_RATIONAL, &sp, n + 2), 1);
    for (int i = 0; i < n; ++i) hpoint_from_point(&sp.ctrl[i], &pts[static_cast<std::size_t>(i)], 1);
    for (int i = 0; i < n + degree + 1; ++i) sp.knots[i] = i <= degree ? 0 : i >= n ? 1 : double(i - degree) / (n - degree);
    for (int i = 0; i < n; ++i) sp.params[i] = double(i) / (n - 1);
    // As with the net, the counts must agree with what was written, knots being points plus degree
    // plus one, before the spline is turned into object data.
    sp.ctrl_count = static_cast<std::int16_t>(n);
    sp.knot_count = static_cast<std::int16_t>(n + degree + 1);
    ENT_HEADER* e = obj_alloc(OT_SPLINE);
    EXPECT_EQ(spline_to_object_data(&sp, ent_data_as<SPLINE_DATA>(e)), 1);
    spline_free(&sp);
    return e;
  }
};

TEST_F(SurfRecordTest, BilinearNetSamplesOnItsParameterLines) {
  SURF_BUILDER w;
  net({{{0, 0, 0}, {4, 0, 0}}, {{0, 4, 1}, {4, 4, 1}}}, 1, 1, &w);
  ASSERT_TRUE(surf_eval_grid(&w));
  // One point for each pair of parameters, 2 x 2. At degree 1 the surface passes through its
  // control points, so the last one is the corner (4, 4, 1).
  ASSERT_EQ(w.grid.count, 4);
  EXPECT_TRUE(geo_test::near(*static_cast<D_POINT*>(barr_at(&w.grid, 3)), D_POINT{4, 4, 1}));
  SURF_GRID grid{};
  ASSERT_TRUE(surf_grid_init(&grid, 2));
  ASSERT_TRUE(surf_tessellate(&w, &grid));
  ASSERT_EQ(grid.rows, 5);
  ASSERT_EQ(grid.cols, 5);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const GRID_PT* g = surf_grid_at(&grid, i, j);
      // The net's parameter lines are the outer rows and columns here. Points on columns 0 and 4
      // carry the mark for the downward edge, points on rows 0 and 4 the one for the edge to the
      // right, corners both, and inner points none.
      const int expect = (j == 0 || j == 4 ? GRID_DOWN_FLAG2 : 0) | (i == 0 || i == 4 ? GRID_RIGHT_FLAG2 : 0);
      EXPECT_EQ(g->flags, expect) << i << "," << j;
      // The side of 4 is cut into four steps of 1, and the rise of 1 into steps of 0.25: row 2,
      // column 3 lies at (3, 2, 0.5).
      EXPECT_TRUE(geo_test::near(g->p, D_POINT{j * 1.0, i * 1.0, i * 0.25})) << i << "," << j;
    }
  // Plain rows of a range: the net's own points for degree 1.
  std::vector<std::vector<D_POINT>> rows;
  const int all[4] = {0, 1, 0, 1};
  ASSERT_TRUE(surf_sample_rows(&w, &rows, 3, 3, all));
  // Three by three was asked for, but a direction of degree 1 is straight between its own points,
  // so only those two rows come back.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(geo_test::near(rows[1][0], D_POINT{0, 4, 1}));
  const int outside[4] = {0, 2, 0, 1};
  EXPECT_EQ(surf_tessellate_range(&w, &grid, 3, 3, 0, 2, 0, 1), 0);
  EXPECT_EQ(surf_sample_rows(&w, &rows, 3, 3, outside), 0);
  surf_grid_free(&grid);
  surf_work_free(&w);
}

TEST_F(SurfRecordTest, DefinitionReadsBackIntoABuilder) {
  // A dome-like net of degrees 2 x 2 whose first row shrinks to its apex,
  // made in a moved construction frame.
  const D_POINT shift{10, 0, 0};
  mat4_identity(&surf_state.construction_frame);
  // Storing and loading both happen under this shifted frame, so whatever the first does with the
  // frame the second must undo for the points to agree below.
  mat4_translate(&surf_state.construction_frame, &shift);
  SURF_BUILDER w;
  net({{{0, 0, 5}, {0, 0, 5}, {0, 0, 5}},
       {{-2, 0, 4}, {0, 2, 4}, {2, 0, 4}},
       {{-4, 0, 0}, {0, 4, 0}, {4, 0, 0}}},
      2, 2, &w);
  HPOINT heavy;
  const D_POINT mid{0, 2, 4};
  hpoint_from_point(&heavy, &mid, 0.5);
  // Index 4 is row 1, column 1 of the 3 x 3 net. Its place stays and its weight drops to 0.5, so a
  // weight lost on the way would show in the samples.
  barr_set(&w.ctrl, 4, &heavy);
  w.reserved = 7;
  // Set only as a mark that has to survive the trip; the points themselves do not close in that
  // direction.
  w.flags |= SURF_CLOSED_SECOND;
  SURF_DEF def;
  ASSERT_TRUE(surf_work_to_record(&w, &def));
  EXPECT_EQ(def.flags, SURF_DEF_OWN | SURF_DEF_NET | SURF_DEF_CLOSED_SECOND);

  SURF_BUILDER back;
  ASSERT_TRUE(surf_record_load(&def, &back));
  // The net was set up without marking a pole; it shows in the three first-row points that
  // coincide at the apex.
  EXPECT_EQ(back.flags2, SURF_POLE_FIRST_ROW);
  EXPECT_EQ(back.flags & (SURF_CLOSED_SECOND | SURF_CLOSED_FIRST), SURF_CLOSED_SECOND);
  EXPECT_EQ(back.reserved, 7);
  // Loading also evaluates the surface at its parameters, 3 x 3 of them, without a separate call.
  ASSERT_EQ(back.grid.count, 9);
  // Parameters between the net's own lines are included, so equal control points with wrong knots
  // would not pass.
  for (double u : {0.0, 0.3, 1.0})
    for (double v : {0.0, 0.5, 0.8}) {
      D_POINT a, b;
      ASSERT_TRUE(surf_point(&w, u, v, &a));
      ASSERT_TRUE(surf_point(&back, u, v, &b));
      EXPECT_TRUE(geo_test::near(a, b)) << u << "," << v;
    }
  // A builder that already holds a net is refused, and so is a definition of other degrees.
  EXPECT_EQ(surf_record_to_work(&def, &back), 0);
  SURF_BUILDER other;
  // Degrees 3 x 2 against the definition's 2 x 2: the builder is empty, so the degrees alone cause
  // the refusal.
  ASSERT_TRUE(surf_work_alloc(1, 3, 2, SURF_NET, &other));
  EXPECT_EQ(surf_record_to_work(&def, &other), 0);
  surf_work_free(&other);
  surf_work_free(&back);
  surf_record_free(&def);
  surf_work_free(&w);
}

TEST_F(SurfRecordTest, EditingRunsTheDialogueOnTheNetAndRebuildsTheBody) {
  // A bilinear 2 x 2 sheet's definition; foreign marks one another program made.
  const auto make = [](SURF_DEF* def, bool foreign) {
    SURF_BUILDER w;
    net({{{0, 0, 0}, {4, 0, 0}}, {{0, 4, 0}, {4, 4, 0}}}, 1, 1, &w);
    ASSERT_TRUE(surf_work_to_record(&w, def));
    if (foreign) def->flags &= static_cast<std::uint16_t>(~SURF_DEF_OWN);
    surf_work_free(&w);
  };
  // Static because the dialogue below is a lambda without captures, which can reach no ordinary
  // local variable.
  static int kinds = 0;
  SURF_DEF def;
  ENT_HEADER* body = nullptr;
  make(&def, false);
  // Relies on the hook being unset at this point, which is why the test clears it again at the
  // end.
  EXPECT_EQ(surf_edit(&def, &body), 0);  // no dialogue: nothing to edit with
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(def.points, nullptr);  // the definition's arrays are freed either way

  surf_edit_seams.dialogue = [](SURF_BUILDER* w) {
    kinds = w->flags & 0x000C;
    return 2;
  };
  for (const bool foreign : {false, true}) {
    make(&def, foreign);
    // The dialogue's answer of 2 is passed through, and no body is made for it.
    EXPECT_EQ(surf_edit(&def, &body), 2);
    EXPECT_EQ(body, nullptr);
    // The kind of surface the dialogue sees depends on who made the definition: the program's own
    // is offered as a net, a foreign one under the other kind bit.
    EXPECT_EQ(kinds, foreign ? 0x0008 : SURF_NET);
  }

  // A dialogue that lifts a corner: the body and its kept definition follow.
  surf_edit_seams.dialogue = [](SURF_BUILDER* w) {
    // Checks from inside that the dialogue gets the 2 x 2 net with its points already evaluated.
    // If not, it answers 0 and the assertion on 3 fails outside.
    if (w->nu != 2 || w->nv != 2 || w->grid.count != 4) return 0;
    HPOINT h;
    const D_POINT lifted{4, 4, 3};
    hpoint_from_point(&h, &lifted, 1);
    // Index 3 is the last point of the 2 x 2 net, the corner (4, 4).
    barr_set(&w->ctrl, 3, &h);
    return 3;
  };
  make(&def, false);
  ASSERT_EQ(surf_edit(&def, &body), 3);
  ASSERT_NE(body, nullptr);
  // After an answer of 3 the definition is filled again from the edited net, so this time the
  // caller has to free it.
  EXPECT_TRUE(geo_test::near(def.points[3], D_POINT{4, 4, 3}));
  SURF_DEF kept;
  // The result may be a single body or a group of them; in a group the definition is read from the
  // first member.
  ASSERT_TRUE(surf_body_definition(body->type == OT_BREP ? body : ent_data_as<COMPOSITE_DATA>(body)->members.first,
                                   &kept));
  EXPECT_TRUE(geo_test::near(kept.points[3], D_POINT{4, 4, 3}));
  EXPECT_TRUE(geo_test::near(kept.points[0], D_POINT{0, 0, 0}));
  surf_record_free(&kept);
  surf_record_free(&def);
  obj_destroy(body, nullptr);
  // The hook is global; left in place, it would answer for any later edit.
  surf_edit_seams = {};
}

TEST_F(SurfRecordTest, RuledNetJoinsTwoCurvesOfRaisedDegree) {
  ENT_HEADER* lower = ctrl_spline({{0, 0, 0}, {5, 3, 0}, {10, 0, 0}}, 2);
  ENT_HEADER* upper = ctrl_spline({{0, 0, 8}, {10, 0, 8}}, 1);
  ENT_HEADER* const curves[2] = {lower, upper};
  BARR records{};
  ASSERT_TRUE(splines_to_records(curves, 2, 2, &records));
  ASSERT_EQ(records.count, 2);
  // The upper curve is a line of degree 1 and was raised to the degree asked for, so that both
  // records can share one net.
  EXPECT_EQ(static_cast<SPLINE*>(barr_at(&records, 1))->degree, 2);
  // Equal degrees are not enough: the curves must also agree in knots and point count before their
  // points can form the rows of one net.
  ASSERT_TRUE(splines_make_compatible(&records));
  SURF_BUILDER w;
  ASSERT_TRUE(surf_work_alloc(1, 2, 1, SURF_NET, &w));
  ASSERT_TRUE(ruled_net(&w, &records, 0));
  EXPECT_EQ(w.flags & SURF_RULED, SURF_RULED);
  // One row of control points for each curve, joined by straight rulings of degree 1.
  EXPECT_EQ(w.nv, 2);
  for (double u : {0.0, 0.5, 1.0}) {
    D_POINT s0, s1, c0, c1, mid;
    ASSERT_TRUE(surf_point(&w, u, 0, &s0));
    ASSERT_TRUE(surf_point(&w, u, 1, &s1));
    ASSERT_TRUE(surf_point(&w, u, 0.5, &mid));
    ASSERT_TRUE(spline_eval_point(static_cast<SPLINE*>(barr_at(&records, 0)), 2, u, &c0));
    ASSERT_TRUE(spline_eval_point(static_cast<SPLINE*>(barr_at(&records, 1)), 2, u, &c1));
    EXPECT_TRUE(geo_test::near(s0, c0)) << u;
    EXPECT_TRUE(geo_test::near(s1, c1)) << u;
    // Each ruling is halved at v = 0.5. At u = 0.5 the lower curve is at (5, 1.5, 0) and the upper
    // at (5, 0, 8), so the middle is (5, 0.75, 4).
    EXPECT_TRUE(geo_test::near(mid, D_POINT{(c0.x + c1.x) / 2, (c0.y + c1.y) / 2, 4})) << u;
  }
  // The ruled surface faceted into a body keeps its definition.
  SURF_DEF def;
  ASSERT_TRUE(surf_work_to_record(&w, &def));
  SURF_GRID grid{};
  ASSERT_TRUE(surf_grid_init(&grid, 2));
  ASSERT_TRUE(surf_tessellate(&w, &grid));
  ENT_HEADER* body = surf_body_make(&def, &grid);
  ASSERT_NE(body, nullptr);
  SURF_DEF kept;
  ASSERT_TRUE(surf_body_definition(body, &kept));
  // Compares the stored record of the definition kept in the body with that of the one it was
  // built from.
  EXPECT_EQ(surf_definition_record(&kept), surf_definition_record(&def));
  surf_record_free(&kept);
  obj_destroy(body, nullptr);
  surf_grid_free(&grid);
  surf_record_free(&def);
  surf_work_free(&w);
  curve_records_free(&records);
  // A curve of higher degree than asked is refused and nothing is left.
  EXPECT_EQ(splines_to_records(curves, 2, 1, &records), 0);
  // The lower curve has degree 2 and cannot be held at degree 1. The array is left unset, so there
  // is nothing to free after the failure.
  EXPECT_EQ(records.element_size, 0);
  obj_destroy(lower, nullptr);
  obj_destroy(upper, nullptr);
}

}  // namespace

namespace {

class RuledSurfaceTest : public surf_test::SurfTest {
 protected:
  static ENT_HEADER* line(D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return e;
  }
};

TEST_F(RuledSurfaceTest, CurvesBecomeSplinesOfTheirShape) {
  ENT_HEADER* half = arc({0, 0, 0}, 5, 0, GEO_PI);
  ENT_HEADER* ring = circle({1, 2, 3}, 2);
  ENT_HEADER* edge = line({0, 0, 0}, {3, 4, 0});
  ENT_HEADER* const curves[3] = {half, ring, edge};
  std::vector<ENT_HEADER*> splines;
  ASSERT_TRUE(curves_to_splines(curves, 3, &splines));
  ASSERT_EQ(splines.size(), 3u);
  BARR records{};
  // Degree 2 is the least that can hold a circle exactly, in rational form; the line is raised to
  // it.
  ASSERT_TRUE(splines_to_records(splines.data(), 3, 2, &records));
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    D_POINT p;
    ASSERT_TRUE(spline_eval_point(static_cast<SPLINE*>(barr_at(&records, 0)), 2, t, &p));
    // The distance is exact at each parameter tried, which a spline merely fitted through points
    // of the arc would not reach at 1e-9.
    EXPECT_NEAR(std::hypot(p.x, p.y), 5, 1e-9) << t;
    EXPECT_GE(p.y, -1e-9);
    ASSERT_TRUE(spline_eval_point(static_cast<SPLINE*>(barr_at(&records, 1)), 2, t, &p));
    EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 2, 1e-9) << t;
    ASSERT_TRUE(spline_eval_point(static_cast<SPLINE*>(barr_at(&records, 2)), 2, t, &p));
    // Raising the degree must keep the line's even speed: t = 0.5 gives (1.5, 2, 0).
    EXPECT_TRUE(geo_test::near(p, D_POINT{3 * t, 4 * t, 0})) << t;
  }
  curve_records_free(&records);
  splines_free(&splines);
  EXPECT_TRUE(splines.empty());
  // A curve that makes no spline fails the whole list.
  ENT_HEADER* dot = line({1, 1, 1}, {1, 1, 1});
  ENT_HEADER* const bad[2] = {edge, dot};
  // The good line comes first, so a spline already exists when the zero-length one fails; it has
  // to be released and the list left empty.
  EXPECT_EQ(curves_to_splines(bad, 2, &splines), 0);
  EXPECT_TRUE(splines.empty());
  for (ENT_HEADER* e : {half, ring, edge, dot}) obj_destroy(e, nullptr);
}

TEST_F(RuledSurfaceTest, ClosedCurveStartsNearestTheGivenPoint) {
  ENT_HEADER* ring = circle({0, 0, 0}, 10);
  ENT_HEADER* edge = line({0, 0, 0}, {3, 4, 0});
  ENT_HEADER* const curves[2] = {ring, edge};
  std::vector<ENT_HEADER*> splines;
  ASSERT_TRUE(curves_to_splines(curves, 2, &splines));
  BARR records{};
  ASSERT_TRUE(splines_to_records(splines.data(), 2, 2, &records));
  D_POINT starts[2] = {{-12, 1, 0}, {9, 9, 9}};
  // The start points are both input and output: one belonging to a closed curve is replaced by the
  // place found on it. The point (-12, 1) is off the circle and moves inward along its own
  // direction to radius 10.
  ASSERT_TRUE(curves_align_seams(curves, &records, starts));
  // The start point moved onto the circle; the open line kept its own.
  EXPECT_NEAR(std::hypot(starts[0].x, starts[0].y), 10, 1e-6);
  EXPECT_NEAR(std::atan2(starts[0].y, starts[0].x), std::atan2(1.0, -12.0), 1e-6);
  EXPECT_TRUE(geo_test::near(starts[1], D_POINT{9, 9, 9}));
  const auto* s = static_cast<SPLINE*>(barr_at(&records, 0));
  D_POINT p0, p1;
  ASSERT_TRUE(spline_eval_point(s, 2, 0, &p0));
  ASSERT_TRUE(spline_eval_point(s, 2, 1, &p1));
  // The seam may miss the start point by up to a thousandth of the circumference, about 0.063
  // here.
  EXPECT_LT(vec3_distance(&p0, &starts[0]), 0.001 * GEO_TWO_PI * 10);
  EXPECT_TRUE(geo_test::near(p0, p1));
  for (double t = 0; t <= 1; t += 0.05) {
    D_POINT p;
    ASSERT_TRUE(spline_eval_point(s, 2, t, &p));
    // Moving the seam must only change where the curve begins, so points all round it are still at
    // radius 10.
    EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-6) << t;
  }
  curve_records_free(&records);
  splines_free(&splines);
  obj_destroy(ring, nullptr);
  obj_destroy(edge, nullptr);
}

TEST_F(RuledSurfaceTest, TwoCirclesMakeAClosedTube) {
  ENT_HEADER* bottom = circle({0, 0, 0}, 10);
  ENT_HEADER* top = circle({0, 0, 20}, 10);
  ENT_HEADER* const curves[2] = {bottom, top};
  ENT_HEADER* body = nullptr;
  const D_POINT starts[2] = {{0, 10, 0}, {0, 10, 20}};
  ASSERT_TRUE(ruled_surface_build(curves, starts, 2, 2, 1, 1, &body));
  ASSERT_NE(body, nullptr);
  const surf_test::Measure m = surf_test::measure_object(body);
  EXPECT_EQ(m.free_edges, 0);
  // The cylinder holds about 6283, and the 2 percent allows for the facets. The sign is dropped,
  // so the test does not depend on which way the faces point.
  EXPECT_NEAR(std::fabs(m.volume), GEO_PI * 100 * 20, GEO_PI * 100 * 20 * 0.02);
  SURF_DEF kept;
  ASSERT_TRUE(surf_body_definition(body->type == OT_BREP ? body : ent_data_as<COMPOSITE_DATA>(body)->members.first,
                                   &kept));
  // The degree along the curves is 2 as asked, and across them 1 with two rows, one for each
  // circle.
  EXPECT_EQ(kept.du, 2);
  EXPECT_EQ(kept.dv, 1);
  EXPECT_EQ(kept.nv, 2);
  surf_record_free(&kept);
  obj_destroy(body, nullptr);
  // Seams half a turn apart twist the rulings through the axis.
  const D_POINT twisted[2] = {{0, 10, 0}, {0, -10, 20}};
  ASSERT_TRUE(ruled_surface_build(curves, twisted, 2, 2, 1, 1, &body));
  // Each ruling now joins opposite points and crosses the axis at half height. The shape is two
  // cones of height 10 meeting tip to tip, about 2094 in volume, below half the cylinder's 3142.
  EXPECT_LT(std::fabs(surf_test::measure_object(body).volume), GEO_PI * 100 * 20 / 2);
  obj_destroy(body, nullptr);
  // An open pair gives an open sheet; a line and a half circle.
  ENT_HEADER* half = arc({0, 0, 0}, 5, 0, GEO_PI);
  // Runs from x = 5 to x = -5 like the half circle below it, so the rulings do not cross. Both
  // curves are open, and no start points are passed.
  ENT_HEADER* chord = line({5, 0, 10}, {-5, 0, 10});
  ENT_HEADER* const open[2] = {half, chord};
  ASSERT_TRUE(ruled_surface_build(open, nullptr, 2, 1, 0, 0, &body));
  ASSERT_NE(body, nullptr);
  EXPECT_GT(surf_test::measure_object(body).free_edges, 0);
  obj_destroy(body, nullptr);
  for (ENT_HEADER* e : {bottom, top, half, chord}) obj_destroy(e, nullptr);
}

}  // namespace

namespace {

TEST_F(RuledSurfaceTest, TwoLinesMakeAQuad) {
  ENT_HEADER* a = line({0, 0, 0}, {10, 0, 0});
  ENT_HEADER* b = line({0, 10, 5}, {10, 10, 5});
  ENT_HEADER* const curves[2] = {a, b};
  for (int degree : {1, 2, 3}) {
    ENT_HEADER* body = nullptr;
    // Lines have degree 1, so for 2 and 3 both directions must be raised before the net is built,
    // and the result must still be an open sheet.
    ASSERT_TRUE(ruled_surface_build(curves, nullptr, degree, degree, 0, 0, &body)) << degree;
    // A flat quad 10 by |(0, 10, 5)|: its area is its mass properties' sum of faces.
    EXPECT_GT(surf_test::measure_object(body).free_edges, 0) << degree;
    obj_destroy(body, nullptr);
  }
  obj_destroy(a, nullptr);
  obj_destroy(b, nullptr);
}

}  // namespace
