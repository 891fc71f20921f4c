#include "geom/solid/trimesh_poly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "geom/tests/geo_test.h"
#include "testing/temp_folder.h"

namespace {

// A chunk built in the test: points and triangles of vertex numbers, each
// piece the conversion makes loaded back from the set.
class TrimeshPolyTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    const char* old = std::getenv("TMPDIR");
    saved_tmpdir_ = old ? old : "";
    had_tmpdir_ = old != nullptr;
    setenv("TMPDIR", dir_.path().c_str(), 1);
    barr_init(&verts_, sizeof(D_POINT));
    barr_init(&faces_, sizeof(TRIMESH_FACE));
    ASSERT_TRUE(cntr_set_init(&set_));
  }
  void TearDown() override {
    barr_free(&verts_);
    barr_free(&faces_);
    cntr_set_free(&set_);
    if (had_tmpdir_)
      setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    GeoMessagesTest::TearDown();
  }
  void point(double x, double y, double z) {
    const D_POINT p{x, y, z};
    ASSERT_TRUE(barr_append(&verts_, &p));
  }
  void tri(int a, int b, int c, int codes = 0) {
    const TRIMESH_FACE t{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), static_cast<std::int16_t>(c),
                         static_cast<std::uint8_t>(codes), 0};
    ASSERT_TRUE(barr_append(&faces_, &t));
  }
  int convert() { return trimesh_to_polygons(&set_, &next_id_, &verts_, GEO_PI / 6, &faces_); }
  // Piece n (from 1) loaded into a fresh record the test frees.
  CNTR* piece(int n) {
    CNTR* r = cntr_new(CNTR_TYPE_FULL, 1, 1, 1, 1, 0);
    EXPECT_TRUE(cntr_set_load(&set_, cntr_set_summary(&set_, n)->slot, r));
    return r;
  }
  // The accumulator vertex numbers of face f's ring, in ring order.
  static std::vector<D_POINT> ring_points(const CNTR* r, int f) {
    std::vector<int> uses;
    EXPECT_TRUE(cntr_loop_uses(r, r->rings[r->faces[f].ring].edge, &uses));
    std::vector<D_POINT> out;
    for (int u : uses) out.push_back(r->verts[cntr_use_start(r, u)]);
    return out;
  }

  ordel_test::TempFolder dir_{"trimesh_poly"};
  BARR verts_{};
  BARR faces_{};
  CNTR_SET set_{};
  std::int16_t next_id_ = -32767;

 private:
  std::string saved_tmpdir_;
  bool had_tmpdir_ = false;
};

TEST_F(TrimeshPolyTest, SingleTriangleKeepsItsCodes) {
  point(0, 0, 0);
  point(1, 0, 0);
  point(0, 1, 0);
  tri(0, 1, 2, 0 | 2 << 2 | 3 << 4);
  ASSERT_EQ(convert(), 1);
  ASSERT_EQ(set_.count, 1);
  CNTR* r = piece(1);
  EXPECT_EQ(r->id, -32767);
  EXPECT_EQ(r->type, CNTR_TYPE_FULL);
  EXPECT_EQ(r->nv, 3);
  EXPECT_EQ(r->ne, 3);
  EXPECT_EQ(r->nf, 1);
  EXPECT_EQ(r->nr, 1);
  EXPECT_EQ(r->edges[1].flags, 0);
  EXPECT_EQ(r->edges[2].flags, CNTR_EDGE_SMOOTH);
  EXPECT_EQ(r->edges[3].flags, CNTR_EDGE_FLAT);
  EXPECT_NEAR(r->planes[1].c, 1, 1e-12);
  cntr_free(&r);
}

// The second triangle of a shared edge joins the piece whichever way its own
// corners run, its face always against the shared edge; the shared edge is
// classified from the dihedral angle.
TEST_F(TrimeshPolyTest, TwoTrianglesShareAnEdge) {
  struct Case {
    int a, b, c;
    double z4;
    std::uint16_t shared_flag;
  } cases[] = {
      {1, 0, 3, 0, CNTR_EDGE_FLAT},     // (1, 2, 4) against the edge, coplanar
      {0, 1, 3, 0, CNTR_EDGE_FLAT},     // (1, 2, 4) along it: order ignored
      {1, 0, 3, 0.2, CNTR_EDGE_SMOOTH}, // a slight fold
      {1, 0, 3, 2.0, CNTR_EDGE_SHARP},  // a sharp fold
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a << k.b << k.c << " z " << k.z4);
    barr_truncate(&verts_, 0);
    barr_truncate(&faces_, 0);
    cntr_set_free(&set_);
    ASSERT_TRUE(cntr_set_init(&set_));
    point(0, 0, 0);
    point(1, 0, 0);
    point(0, 1, 0);
    point(0.5, -1, k.z4);
    tri(0, 1, 2);
    tri(k.a, k.b, k.c);
    ASSERT_EQ(convert(), 1);
    ASSERT_EQ(set_.count, 1);
    CNTR* r = piece(1);
    EXPECT_EQ(r->nv, 4);
    EXPECT_EQ(r->ne, 5);
    EXPECT_EQ(r->nf, 2);
    ASSERT_EQ(r->edges[1].vstart, 1);
    ASSERT_EQ(r->edges[1].vend, 2);
    EXPECT_EQ(r->sides[1].face_a, 1);
    EXPECT_EQ(r->sides[1].face_b, 2);
    EXPECT_EQ(r->edges[1].flags, k.shared_flag);
    // Face 2 runs 2 → 1 → 4.
    const std::vector<D_POINT> ring = ring_points(r, 2);
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_TRUE(geo_test::near(ring[0], D_POINT{1, 0, 0}));
    EXPECT_TRUE(geo_test::near(ring[1], D_POINT{0, 0, 0}));
    EXPECT_TRUE(geo_test::near(ring[2], D_POINT{0.5, -1, k.z4}));
    // The free edges keep code 0: no second face, no class.
    for (int e = 2; e <= 5; ++e) EXPECT_EQ(r->edges[e].flags, 0) << e;
    cntr_free(&r);
  }
}

TEST_F(TrimeshPolyTest, RepeatedTriangleIsDropped) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    barr_truncate(&verts_, 0);
    barr_truncate(&faces_, 0);
    cntr_set_free(&set_);
    ASSERT_TRUE(cntr_set_init(&set_));
    point(0, 0, 0);
    point(1, 0, 0);
    point(0, 1, 0);
    tri(0, 1, 2);
    if (reversed)
      tri(2, 1, 0);
    else
      tri(1, 2, 0);
    ASSERT_EQ(convert(), 1);
    ASSERT_EQ(set_.count, 1);
    CNTR* r = piece(1);
    EXPECT_EQ(r->nf, 1);
    EXPECT_EQ(r->ne, 3);
    EXPECT_EQ(r->sides[1].face_b, 0);
    cntr_free(&r);
    const auto* t = static_cast<const TRIMESH_FACE*>(barr_at(&faces_, 1));
    EXPECT_TRUE(t->codes & TRIMESH_TAKEN);
  }
}

// A repeat found across an edge whose ring goes on against its stored
// direction (the new face's last edge, followed by the reversed shared edge):
// it must be dropped, not end the piece and seed a second one.
TEST_F(TrimeshPolyTest, RepeatAcrossTheLastEdgeOfAFaceIsDropped) {
  point(0, 0, 0);
  point(1, 0, 0);
  point(0, 1, 0);
  point(0.5, -1, 0);
  point(-0.5, -1, 0);
  tri(0, 1, 2);
  tri(1, 0, 3);
  tri(0, 3, 4);  // takes the edge 0-3 first
  tri(3, 1, 0);  // the second triangle again, reached across 3-1
  ASSERT_EQ(convert(), 1);
  ASSERT_EQ(set_.count, 1);
  CNTR* r = piece(1);
  EXPECT_EQ(r->nf, 3);
  EXPECT_EQ(r->nv, 5);
  cntr_free(&r);
  EXPECT_TRUE(static_cast<const TRIMESH_FACE*>(barr_at(&faces_, 3))->codes & TRIMESH_TAKEN);
}

// The ring of the seed's third edge runs it against its stored direction when
// the fan closes back: the dropped-repeat test must compare with the end the
// ring reaches. A fan of four triangles round a centre closing on itself
// gives one piece of four faces whose every inner edge has two faces.
TEST_F(TrimeshPolyTest, ClosedFanAroundAVertex) {
  point(0, 0, 0);    // centre
  point(1, 0, 0.1);
  point(0, 1, 0.1);
  point(-1, 0, 0.1);
  point(0, -1, 0.1);
  tri(0, 1, 2);
  tri(0, 2, 3);
  tri(0, 3, 4);
  tri(0, 4, 1);
  ASSERT_EQ(convert(), 1);
  ASSERT_EQ(set_.count, 1);
  CNTR* r = piece(1);
  EXPECT_EQ(r->nv, 5);
  EXPECT_EQ(r->nf, 4);
  EXPECT_EQ(r->ne, 8);
  int inner = 0;
  for (int e = 1; e <= r->ne; ++e) inner += r->sides[e].face_a > 0 && r->sides[e].face_b > 0;
  EXPECT_EQ(inner, 4);
  cntr_free(&r);
}

// A closed tetrahedron, its triangles in any orientation, becomes one closed
// piece oriented as its seed and with positive volume when the seed faces out.
TEST_F(TrimeshPolyTest, TetrahedronClosesInOnePiece) {
  point(0, 0, 0);
  point(1, 0, 0);
  point(0, 1, 0);
  point(0, 0, 1);
  tri(0, 2, 1);  // outward
  tri(0, 1, 3);
  tri(3, 2, 1);  // inward as given: order is ignored
  tri(0, 3, 2);
  ASSERT_EQ(convert(), 1);
  ASSERT_EQ(set_.count, 1);
  CNTR* r = piece(1);
  EXPECT_EQ(r->nv, 4);
  EXPECT_EQ(r->ne, 6);
  EXPECT_EQ(r->nf, 4);
  for (int e = 1; e <= r->ne; ++e) {
    EXPECT_GT(r->sides[e].face_a, 0) << e;
    EXPECT_GT(r->sides[e].face_b, 0) << e;
    EXPECT_EQ(r->edges[e].flags, CNTR_EDGE_SHARP) << e;
  }
  double v6 = 0;
  cntr_volume6(r, &v6);
  EXPECT_NEAR(v6, 1.0, 1e-12);
  cntr_free(&r);
}

// A Möbius-like twist cannot be oriented: the triangle that would close it the
// wrong way ends the piece and seeds another.
TEST_F(TrimeshPolyTest, InconsistentTriangleStartsAnotherPiece) {
  // Three triangles round the centre 0; the last one would need edge 0→3
  // along a direction the first face already runs.
  point(0, 0, 0);
  point(1, 0, 0);
  point(0, 1, 0);
  point(-1, 0, 0);
  point(0, 0, 1);
  tri(0, 1, 2);
  tri(0, 2, 3);
  tri(1, 2, 4);   // joins on 1-2 with face 2 → 1 → 4
  tri(0, 1, 4);   // needs 1→0 reversed use of edge 0→1: fine
  tri(0, 4, 2);   // edge 2-0 already has both sides: cannot attach
  ASSERT_EQ(convert(), 1);
  int faces = 0;
  for (int n = 1; n <= set_.count; ++n) {
    CNTR* r = piece(n);
    faces += r->nf;
    for (int e = 1; e <= r->ne; ++e)
      if (r->sides[e].face_b) {
        EXPECT_NE(r->sides[e].next_a, 0);
        EXPECT_NE(r->sides[e].next_b, 0);
      }
    cntr_free(&r);
  }
  EXPECT_GE(set_.count, 2);
  EXPECT_EQ(faces, 5);
}

TEST_F(TrimeshPolyTest, LongStripSplitsIntoPiecesWithConsecutiveIds) {
  for (int i = 0; i <= 150; ++i) {
    point(i, 0, 0);
    point(i, 1, 0);
  }
  for (int i = 0; i < 150; ++i) {
    tri(2 * i, 2 * i + 2, 2 * i + 1);
    tri(2 * i + 1, 2 * i + 2, 2 * i + 3);
  }
  ASSERT_EQ(convert(), 1);
  ASSERT_GE(set_.count, 2);
  int faces = 0;
  for (int n = 1; n <= set_.count; ++n) {
    CNTR* r = piece(n);
    EXPECT_EQ(r->id, -32767 + n - 1);
    EXPECT_LE(r->nf, 198);
    EXPECT_LE(r->nv, 126);
    faces += r->nf;
    cntr_free(&r);
  }
  EXPECT_EQ(faces, 300);
}

TEST_F(TrimeshPolyTest, EmptyChunkMakesNoPiece) {
  EXPECT_EQ(convert(), 1);
  EXPECT_EQ(set_.count, 0);
}

TEST(TrimeshPolyHelpers, EdgeFlagAndQueue) {
  const TRIMESH_FACE t{5, 6, 7, static_cast<std::uint8_t>(1 | 2 << 2 | 3 << 4), 0};
  EXPECT_EQ(trimesh_edge_flag(&t, 5, 6), CNTR_EDGE_SHARP);
  EXPECT_EQ(trimesh_edge_flag(&t, 6, 5), CNTR_EDGE_SHARP);
  EXPECT_EQ(trimesh_edge_flag(&t, 7, 6), CNTR_EDGE_SMOOTH);
  EXPECT_EQ(trimesh_edge_flag(&t, 5, 7), CNTR_EDGE_FLAT);
  EXPECT_EQ(trimesh_edge_flag(&t, 5, 9), 0);
  std::int16_t q[5] = {4, 7, 9, 7, 2};
  int n = 5;
  poly_queue_remove(&n, q, 7);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(q[0], 4);
  EXPECT_EQ(q[1], 9);
  EXPECT_EQ(q[2], 7);
  EXPECT_EQ(q[3], 2);
  poly_queue_remove(&n, q, 8);
  EXPECT_EQ(n, 4);
}

}  // namespace
