/*
 * Exercises the edge, loop and face operations on a contour record, largely on two squares that
 * share an edge. An edge is used with a sign: +e runs from vstart to vend and takes face_a and
 * next_a, -e runs back and takes face_b and next_b. A loop is the chain of such uses followed
 * through the next fields until it closes, and a face reaches its loops through a list of rings.
 * Numbers start at 1, so 0 stands for none. Joining an edge into a face has a fixed order: find
 * the corner at both ends, splice both uses in, then bring the rings up to date.
 */
#include "geom/solid/cntr_topo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/msg/txt.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"

namespace {

using cntr_build::bytes;
using cntr_build::loop;

class CntrTopoTest : public geo_test::GeoMessagesTest {
 protected:
  // The snapshot is kept outside the record, so one left by a test would otherwise be there for
  // the next.
  void TearDown() override {
    cntr_snapshot_discard();
    GeoMessagesTest::TearDown();
  }
  // Looks only at the last message, and for the text anywhere within it, since the line may hold
  // more than that text.
  bool said(int text_id) const {
    return !lines().empty() && lines().back().find(txt_load2(text_id)) != std::string::npos;
  }
  // Two unit squares side by side; the edge they share runs from (1, 0) to (1, 1).
  static CNTR* two_squares() {
    // Face 1 runs 1, 2, 5, 4 and face 2 runs 2, 3, 6, 5, so the first uses the shared edge from 2
    // to 5 and the second from 5 to 2, as two faces with the same normal must.
    return cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                                  {{1, 2, 5, 4}, {2, 3, 6, 5}});
  }
  static int shared_edge(const CNTR* r) {
    const int e = cntr_find_edge(r, 2, 5);
    EXPECT_NE(e, 0);
    return e;
  }
  static bool in(const std::vector<int>& uses, int s) { return std::find(uses.begin(), uses.end(), s) != uses.end(); }
};

TEST_F(CntrTopoTest, SplittingAtAnEdgesOwnEndAnswersMinusTheEdgeAndChangesNothing) {
  CNTR* r = two_squares();
  const int e = shared_edge(r);
  const auto before = bytes(r);
  for (int v : {2, 5}) {
    EXPECT_EQ(cntr_split_edge(r, e, v), -e);
    // The answer names the edge and not the direction asked for: it is -e for the use e and for
    // the use -e alike.
    EXPECT_EQ(cntr_split_edge(r, -e, v), -e);
  }
  EXPECT_EQ(bytes(r), before);
  cntr_free(&r);
}

TEST_F(CntrTopoTest, SplittingAnEdgeBoundedOnBothSidesKeepsBothLoopsClosed) {
  CNTR* r = two_squares();
  const int b = shared_edge(r);
  r->angles[b] = 2.5f;
  r->edges[b].flags = CNTR_EDGE_SMOOTH;
  const D_POINT mid{1, 0.5, 0};
  const int v = cntr_add_vertex(r, &mid);
  const int n = cntr_split_edge(r, b, v);
  ASSERT_GT(n, 0);
  // The old number keeps the first half, from 2 to the new vertex, and the new edge takes the
  // second half, with the same flags and angle.
  EXPECT_EQ(r->edges[b].vend, v);
  EXPECT_EQ(r->edges[n].vstart, v);
  EXPECT_EQ(r->edges[n].vend, 5);
  EXPECT_EQ(r->edges[n].flags, CNTR_EDGE_SMOOTH);
  EXPECT_EQ(r->angles[n], 2.5f);
  // Forward ... b, n ...; reverse ... -n, -b ...
  const int fwd = r->sides[b].face_a > 0 ? b : -b;
  const auto a = loop(r, fwd), c = loop(r, -fwd);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(c.empty());
  const int nf = fwd > 0 ? n : -n;
  EXPECT_EQ(cntr_use_next(r, fwd), nf);
  EXPECT_EQ(cntr_use_next(r, -nf), -fwd);
  // Each square had four uses; the split puts one more into the loop on either side.
  EXPECT_EQ(a.size(), 5u);
  EXPECT_EQ(c.size(), 5u);
  EXPECT_TRUE(cntr_check(r));
  cntr_free(&r);
}

TEST_F(CntrTopoTest, SplittingADanglingEdgeKeepsItsLoop) {
  // One face whose loop is a single dangling edge 1, -1.
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 4, 4, 2, 2, 1);
  const D_POINT p[3] = {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}};
  for (const auto& q : p) cntr_add_vertex(r, &q);
  cntr_add_edge(r, 1, 2);
  cntr_add_face(r, cntr_add_ring(r, 1));
  // Both sides belong to face 1. Use 1 turns round at vertex 2 into -1, and -1 turns round at
  // vertex 1 into 1, so the loop has two uses.
  r->sides[1] = CNTR_SIDES{1, -1, 1, 1};
  const int n = cntr_split_edge(r, 1, 3);
  ASSERT_EQ(n, 2);
  // Vertex 3 is the midpoint: the loop goes out over 1 and 2 and comes back over -2 and -1.
  EXPECT_EQ(loop(r, 1), (std::vector<int>{1, 2, -2, -1}));
  cntr_free(&r);
}

TEST_F(CntrTopoTest, SplitsThatCannotBeMadeChangeNothing) {
  // An equal edge already there (the solid operations' de-duplication).
  CNTR* r = two_squares();
  const int b = shared_edge(r);
  const D_POINT mid{1, 0.5, 0};
  const int v = cntr_add_vertex(r, &mid);
  // This is the very edge, from the new vertex to 5, that the split would make as its second half.
  const int existing = cntr_add_edge(r, v, 5);
  auto before = bytes(r);
  solid_state.cntr_edge_dedupe = 1;
  // With the switch on, the split answers the number of the equal edge and leaves edge b whole.
  EXPECT_EQ(cntr_split_edge(r, b, v), existing);
  // The switch is global and has to be off again, or the next split would stop at the equal edge
  // and never reach the broken loop.
  solid_state.cntr_edge_dedupe = 0;
  EXPECT_EQ(bytes(r), before);
  // A reverse loop that does not close.
  r->sides[b].next_b = static_cast<std::int16_t>(r->ne + 5);
  before = bytes(r);
  // The new reverse use goes in front of -b, so the use leading to -b must be found by following
  // the loop. Here next_b is beyond the last edge, and the split has to notice that before it
  // writes anything.
  EXPECT_EQ(cntr_split_edge(r, b, v), 0);
  EXPECT_TRUE(said(5215));
  EXPECT_EQ(bytes(r), before);
  cntr_free(&r);
  // No room for one more edge: the record's limit, error kind 12.
  CNTR* full = cntr_new(CNTR_TYPE_NO_PLANES, 4, 8190, 1, 1, 0);
  const D_POINT q[3] = {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}};
  for (const auto& x : q) cntr_add_vertex(full, &x);
  // All these edges join the same two vertices, as only their number matters here: they fill the
  // record up to its capacity.
  for (int i = 0; i < 8190; ++i) cntr_add_edge(full, 1, 2);
  EXPECT_EQ(cntr_split_edge(full, 1, 3), 0);
  EXPECT_EQ(lines().back(), txt_load(5240));
  EXPECT_EQ(full->ne, 8190);
  // Edge 1 still ends at vertex 2, which shows that the room was checked before the edge was
  // shortened.
  EXPECT_EQ(full->edges[1].vend, 2);
  cntr_free(&full);
}

TEST_F(CntrTopoTest, CornerTests) {
  // Corner k = (1, 0) of a counter-clockwise face with normal +z.
  struct Case {
    D_POINT before, after, towards;
    int admitted;
  } cases[] = {
      {{0, 0, 0}, {1, 1, 0}, {0.5, 0.5, 0}, 1},  // convex corner, inside
      {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, 0},     // convex corner, outside
      {{0, 0, 0}, {1, -1, 0}, {2, 1, 0}, 1},     // reflex corner: all but its outside wedge
      {{0, 0, 0}, {1, -1, 0}, {0.5, -0.5, 0}, 0},
      {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, 1},      // straight: only the face's side
      {{0, 0, 0}, {2, 0, 0}, {1, -1, 0}, 0},
      {{0, 0, 0}, {2, 0, 0}, {2, 1e-9, 0}, 0},   // within the angle tolerance of straight on
  };
  for (const Case& c : cases) {
    CNTR* r = cntr_new(CNTR_TYPE_FULL, 4, 4, 1, 1, 1);
    // Fixes the vertex numbers the calls below rely on: 1 before the corner, 2 the corner itself,
    // 3 after it and 4 the point looked towards.
    for (const D_POINT& q : {c.before, D_POINT{1, 0, 0}, c.after, c.towards}) r->verts[++r->nv] = q;
    cntr_add_edge(r, 1, 2);
    cntr_add_edge(r, 2, 3);
    cntr_add_face(r, cntr_add_ring(r, 1));
    r->planes[1] = CNTR_PLANE{0, 0, 1, 0};
    // Take the fourth case: the path comes in along +x and turns right to -y. The face lies on its
    // left, so the wedge between -x and -y is outside. From the corner, (0.5, -0.5) lies in
    // direction (-0.5, -0.5), inside that wedge, and is refused.
    EXPECT_EQ(cntr_corner_admits(r, 4, 1, 2, 1), c.admitted) << c.towards;
    cntr_free(&r);
  }
}

TEST_F(CntrTopoTest, ADanglingEdgeAdmitsTheCornerAtOnce) {
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 4, 4, 2, 2, 1);
  const D_POINT p[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  for (const auto& q : p) cntr_add_vertex(r, &q);
  cntr_add_edge(r, 1, 2);
  cntr_add_edge(r, 2, 3);
  cntr_add_face(r, cntr_add_ring(r, 1));
  r->sides[1] = CNTR_SIDES{1, -1, 1, 1};
  int e = 0;
  // The answer is the ring and e the use that ends where the new one starts. Use 1 ends at vertex
  // 2 and is followed by -1, the same edge, so the face lies all round that vertex and there is no
  // wedge to test.
  EXPECT_EQ(cntr_find_corner(r, 1, 2, &e), 1);
  EXPECT_EQ(e, 1);
  // No use of the face ends at vertex 3, where -2 starts.
  EXPECT_EQ(cntr_find_corner(r, 1, -2, &e), 0);
  cntr_free(&r);
}

TEST_F(CntrTopoTest, ADiagonalInsertedIntoASquareCutsItsLoopInTwo) {
  CNTR* r = cntr_build::from_faces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}});
  const int e = cntr_add_edge(r, 1, 3);
  r->sides[e].face_a = r->sides[e].face_b = 1;
  int x = 0, y = 0;
  // Both corners are looked up before either splice, because a splice changes the next fields that
  // the search follows.
  const int a = cntr_find_corner(r, 1, e, &x), b = cntr_find_corner(r, 1, -e, &y);
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 1);
  EXPECT_EQ(cntr_use_end(r, x), 1);
  EXPECT_EQ(cntr_use_end(r, y), 3);
  cntr_splice_edge(r, e, x);
  cntr_splice_edge(r, -e, y);
  // Both ends were found on the same ring, a == b, so the diagonal splits that loop: e goes on
  // through 3-4 and 4-1, and -e through 1-2 and 2-3. The new ring goes to the head of the face's
  // list.
  ASSERT_TRUE(cntr_loops_after_edge(r, 1, a, b, e));
  ASSERT_EQ(r->nr, 2);
  EXPECT_EQ(r->faces[1].ring, 2);
  EXPECT_EQ(r->rings[2].next, 1);
  EXPECT_EQ(r->rings[1].edge, e);
  EXPECT_EQ(loop(r, e).size(), 3u);
  EXPECT_EQ(loop(r, -e).size(), 3u);
  EXPECT_EQ(r->rings[2].edge, -e);
  cntr_free(&r);
}

TEST_F(CntrTopoTest, ABridgeToAHoleJoinsTheTwoLoops) {
  // A 4 x 4 square with a 2 x 2 hole running the other way.
  CNTR* r = cntr_build::from_faces(
      {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}, {{1, 2, 3, 4}});
  std::vector<int> hole;
  // From (1, 1) up to (1, 3) and on to (3, 3) is clockwise, against the outer square, so the
  // face's material is on the left of both loops.
  for (auto [a, b] : {std::pair{5, 6}, {6, 7}, {7, 8}, {8, 5}}) hole.push_back(cntr_add_edge(r, a, b));
  const int k = cntr_add_ring(r, hole[0]);
  r->rings[1].next = static_cast<std::int16_t>(k);
  // Only the forward side of the hole's edges belongs to the face; the remainder leads the last
  // edge back to the first.
  for (std::size_t i = 0; i < 4; ++i) r->sides[hole[i]] = CNTR_SIDES{1, static_cast<std::int16_t>(hole[(i + 1) % 4]), 0, 0};
  ASSERT_TRUE(cntr_check(r));
  EXPECT_NEAR(r->planes[1].c, 1, 1e-12);
  const int e = cntr_add_edge(r, 1, 5);
  r->sides[e].face_a = r->sides[e].face_b = 1;
  int x = 0, y = 0;
  const int a = cntr_find_corner(r, 1, e, &x), b = cntr_find_corner(r, 1, -e, &y);
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, k);
  cntr_splice_edge(r, e, x);
  cntr_splice_edge(r, -e, y);
  // The ends lie on different rings, 1 and k, so the bridge makes one loop of two. Ring k carries
  // it, and ring 1 is left with edge 0 and out of the face's list.
  ASSERT_TRUE(cntr_loops_after_edge(r, 1, a, b, e));
  EXPECT_EQ(r->faces[1].ring, k);
  EXPECT_EQ(r->rings[1].edge, 0);
  // Four outer uses, four of the hole and the bridge counted once in each direction.
  EXPECT_EQ(loop(r, e).size(), 10u);
  // A loop that is not in the face's list.
  EXPECT_EQ(cntr_loops_after_edge(r, 1, 1, k, e), 0);
  // Ring 1 left the list when the loops were joined, so naming it again is what gets reported.
  EXPECT_TRUE(said(5222));
  cntr_free(&r);
}

TEST_F(CntrTopoTest, OpenEdgesAreFoundByTheirEndsInEitherDirection) {
  CNTR* r = two_squares();
  const int k = cntr_use_next(r, cntr_find_edge(r, 1, 2));
  // Separate points with the coordinates of vertices 3 and 6: the ends are matched by position,
  // not by vertex number.
  const D_POINT a{2, 0, 0}, b{2, 1, 0};
  // The edge after 1-2 on face 1 is the shared one; it is bounded on both sides.
  EXPECT_EQ(cntr_find_open_edge(r, &r->verts[2], &r->verts[5], k), 0);
  EXPECT_TRUE(said(5225));
  const int e = cntr_find_edge(r, 3, 6);
  ASSERT_GT(e, 0);
  // The use after the wanted one, so that the edge comes last on the way round face 2: 6-5, 5-2,
  // 2-3, 3-6.
  const int next = r->sides[e].next_a;
  EXPECT_EQ(cntr_find_open_edge(r, &a, &b, next), std::abs(e));
  // The sign gives the direction: plus when the edge runs from the first point to the second,
  // minus when it runs the other way.
  EXPECT_EQ(cntr_find_open_edge(r, &b, &a, next), -std::abs(e));
  cntr_free(&r);
}

TEST_F(CntrTopoTest, CompactingARecordWhoseElementsAreAllUsedKeepsEveryNumber) {
  CNTR* r = two_squares();
  for (int f = 1; f <= r->nf; ++f) r->faces[f].flags = 0x80;
  const auto before = bytes(r);
  EXPECT_TRUE(cntr_compact_edges(r));
  EXPECT_EQ(bytes(r), before);
  EXPECT_TRUE(cntr_compact_vertices(r));
  EXPECT_TRUE(cntr_compact_loops(r));
  EXPECT_EQ(bytes(r), before);
  // Has to come after the byte comparisons, because it clears the marks that are part of the bytes
  // saved above.
  EXPECT_TRUE(cntr_compact_faces(r));
  EXPECT_EQ(r->faces[1].flags, 0);
  EXPECT_EQ(r->nf, 2);
  cntr_free(&r);
}

TEST_F(CntrTopoTest, KeepingOneFaceDropsWhatOnlyTheOtherUsed) {
  CNTR* r = two_squares();
  r->faces[2].flags = 0xC0;
  // A value to know the face by, since face 2 becomes face 1 once the other is dropped.
  r->faces[2].material = 7;
  ASSERT_TRUE(cntr_compact_faces(r));
  ASSERT_TRUE(cntr_compact_edges(r));
  ASSERT_TRUE(cntr_compact_vertices(r));
  ASSERT_TRUE(cntr_compact_loops(r));
  EXPECT_EQ(r->nf, 1);
  // The two squares have 7 edges and 6 vertices together; three edges and two vertices belonged to
  // the dropped one alone.
  EXPECT_EQ(r->ne, 4);
  EXPECT_EQ(r->nv, 4);
  EXPECT_EQ(r->nr, 1);
  EXPECT_EQ(r->faces[1].flags, 0);
  EXPECT_EQ(r->faces[1].material, 7);
  EXPECT_EQ(loop(r, r->rings[1].edge).size(), 4u);
  ASSERT_TRUE(cntr_check(r));
  // The kept square is the one from x = 1 to 2, and all its edges are open on one side.
  for (int v = 1; v <= r->nv; ++v) EXPECT_GE(r->verts[v].x, 1);
  int open = 0;
  // The shared edge counts as open only if its reference to the dropped face was set to 0.
  for (int i = 1; i <= r->ne; ++i) open += r->sides[i].face_a == 0 || r->sides[i].face_b == 0;
  EXPECT_EQ(open, 4);
  cntr_free(&r);
}

TEST_F(CntrTopoTest, ABrokenLoopLeavesTheRecordUnchanged) {
  struct Case {
    int (*compact)(CNTR*);
    int text;
  } cases[] = {{&cntr_compact_edges, 5219}, {&cntr_compact_faces, 5220}};
  for (const Case& c : cases) {
    CNTR* r = two_squares();
    r->faces[1].flags = 0x80;
    // Edge 1 of face 1 leads nowhere valid.
    const int e = r->rings[1].edge;
    (e > 0 ? r->sides[e].next_a : r->sides[-e].next_b) = static_cast<std::int16_t>(r->ne + 1);
    // The next use is now ne + 1, the first number out of range. Each compaction has to check the
    // loops before it moves anything, or it would stop with the record half renumbered.
    const auto before = bytes(r);
    EXPECT_EQ(c.compact(r), 0);
    EXPECT_TRUE(said(c.text));
    EXPECT_EQ(bytes(r), before);
    EXPECT_EQ(r->faces[1].flags, 0x80);
    cntr_free(&r);
  }
}

TEST_F(CntrTopoTest, TheNeighbourItemsMoveWithTheirEdges) {
  CNTR* r = two_squares();
  ASSERT_TRUE(cntr_nbr_alloc(r));
  auto* n = static_cast<CNTR_NBR*>(r->nbrs);
  const int kept = cntr_find_edge(r, 3, 6);
  // The items are indexed by edge number without its sign, so they have to be moved whenever edges
  // are renumbered.
  n[std::abs(kept)] = CNTR_NBR{1.25f, 42};
  r->faces[2].flags = 0x80;
  ASSERT_TRUE(cntr_compact_faces(r));
  ASSERT_TRUE(cntr_compact_edges(r));
  ASSERT_TRUE(cntr_compact_vertices(r));
  const D_POINT p{2, 0, 0}, q{2, 1, 0};
  int moved = 0;
  // The edge has a new number by now and is found by its end points; a tolerance of 0 will do
  // because compacting moves coordinates without computing them anew.
  for (int i = 1; i <= r->ne; ++i)
    if (vec3_equal_tol(&r->verts[r->edges[i].vstart], &p, 0) && vec3_equal_tol(&r->verts[r->edges[i].vend], &q, 0))
      moved = i;
  ASSERT_NE(moved, 0);
  EXPECT_EQ(static_cast<CNTR_NBR*>(r->nbrs)[moved].piece, 42);
  EXPECT_EQ(static_cast<CNTR_NBR*>(r->nbrs)[moved].angle, 1.25f);
  cntr_nbr_free(r);
  cntr_free(&r);
}

TEST_F(CntrTopoTest, SnapshotsRestoreTheRecordAndItsTopVertices) {
  CNTR* r = two_squares();
  // Without top vertices: the stream item, then the count 0 and nothing after it.
  const auto item = static_cast<std::int32_t>(bytes(r, 2).size());
  ASSERT_TRUE(cntr_snapshot_take(r));
  EXPECT_EQ(cntr_snapshot_size(), item + 2);
  r->verts[r->cap_v] = D_POINT{7, 8, 9};
  // Top vertices fill the array from its end downwards and vtop is the index below them: cap_v - 1
  // means one, at cap_v, and cap_v means none.
  r->vtop = static_cast<std::int16_t>(r->cap_v - 1);
  const auto before = bytes(r, 2);
  ASSERT_TRUE(cntr_snapshot_take(r));
  // The second snapshot replaces the first. It holds the 2-byte count and one vertex of three
  // doubles, 24 bytes.
  EXPECT_EQ(cntr_snapshot_size(), item + 2 + 24);
  r->faces[2].flags = 0x80;
  ASSERT_TRUE(cntr_compact_faces(r));
  ASSERT_TRUE(cntr_compact_edges(r));
  ASSERT_TRUE(cntr_compact_vertices(r));
  r->vtop = r->cap_v;
  r->verts[r->cap_v] = D_POINT{};
  // The reader stays where its user left it.
  BSTREAM other{};
  const std::uint8_t data[4] = {1, 2, 3, 4};
  bstream_write(&other, 4, data);
  BSTREAM_POS at;
  bstream_start_pos(&other, &at);
  bstream_reader_open(at);
  std::uint8_t first = 0;
  // Leaves the shared reader one byte into another stream. The restore reads through that reader
  // too, so getting 2 next proves that it put the position back.
  bstream_read(1, &first);
  ASSERT_TRUE(cntr_snapshot_restore(r));
  std::uint8_t second = 0;
  bstream_read(1, &second);
  EXPECT_EQ(second, 2);
  bstream_reader_reset();
  bstream_free(&other);
  EXPECT_EQ(bytes(r, 2), before);
  EXPECT_EQ(r->vtop, r->cap_v - 1);
  EXPECT_TRUE(geo_test::near(r->verts[r->cap_v], {7, 8, 9}));
  // A restore uses the snapshot up, so a second one has nothing to read.
  EXPECT_EQ(cntr_snapshot_size(), 0);
  // Restoring again, or into no record, answers 0.
  EXPECT_EQ(cntr_snapshot_restore(r), 0);
  ASSERT_TRUE(cntr_snapshot_take(r));
  // A restore into no record discards the snapshot as well, which is why the next call fails with
  // a valid record.
  EXPECT_EQ(cntr_snapshot_restore(nullptr), 0);
  EXPECT_EQ(cntr_snapshot_restore(r), 0);
  cntr_free(&r);
}

}  // namespace
