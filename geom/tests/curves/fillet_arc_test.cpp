// The corner fillet of two segments: its codes, and the arc against Open
// CASCADE's planar fillet (a test oracle only) in random planes.
#include "geom/curves/fillet_arc.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <ChFi2d_FilletAPI.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <limits>
#include <random>

#include "geom/curves/curve_eval.h"
#include "geom/kernel/lines.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class FilletArcTest : public geo_test::GeoTest {};

TEST_F(FilletArcTest, PerpendicularSegmentsGetAQuarterArcInsideTheCorner) {
  const D_POINT a{10, 0, 0}, p{0, 0, 0}, b{0, 10, 0};
  ARC_DATA arc{};
  ASSERT_EQ(fillet_arc_compute(&a, 2, &b, &p, &arc), FILLET_OK);
  // The tangent points lie radius / tan(half the corner angle) from the corner, here 2 / tan(45°)
  // = 2. The centre is 2 away from both segments.
  EXPECT_TRUE(near(arc.centre, {2, 2, 0}));
  EXPECT_NEAR(arc.radius, 2, 1e-12);
  EXPECT_TRUE(near(arc.start, {2, 0, 0}));
  EXPECT_TRUE(near(arc.end, {0, 2, 0}));
  // Seen from above, the arc runs clockwise from (2, 0) to (0, 2) round (2, 2). The sweep is
  // positive all the same, because the arc's normal points down.
  EXPECT_NEAR(arc.sweep, M_PI / 2, 1e-12);
  // The sweep leads from the start to the end about the arc's own normal.
  ARC_DATA again = arc;
  arc_update_end_angle(&again);
  EXPECT_NEAR(again.sweep, arc.sweep, 1e-9);
}

TEST_F(FilletArcTest, RefusalsAnswerTheirCodes) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    // The corner p stands between the two far ends here, but fillet_arc_compute takes it last,
    // after the radius and b.
    D_POINT a, p, b;
    double r;
    int code;
  } cases[] = {
      {"collinear", {10, 0, 0}, {0, 0, 0}, {-5, 0, 0}, 1, FILLET_NO_PLANE},
      {"a segment of no length", {0, 0, 0}, {0, 0, 0}, {0, 10, 0}, 1, FILLET_NO_PLANE},
      {"a radius that is not finite", {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, inf, FILLET_NO_ARC},
      {"a radius that is not a number", {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, std::nan(""), FILLET_NO_ARC},
      {"a zero radius", {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, 0, FILLET_NO_ARC},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ARC_DATA arc{};
    EXPECT_EQ(fillet_arc_compute(&k.a, k.r, &k.b, &k.p, &arc), k.code);
  }
}

gp_Pnt occ_point(const D_POINT& p) { return gp_Pnt(p.x, p.y, p.z); }
D_POINT our_point(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

TEST_F(FilletArcTest, AgreesWithOpenCascadeInRandomPlanes) {
  std::mt19937 rng(90);
  std::uniform_real_distribution<double> pos(-50, 50), unit(-1, 1), len(5, 40), turn(0.3, M_PI - 0.3);
  int compared = 0;
  for (int n = 0; n < 200; ++n) {
    D_POINT normal{unit(rng), unit(rng), unit(rng)};
    // A random vector too short to give a direction is skipped, and so is a u nearly parallel to
    // the normal further down.
    if (!vec3_normalize(&normal)) continue;
    D_POINT u{unit(rng), unit(rng), unit(rng)}, w;
    vec3_cross(&normal, &u, &w);
    if (!vec3_normalize(&w)) continue;
    // Replaces the random u with one square to both w and the normal. u, w and normal are then
    // unit vectors at right angles, and a turn from u to w is counter-clockwise about normal.
    vec3_cross(&w, &normal, &u);
    // t is the angle between the segments, kept 0.3 away from both 0 and π, where they would be
    // collinear. It also bounds the radius: with t = π / 2, a shorter length of 10 and a factor of
    // 0.5, the radius is 5 and the tangent points lie 5 from the corner.
    const double t = turn(rng), la = len(rng), lb = len(rng);
    const D_POINT p{pos(rng), pos(rng), pos(rng)};
    const D_POINT a{p.x + la * u.x, p.y + la * u.y, p.z + la * u.z};
    const D_POINT dir{std::cos(t) * u.x + std::sin(t) * w.x, std::cos(t) * u.y + std::sin(t) * w.y,
                      std::cos(t) * u.z + std::sin(t) * w.z};
    const D_POINT b{p.x + lb * dir.x, p.y + lb * dir.y, p.z + lb * dir.z};
    // A radius whose tangent points stay on both segments.
    const double r = std::uniform_real_distribution<double>(0.1, 0.9)(rng) * std::fmin(la, lb) * std::tan(t / 2);
    ARC_DATA arc{};
    ASSERT_EQ(fillet_arc_compute(&a, r, &b, &p, &arc), FILLET_OK);

    const TopoDS_Edge e1 = BRepBuilderAPI_MakeEdge(occ_point(a), occ_point(p));
    const TopoDS_Edge e2 = BRepBuilderAPI_MakeEdge(occ_point(p), occ_point(b));
    const gp_Pln plane(occ_point(p), gp_Dir(normal.x, normal.y, normal.z));
    ChFi2d_FilletAPI api(e1, e2, plane);
    ASSERT_TRUE(api.Perform(r));
    ASSERT_GE(api.NbResults(occ_point(p)), 1);
    TopoDS_Edge m1, m2;
    // Asks for the solution nearest the corner. m1 and m2 receive the trimmed segments, which the
    // call requires but the test does not use.
    const TopoDS_Edge fillet = api.Result(occ_point(p), m1, m2);
    const BRepAdaptor_Curve curve(fillet);
    // Circle() may be called only on a circular edge, so the type is settled first.
    ASSERT_EQ(curve.GetType(), GeomAbs_Circle);
    const gp_Circ circle = curve.Circle();
    EXPECT_TRUE(near(arc.centre, our_point(circle.Location()), 1e-9));
    EXPECT_NEAR(arc.radius, circle.Radius(), 1e-9);
    const D_POINT v1 = our_point(curve.Value(curve.FirstParameter()));
    const D_POINT v2 = our_point(curve.Value(curve.LastParameter()));
    // The oracle may run the other way round.
    const bool same = vec3_distance(&arc.start, &v1) < vec3_distance(&arc.start, &v2);
    EXPECT_TRUE(near(arc.start, same ? v1 : v2, 1e-9));
    EXPECT_TRUE(near(arc.end, same ? v2 : v1, 1e-9));
    ++compared;
  }
  // Skipped rounds compare nothing, so this keeps the test from passing on too few of its 200
  // rounds.
  EXPECT_GT(compared, 150);
}

}  // namespace
