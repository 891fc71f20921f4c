/*
 * Cuts faces with too many edges into smaller ones and checks that every part is within
 * CNTR_FACE_SIZE_MAX and that no area or volume is lost. Two cutters are exercised:
 * cntr_divide_face halves a face at its middle plane, with cntr_merge_sorted_entries doing so for
 * a whole record, and cntr_split_long_loops cuts along chords between border points. The first
 * fixture works on single flat records. The second carries the cut faces on into a CNTR_SET and
 * checks the pieces that come out, their ids and the links between them.
 */
#include "geom/solid/face_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "geom/solid/cntr_assemble.h"
#include "geom/solid/cntr_topo.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/set_folder.h"
#include "geom/tests/solid/solid_cut_fixture.h"

namespace {

class FaceSplitTest : public geo_test::GeoMessagesTest {
 protected:
  static CNTR* polygon(int n, double radius = 100) {
    CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 4, 1);
    std::int16_t counter = 1;
    EXPECT_TRUE(cntr_regular_polygon(r, radius, n, 0, &counter));
    return r;
  }
  static void expect_within(const CNTR* r) {
    for (int f = 1; f <= r->nf; ++f) EXPECT_LE(cntr_face_size(r, f), CNTR_FACE_SIZE_MAX) << "face " << f;
  }
  // A rectangle w × h with n extra points evenly along its bottom side.
  static std::vector<D_POINT> comb(double w, double h, int n) {
    std::vector<D_POINT> p{{0, 0, 0}};
    // The added points lie on one straight line, so they raise the edge count without changing the
    // area. comb(301, 100, 300) puts them at x = 1 to 300 and has 304 edges.
    for (int i = 1; i <= n; ++i) p.push_back({w * i / (n + 1), 0, 0});
    for (const D_POINT& q : std::vector<D_POINT>{{w, 0, 0}, {w, h, 0}, {0, h, 0}}) p.push_back(q);
    return p;
  }
};

TEST_F(FaceSplitTest, AFaceOfSize250StaysAndOneOf251IsCut) {
  CNTR* r = polygon(249);  // 249 edges + 1
  EXPECT_EQ(cntr_face_size(r, 1), 250);
  EXPECT_EQ(cntr_find_oversized_loop(r), 0);
  // Comparing the record's bytes shows that a face within the limit is left wholly untouched,
  // while both calls still return 1.
  const auto before = cntr_build::bytes(r, 2);
  EXPECT_EQ(cntr_divide_face(r, 1), 1);
  EXPECT_EQ(cntr_merge_sorted_entries(r, nullptr), 1);
  EXPECT_EQ(cntr_build::bytes(r, 2), before);
  cntr_free(&r);

  r = polygon(250);
  const double area = solid_cut::area(r);
  EXPECT_EQ(cntr_find_oversized_loop(r), 1);
  ASSERT_EQ(cntr_divide_face(r, 1), 1);
  EXPECT_EQ(r->nf, 2);
  EXPECT_EQ(cntr_find_oversized_loop(r), 0);
  expect_within(r);
  EXPECT_NEAR(solid_cut::area(r), area, 1e-9 * area);
  solid_cut::expect_sound(r);
  // An edge with one face on both sides would be a bridge inside a single loop, not a cut that
  // parts two faces.
  for (int e = 1; e <= r->ne; ++e)
    if (r->sides[e].face_a != r->sides[e].face_b) continue;
    else ADD_FAILURE() << "edge " << e << " has the same face on both sides";
  cntr_free(&r);
}

TEST_F(FaceSplitTest, ACombIsBisectedAtItsMiddleAndEveryNewPointIsRecorded) {
  CNTR* r = solid_cut::face_with_holes(comb(301, 100, 300), {});
  BARR cuts{};
  // The element size must be that of CNTR_CUT_RECORD, because barr_at's result is cast to that
  // type below.
  ASSERT_TRUE(barr_init(&cuts, sizeof(CNTR_CUT_RECORD)));
  const int nv = r->nv;
  ASSERT_EQ(cntr_merge_sorted_entries(r, &cuts), 1);
  EXPECT_EQ(r->nf, 2);
  expect_within(r);
  EXPECT_NEAR(solid_cut::area(r), 30100, 1e-9);
  solid_cut::expect_sound(r);
  // There is one record per added vertex. The plane x = 150.5 meets the bottom between the points
  // at 150 and 151 and the top between its two corners, so two are expected.
  ASSERT_EQ(cuts.count, r->nv - nv);
  ASSERT_EQ(cuts.count, 2);
  for (int i = 0; i < cuts.count; ++i) {
    const auto* c = static_cast<const CNTR_CUT_RECORD*>(barr_at(&cuts, i));
    EXPECT_NEAR(c->c.x, 150.5, 1e-12);
    // The new point lies on the edge between the two recorded ends.
    EXPECT_NEAR(vec3_distance(&c->a, &c->c) + vec3_distance(&c->c, &c->b), vec3_distance(&c->a, &c->b), 1e-9);
    // Both cut edges are horizontal, so the two ends and the new point must share one y exactly.
    EXPECT_TRUE(c->a.y == c->c.y && c->b.y == c->c.y);
  }
  // The cut edge is flat and runs between the two faces.
  int chords = 0;
  for (int e = 1; e <= r->ne; ++e)
    if (r->edges[e].flags == CNTR_EDGE_FLAT) {
      ++chords;
      EXPECT_NE(r->sides[e].face_a, r->sides[e].face_b);
    }
  EXPECT_EQ(chords, 1);
  barr_free(&cuts);
  cntr_free(&r);
}

TEST_F(FaceSplitTest, HolesGoToTheFaceThatHoldsThemAndACrossedHoleOpensBothHalves) {
  // The mid plane x = 150.5 runs through the first hole; the second lies in the right half.
  CNTR* r = solid_cut::face_with_holes(comb(301, 100, 300),
                                       {solid_cut::rect(100, 25, 200, 75), solid_cut::rect(250, 40, 280, 60)});
  ASSERT_EQ(cntr_divide_face(r, 1), 1);
  ASSERT_EQ(r->nf, 2);
  // The face is 301 x 100 = 30100; the holes take 100 x 50 = 5000 and 30 x 20 = 600.
  EXPECT_NEAR(solid_cut::area(r), 30100 - 5000 - 600, 1e-9);
  solid_cut::expect_sound(r);
  expect_within(r);
  for (int f = 1; f <= 2; ++f) {
    const std::vector<int> rings = solid_cut::rings_of(r, f);
    const double x = r->verts[cntr_use_start(r, r->rings[rings[0]].edge)].x;
    bool right = false;
    std::vector<int> uses;
    cntr_loop_uses(r, r->rings[rings[0]].edge, &uses);
    // The left half ends at x = 150.5, so a border vertex beyond 200 marks the right half. That
    // one keeps the second hole as its own ring; the first hole has become part of both borders.
    for (int u : uses) right = right || r->verts[cntr_use_start(r, u)].x > 200;
    EXPECT_EQ(rings.size(), right ? 2u : 1u) << "face " << f << " at " << x;
  }
  cntr_free(&r);
}

TEST_F(FaceSplitTest, ALargeFaceWithManyHolesEndsInFacesWithinTheSize) {
  std::vector<D_POINT> outer;
  const int n = 1500;
  for (int k = 0; k < n; ++k) outer.push_back({1000 * std::cos(GEO_TWO_PI * k / n), 1000 * std::sin(GEO_TWO_PI * k / n), 0});
  std::vector<std::vector<D_POINT>> holes;
  double hole_area = 0;
  for (int i = 0; i < 12; ++i) {
    const double cx = 600 * std::cos(GEO_TWO_PI * i / 12 + 0.1), cy = 600 * std::sin(GEO_TWO_PI * i / 12 + 0.1);
    std::vector<D_POINT> h;
    // These holes run counter-clockwise like the border. solid_cut::face_with_holes is given them
    // that way throughout, unlike the clockwise holes passed to cntr_build::face_with_holes.
    for (int k = 0; k < 24; ++k) h.push_back({cx + 50 * std::cos(GEO_TWO_PI * k / 24), cy + 50 * std::sin(GEO_TWO_PI * k / 24), 0});
    holes.push_back(h);
    hole_area += 12 * 50 * 50 * std::sin(GEO_TWO_PI / 24);
  }
  CNTR* r = solid_cut::face_with_holes(outer, holes);
  const double area = n / 2.0 * 1000 * 1000 * std::sin(GEO_TWO_PI / n) - hole_area;
  ASSERT_NEAR(solid_cut::area(r), area, 1e-6);
  ASSERT_EQ(cntr_merge_sorted_entries(r, nullptr), 1);
  // The 1500 border edges alone need six faces at a limit of 250.
  EXPECT_GE(r->nf, 6);
  expect_within(r);
  EXPECT_NEAR(solid_cut::area(r), area, 1e-6);
  solid_cut::expect_sound(r);
  cntr_free(&r);
}

TEST_F(FaceSplitTest, AFaceWithoutExtentCannotBeCut) {
  // Every point in one spot: the middle plane finds no crossing.
  CNTR* r = polygon(260, 1e-12);
  // Points this close together define no usable normal, so the plane is set by hand. The 260 edges
  // matter too: a face within the limit would return 1 without any cut being tried.
  for (int f = 1; f <= r->nf; ++f) r->planes[f] = CNTR_PLANE{0, 0, 1, 0};
  EXPECT_EQ(cntr_divide_face(r, 1), 0);
  cntr_free(&r);
}

TEST_F(FaceSplitTest, TheDiagonalCutterLeadsItsChordThroughAHoleAndOpensIt) {
  std::vector<D_POINT> outer;
  const int n = 300;
  for (int k = 0; k < n; ++k) outer.push_back({100 * std::cos(GEO_TWO_PI * k / n), 100 * std::sin(GEO_TWO_PI * k / n), 0});
  CNTR* r = solid_cut::face_with_holes(outer, {solid_cut::rect(-10, -10, 10, 10)});
  const double area = solid_cut::area(r);
  // With no set and no counter the new faces stay in the record itself, where the checks below
  // look for them.
  ASSERT_EQ(cntr_split_long_loops(r, nullptr, nullptr), 1);
  ASSERT_EQ(r->nf, 2);
  for (int f = 1; f <= 2; ++f) EXPECT_EQ(solid_cut::rings_of(r, f).size(), 1u) << "face " << f;
  expect_within(r);
  EXPECT_NEAR(solid_cut::area(r), area, 1e-9);
  solid_cut::expect_sound(r);
  cntr_free(&r);
}

TEST_F(FaceSplitTest, TheDiagonalCutterEndsInFacesWithinTheSizeAndHolesInTheirFaces) {
  // A long comb with holes on both sides of wherever the chords go.
  CNTR* r = solid_cut::face_with_holes(comb(1000, 100, 900), {solid_cut::rect(100, 40, 120, 60), solid_cut::rect(480, 40, 520, 60),
                                                              solid_cut::rect(880, 40, 900, 60)});
  const double area = solid_cut::area(r);
  ASSERT_EQ(cntr_split_long_loops(r, nullptr, nullptr), 1);
  // The border has 904 edges, and 904 / 250 rounds up to four faces.
  EXPECT_GE(r->nf, 4);
  expect_within(r);
  EXPECT_NEAR(solid_cut::area(r), area, 1e-9);
  solid_cut::expect_sound(r);
  cntr_free(&r);
}

TEST_F(FaceSplitTest, TheDiagonalCutterReportsAFaceItCannotCut) {
  CNTR* r = polygon(260);
  for (int v = 1; v <= r->nv; ++v) r->verts[v].y = 0;  // every point on one line: no chord lies inside
  EXPECT_EQ(cntr_split_long_loops(r, nullptr, nullptr), 0);
  EXPECT_FALSE(lines().empty());
  cntr_free(&r);
}

class FaceSplitPiecesTest : public model_test::ModelTest {
 protected:
  // The base fixture comes up before the set and goes down after it. As a member, dir_ is built
  // before SetUp and destroyed after TearDown, so it outlasts the set.
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(cntr_set_init(&set_));
  }
  void TearDown() override {
    cntr_set_free(&set_);
    ModelTest::TearDown();
  }
  cntr_test::SetFolder dir_{"face_split"};
  CNTR_SET set_{};
};

TEST_F(FaceSplitPiecesTest, APrismWithOversizedCapsBecomesLinkedPiecesWithinTheLimits) {
  // A 600-gon prism: two caps of 600 vertices, 600 side quads.
  const int n = 600;
  const double radius = 300, height = 16;
  std::vector<D_POINT> p;
  for (int z = 0; z < 2; ++z)
    for (int k = 0; k < n; ++k)
      p.push_back({radius * std::cos(GEO_TWO_PI * k / n), radius * std::sin(GEO_TWO_PI * k / n), z * height});
  std::vector<std::vector<int>> faces;
  std::vector<int> top, bottom;
  // The top cap runs 601 to 1200 and the bottom 600 down to 1, so that the two face opposite ways,
  // both outward.
  for (int k = 0; k < n; ++k) top.push_back(n + k + 1), bottom.push_back(n - k);
  faces.push_back(bottom);
  faces.push_back(top);
  for (int k = 0; k < n; ++k) {
    // The modulo closes the ring of sides: for k = 599, a = 600 and b = 1, giving the quad 600, 1,
    // 601, 1200.
    const int a = k + 1, b = (k + 1) % n + 1;
    faces.push_back({a, b, n + b, n + a});
  }
  CNTR* r = cntr_build::from_faces(p, faces);
  r->id = 1;
  const double volume = n / 2.0 * radius * radius * std::sin(GEO_TWO_PI / n) * height;
  ASSERT_NEAR(solid_cut::volume(r), volume, 1e-6);
  // Each call cuts one face and adds new ones that may still be too large, so the search starts
  // again after every cut until it returns 0.
  for (int f = cntr_find_oversized_loop(r); f != 0; f = cntr_find_oversized_loop(r)) ASSERT_EQ(cntr_divide_face(r, f), 1);
  solid_cut::expect_sound(r);
  std::int16_t counter = 2;
  ASSERT_EQ(cntr_set_add_split(&set_, &counter, r), 1);
  cntr_free(&r);
  LST_HEAD raw{};
  const int count = cntr_set_make_bodies(&set_, 0, 0.1, nullptr, &raw);
  ASSERT_GE(count, 2);

  std::vector<CNTR*> pieces;
  // The reader's position is shared state rather than an argument of cntr_stream_get. Opening just
  // past the chunk header lets the loop read the pieces back to back.
  bstream_reader_open(BSTREAM_POS{raw.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  for (int i = 0; i < count; ++i) {
    CNTR* q = cntr_new(CNTR_TYPE_FULL, 250, 400, 222, 202, 1);
    ASSERT_TRUE(cntr_stream_get(q));
    pieces.push_back(q);
  }
  std::set<int> ids;
  double sum = 0;
  for (const CNTR* q : pieces) {
    EXPECT_TRUE(ids.insert(q->id).second) << "id " << q->id << " twice";
    EXPECT_LE(q->nv, CNTR_PIECE_VERTS);
    EXPECT_LE(q->ne, CNTR_PIECE_EDGES);
    EXPECT_LE(q->nf, CNTR_PIECE_FACES);
    EXPECT_LE(q->nr, CNTR_PIECE_RINGS);
    // Each call adds six times a signed volume to sum. Pieces with links are open surfaces, so
    // only the total over all of them is a volume.
    cntr_volume6(q, &sum);
  }
  EXPECT_NEAR(sum / 6, volume, 1e-6);
  // Every side has a face; a link names a piece that has the same edge linked back.
  auto piece = [&](int id) -> const CNTR* {
    for (const CNTR* q : pieces)
      if (q->id == id) return q;
    return nullptr;
  };
  int links = 0;
  for (const CNTR* q : pieces)
    for (int k = 1; k <= q->ne; ++k) {
      const CNTR_SIDES& s = q->sides[k];
      ASSERT_NE(s.face_a, 0);
      ASSERT_NE(s.face_b, 0);
      // A negative face number marks a side whose neighbour is in another piece, and next_a or
      // next_b then holds that piece's id. Zero stands for a side with nothing to follow.
      for (int across : {s.face_a < 0 ? s.next_a : 0, s.face_b < 0 ? s.next_b : 0}) {
        if (!across) continue;
        ++links;
        const CNTR* o = piece(across);
        ASSERT_NE(o, nullptr) << "piece " << q->id << " links to missing " << across;
        // The edge is looked up by the coordinates of its ends, since vertex numbers hold only
        // within one piece.
        const int back = cntr_find_open_edge(o, &q->verts[q->edges[k].vstart], &q->verts[q->edges[k].vend], q->id);
        EXPECT_NE(back, 0) << "piece " << across << " does not link back to " << q->id;
      }
    }
  EXPECT_GT(links, 0);
  for (CNTR*& q : pieces) cntr_free(&q);
  // The chunks behind raw are the test's to release; they are wrapped in a BSTREAM because
  // bstream_free takes one.
  BSTREAM s{};
  s.chunks = raw;
  bstream_free(&s);
}

TEST_F(FaceSplitPiecesTest, TheDiagonalCutterHandsItsFacesToTheSetAsPiecesWithFreshIds) {
  std::vector<D_POINT> p{{0, 0, 0}};
  for (int i = 1; i <= 900; ++i) p.push_back({1000.0 * i / 901, 0, 0});
  for (const D_POINT& q : std::vector<D_POINT>{{1000, 0, 0}, {1000, 100, 0}, {0, 100, 0}}) p.push_back(q);
  CNTR* r = solid_cut::face_with_holes(p, {});
  r->id = 1;
  std::int16_t counter = 2;
  ASSERT_EQ(cntr_split_long_loops(r, &set_, &counter), 1);
  ASSERT_GE(set_.count, 4);
  // The counter starts at 2 and ends at count + 1, so count - 1 new ids were handed out: four
  // pieces leave it at 5, with one piece needing no new id.
  EXPECT_EQ(counter, 1 + set_.count);
  std::set<int> ids;
  CNTR* q = cntr_new(CNTR_TYPE_FULL, 8, 8, 4, 4, 1);
  double area = 0;
  for (int i = 1; i <= set_.count; ++i) {
    EXPECT_TRUE(ids.insert(cntr_set_summary(&set_, i)->id).second);
    // A piece is loaded by the slot in its summary, not by its index i. The same record q takes
    // each piece in turn.
    ASSERT_TRUE(cntr_set_load(&set_, cntr_set_summary(&set_, i)->slot, q));
    EXPECT_LE(q->nv, CNTR_PIECE_VERTS);
    area += solid_cut::area(q);
  }
  EXPECT_NEAR(area, 100000, 1e-6);
  cntr_free(&q);
  cntr_free(&r);
}

}  // namespace
