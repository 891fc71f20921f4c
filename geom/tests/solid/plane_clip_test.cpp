#include "geom/solid/plane_clip.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
