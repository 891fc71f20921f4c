// The swung net: the product of the two nets and its closed flags, and the
// surface built from a profile and a trajectory.
#include "geom/surface/swung_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/kernel/elem_data.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "geom/surface/surf_record.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class SwungSurfaceTest : public model_test::ModelTest {
 protected:
  // CIRCLE_DATA takes radius, normal and centre, which is not the order of the parameters here.
  static ENT_HEADER* circle(D_POINT centre, D_POINT normal, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, normal, centre};
    return e;
  }
  static ENT_HEADER* line(D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return e;
  }
  // The spline record of one curve at its own degree.
  static BARR record(ENT_HEADER* curve) {
    std::vector<ENT_HEADER*> splines;
    // EXPECT rather than ASSERT, because the fatal form compiles only in functions that return
    // void.
    EXPECT_EQ(curves_to_splines(&curve, 1, &splines), 1);
    BARR out{};
    // Asking for the spline's own degree avoids raising it, so the record has no control points
    // added for a higher degree.
    EXPECT_EQ(splines_to_records(splines.data(), 1, ent_data_as<SPLINE_DATA>(splines[0])->degree, &out), 1);
    splines_free(&splines);
    return out;
  }
};

TEST_F(SwungSurfaceTest, TheNetIsTheProductAndClosedCurvesCloseBothWays) {
  struct Case {
    const char* what;
    bool closed_profile, closed_trajectory;
  };
  const Case cases[] = {{"both closed", true, true}, {"open profile", false, true}, {"both open", false, false}};
  for (const Case& c : cases) {
    // The profile lies in the plane y = 0 and the trajectory in z = 0: the product takes x and z
    // from the first, x and y from the second.
    ENT_HEADER* p = c.closed_profile ? circle({30, 0, 10}, {0, 1, 0}, 2) : line({28, 0, 8}, {32, 0, 12});
    ENT_HEADER* t = c.closed_trajectory ? circle({10, 0, 0}, {0, 0, 1}, 5) : line({5, 0, 0}, {15, 4, 0});
    BARR pr = record(p), tr = record(t);
    // P and T are read out of pr and tr, so both records must stay alive until the last comparison
    // and are freed only after it.
    const auto* P = static_cast<const SPLINE*>(barr_at(&pr, 0));
    const auto* T = static_cast<const SPLINE*>(barr_at(&tr, 0));
    SURF_BUILDER w{};
    ASSERT_EQ(swung_net(P, T, &w, 0.5), 1) << c.what;
    EXPECT_EQ((w.flags & SURF_CLOSED_FIRST) != 0, c.closed_profile) << c.what;
    EXPECT_EQ((w.flags & SURF_CLOSED_SECOND) != 0, c.closed_trajectory) << c.what;
    ASSERT_EQ(w.nu, P->ctrl_count);
    ASSERT_EQ(w.nv, T->ctrl_count);
    // Net point (i, j) of row j: (s |px| tx, s |px| ty, pz), weight wp wt.
    const int i = P->ctrl_count - 1, j = T->ctrl_count / 2;
    D_POINT pp, tp, got;
    double wp = 1, wt = 1, wg = 1;
    hpoint_to_point(&P->ctrl[i], &pp, &wp);
    hpoint_to_point(&T->ctrl[j], &tp, &wt);
    hpoint_to_point(static_cast<const HPOINT*>(barr_at(&w.ctrl, j * w.nu + i)), &got, &wg);
    // With scale 0.5, a profile point (32, 0, 12) and a trajectory point (15, 4, 0) would give
    // (0.5 * 32 * 15, 0.5 * 32 * 4, 12) = (240, 64, 12). The profile's x acts as a size factor,
    // its z passes through unscaled.
    EXPECT_NEAR(got.x, 0.5 * std::fabs(pp.x) * tp.x, 1e-9) << c.what;
    EXPECT_NEAR(got.y, 0.5 * std::fabs(pp.x) * tp.y, 1e-9) << c.what;
    EXPECT_NEAR(got.z, pp.z, 1e-9) << c.what;
    EXPECT_NEAR(wg, wp * wt, 1e-12) << c.what;
    surf_work_free(&w);
    curve_records_free(&pr);
    curve_records_free(&tr);
    obj_destroy(p, nullptr);
    obj_destroy(t, nullptr);
  }
}

TEST_F(SwungSurfaceTest, AProfileAndATrajectoryMakeASurfaceBody) {
  // The profile keeps x = 1 over its whole height, so the circle is neither enlarged nor shrunk:
  // centre 20 and radius 5 give x from 15 to 25, and the line's z range gives the height 10.
  ENT_HEADER* p = line({1, 0, 0}, {1, 0, 10});
  ENT_HEADER* t = circle({20, 0, 0}, {0, 0, 1}, 5);
  ENT_HEADER* body = swung_surface_build(p, t, 1);
  ASSERT_NE(body, nullptr);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(body, &lo, &hi), 1);
  // The trajectory itself at every height (px = 1).
  EXPECT_NEAR(lo.x, 15, 0.1);
  EXPECT_NEAR(hi.x, 25, 0.1);
  EXPECT_NEAR(hi.z - lo.z, 10, 1e-6);
  // The build leaves both curves with the caller, so they are destroyed here along with the body.
  for (ENT_HEADER* e : {p, t, body}) obj_destroy(e, nullptr);
}

}  // namespace
