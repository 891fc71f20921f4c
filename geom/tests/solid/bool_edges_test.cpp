#include "geom/solid/bool_edges.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/msg/txt.h"
#include "geom/solid/cntr_topo.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/set_folder.h"

namespace {

class BoolEdgesTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(cntr_set_init(&set_));
  }
  void TearDown() override {
    bool_edge_state_clear();
    cntr_set_free(&set_);
    ModelTest::TearDown();
  }
  bool said(int text) const { return !lines().empty() && lines().back().find(txt_load2(text)) != std::string::npos; }
  // A unit square piece in z = 0 from x0 whose edge at x = x0 + 1 (at_right)
  // or x = x0 (at left) continues in the piece across.
  static CNTR* square(double x0, int id, bool seam_right, int across) {
    CNTR* r = cntr_build::from_faces({{x0, 0, 0}, {x0 + 1, 0, 0}, {x0 + 1, 1, 0}, {x0, 1, 0}}, {{1, 2, 3, 4}});
    r->id = static_cast<std::int16_t>(id);
    const int e = seam_right ? cntr_find_edge(r, 2, 3) : cntr_find_edge(r, 4, 1);
    r->sides[e].face_b = static_cast<std::int16_t>(-e);
    r->sides[e].next_b = static_cast<std::int16_t>(across);
    return r;
  }
  // Pieces 1 (left) and 2 (right) sharing the edge x = 1; 1 stays loaded.
  CNTR* two_pieces() {
    CNTR* right = square(1, 2, false, 1);
    EXPECT_TRUE(cntr_set_add(right, &set_));
    cntr_free(&right);
    CNTR* left = square(0, 1, true, 2);
    EXPECT_TRUE(cntr_set_add(left, &set_));
    solid_state.bool_edge_state.sets[0] = &set_;
    return left;
  }
  CNTR* load(int n) {
    CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 4, 1);
    EXPECT_TRUE(cntr_set_load(&set_, cntr_set_summary(&set_, n)->slot, r));
    return r;
  }
  cntr_test::SetFolder dir_{"bool_edges"};
  CNTR_SET set_{};
};

TEST_F(BoolEdgesTest, OpenEdgesAreFoundByTheirEndsEitherWayAndThePieceAcross) {
  CNTR* r = square(0, 1, true, 7);
  const int seam = cntr_find_edge(r, 2, 3), bottom = cntr_find_edge(r, 1, 2);
  const D_POINT a{1, 0, 0}, b{1, 1, 0}, c{0, 0, 0};
  EXPECT_EQ(poly_find_open_edge(r, &a, &b, 7), seam);
  EXPECT_EQ(poly_find_open_edge(r, &b, &a, 7), seam);
  EXPECT_EQ(poly_find_open_edge(r, &a, &b, 8), 0);
  EXPECT_EQ(poly_find_open_edge(r, &c, &a, 0), bottom);
  cntr_free(&r);
  // An edge with faces on both sides is never open, even when its ends match.
  CNTR* two = cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                                     {{1, 2, 5, 4}, {2, 3, 6, 5}});
  EXPECT_EQ(poly_find_open_edge(two, &a, &b, 0), 0);
  cntr_free(&two);
}

TEST_F(BoolEdgesTest, SplittingASeamSplitsTheSameEdgeOfThePieceAcross) {
  CNTR* left = two_pieces();
  const int seam = cntr_find_edge(left, 2, 3);
  ASSERT_TRUE(cntr_nbr_alloc(left));
  static_cast<CNTR_NBR*>(left->nbrs)[seam] = CNTR_NBR{1.5f, 2};
  const D_POINT mid{1, 0.25, 0};
  const int v = cntr_add_vertex(left, &mid);
  const int n = poly_split_edge_pair(left, seam, v);
  ASSERT_GT(n, 0);
  // Both halves keep the neighbour item: the piece across and the angle.
  EXPECT_EQ(static_cast<CNTR_NBR*>(left->nbrs)[n].piece, 2);
  EXPECT_EQ(static_cast<CNTR_NBR*>(left->nbrs)[n].angle, 1.5f);
  cntr_nbr_free(left);
  EXPECT_EQ(left->sides[n].face_b, -n);
  EXPECT_EQ(left->sides[n].next_b, 2);
  CNTR* right = load(1);
  ASSERT_EQ(right->ne, 5);
  ASSERT_TRUE(cntr_check(right));
  int halves = 0;
  for (int k = 1; k <= right->ne; ++k)
    if (right->sides[k].face_b < 0) {
      ++halves;
      EXPECT_EQ(right->sides[k].next_b, 1);
      EXPECT_EQ(right->verts[right->edges[k].vstart].x, 1);
    }
  EXPECT_EQ(halves, 2);
  EXPECT_EQ(cntr_set_summary(&set_, 1)->state, CNTR_STATE_FINISHED);
  // The vertex already ends the edge: nothing changes anywhere.
  EXPECT_EQ(poly_split_edge_pair(left, seam, v), -seam);
  cntr_free(&right);
  cntr_free(&left);
}

TEST_F(BoolEdgesTest, AMissingPieceOrEdgeAcrossFailsWithItsMessage) {
  CNTR* left = two_pieces();
  const int seam = cntr_find_edge(left, 2, 3);
  const D_POINT mid{1, 0.5, 0};
  const int v = cntr_add_vertex(left, &mid);
  left->sides[seam].next_b = 9;
  EXPECT_EQ(poly_split_edge_pair(left, seam, v), 0);
  EXPECT_TRUE(said(5020));
  // The piece across exists but its seam is elsewhere.
  left->sides[seam].next_b = 2;
  left->verts[2].y = -0.5;
  EXPECT_EQ(poly_split_edge_pair(left, seam, v), 0);
  EXPECT_TRUE(said(5021));
  EXPECT_EQ(left->ne, 4);
  cntr_free(&left);
}

TEST_F(BoolEdgesTest, TheBisectorPointsIntoTheFaceBesideTheEdge) {
  CNTR* r = square(0, 1, true, 2);
  const int bottom = cntr_find_edge(r, 1, 2);
  struct Case {
    int use;
    double y;  // the plane y = this, normal +y
    int side;
  } cases[] = {{bottom, 0.5, 1}, {bottom, 1, 0}, {bottom, 2, -1}, {-bottom, 0.5, -1}, {-bottom, -1, 0}};
  for (const Case& c : cases) {
    const CNTR_PLANE p{0, 1, 0, -c.y};
    EXPECT_EQ(cntr_vertex_bisector(r, c.use, &p), c.side) << c.use << " against y = " << c.y;
  }
  cntr_free(&r);
}

TEST_F(BoolEdgesTest, EdgeClassesComeFromTheTwoBisectorSidesAndCoplanarity) {
  CNTR* r = square(0, 1, true, 2);  // normal +z; the bisector of the bottom edge ends at (0, 1, 0)
  const int bottom = cntr_find_edge(r, 1, 2);
  CNTR* other = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 8, 1);
  other->nf = 5;
  other->planes[1] = CNTR_PLANE{0, 1, 0, -1};   // y = 1: through the point
  other->planes[2] = CNTR_PLANE{1, 0, 0, 0};    // x = 0: through it too
  other->planes[3] = CNTR_PLANE{0, 0, 1, 0};    // z = 0, the square's own plane and normal
  other->planes[4] = CNTR_PLANE{0, 0, -1, 0};   // z = 0 facing the other way
  other->planes[5] = CNTR_PLANE{0, 1, 0, -5};   // y = 5: the point lies below
  struct Case {
    int a, b, dir, code;
  } cases[] = {
      {1, 2, 1, 2}, {3, 1, 1, 3}, {4, 1, 1, 2},  // both on: coplanar with a like normal gives 3
      {5, 5, 1, 1}, {5, 5, -1, 1},              // both below
      {5, 1, -1, 2}, {5, 1, 1, 1},              // below, on: first table 3 tests b (y = 1) -> 2
      {5, 3, -1, 3},                            // ... and with b the own plane, 3
  };
  for (const Case& c : cases)
    EXPECT_EQ(poly_classify_edge(r, bottom, other, c.a, c.b, c.dir), c.code) << c.a << " " << c.b << " " << c.dir;
  cntr_free(&other);
  cntr_free(&r);
}

TEST_F(BoolEdgesTest, CopiedEdgeDataTakesTheSideClassesTurnedWithTheEdge) {
  CNTR* r = square(0, 1, true, 2);
  const int seam = cntr_find_edge(r, 2, 3);
  ASSERT_TRUE(cntr_nbr_alloc(r));
  r->edges[seam].flags = CNTR_EDGE_SHARP | 0xC000;
  CNTR* o = square(1, 2, false, 1);
  ASSERT_TRUE(cntr_nbr_alloc(o));
  const int oe = cntr_find_edge(o, 4, 1);  // (1, 1) to (1, 0): runs the other way
  o->edges[oe].flags = 0x1000 | 0x8000;
  static_cast<CNTR_NBR*>(o->nbrs)[oe] = CNTR_NBR{2.5f, 2};
  solid_state.bool_edge_state.sets[0] = &set_;
  ASSERT_TRUE(cntr_set_add(r, &set_));
  const D_POINT p{1, 1, 0}, q{1, 0, 0};
  ASSERT_EQ(poly_copy_edge_data(r, &p, &q, o, 2, oe, 0), 1);
  EXPECT_EQ(r->edges[seam].flags, CNTR_EDGE_SHARP | CNTR_EDGE_CUT | 0x4000 | 0x2000);
  EXPECT_EQ(static_cast<CNTR_NBR*>(r->nbrs)[seam].angle, 2.5f);
  // Running the same way, the classes stay as they are.
  o->edges[oe] = CNTR_EDGE{o->edges[oe].vend, o->edges[oe].vstart, 0x1000 | 0x8000};
  ASSERT_EQ(poly_copy_edge_data(r, &p, &q, o, 2, oe, 0), 1);
  EXPECT_EQ(r->edges[seam].flags, CNTR_EDGE_SHARP | CNTR_EDGE_CUT | 0x1000 | 0x8000);
  EXPECT_EQ(poly_copy_edge_data(r, &p, &q, o, 5, oe, 0), 0);
  EXPECT_TRUE(said(5027));
  cntr_nbr_free(o);
  cntr_nbr_free(r);
  cntr_free(&o);
  cntr_free(&r);
}

TEST_F(BoolEdgesTest, RelinkingALoopItemGivesTheEdgeThatNowRunsFromPToQ) {
  struct Case {
    D_POINT p, q;
    bool whole;  // the edge runs P to Q already
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, true},
      {{0.5, 0, 0}, {1, 0, 0}, false},   // P inside, Q the far end
      {{0, 0, 0}, {0.25, 0, 0}, false},  // P the near end, Q inside
      {{0.25, 0, 0}, {0.75, 0, 0}, false},
  };
  for (const Case& c : cases) {
    CNTR* r = square(0, 1, true, 2);
    const int e = cntr_find_edge(r, 1, 2);
    cntr_add_vertex(r, &c.p);
    cntr_add_vertex(r, &c.q);
    POLY_LOOP_ITEM items[2] = {{0, 1, 0}, {0, 2, 0}};
    const int ne = r->ne;
    const int got = poly_relink_loop_edge(r, items, 1, e, &c.p, &c.q);
    ASSERT_NE(got, 0);
    EXPECT_EQ(r->ne == ne, c.whole);
    EXPECT_TRUE(geo_test::near(r->verts[cntr_use_start(r, got)], c.p)) << c.p << " " << c.q;
    EXPECT_TRUE(geo_test::near(r->verts[cntr_use_end(r, got)], c.q)) << c.p << " " << c.q;
    ASSERT_TRUE(cntr_check(r));
    cntr_free(&r);
  }
}

}  // namespace
