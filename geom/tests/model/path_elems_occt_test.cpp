// pathed_fillet against Open CASCADE's planar fillet (a test oracle only):
// a segment running into an arc, each turning either way, in random planes.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <ChFi2d_AnaFilletAlgo.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <random>

#include "geom/curves/curve_eval.h"
#include "geom/model/path_elems.h"
#include "geom/model/o_types.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class PathFilletOcctTest : public geo_test::GeoTest {};

gp_Pnt occ(const D_POINT& p) { return gp_Pnt(p.x, p.y, p.z); }
D_POINT ours(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

TEST_F(PathFilletOcctTest, ASegmentIntoAnArcAgreesWithOpenCascade) {
  std::mt19937 rng(1066);
  std::uniform_real_distribution<double> unit(-1, 1), pos(-40, 40), turn(0.5, 2.4), bend(20, 60), sweep(0.6, 1.4),
      radius(0.5, 3), coin(0, 1);
  int compared = 0;
  for (int n = 0; n < 150; ++n) {
    SCOPED_TRACE(n);
    D_POINT normal{unit(rng), unit(rng), unit(rng)};
    if (!vec3_normalize(&normal)) continue;
    D_POINT u{unit(rng), unit(rng), unit(rng)}, w;
    vec3_cross(&normal, &u, &w);
    if (!vec3_normalize(&w)) continue;
    vec3_cross(&w, &normal, &u);
    const D_POINT o{pos(rng), pos(rng), pos(rng)};
    const auto at = [&](double x, double y) {
      return D_POINT{o.x + x * u.x + y * w.x, o.y + x * u.y + y * w.y, o.z + x * u.z + y * w.z};
    };
    // The segment along +x up to the origin, the arc leaving it at angle t.
    const double t = coin(rng) < 0.5 ? turn(rng) : -turn(rng);
    const double side = coin(rng) < 0.5 ? 1 : -1, big = bend(rng), s = sweep(rng);
    const double cx = -big * side * std::sin(t), cy = big * side * std::cos(t);
    const double a0 = std::atan2(-cy, -cx);
    const D_POINT start = at(-30, 0), corner = at(0, 0);
    const D_POINT mid = at(cx + big * std::cos(a0 + side * s / 2), cy + big * std::sin(a0 + side * s / 2));
    const D_POINT end = at(cx + big * std::cos(a0 + side * s), cy + big * std::sin(a0 + side * s));

    BARR list{};
    barr_init(&list, sizeof(PATH_ELEM));
    PATH_ELEM a{}, b{};
    a.kind = OT_LINE;
    a.p0 = start, a.p1 = corner;
    a.data.line = LINE_DATA{start, corner};
    a.flags = PATHED_STARTS;
    b.kind = OT_ARC;
    b.p0 = corner, b.p1 = end;
    b.data.arc.radius = big;
    b.data.arc.normal = normal;
    b.data.arc.centre = at(cx, cy);
    b.data.arc.start = corner;
    b.data.arc.end = end;
    b.data.arc.sweep = side * s;
    arc_update_angle(&b.data.arc);
    b.flags = PATHED_ENDS;
    barr_append(&list, &a);
    barr_append(&list, &b);
    const double r = radius(rng);
    std::int32_t ia = 0, ib = 1;
    PATHED_FILLET f;
    const int code = pathed_fillet(&list, &ia, r, &ib, &f);
    barr_free(&list);
    ASSERT_EQ(code, 0);

    const TopoDS_Edge e1 = BRepBuilderAPI_MakeEdge(occ(start), occ(corner));
    const Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(occ(corner), occ(mid), occ(end)).Value();
    const TopoDS_Edge e2 = BRepBuilderAPI_MakeEdge(arc);
    // The oracle's analytic fillet of two edges meeting at a vertex takes its
    // side from the plane's orientation: of the two, the one whose centre lies
    // inside the corner (the side of the first edge, and of the second's
    // tangent, that the bisector of the directions leaving the corner points to).
    const double bx = std::cos(t) - 1, by = std::sin(t);
    const double tx = std::cos(t), ty = std::sin(t);
    BRepAdaptor_Curve fillet;
    int found = 0;
    for (double sign : {1.0, -1.0}) {
      ChFi2d_AnaFilletAlgo api(e1, e2, gp_Pln(occ(corner), gp_Dir(sign * normal.x, sign * normal.y, sign * normal.z)));
      if (!api.Perform(r)) continue;
      TopoDS_Edge m1, m2;
      const BRepAdaptor_Curve candidate(api.Result(m1, m2));
      if (candidate.GetType() != GeomAbs_Circle) continue;
      D_POINT c = ours(candidate.Circle().Location());
      vec3_sub(&c, &o, &c);
      const double x = vec3_dot(&c, &u), y = vec3_dot(&c, &w);
      if (y * by > 0 && (tx * y - ty * x) * (tx * by - ty * bx) > 0) {
        fillet = candidate;
        ++found;
      }
    }
    ASSERT_EQ(found, 1);
    ASSERT_EQ(fillet.GetType(), GeomAbs_Circle);
    EXPECT_TRUE(near(f.arc.centre, ours(fillet.Circle().Location()), 1e-9));
    EXPECT_NEAR(f.arc.radius, r, 1e-9);
    const D_POINT v1 = ours(fillet.Value(fillet.FirstParameter()));
    const D_POINT v2 = ours(fillet.Value(fillet.LastParameter()));
    const bool same = vec3_distance(&f.arc.start, &v1) < vec3_distance(&f.arc.start, &v2);
    EXPECT_TRUE(near(f.arc.start, same ? v1 : v2, 1e-9));
    EXPECT_TRUE(near(f.arc.end, same ? v2 : v1, 1e-9));
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
