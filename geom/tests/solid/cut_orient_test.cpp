#include "geom/solid/cut_orient.h"

#include <gtest/gtest.h>

#include "core/msg/txt.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/solid_cut_fixture.h"

namespace {

class CutOrientTest : public geo_test::GeoMessagesTest {
 protected:
  void TearDown() override {
    cntr_index_free(&list_);
    cntr_free_global_index();
    GeoMessagesTest::TearDown();
  }
  bool said(const char* name) const {
    return !lines().empty() && lines().back().find(name) != std::string::npos;
  }
  // The crossings of face 1 with the plane, sorted as the cut filing expects.
  void cross(CNTR* r, const CNTR_PLANE& p) {
    list_.count = 0;
    r->vtop = r->cap_v;
    ASSERT_TRUE(cntr_face_plane_cross(r, 1, &list_, &p));
    const D_POINT nf{r->planes[1].a, r->planes[1].b, r->planes[1].c}, np{p.a, p.b, p.c};
    solid_state.cntr_sort_axis = static_cast<std::int16_t>(vec3_dominant_axis(&nf, &np));
    cntr_sort_entries(r->verts, &list_, solid_state.cntr_sort_axis);
  }
  CNTR_CROSS_LIST list_{};
};

TEST_F(CutOrientTest, SegmentsTurnToRunAlongTheNormalProduct) {
  const D_POINT a{0, 0, 0}, b{1, 0, 0};
  const CNTR_PLANE x{1, 0, 0, 0}, y{0, 1, 0, 0}, z{0, 0, 1, 0};
  struct Case {
    CNTR_PLANE n1, n2;
    bool swapped;
  } cases[] = {
      {y, z, false},  // y × z = +x: already along
      {z, y, true},   // z × y = -x: against
      {x, y, false},  // +z: across the segment, left as it is
  };
  for (const Case& c : cases) {
    const D_POINT *p = &a, *q = &b;
    EXPECT_EQ(b_ort(&p, &q, &c.n1, &c.n2), 1);
    EXPECT_EQ(p == &b, c.swapped);
    EXPECT_EQ(q == &a, c.swapped);
  }
  const D_POINT *p = &a, *q = &b;
  EXPECT_EQ(b_ort(&p, &q, &z, &z), 0);
  EXPECT_TRUE(said("b_ort"));
  q = &a;
  EXPECT_EQ(b_ort(&p, &q, &y, &z), 0);
}

TEST_F(CutOrientTest, SegmentsTurnToRunAlongAnEdge) {
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 2, 2), {});
  const int e = cntr_find_edge(r, 1, 2);  // (0, 0) to (2, 0)
  ASSERT_GT(e, 0);
  const D_POINT a{5, 1, 0}, b{3, 1.5, 0};
  const D_POINT *p = &a, *q = &b;
  EXPECT_EQ(b_ort_on(r, e, &p, &q), 1);
  EXPECT_EQ(p, &b);
  EXPECT_EQ(b_ort_on(r, -e, &p, &q), 1);
  EXPECT_EQ(p, &a);
  q = &a;
  EXPECT_EQ(b_ort_on(r, e, &p, &q), 0);
  EXPECT_TRUE(said("b_ort_on"));
  cntr_free(&r);
}

TEST_F(CutOrientTest, CutEdgesSplitTheCrossedEdgesAndHangOffTheFaceAsAChainNewestFirst) {
  // A U open to +y cut by y = 2 across both arms: two stretches, four proper crossings.
  CNTR* r = solid_cut::face_with_holes(
      {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, {});
  cross(r, CNTR_PLANE{0, 1, 0, -2});
  ASSERT_EQ(list_.count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list_.items[i].code, 1);
  const int ne = r->ne;
  std::vector<int> made;
  for (int i : {1, 3}) {
    const D_POINT p = r->verts[list_.items[i - 1].vertex], q = r->verts[list_.items[i].vertex];
    const int e = b_add_face_cut_edge(r, &p, &q, &list_, i, 1);
    ASSERT_GT(e, 0);
    EXPECT_EQ(r->edges[e].flags, 1);
    EXPECT_EQ(r->sides[e].face_a, 1);
    EXPECT_EQ(r->sides[e].face_b, 1);
    EXPECT_TRUE(geo_test::near(r->verts[r->edges[e].vstart], p));
    EXPECT_TRUE(geo_test::near(r->verts[r->edges[e].vend], q));
    made.push_back(e);
  }
  EXPECT_EQ(r->ne, ne + 2 + 4);  // two cut edges, four halves of crossed edges
  // The outer ring still closes through the split edges, with the new corners on it.
  std::vector<int> uses;
  ASSERT_TRUE(cntr_loop_uses(r, r->rings[1].edge, &uses));
  EXPECT_EQ(uses.size(), 12u);
  const int k = -r->rings[1].next;
  ASSERT_GT(k, 0);
  EXPECT_EQ(r->rings[k].edge, made[1]);
  EXPECT_EQ(r->sides[made[1]].next_a, made[0]);
  EXPECT_EQ(r->sides[made[0]].next_a, 0);
  cntr_free(&r);
}

TEST_F(CutOrientTest, ACutEndingInAnExistingCornerSplitsNothing) {
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 2, 2), {});
  const double s = 1 / std::sqrt(2.0);
  cross(r, CNTR_PLANE{s, -s, 0, 0});  // the diagonal through (0, 0) and (2, 2)
  ASSERT_EQ(list_.count, 2);
  for (int i = 0; i < 2; ++i) EXPECT_NE(list_.items[i].code, 1);
  const D_POINT p{0, 0, 0}, q{2, 2, 0};
  const int e = b_add_face_cut_edge(r, &p, &q, &list_, 1, 1);
  ASSERT_GT(e, 0);
  EXPECT_EQ(r->ne, 5);
  EXPECT_EQ(r->nv, 4);
  // With duplicate checking, the same segment run the other way is the existing edge.
  solid_state.cntr_edge_dedupe = 1;
  EXPECT_EQ(b_add_face_cut_edge(r, &q, &p, &list_, 1, 1), -e);
  solid_state.cntr_edge_dedupe = 0;
  EXPECT_EQ(r->ne, 5);
  // A face without rings has nothing to hang a chain off: refused.
  r->faces[1].ring = 0;
  EXPECT_EQ(b_add_face_cut_edge(r, &p, &q, &list_, 1, 1), 0);
  EXPECT_TRUE(said("b_add_face_cut_edge"));
  cntr_free(&r);
}

TEST_F(CutOrientTest, TheStretchRunsAlongTheLaterEntrysEdgeWhenItJoinsBothCrossings) {
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 2, 2), {});
  const int bottom = cntr_find_edge(r, 1, 2), right = cntr_find_edge(r, 2, 3), left = cntr_find_edge(r, 4, 1);
  CNTR_CROSS items[] = {{2, 1, static_cast<std::int16_t>(left)}, {2, 2, static_cast<std::int16_t>(bottom)}};
  CNTR_CROSS_LIST list{2, 2, items, nullptr};
  EXPECT_EQ(b_item_edge(r, &list, 1), bottom);
  items[1].edge = static_cast<std::int16_t>(-bottom);
  EXPECT_EQ(b_item_edge(r, &list, 1), -bottom);
  items[1].edge = static_cast<std::int16_t>(right);
  EXPECT_EQ(b_item_edge(r, &list, 1), left);
  cntr_free(&r);
}

}  // namespace
