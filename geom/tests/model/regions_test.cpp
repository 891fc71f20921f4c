/*
 * Builds regions from point chains and from line objects, then reads the result back by walking
 * its bodies. pieces_of runs the walk and collect_piece notes each piece's id and the rings of
 * each face: one ring for a plain outline, two for an outline with a hole. The numbering lives in
 * the global regions_state, which the fixture saves and restores around each test. The fixture
 * also owns out_, so a test that builds twice must destroy and clear it in between.
 */
#include "geom/model/regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/model/o_list.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

// What a body's pieces hold: per piece its id, faces and rings per face.
struct PieceInfo {
  int id;
  std::vector<int> rings_per_face;
};

// Answers 1 for objects that are not bodies too, so the walk goes on past a group to the bodies in
// it.
int collect_piece(ENT_HEADER*, OMOD_WALK* walk) {
  if (walk->type != OT_BREP) return 1;
  const CNTR* r = omod_walk_piece_record();
  PieceInfo p{r->id, {}};
  for (int f = 1; f <= r->nf; ++f) {
    int n = 0;
    // Faces and rings count from 1 and a link of 0 ends the chain. The limit nr stops the loop
    // should the links run in a circle; the count then comes out as nr + 1 and fails the
    // comparison.
    for (int k = r->faces[f].ring; k > 0 && n <= r->nr; k = r->rings[k].next) ++n;
    p.rings_per_face.push_back(n);
  }
  reinterpret_cast<std::vector<PieceInfo>*>(walk->user[0])->push_back(p);
  return 1;
}

std::vector<PieceInfo> pieces_of(ENT_HEADER* object) {
  std::vector<PieceInfo> out;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &collect_piece;
  // The walk carries the vector's address as an integer. This holds because the walk ends before
  // out leaves scope.
  w.user[0] = reinterpret_cast<std::intptr_t>(&out);
  EXPECT_EQ(omod_walk_object(object, &w), 1);
  return out;
}

// Closed means that the first point is repeated at the end, giving five points; without it the
// chain has four and stays open.
std::vector<D_POINT> square(double x0, double y0, double s, bool closed = true) {
  std::vector<D_POINT> c{{x0, y0, 0}, {x0 + s, y0, 0}, {x0 + s, y0 + s, 0}, {x0, y0 + s, 0}};
  if (closed) c.push_back(c.front());
  return c;
}

std::vector<D_POINT> circle(double cx, double cy, double r, int n) {
  std::vector<D_POINT> c;
  for (int i = 0; i <= n; ++i) {
    // The modulo brings the last angle back to exactly 0, so the chain's last point equals its
    // first without rounding error.
    const double a = GEO_TWO_PI * (i % n) / n;
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
  }
  return c;
}

class RegionsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_ = regions_state;
  }
  void TearDown() override {
    if (out_) obj_destroy(out_, nullptr);
    regions_state = saved_;
    ModelTest::TearDown();
  }
  ENT_HEADER* out_ = nullptr;
  REGIONS_STATE saved_{};
};

TEST_F(RegionsTest, AnOutlineAndAHoleAreOneRegionOfTwoLoops) {
  // The hole's chain runs the same way as the outline: it is turned.
  REGION_CHAINS chains{square(0, 0, 10), square(3, 3, 4)};
  ASSERT_EQ(regions_from_chains(&chains, &out_), 1);
  // The call uses up the chains, so a second run has to build them again.
  EXPECT_TRUE(chains.empty());
  ASSERT_NE(out_, nullptr);
  ASSERT_EQ(out_->type, OT_BREP);
  const auto pieces = pieces_of(out_);
  ASSERT_EQ(pieces.size(), 1u);
  // The first number is 32769, which read as a signed 16-bit value is 32769 - 65536 = -32767.
  EXPECT_EQ(pieces[0].id, -32767);
  EXPECT_EQ(pieces[0].rings_per_face, std::vector<int>{2});
}

TEST_F(RegionsTest, OpenChainsJoinEndToEndAndNestedLoopsAlternate) {
  // Two halves of the outline (the second reversed), a hole in it and an
  // island in the hole: two regions, the outer with a hole; a stray open
  // chain closes nothing and is left out.
  std::vector<D_POINT> a{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  // Both halves run from (0, 0) to (10, 10), so they close only if one of them is walked
  // backwards.
  std::vector<D_POINT> b{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}};
  REGION_CHAINS chains{a, square(2, 2, 6), b, square(4, 4, 2), {{20, 0, 0}, {30, 0, 0}}};
  ASSERT_EQ(regions_from_chains(&chains, &out_), 1);
  ASSERT_NE(out_, nullptr);
  const auto pieces = pieces_of(out_);
  std::vector<int> faces;
  // Faces are gathered over all pieces and sorted, so the test does not depend on how the two
  // regions are shared out or ordered.
  for (const PieceInfo& p : pieces) faces.insert(faces.end(), p.rings_per_face.begin(), p.rings_per_face.end());
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(faces, (std::vector<int>{1, 2}));
}

TEST_F(RegionsTest, ManyPointsGoRegionByRegionAndEachRunNumbersAgain) {
  // Three circles of 120 points: past one record's vertices together.
  for (int run = 0; run < 2; ++run) {
    REGION_CHAINS chains{circle(0, 0, 5, 120), circle(20, 0, 5, 120), circle(40, 0, 5, 120)};
    ASSERT_EQ(regions_from_chains(&chains, &out_), 1);
    // The same value after both runs shows that numbering starts again at 32769 instead of going
    // on from the last run.
    EXPECT_EQ(regions_state.next_id, 32769 + 3);
    ASSERT_EQ(out_->type, OT_GROUP);
    std::vector<int> ids;
    for (const PieceInfo& p : pieces_of(out_)) ids.push_back(p.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{-32767, -32766, -32765}));
    if (out_) obj_destroy(out_, nullptr);
    // Cleared so that TearDown does not destroy the object a second time.
    out_ = nullptr;
  }
}

TEST_F(RegionsTest, NothingClosedIsNoRegion) {
  // An open square and an empty chain: neither closes, so the call returns 0 and leaves out_ null.
  REGION_CHAINS chains{square(0, 0, 10, false), {}};
  EXPECT_EQ(regions_from_chains(&chains, &out_), 0);
  EXPECT_EQ(out_, nullptr);
}

TEST_F(RegionsTest, CurveObjectsOfAListAreTheirChains) {
  ENT_LIST list;
  lst_init(&list);
  const auto sq = square(0, 0, 10);
  // Five points give four separate lines, linked through slot 1.
  for (std::size_t i = 0; i + 1 < sq.size(); ++i) lst_append_in_slot(1, &list, line(sq[i], sq[i + 1]));
  ASSERT_EQ(regions_from_objects(list.first, &out_), 1);
  ASSERT_NE(out_, nullptr);
  EXPECT_EQ(pieces_of(out_).size(), 1u);
  // The lines still belong to the test after the call. Each is unlinked through the slot it was
  // linked in before it is destroyed, and the loop reads the head anew.
  while (ENT_HEADER* e = list.first) {
    lst_remove_in_slot(1, &list, e);
    obj_destroy(e, nullptr);
  }
}

}  // namespace
