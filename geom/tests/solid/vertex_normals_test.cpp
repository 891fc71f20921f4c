#include "geom/solid/vertex_normals.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"

namespace {

// A square pyramid with its apex (5) off the centre, sides 1..4 round it
// counter-clockwise from outside, the base face 5.
const std::vector<D_POINT> kPyramid{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0.5, 0.7, 1.5}};
const std::vector<std::vector<int>> kSides{{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};

D_POINT normal_of(const std::vector<D_POINT>& p, const std::vector<int>& f) {
  const D_POINT &a = p[f[0] - 1], &b = p[f[1] - 1], &c = p[f[2] - 1];
  const D_POINT u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  D_POINT n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  vec3_normalize(&n);
  return n;
}

D_POINT unit_sum(std::initializer_list<int> sides) {
  D_POINT s{0, 0, 0};
  for (int k : sides) {
    const D_POINT n = normal_of(kPyramid, kSides[static_cast<std::size_t>(k)]);
    s = {s.x + n.x, s.y + n.y, s.z + n.z};
  }
  vec3_normalize(&s);
  return s;
}

// The apex edges from corners 2 and 4 are creases.
int apex_crease(const CNTR* r, int use) {
  const int a = cntr_use_start(r, use), b = cntr_use_end(r, use);
  const int other = a == 5 ? b : (b == 5 ? a : 0);
  return other == 2 || other == 4;
}

class VertexNormalTest : public geo_test::GeoMessagesTest {
 protected:
  void TearDown() override {
    cntr_free(&r_);
    EXPECT_EQ(vertex_normal_state.step, &vertex_step_next);
    GeoMessagesTest::TearDown();
  }
  CNTR* r_ = nullptr;
};

TEST_F(VertexNormalTest, SmoothCreasedAndFlatCornersOfOneRecord) {
  std::vector<std::vector<int>> faces = kSides;
  faces.push_back({1, 4, 3, 2});
  r_ = cntr_build::from_faces(kPyramid, faces);
  const int a = cntr_find_edge(r_, 1, 5);  // in side 4, ending at the apex
  ASSERT_NE(a, 0);
  D_POINT n{};
  ASSERT_EQ(vertex_normal_walk(nullptr, r_, a, &n, nullptr, 0), 1);
  EXPECT_TRUE(geo_test::near(n, unit_sum({0, 1, 2, 3})));
  ASSERT_EQ(vertex_normal_walk(nullptr, r_, a, &n, apex_crease, 0), 1);
  EXPECT_TRUE(geo_test::near(n, unit_sum({0, 3})));
  r_->faces[4].flags |= 1;
  ASSERT_EQ(vertex_normal_walk(nullptr, r_, a, &n, nullptr, 1), 1);
  EXPECT_TRUE(geo_test::near(n, unit_sum({3})));
  EXPECT_EQ(vertex_normal_walk(nullptr, r_, r_->ne + 1, &n, nullptr, 0), 0);
}

TEST_F(VertexNormalTest, AWalkThatDoesNotCloseStopsAfter200Steps) {
  r_ = cntr_build::from_faces(kPyramid, kSides);
  // Side 1 leads on into side 2 instead of side 4: the walk from side 4
  // passes side 3 and then goes round sides 2 and 1 without coming back.
  cntr_use_next_slot(r_, cntr_find_edge(r_, 2, 5)) = static_cast<std::int16_t>(cntr_find_edge(r_, 5, 3));
  D_POINT n{};
  ASSERT_EQ(vertex_normal_walk(nullptr, r_, cntr_find_edge(r_, 1, 5), &n, nullptr, 0), 1);
  D_POINT s{0, 0, 0};
  const int weights[4] = {99, 99, 1, 1};
  for (int k = 0; k < 4; ++k) {
    const D_POINT f = normal_of(kPyramid, kSides[static_cast<std::size_t>(k)]);
    s = {s.x + weights[k] * f.x, s.y + weights[k] * f.y, s.z + weights[k] * f.z};
  }
  vec3_normalize(&s);
  EXPECT_TRUE(geo_test::near(n, s));
}

TEST_F(VertexNormalTest, AnOpenBorderTurnsTheWalkBack) {
  // Sides 1, 2 and 3 only: the walk from side 2 meets the free border on
  // both sides of the apex.
  r_ = cntr_build::from_faces(kPyramid, {kSides[0], kSides[1], kSides[2]});
  D_POINT n{};
  ASSERT_EQ(vertex_normal_walk(nullptr, r_, cntr_find_edge(r_, 2, 5), &n, nullptr, 0), 1);
  EXPECT_TRUE(geo_test::near(n, unit_sum({0, 1, 2})));
}

TEST_F(VertexNormalTest, TheWalkCrossesIntoTheNeighbourAndComesBack) {
  CNTR_SET set{};
  ASSERT_TRUE(cntr_set_init(&set));
  CNTR* halves[2] = {cntr_build::from_faces(kPyramid, {kSides[0], kSides[3]}),
                     cntr_build::from_faces(kPyramid, {kSides[1], kSides[2]})};
  for (int h = 0; h < 2; ++h) {
    CNTR* p = halves[h];
    p->id = static_cast<std::int16_t>(h + 1);
    // The apex edges without a face on one side continue in the other half.
    for (int corner : {2, 4}) {
      const int e = std::abs(cntr_find_edge(p, corner, 5));
      ASSERT_GT(e, 0);
      CNTR_SIDES& s = p->sides[e];
      if (s.face_a == 0) {
        s.face_a = static_cast<std::int16_t>(-e);
        s.next_a = static_cast<std::int16_t>(2 - h);
      } else {
        s.face_b = static_cast<std::int16_t>(-e);
        s.next_b = static_cast<std::int16_t>(2 - h);
      }
    }
    ASSERT_TRUE(cntr_set_add(p, &set));
  }
  r_ = halves[0];
  const std::vector<std::uint8_t> before = cntr_build::bytes(r_);
  D_POINT n{};
  ASSERT_EQ(vertex_normal_walk(&set, r_, cntr_find_edge(r_, 1, 5), &n, nullptr, 0), 1);
  EXPECT_TRUE(geo_test::near(n, unit_sum({0, 1, 2, 3})));
  EXPECT_EQ(r_->id, 1);
  EXPECT_EQ(cntr_build::bytes(r_), before);
  cntr_free(&halves[1]);
  cntr_set_free(&set);
}

}  // namespace
