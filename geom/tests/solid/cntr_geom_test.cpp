/*
 * Checks the geometric routines of a polygon record: angles between faces, edge classes, crossings
 * with a plane, flipping, volume, parity and the line of two planes. The tests mostly start from a
 * regular four-sided polygon or a unit box, overwrite a few fields by hand, run one routine and
 * compare the record or its outputs. Reported errors are read back as the last line of lines(), so
 * such a check has to follow its call before anything else is said. The tests own their records
 * and free them through cntr_free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/msg/txt.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

class CntrGeomTest : public ModelTest {
 protected:
  // r is the distance from the centre to a corner. The default √2 gives sides of length 2 at
  // distance 1 from the centre, with vertex 4 at (√2, 0) and vertex 1 at (0, √2). The id counter
  // must move on by exactly one.
  static CNTR* square(double r = std::sqrt(2.0)) {
    CNTR* s = cntr_new(CNTR_TYPE_FULL, 4, 4, 1, 1, 1);
    std::int16_t counter = -32767;
    EXPECT_TRUE(cntr_regular_polygon(s, r, 4, 0, &counter));
    EXPECT_EQ(counter, -32766);
    return s;
  }
  // The items are copied out before the list is freed. The call may also grow the record, so
  // pointers into its arrays must not be held across it.
  static std::vector<CNTR_CROSS> cross(CNTR* r, CNTR_PLANE p) {
    CNTR_CROSS_LIST l{};
    EXPECT_TRUE(cntr_face_plane_cross(r, 1, &l, &p));
    std::vector<CNTR_CROSS> out(l.items, l.items + l.count);
    cntr_index_free(&l);
    return out;
  }
};

TEST_F(CntrGeomTest, DihedralAnglesOfFlatAndFoldedFaces) {
  CNTR* s = square();
  const CNTR_PLANE up{0, 0, 1, 0}, down{0, 0, -1, 0};
  // Equal normals mean a flat joint, π; opposite normals mean faces folded onto each other, 0. The
  // checked form returns the same 0 but also reports text 5217.
  EXPECT_EQ(cntr_dihedral(s, 1, &up, &up), static_cast<float>(GEO_PI));
  EXPECT_EQ(cntr_dihedral(s, 1, &up, &down), 0.0f);
  EXPECT_EQ(cntr_dihedral_checked(s, 1, &up, &down), 0.0f);
  EXPECT_EQ(lines().back(), txt_load(5217));
  // Square faces: the angle is π ± π/2 by the edge's direction.
  const CNTR_PLANE side{1, 0, 0, 0};
  const float a = cntr_dihedral(s, 1, &up, &side);
  EXPECT_NEAR(std::fabs(a - GEO_PI), GEO_HALF_PI, 1e-6);
  cntr_free(&s);
}

TEST_F(CntrGeomTest, EdgeClassesAtTheBandsEdges) {
  const float x = static_cast<float>(GEO_PI / 6);
  // With x at 30° the smooth band runs from 150° to 210° with both ends included: 210° as a float
  // is smooth, the next float above it is sharp, and exactly 180° is flat.
  struct Case {
    float angle;
    std::uint16_t flags_before, expected;
  } cases[] = {
      {static_cast<float>(GEO_PI + x), 0, CNTR_EDGE_SMOOTH},
      {std::nextafter(static_cast<float>(GEO_PI + x), 10.0f), 0, CNTR_EDGE_SHARP},
      {static_cast<float>(GEO_PI - x), 0, CNTR_EDGE_SMOOTH},
      {static_cast<float>(GEO_PI), 0, CNTR_EDGE_FLAT},
      {static_cast<float>(GEO_PI + x), CNTR_EDGE_SHARP, CNTR_EDGE_SHARP},  // spared
      {static_cast<float>(GEO_PI + x), CNTR_EDGE_FLAT, CNTR_EDGE_FLAT},    // a set class stays in the band
  };
  for (const Case& c : cases) {
    CNTR* s = square();
    // Edge 1 continues in another piece: its stored angle decides.
    s->sides[1].face_b = -1;
    s->sides[1].next_b = -32000;
    s->angles[1] = c.angle;
    s->edges[1].flags = c.flags_before;
    cntr_edge_classify(s, x);
    EXPECT_EQ(s->edges[1].flags, c.expected) << c.angle;
    EXPECT_EQ(s->edges[2].flags, CNTR_EDGE_SHARP);  // a free side: left alone
    cntr_free(&s);
  }
  CNTR* s = square();
  s->sides[1].face_b = -1;
  // Half the limit, 15° away from flat, has to come out smooth.
  s->angles[1] = static_cast<float>(GEO_PI + x / 2);
  cntr_edge_soften(s, x);
  EXPECT_EQ(s->edges[1].flags, CNTR_EDGE_SMOOTH);
  cntr_free(&s);
}

TEST_F(CntrGeomTest, CrossingsOfASquareWithAPlane) {
  CNTR* s = square();
  // In the plane: nothing.
  EXPECT_TRUE(cross(s, {0, 0, 1, 0}).empty());
  // Through two corners (vertices 1 and 3).
  auto c = cross(s, {1, 0, 0, 0});
  ASSERT_EQ(c.size(), 2u);
  // A crossing at an existing vertex has code -1 and names a signed edge use that ends at that
  // vertex.
  for (const CNTR_CROSS& e : c) {
    EXPECT_EQ(e.code, -1);
    EXPECT_TRUE(e.vertex == 1 || e.vertex == 3);
    EXPECT_EQ(cntr_use_end(s, e.edge), e.vertex);
  }
  // Along the side from vertex 4 to vertex 1.
  const double k = 1 / std::sqrt(2.0);
  c = cross(s, {k, k, 0, -1});
  ASSERT_EQ(c.size(), 2u);
  for (const CNTR_CROSS& e : c) {
    EXPECT_EQ(e.code, 2);
    EXPECT_TRUE(e.vertex == 4 || e.vertex == 1);
  }
  // Inside two edges: new points in the upper vertex region.
  c = cross(s, {0, 1, 0, -0.5});
  ASSERT_EQ(c.size(), 2u);
  // The record was full: it grew by 62 vertices first.
  EXPECT_EQ(s->cap_v, 4 + CNTR_GROW_VERTS);
  // New points fill the vertex array from its top downwards: the first takes slot cap_v, the
  // second cap_v - 1, and vtop then names the highest slot still free. That just two slots are
  // used also shows that the earlier cuts on this record made no points.
  EXPECT_EQ(c[0].code, 1);
  EXPECT_EQ(c[0].vertex, s->cap_v);
  EXPECT_EQ(c[1].vertex, s->cap_v - 1);
  EXPECT_EQ(s->vtop, s->cap_v - 2);
  EXPECT_NEAR(s->verts[s->cap_v].y, 0.5, 1e-12);
  cntr_free_global_index();
  cntr_free(&s);
}

TEST_F(CntrGeomTest, FlippingTwiceRestoresAndTheVolumeChangesSign) {
  CNTR* cube = box_piece(1);
  // The angles get a value whose flipped counterpart differs: 2π - 1.5π = 0.5π. At π a missing
  // flip would go unseen.
  for (int i = 1; i <= cube->ne; ++i) cube->angles[i] = static_cast<float>(1.5 * GEO_PI);
  double v = 0;
  // cntr_volume6 adds six times the volume to v, so v must be zeroed before another measurement.
  // The unit cube gives 6.
  cntr_volume6(cube, &v);
  EXPECT_NEAR(v, 6, 1e-12);
  CNTR* copy = box_piece(1);
  std::memcpy(copy->angles, cube->angles, (cube->ne + 1) * sizeof(float));
  cntr_flip(cube, 1);
  v = 0;
  cntr_volume6(cube, &v);
  EXPECT_NEAR(v, -6, 1e-12);
  EXPECT_EQ(cube->angles[1], 6.2831855f - static_cast<float>(1.5 * GEO_PI));
  EXPECT_NEAR(cube->planes[1].a + copy->planes[1].a, 0, 1e-12);
  cntr_flip(cube, 1);
  // The arrays are 1-based, so 12 edges need 13 entries and 6 faces need 7 rings with slot 0
  // counted in. The planes are compared from slot 1.
  EXPECT_EQ(std::memcmp(cube->sides, copy->sides, 13 * sizeof(CNTR_SIDES)), 0);
  EXPECT_EQ(std::memcmp(cube->rings, copy->rings, 7 * sizeof(CNTR_RING)), 0);
  EXPECT_EQ(std::memcmp(cube->angles, copy->angles, 13 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(cube->planes + 1, copy->planes + 1, 6 * sizeof(CNTR_PLANE)), 0);
  cntr_free(&cube);
  cntr_free(&copy);
}

TEST_F(CntrGeomTest, ARegularPolygonAndABrokenRing) {
  CNTR* s = square(1);
  EXPECT_TRUE(geo_test::near(s->verts[4], {1, 0, 0}));
  EXPECT_TRUE(geo_test::near(s->verts[1], {0, 1, 0}, 1e-15));
  EXPECT_NEAR(s->planes[1].c, 1, 1e-12);
  // A ring that never comes back to its first edge: reported, not walked for ever.
  s->sides[4].next_a = 2;
  EXPECT_FALSE(cntr_check(s));
  EXPECT_EQ(lines().back(), std::string(txt_load(5214)) + txt_load2(5215));
  // Code 1015 has a text of its own; 1099 has none, so its number is appended to a general text.
  cntr_report_error(1015);
  EXPECT_EQ(lines().back(), std::string(txt_load(5214)) + "неверный конец ребра");
  cntr_report_error(1099);
  EXPECT_EQ(lines().back(), std::string(txt_load(5214)) + txt_load2(5228) + "1099");
  cntr_free(&s);
}

TEST_F(CntrGeomTest, ParityAxesAndTheLineOfTwoPlanes) {
  // The four variables carry over from call to call, so the order matters. Code 1 flips state from
  // -1 to 1; the first code 3 opens a run and the second closes it, flipping state back.
  int state = -1, pending = -1, saved = 0, out = -1;
  cntr_cross_parity(1, &state, &pending, &saved, &out);
  EXPECT_EQ(state, 1);
  cntr_cross_parity(3, &state, &pending, &saved, &out);  // a run starts
  EXPECT_EQ(pending, 1);
  EXPECT_EQ(out, 1);
  cntr_cross_parity(3, &state, &pending, &saved, &out);  // and ends on the other side
  EXPECT_EQ(state, -1);
  EXPECT_EQ(pending, -1);

  const D_POINT p{1, 0, 0}, q{0, 1, 0};
  EXPECT_EQ(vec3_dominant_axis(&p, &q), 2);
  // The planes are z = 2 and x = 3. The direction is the cross product of the normals in argument
  // order, (0,0,1) × (1,0,0) = (0,1,0), and the point is the one on the line nearest the origin.
  const CNTR_PLANE a{0, 0, 1, -2}, b{1, 0, 0, -3};
  D_POINT dir, at;
  ASSERT_TRUE(plane_plane_line(&a, &b, &dir, &at));
  EXPECT_TRUE(geo_test::near(dir, {0, 1, 0}));
  EXPECT_TRUE(geo_test::near(at, {3, 0, 2}));
}

}  // namespace
