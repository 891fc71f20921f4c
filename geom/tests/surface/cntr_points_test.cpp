// Polygon records from point lists and grids, and cut points carried back
// into the lists.
#include "geom/surface/cntr_points.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/model/curve_collect.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/tests/surface/surf_fixture.h"
#include "geom/tests/geo_test.h"

namespace cntr_points_test {

class CntrPoints : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    geo_test::GeoTest::SetUp();
    r = cntr_new(CNTR_TYPE_FULL, 4, 4, 2, 2, 0);
    barr_init(&lists, sizeof(BARR));
  }
  void TearDown() override {
    cntr_free(&r);
    ptarr_all_present(&lists);
    geo_test::GeoTest::TearDown();
  }
  // Appends one list to lists. The local array is not freed here, because the element stored in
  // lists is its header, which still refers to the points.
  void add_list(const std::vector<D_POINT>& pts) {
    BARR l{};
    barr_init(&l, sizeof(D_POINT));
    for (const D_POINT& p : pts) barr_append(&l, &p);
    barr_append(&lists, &l);
  }
  // The vertices of the ring walked from its first edge.
  std::vector<int> ring_vertices(int ring) const {
    // Follows cntr_use_next until it comes back to the first edge and notes the start vertex of
    // each edge, so vertices appear in ring order. The cap of 100 ends the loop if a wrongly
    // linked ring never returns to its start.
    std::vector<int> v;
    const int first = r->rings[ring].edge;
    int e = first;
    do {
      v.push_back(cntr_use_start(r, e));
      e = cntr_use_next(r, e);
    } while (e != first && v.size() < 100);
    return v;
  }

  CNTR* r = nullptr;
  BARR lists{};
};

TEST_F(CntrPoints, ListsBecomeChainedRingsOfOneFace) {
  // This list repeats its first point at the end and the next one does not. Both still become
  // closed rings: 5 + 3 points give 4 + 3 = 7 vertices and as many edges.
  add_list({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
  add_list({{1, 1, 0}, {1, 2, 0}, {2, 2, 0}});
  ASSERT_EQ(cntr_from_point_array(r, &lists, 7), 1);
  EXPECT_EQ(r->nv, 7);
  EXPECT_EQ(r->ne, 7);
  ASSERT_EQ(r->nf, 1);
  EXPECT_EQ(r->faces[1].flags & CNTR_FACE_FILLED, CNTR_FACE_FILLED);
  EXPECT_EQ(r->faces[1].material, 7);
  // The face names only its first ring. Further rings hang on it through next, in the order of the
  // lists, and 0 ends the chain.
  const int outer = r->faces[1].ring, hole = r->rings[outer].next;
  ASSERT_NE(hole, 0);
  EXPECT_EQ(r->rings[hole].next, 0);
  EXPECT_EQ(ring_vertices(outer), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ring_vertices(hole), (std::vector<int>{5, 6, 7}));
  // A single face uses every edge once, on side a, so side b stays 0 for the outer ring and the
  // hole alike.
  for (int e = 1; e <= r->ne; ++e) {
    EXPECT_EQ(r->edges[e].flags, 1);
    EXPECT_EQ(r->sides[e].face_a, 1);
    EXPECT_EQ(r->sides[e].face_b, 0);
  }
  // Filling again starts from an empty record.
  ASSERT_EQ(cntr_from_point_array(r, &lists, 7), 1);
  EXPECT_EQ(r->nv, 7);
}

TEST_F(CntrPoints, GridRowsAndColumnsLeaveOutRepeatedPoints) {
  // Three rows of four points; every row closes on itself.
  PT_GRID g{3, 4, {}};
  barr_init(&g.points, sizeof(GRID_PT));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      // Columns 0 to 3 lie at (0,0), (1,0), (2,1) and (0,0), with the row number as z. Column 3
      // repeats column 0, so a row of four points has three distinct ones and adds three edges.
      const double x = col == 3 ? 0 : col, y = col == 2 ? 1 : 0;
      const GRID_PT p{{x, y, static_cast<double>(row)}, 0, 0};
      barr_append(&g.points, &p);
    }
  ASSERT_EQ(cntr_from_grid_first_row(r, &g, 1), 1);
  EXPECT_EQ(r->ne, 3);
  ASSERT_EQ(cntr_add_grid_row(r, &g, 4, 1), 1);
  EXPECT_EQ(r->ne, 6);
  ASSERT_EQ(cntr_add_grid_last_row(r, &g, 1), 1);
  EXPECT_EQ(r->ne, 9);
  // Edge 7 is the first of the last row's three. It starts at column 1, not at column 0.
  EXPECT_TRUE(geo_test::near(r->verts[cntr_use_start(r, 7)], {1, 0, 2}));
  // The last column's points differ in z, so nothing repeats: three points give two edges, 9 + 2 =
  // 11, and no edge leads back to the first.
  ASSERT_EQ(cntr_add_grid_last_column(r, &g, 1), 1);
  EXPECT_EQ(r->ne, 11);
  EXPECT_TRUE(geo_test::near(r->verts[r->nv], {0, 0, 2}));
  barr_free(&g.points);
}

TEST_F(CntrPoints, CutPointsGoBetweenTheirEdgesEndsEitherWay) {
  add_list({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
  add_list({{9, 9, 0}, {9, 12, 0}});
  BARR cuts{};
  barr_init(&cuts, sizeof(CUT_RECORD));
  // Each record holds the two ends of an edge and then the point that cuts it. The order of the
  // records does not follow the order of the edges in the lists.
  const CUT_RECORD c[] = {
      {{4, 4, 0}, {4, 0, 0}, {4, 2, 0}},   // stored the other way round
      {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}},   // forwards
      {{50, 0, 0}, {60, 0, 0}, {55, 0, 0}},  // in no list
      {{9, 9, 0}, {9, 12, 0}, {9, 10, 0}},
  };
  for (const CUT_RECORD& k : c) barr_append(&cuts, &k);
  ASSERT_EQ(ptlists_insert_cut_points(&lists, &cuts), 1);
  ASSERT_EQ(lists.count, 2);
  const auto* first = static_cast<const BARR*>(barr_at(&lists, 0));
  ASSERT_EQ(first->count, 5);
  // The triangle's three points with (1,0) and (4,2) put in between. Only the inserted points
  // carry the mark.
  const double xs[] = {0, 1, 4, 4, 4}, ys[] = {0, 0, 0, 2, 4};
  const std::uint16_t marks[] = {0, PTLIST_CUT_POINT, 0, PTLIST_CUT_POINT, 0};
  for (int i = 0; i < 5; ++i) {
    const CURVE_PT p = curve_pt_at(first, i);
    EXPECT_EQ(p.p.x, xs[i]);
    EXPECT_EQ(p.p.y, ys[i]);
    EXPECT_EQ(p.flags, marks[i]);
  }
  EXPECT_EQ(static_cast<const BARR*>(barr_at(&lists, 1))->count, 3);
  barr_free(&cuts);
}

TEST_F(CntrPoints, VerticesMoveByTheMatrix) {
  add_list({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  ASSERT_EQ(cntr_from_point_array(r, &lists, 0), 1);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift = {5, 0, 0};
  mat4_translate(&m, &shift);
  cntr_transform_vertices(r, &m);
  EXPECT_TRUE(geo_test::near(r->verts[2], {6, 0, 0}));
}

}  // namespace cntr_points_test


namespace cntr_points_test {

class CntrCurves : public surf_test::SurfTest {};

// A circle (closed: its sampled points end on the first) becomes a ring of
// its points from the second on; the point list keeps them all and says the
// curve is closed.
TEST_F(CntrCurves, CurvesBecomeRingsOfTheirPointsFromTheSecond) {
  ENT_HEADER* circle = obj_alloc(OT_CIRCLE);
  auto* c = ent_data_as<CIRCLE_DATA>(circle);
  *c = CIRCLE_DATA{5, {0, 0, 1}, {0, 0, 0}};
  BARR pts{};
  // The call also sets the global curve_last_closed, so that is read straight after it. The count
  // n includes the closing point that repeats the first.
  ASSERT_EQ(curve_points_closed(circle, &pts), 1);
  EXPECT_EQ(curve_last_closed, 1);
  const std::int32_t n = pts.count;
  barr_free(&pts);
  ENT_LIST list{};
  lst_append_in_slot(1, &list, circle);
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 4, 4, 2, 2, 0);
  ASSERT_EQ(cntr_from_curve_list(r, &list, 2), 1);
  EXPECT_EQ(r->nv, n - 1);
  EXPECT_EQ(r->ne, n - 1);
  EXPECT_EQ(r->nf, 1);
  EXPECT_EQ(r->faces[1].material, 2);
  BARR sets{};
  // Starting at -1 shows that the 1 checked below was written by the call.
  int closed = -1;
  ASSERT_EQ(curve_to_point_list(&sets, circle, &closed), 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(static_cast<const BARR*>(barr_at(&sets, 0))->count, n);
  ptarr_all_present(&sets);
  // The circle leaves the list before it is destroyed, so the list does not keep a link to a dead
  // object.
  lst_remove_in_slot(1, &list, circle);
  obj_destroy(circle, nullptr);
  cntr_free(&r);
}

}  // namespace cntr_points_test
