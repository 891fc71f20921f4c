// The weighted polyline store (rings, free lists, bad numbers) and the
// stepped, tapered offset of its polylines.
#include "geom/curves/poly_offset.h"

#include <cmath>
#include <vector>

#include "geom/tests/geo_test.h"

namespace {

// src_ holds the polylines to offset and dst_ receives the results. Each test starts with two
// empty stores, so record numbers and the failed mark do not carry over.
class PolyOffsetTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    poly_store_init(&src_, 0);
    poly_store_init(&dst_, 0);
  }
  void TearDown() override {
    poly_store_free(&src_);
    poly_store_free(&dst_);
    GeoMessagesTest::TearDown();
  }
  std::int32_t add(std::int32_t group, const std::vector<D_POINT>& pts, bool closed) {
    const std::int32_t pl = poly_add(&src_, group, 0);
    // poly_add_vertex answers with the polyline's number, so anything else means the vertex was
    // not added.
    for (const D_POINT& p : pts) EXPECT_EQ(poly_add_vertex(&src_, pl, &p, 0), pl);
    if (closed) poly_close(&src_, pl);
    return pl;
  }
  // The points of the group's polylines, each from its first vertex.
  static std::vector<std::vector<D_POINT>> points(POLY_STORE* s, std::int32_t group) {
    std::vector<std::vector<D_POINT>> out;
    // Number 0 names no record and ends the chain.
    for (std::int32_t pl = poly_first(s, group); pl; pl = poly_next(s, pl)) {
      out.emplace_back();
      D_POINT p;
      std::int32_t v = poly_vertex_first(s, pl, &p, nullptr);
      // The count ends the loop, because a closed polyline is a ring whose next vertex never runs
      // out.
      for (std::int32_t k = 0; k < poly_count(s, pl); ++k) {
        out.back().push_back(p);
        v = poly_vertex_next(s, v, &p, nullptr);
      }
    }
    return out;
  }
  // Compares x and y within 1e-9 and stops at the first point that differs, naming its index.
  static ::testing::AssertionResult same(const std::vector<D_POINT>& got, const std::vector<D_POINT>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " points, not " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
      if (auto r = geo_test::near_xy(got[i], want[i], 1e-9); !r) return r << " at point " << i;
    return ::testing::AssertionSuccess();
  }
  POLY_STORE src_{}, dst_{};
};

TEST_F(PolyOffsetTest, AClosedPolylineIsARingAndRecordsAreReused) {
  const std::int32_t g = poly_group_add(&src_, 7);
  const std::int32_t pl = add(g, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true);
  EXPECT_EQ(poly_flags(&src_, pl), POLY_CLOSED);
  D_POINT p;
  const std::int32_t first = poly_vertex_first(&src_, pl, &p, nullptr);
  const std::int32_t last = poly_vertex_prev(&src_, first, &p, nullptr);
  EXPECT_TRUE(geo_test::near(p, {1, 1, 0}));  // round the ring backwards
  // Going on from the last vertex leads back to the first; the outputs for point and weight may be
  // null.
  EXPECT_EQ(poly_vertex_next(&src_, last, nullptr, nullptr), first);
  ASSERT_EQ(poly_remove_vertex(&src_, pl, last), 1);
  // The order of the two removals matters below: the first vertex is freed last.
  ASSERT_EQ(poly_remove_vertex(&src_, pl, first), 1);
  EXPECT_EQ(poly_count(&src_, pl), 1);
  EXPECT_EQ(poly_flags(&src_, pl), 0);  // one vertex is no ring
  // A removed vertex's number serves the next one added.
  const D_POINT q{5, 5, 0};
  poly_add_vertex(&src_, pl, &q, 2);
  double w = 0;
  const std::int32_t second = poly_vertex_next(&src_, poly_vertex_first(&src_, pl, nullptr, nullptr), &p, &w);
  // Freed numbers are handed out last in, first out, so the new vertex gets the number of the
  // vertex removed most recently.
  EXPECT_EQ(second, first);
  EXPECT_EQ(w, 2);
  ASSERT_EQ(poly_delete(&src_, g, pl), 1);
  EXPECT_EQ(poly_first(&src_, g), 0);
  // Polyline records are reused the same way.
  EXPECT_EQ(poly_add(&src_, g, 0), pl);
  EXPECT_EQ(src_.failed, 0);
}

TEST_F(PolyOffsetTest, ANumberThatNamesNothingFailsTheStoreAndTheOffset) {
  const std::int32_t g = poly_group_add(&src_, 0);
  add(g, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false);
  // Asking for the count of a polyline that does not exist gives 0, but also marks the whole store
  // as failed.
  EXPECT_EQ(poly_count(&src_, 99), 0);
  EXPECT_EQ(src_.failed, 1);
  ASSERT_EQ(lines().size(), 1u);  // once, however often the store is asked
  EXPECT_NE(lines()[0].find("poly_store"), std::string::npos);
  // A failed source yields no offset, although the group itself was built properly, and the target
  // store gets no group.
  EXPECT_EQ(poly_offset_group(&src_, &dst_, g, 1, 1, 0), 0);
  EXPECT_EQ(poly_store_first_group(&dst_), 0);
}

TEST_F(PolyOffsetTest, OffsetsOfSimpleShapes) {
  // Counter-clockwise, so the inside is on the left and a positive distance shrinks it.
  const std::vector<D_POINT> rect{{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}};
  const struct {
    const char* what;
    std::vector<D_POINT> pts;
    bool closed;
    // Distance at the start and at the end, spread over the length. For the taper from 1 to 3 the
    // corner is halfway, so its distance is 2: it moves to (10 - 2, 0 + 2) = (8, 2), and the end
    // moves to (10 - 3, 10) = (7, 10).
    double d0, d1;
    int clip;
    // At most one polyline is expected; an empty first entry stands for a group without polylines.
    std::vector<std::vector<D_POINT>> want;
  } cases[] = {
      {"a rectangle on its left: inwards", rect, true, 1, 1, 0, {{{1, 1, 0}, {9, 1, 0}, {9, 3, 0}, {1, 3, 0}}}},
      {"a rectangle on its right: outwards", rect, true, -1, -1, 0,
       {{{-1, -1, 0}, {11, -1, 0}, {11, 5, 0}, {-1, 5, 0}}}},
      {"no distance copies, repeated points dropped", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 5, 0}}, false, 0, 3, 0,
       {{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}}},
      {"two points: from d0 to d1 without limits", {{0, 0, 0}, {10, 0, 0}}, false, 1, 3, 0,
       {{{0, 1, 0}, {10, 3, 0}}}},
      {"a taper from 1 to 3", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 1, 3, 0,
       {{{0, 1, 0}, {8, 2, 0}, {7, 10, 0}}}},
      {"collapsed whole", rect, true, 3, 3, 0, {{}}},
      // A taper so steep that a corner's collapse limit is nothing at once.
      {"a limit of nothing: the reduced copy", rect, true, 1, 1e9, 0, {rect}},
      {"a bevel used up on the way: one vertex fewer", {{0, 0, 0}, {20, 0, 0}, {20, 9, 0}, {19, 10, 0}, {0, 10, 0}},
       true, 3, 3, 0, {{{3, 3, 0}, {17, 3, 0}, {17, 7, 0}, {3, 7, 0}}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // SetUp has already initialised both stores, so they are freed before being set up again for
    // the case.
    poly_store_free(&src_);
    poly_store_free(&dst_);
    poly_store_init(&src_, 0);
    poly_store_init(&dst_, 0);
    const std::int32_t g = poly_group_add(&src_, 0);
    add(g, k.pts, k.closed);
    const std::int32_t made = poly_offset_group(&src_, &dst_, g, k.d0, k.d1, k.clip);
    // A shape that collapses entirely still gives a group, only an empty one: the 10 by 4
    // rectangle has nothing left beyond a distance of 2, and the case asks for 3.
    ASSERT_NE(made, 0);
    const auto got = points(&dst_, made);
    if (k.want[0].empty()) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    // In the bevel case the short edge vanishes before distance 3 is reached, so five vertices
    // become four: x from 3 to 17 and y from 3 to 7.
    EXPECT_TRUE(same(got[0], k.want[0]));
    EXPECT_EQ(poly_flags(&dst_, poly_first(&dst_, made)), k.closed ? POLY_CLOSED : 0);
  }
}

TEST_F(PolyOffsetTest, TheClipCutsASharpConvexCornerAtTheDistance) {
  const std::int32_t g = poly_group_add(&src_, 0);
  // A sharp left turn offset to its right: the outside of the turn.
  add(g, {{0, 0, 0}, {10, 0, 0}, {0, 2, 0}}, false);
  // Both results go into the same store as separate groups, so the second call must leave the
  // first result intact.
  const std::int32_t plain = poly_offset_group(&src_, &dst_, g, -1, -1, 0);
  const std::int32_t clipped = poly_offset_group(&src_, &dst_, g, -1, -1, 1);
  const auto spike = points(&dst_, plain)[0];
  const auto cut = points(&dst_, clipped)[0];
  ASSERT_EQ(spike.size(), 3u);
  // The clip replaces the corner's single point by three, and the two ends stay.
  ASSERT_EQ(cut.size(), 5u);
  const D_POINT corner{10, 0, 0};
  // The edges meet at an angle of about 0.197, so the mitre point lies 1 / sin(0.0987), about
  // 10.1, from the corner.
  EXPECT_GT(vec3_distance(&spike[1], &corner), 5);  // the mitre point runs far out
  EXPECT_TRUE(geo_test::near_xy(cut[1], {10, -1, 0}));  // the moved incoming edge's end
  // The middle point of the cut lies at exactly the offset distance from the corner.
  EXPECT_NEAR(vec3_distance(&cut[2], &corner), 1, 1e-12);
  EXPECT_TRUE(geo_test::near_xy(cut[0], spike[0]));
  EXPECT_TRUE(geo_test::near_xy(cut[4], spike[2]));
}

}  // namespace
