#include "geom/solid/plane_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/solid_cut_fixture.h"

namespace {

class PlaneClipTest : public geo_test::GeoMessagesTest {};

// Every vertex of the record lies on or above every plane.
void expect_above(const CNTR* r, const std::vector<CNTR_PLANE>& planes) {
  for (int v = 1; v <= r->nv; ++v)
    for (const CNTR_PLANE& p : planes) {
      const D_POINT& q = r->verts[v];
      EXPECT_GE(p.a * q.x + p.b * q.y + p.c * q.z + p.d, -1e-9) << q;
    }
}

TEST_F(PlaneClipTest, ACubeKeepsWhatLiesAboveEachPlaneWithExactVolumeAndArea) {
  // Planes through the origin: the open cut side adds nothing to the volume sum.
  const double s3 = 1 / std::sqrt(3.0);
  struct Case {
    std::vector<CNTR_PLANE> planes;
    double volume, area;
    int faces;
  } cases[] = {
      {{{0, 0, 1, 0}}, 4, 4 + 4 * 2, 5},
      {{{s3, s3, s3, 0}}, 4, 12, 6},  // a hexagonal cut, by symmetry half of everything
      {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 1, 3, 3},
      // A slab -0.5 <= z <= 0: its open side at z = -0.5 would add 4 × 0.5 / 3.
      {{{0, 0, -1, 0}, {0, 0, 1, 0.5}}, 2 - 4 * 0.5 / 3, 4, 4},
  };
  for (const Case& c : cases) {
    CNTR* r = solid_cut::cube();
    ASSERT_EQ(cntr_clip_faces_by_planes(r, c.planes.data(), static_cast<int>(c.planes.size())), 1);
    EXPECT_EQ(r->nf, c.faces);
    EXPECT_NEAR(solid_cut::volume(r), c.volume, 1e-12);
    EXPECT_NEAR(solid_cut::area(r), c.area, 1e-12);
    solid_cut::expect_sound(r);
    expect_above(r, c.planes);
    // Faces keep their planes through the renumbering.
    CNTR_PLANE kept[64];
    std::copy(r->planes + 1, r->planes + 1 + r->nf, kept);
    ASSERT_TRUE(cntr_check(r));
    for (int f = 1; f <= r->nf; ++f) EXPECT_NEAR(kept[f - 1].a * r->planes[f].a + kept[f - 1].b * r->planes[f].b +
                                                     kept[f - 1].c * r->planes[f].c, 1, 1e-12);
    cntr_free(&r);
  }
}

TEST_F(PlaneClipTest, BoxesWhollyBelowEmptyTheRecordAndBoxesAboveOrTouchingLeaveIt) {
  const CNTR_PLANE below[] = {{0, 0, 1, -0.5}, {0, 0, -1, -2}};  // the second lies wholly below
  CNTR* r = solid_cut::cube();
  ASSERT_EQ(cntr_clip_faces_by_planes(r, below, 2), 1);
  EXPECT_EQ(r->nf, 0);
  cntr_free(&r);

  CNTR* w = cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}}, {}, CNTR_TYPE_WIRE);
  cntr_add_edge(w, 1, 2);
  solid_cut::set_box(w);
  ASSERT_EQ(cntr_clip_edges_by_planes(w, below + 1, 1), 1);
  EXPECT_EQ(w->ne, 0);
  EXPECT_EQ(w->nv, 0);
  cntr_free(&w);

  // Above, and touching z = -1 within the tolerance from above.
  const CNTR_PLANE above[] = {{0, 0, 1, 2}, {0, 0, 1, 1 + geo_tolerance / 2}};
  for (const CNTR_PLANE& p : above) {
    CNTR* c = solid_cut::cube();
    const auto before = cntr_build::bytes(c, 2);
    ASSERT_EQ(cntr_clip_faces_by_planes(c, &p, 1), 1);
    EXPECT_EQ(cntr_build::bytes(c, 2), before);
    cntr_free(&c);
  }
  CNTR* c = solid_cut::cube();
  const auto before = cntr_build::bytes(c, 2);
  EXPECT_EQ(cntr_clip_faces_by_planes(c, above, 0), 1);
  EXPECT_EQ(cntr_build::bytes(c, 2), before);
  cntr_free(&c);
}

TEST_F(PlaneClipTest, AFaceInAStraddlingPlaneGoesAndAFaceAcrossItIsHalved) {
  CNTR* r = cntr_build::from_faces(
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, -1}, {3, 0, -1}, {3, 0, 1}, {2, 0, 1}}, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  solid_cut::set_box(r);
  const CNTR_PLANE p{0, 0, 1, 0};
  ASSERT_EQ(cntr_clip_faces_by_planes(r, &p, 1), 1);
  ASSERT_EQ(r->nf, 1);
  EXPECT_NEAR(r->planes[1].b, -1, 1e-12);
  EXPECT_NEAR(solid_cut::area(r), 1, 1e-12);
  solid_cut::expect_sound(r);
  cntr_free(&r);
}

TEST_F(PlaneClipTest, AFaceStandingOnThePlaneAlongAnEdgeStaysAsItIs) {
  // A square standing on z = 0 and a square across it, so that the plane pass runs.
  CNTR* r = cntr_build::from_faces(
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, -1}, {3, 0, -1}, {3, 0, 1}, {2, 0, 1}}, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  solid_cut::set_box(r);
  const CNTR_PLANE p{0, 0, 1, 0};
  ASSERT_EQ(cntr_clip_faces_by_planes(r, &p, 1), 1);
  ASSERT_EQ(r->nf, 2);
  std::vector<int> uses;
  ASSERT_TRUE(cntr_loop_uses(r, r->rings[r->faces[1].ring].edge, &uses));
  EXPECT_EQ(uses.size(), 4u);
  EXPECT_EQ(r->ne, 8);
  EXPECT_NEAR(solid_cut::area(r), 2, 1e-12);
  solid_cut::expect_sound(r);
  cntr_free(&r);
}

TEST_F(PlaneClipTest, AHoleCrossedByThePlaneJoinsTheOuterRingByCutEdges) {
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 4, 4), {solid_cut::rect(1, 1, 3, 3)});
  ASSERT_EQ(solid_cut::area(r), 12);
  const CNTR_PLANE p{0, 1, 0, -2};  // y >= 2, through the hole
  ASSERT_EQ(cntr_clip_faces_by_planes(r, &p, 1), 1);
  ASSERT_EQ(r->nf, 1);
  EXPECT_EQ(solid_cut::rings_of(r, 1).size(), 1u);  // one U-shaped ring
  EXPECT_NEAR(solid_cut::area(r), 6, 1e-12);
  solid_cut::expect_sound(r);
  expect_above(r, {p});
  cntr_free(&r);
}

TEST_F(PlaneClipTest, HolesAboveStayHolesAndSeveralCrossedHolesOpenIntoTheBorder) {
  struct Case {
    std::vector<std::vector<D_POINT>> holes;
    double area;
    std::size_t rings;
  } cases[] = {
      {{solid_cut::rect(1, 2.5, 3, 3.5)}, 8 - 2, 2},
      {{solid_cut::rect(1, 1, 2, 3), solid_cut::rect(2.5, 1, 3.5, 3)}, 8 - 1 - 1, 1},
      {{solid_cut::rect(0.5, 1, 1.5, 3), solid_cut::rect(2.5, 2.5, 3.5, 3.5), solid_cut::rect(2, 0.5, 3.5, 1.5)}, 8 - 1 - 1, 2},
  };
  for (const Case& c : cases) {
    CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 4, 4), c.holes);
    const CNTR_PLANE p{0, 1, 0, -2};
    ASSERT_EQ(cntr_clip_faces_by_planes(r, &p, 1), 1);
    ASSERT_EQ(r->nf, 1);
    EXPECT_EQ(solid_cut::rings_of(r, 1).size(), c.rings);
    EXPECT_NEAR(solid_cut::area(r), c.area, 1e-12);
    solid_cut::expect_sound(r);
    cntr_free(&r);
  }
}

TEST_F(PlaneClipTest, AFaceCutIntoSeparatePartsGivesEachPartItsOwnFace) {
  // A U open to +y: the plane y >= 2 keeps the two arms apart.
  CNTR* r = solid_cut::face_with_holes({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, {});
  const CNTR_PLANE p{0, 1, 0, -2};
  ASSERT_EQ(cntr_clip_faces_by_planes(r, &p, 1), 1);
  ASSERT_EQ(r->nf, 2);
  EXPECT_NEAR(solid_cut::area(r), 2, 1e-12);
  solid_cut::expect_sound(r);
  cntr_free(&r);
}

TEST_F(PlaneClipTest, WireEdgesAreShortenedDroppedOrKept) {
  CNTR* w = cntr_build::from_faces({{0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, -2, 0}}, {},
                                   CNTR_TYPE_WIRE);
  cntr_add_edge(w, 1, 2);  // crosses y = 0 from below
  cntr_add_edge(w, 3, 4);  // lies in the plane
  cntr_add_edge(w, 3, 2);  // from the plane upwards
  cntr_add_edge(w, 5, 6);  // below
  w->edges[3].flags = 7;
  solid_cut::set_box(w);
  const CNTR_PLANE p{0, 1, 0, 0};
  ASSERT_EQ(cntr_clip_edges_by_planes(w, &p, 1), 1);
  ASSERT_EQ(w->ne, 2);
  EXPECT_TRUE(geo_test::near(w->verts[w->edges[1].vstart], {0, 0, 0}));
  EXPECT_TRUE(geo_test::near(w->verts[w->edges[1].vend], {0, 1, 0}));
  EXPECT_TRUE(geo_test::near(w->verts[w->edges[2].vstart], {1, 0, 0}));
  EXPECT_TRUE(geo_test::near(w->verts[w->edges[2].vend], {0, 1, 0}));
  EXPECT_EQ(w->edges[2].flags, 7);  // flags travel with their edge
  EXPECT_EQ(w->nv, 3);              // unused vertices compacted away
  cntr_free(&w);
}

// A polygon in z = 0 cut to the half-plane a x + b y + d >= 0 by clipping
// its outline, and its area: an oracle that knows nothing of rings.
std::vector<D_POINT> half_plane_clip(const std::vector<D_POINT>& poly, const CNTR_PLANE& p) {
  std::vector<D_POINT> out;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const D_POINT &u = poly[i], &v = poly[(i + 1) % n];
    const double su = p.a * u.x + p.b * u.y + p.d, sv = p.a * v.x + p.b * v.y + p.d;
    if (su >= 0) out.push_back(u);
    if ((su < 0) != (sv < 0)) {
      D_POINT x;
      vec3_lerp(&u, &v, su / (su - sv), &x);
      out.push_back(x);
    }
  }
  return out;
}

double outline_area(const std::vector<D_POINT>& poly) {
  double twice = 0;
  for (std::size_t i = 0; i < poly.size(); ++i)
    twice += poly[i].x * poly[(i + 1) % poly.size()].y - poly[(i + 1) % poly.size()].x * poly[i].y;
  return twice / 2;
}

TEST_F(PlaneClipTest, SeededStarFacesWithHolesKeepTheAreaAboveRandomPlanes) {
  std::mt19937 rng(6130);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 200; ++round) {
    // Corners around the origin at most two steps of 2π/n apart, so that the
    // outline holds the disc of radius 35 where the holes lie.
    const int n = 8 + static_cast<int>(unit(rng) * 200);
    std::vector<double> angles;
    for (int k = 0; k < n; ++k) angles.push_back(GEO_TWO_PI * (k + 0.9 * unit(rng)) / n);
    std::vector<D_POINT> outer;
    for (double t : angles) {
      const double radius = 50 + 50 * unit(rng);
      outer.push_back({radius * std::cos(t), radius * std::sin(t), 0});
    }
    std::vector<std::vector<D_POINT>> holes;
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j) {
        if (unit(rng) < 0.5) continue;
        const double cx = 14 * i + 2 * unit(rng), cy = 14 * j + 2 * unit(rng);
        const int m = 3 + static_cast<int>(unit(rng) * 12);
        std::vector<D_POINT> h;
        for (int k = 0; k < m; ++k) h.push_back({cx + 5 * std::cos(GEO_TWO_PI * k / m), cy + 5 * std::sin(GEO_TWO_PI * k / m), 0});
        holes.push_back(h);
      }
    const double t = unit(rng) * GEO_TWO_PI;
    CNTR_PLANE p{std::cos(t), std::sin(t), 0, (unit(rng) - 0.5) * 80};
    const D_POINT& v = outer[static_cast<std::size_t>(unit(rng) * n) % n];
    if (round % 3 == 1) p.d = -(p.a * v.x + p.b * v.y);  // through a corner
    if (round % 3 == 2) {
      // Along a border edge, material above or below it.
      const D_POINT& w = outer[(&v - outer.data() + 1) % n];
      D_POINT d{w.x - v.x, w.y - v.y, 0};
      vec3_normalize(&d);
      const double s = round % 2 ? 1 : -1;
      p = CNTR_PLANE{-d.y * s, d.x * s, 0, 0};
      p.d = -(p.a * v.x + p.b * v.y);
    }
    // Every fourth round adds two planes at random through the middle.
    std::vector<CNTR_PLANE> planes{p};
    for (int k = 0; round % 4 == 3 && k < 2; ++k) {
      const double u = unit(rng) * GEO_TWO_PI;
      planes.push_back({std::cos(u), std::sin(u), 0, (unit(rng) - 0.5) * 40});
    }
    auto clipped_area = [&planes](std::vector<D_POINT> poly) {
      for (const CNTR_PLANE& q : planes) poly = half_plane_clip(poly, q);
      return outline_area(poly);
    };
    double expected = clipped_area(outer);
    for (const auto& h : holes) expected -= clipped_area(h);
    CNTR* r = solid_cut::face_with_holes(outer, holes);
    ASSERT_EQ(cntr_clip_faces_by_planes(r, planes.data(), static_cast<int>(planes.size())), 1) << "round " << round;
    EXPECT_NEAR(solid_cut::area(r), expected, 1e-8) << "round " << round;
    solid_cut::expect_sound(r);
    expect_above(r, planes);
    cntr_free(&r);
    if (HasFailure()) return;
  }
}

TEST_F(PlaneClipTest, SeededStarPrismsKeepTheVolumeAbovePlanesThroughTheOrigin) {
  std::mt19937 rng(6131);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 60; ++round) {
    const int n = 8 + static_cast<int>(unit(rng) * 60);
    std::vector<D_POINT> base, points;
    for (int k = 0; k < n; ++k) {
      const double t = GEO_TWO_PI * (k + 0.9 * unit(rng)) / n, radius = 20 + 30 * unit(rng);
      base.push_back({radius * std::cos(t), radius * std::sin(t), 0});
    }
    for (double z : {-1.0, 2.0})
      for (const D_POINT& q : base) points.push_back({q.x, q.y, z});
    std::vector<std::vector<int>> faces(2);
    for (int k = 0; k < n; ++k) faces[0].push_back(n - k), faces[1].push_back(n + k + 1);
    for (int k = 0; k < n; ++k) faces.push_back({k + 1, (k + 1) % n + 1, n + (k + 1) % n + 1, n + k + 1});
    CNTR* r = cntr_build::from_faces(points, faces);
    solid_cut::set_box(r);
    // A plane through the origin: the missing cap adds nothing to the volume sum.
    const double t = unit(rng) * GEO_TWO_PI;
    const CNTR_PLANE p = round % 2 ? CNTR_PLANE{std::cos(t), std::sin(t), 0, 0} : CNTR_PLANE{0, 0, 1, 0};
    const double expected = round % 2 ? 3 * outline_area(half_plane_clip(base, p)) : 2 * outline_area(base);
    ASSERT_EQ(cntr_clip_faces_by_planes(r, &p, 1), 1) << "round " << round;
    EXPECT_NEAR(solid_cut::volume(r), expected, 1e-8) << "round " << round;
    solid_cut::expect_sound(r);
    expect_above(r, {p});
    cntr_free(&r);
    if (HasFailure()) return;
  }
}

}  // namespace
