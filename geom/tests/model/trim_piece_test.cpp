/*
 * Trims a line or circle down to the piece around a picked point and checks both the piece and
 * what is left outside it. trim_begin loads the element and the pick into the global trim_state,
 * each cutting element then narrows the piece held there, and trim_outside_parts derives the
 * remainders from it. The order of these calls matters, and a new trim_begin starts afresh.
 */
#include "geom/model/trim_piece.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class TrimPieceTest : public geo_test::GeoTest {
 protected:
  void TearDown() override {
    trim_state = TRIM_STATE{};
    GeoTest::TearDown();
  }
  // The piece is stored as arc data whatever its kind, so a line is copied out of its leading
  // bytes. Use it only while the piece is a line.
  static LINE_DATA piece_line() {
    LINE_DATA l;
    std::memcpy(&l, &trim_state.piece, sizeof l);
    return l;
  }
};

constexpr LINE_DATA kLine = {{0, 0, 0}, {10, 0, 0}};

TEST_F(TrimPieceTest, TwoCrossingsKeepThePartAroundThePick) {
  const D_POINT pick = {5, 0, 0};
  trim_begin(GEO_KIND_LINE, &kLine, &pick);
  const LINE_DATA left = {{3, -1, 0}, {3, 1, 0}}, right = {{7, -1, 0}, {7, 1, 0}};
  // The cuts add up: the first leaves 3 to 10, the side holding the pick at 5, and the second
  // shortens that to 3 to 7.
  ASSERT_EQ(trim_cut_by_element(GEO_KIND_LINE, &left), 1);
  ASSERT_EQ(trim_cut_by_element(GEO_KIND_LINE, &right), 1);
  EXPECT_EQ(trim_state.cut, 1);
  EXPECT_TRUE(near(piece_line().start, {3, 0, 0}));
  EXPECT_TRUE(near(piece_line().end, {7, 0, 0}));

  // Works on a copy because the call takes the element through a non-const pointer. The parts
  // outside 3 to 7 are 0 to 3 and 7 to 10.
  LINE_DATA e = kLine, p1{}, p2{};
  int k1 = 0, k2 = 0;
  ASSERT_EQ(trim_outside_parts(GEO_KIND_LINE, &e, &p1, &k1, &p2, &k2), 2);
  EXPECT_TRUE(near(p1.start, {0, 0, 0}));
  EXPECT_TRUE(near(p1.end, {3, 0, 0}));
  EXPECT_TRUE(near(p2.start, {7, 0, 0}));
  EXPECT_TRUE(near(p2.end, {10, 0, 0}));
  EXPECT_EQ(k1, GEO_KIND_LINE);
  EXPECT_EQ(k2, GEO_KIND_LINE);
}

TEST_F(TrimPieceTest, OneCrossingLeavesOneOutsidePart) {
  // The pick at 2 lies before the crossing at 6, so 0 to 6 is kept and 6 to 10 is the single
  // outside part.
  const D_POINT pick = {2, 0, 0};
  trim_begin(GEO_KIND_LINE, &kLine, &pick);
  const LINE_DATA cross = {{6, -1, 0}, {6, 1, 0}};
  ASSERT_EQ(trim_cut_by_element(GEO_KIND_LINE, &cross), 1);
  EXPECT_TRUE(near(piece_line().start, {0, 0, 0}));
  EXPECT_TRUE(near(piece_line().end, {6, 0, 0}));
  LINE_DATA e = kLine, p1{}, p2{};
  int k1 = 0, k2 = 0;
  ASSERT_EQ(trim_outside_parts(GEO_KIND_LINE, &e, &p1, &k1, &p2, &k2), 1);
  EXPECT_TRUE(near(p1.start, {6, 0, 0}));
  EXPECT_TRUE(near(p1.end, {10, 0, 0}));

  // Nothing crossing: the piece stays whole, nothing outside it.
  trim_begin(GEO_KIND_LINE, &kLine, &pick);
  const LINE_DATA apart = {{0, 5, 0}, {10, 5, 0}};
  // A cutter that misses still returns 1; only trim_state.cut tells whether anything was cut off.
  ASSERT_EQ(trim_cut_by_element(GEO_KIND_LINE, &apart), 1);
  EXPECT_EQ(trim_state.cut, 0);
  e = kLine;
  EXPECT_EQ(trim_outside_parts(GEO_KIND_LINE, &e, &p1, &k1, &p2, &k2), 0);
}

TEST_F(TrimPieceTest, CircleCutTwiceKeepsTheArcOfThePick) {
  const CIRCLE_DATA c = {5, {0, 0, 1}, {0, 0, 0}};
  const D_POINT pick = {5, 0, 0};
  trim_begin(GEO_KIND_CIRCLE, &c, &pick);
  const LINE_DATA chord = {{-10, 3, 0}, {10, 3, 0}};  // meets the circle at (±4, 3)
  ASSERT_EQ(trim_cut_by_element(GEO_KIND_LINE, &chord), 1);
  // A cut circle is no longer closed, so the kind changes to arc and the piece is read as one.
  ASSERT_EQ(trim_state.kind, GEO_KIND_ARC);
  EXPECT_EQ(trim_state.cut, 1);
  // The part through (5, 0): from (4, 3) clockwise round the bottom to (-4, 3), or the same the other way.
  const ARC_DATA& a = trim_state.piece;
  // The chord takes off the top arc of 2 * atan2(4, 3), about 1.855, leaving about 4.429 radians.
  // The absolute value and the two accepted starts allow either direction.
  EXPECT_NEAR(std::fabs(a.sweep), GEO_TWO_PI - 2 * std::atan2(4, 3), 1e-9);
  EXPECT_TRUE(near(a.start, {4, 3, 0}, 1e-9) || near(a.start, {-4, 3, 0}, 1e-9));

  // Between two points of a circle: opened at the first, cut at the second.
  trim_begin(GEO_KIND_CIRCLE, &c, &pick);
  // The two points lie opposite each other, so the piece between them is half the circle and its
  // sweep is pi either way round.
  const D_POINT a0 = {0, 5, 0}, b0 = {0, -5, 0};
  trim_piece_between(&a0, &b0);
  EXPECT_NEAR(std::fabs(trim_state.piece.sweep), GEO_PI, 1e-9);
}

}  // namespace
