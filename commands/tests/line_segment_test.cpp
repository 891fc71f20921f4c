// The line command's segment step: free ends, a length along a line, and
// ends solved in the plane of a circle.
#include "commands/construct/line_segment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/kernel/vec.h"

namespace {
namespace line_segment_cases {

void expect_near(const D_POINT& a, const D_POINT& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

CONS_ITEM circle_item(double r, D_POINT normal, D_POINT centre, std::uint16_t flags) {
  CONS_ITEM item{};
  item.flags = flags;
  item.kind = CONS_ITEM_CIRCLE;
  item.record.circle = {r, normal, centre};
  return item;
}

// The solver the test stands in for: the two projections as they are.
int g_solves = 0;
int solve_as_given(int, const D_POINT*, const D_POINT projections[2], D_POINT out[2]) {
  ++g_solves;
  out[0] = {projections[0].x, projections[0].y, 0};
  out[1] = {projections[1].x, projections[1].y, 0};
  return 1;
}

class LineSegmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_items_ = cons_items;
    saved_error_ = geo_error;
    line_segment_context = {};
    line_segment_seams = {};
    g_solves = 0;
  }
  void TearDown() override {
    line_segment_context = {};
    line_segment_seams = {};
    cons_items = saved_items_;
    geo_error = saved_error_;
  }
  static LINE_SEGMENT_CONTEXT& c() { return line_segment_context; }
  // The step for the point of index k.
  static int step(int k, D_POINT p, int* status, D_POINT segment[2]) {
    c().words[LSEG_WORD_COUNT] = static_cast<std::int16_t>(k);
    return line_segment_step(&p, status, segment);
  }

  CONS_ITEMS saved_items_{};
  std::int32_t saved_error_ = 0;
};

TEST_F(LineSegmentTest, FreeEndsOrALengthAlongTheFirstLineWithoutThePlane) {
  const struct {
    std::uint16_t second_flags;
    D_POINT p0, p1;
    int result;
    D_POINT end;
  } cases[] = {
      {LSEG_POINT_GIVEN | 0x0001, {1, 2, 3}, {4, 6, 3}, 1, {4, 6, 3}},
      // Two equal ends: refused with the segment already complete.
      {LSEG_POINT_GIVEN | 0x0001, {1, 2, 3}, {1, 2, 3}, 0, {1, 2, 3}},
      // No second point: 5 along the first constraint's line (3, 4, 0) / 5.
      {0x0001, {1, 2, 3}, {99, 99, 99}, 1, {4, 6, 3}},
  };
  for (const auto& t : cases) {
    c() = {};
    c().items[0].flags = 0x0001;
    c().items[0].kind = CONS_ITEM_SEGMENT;
    c().items[0].record.segment = {{0, 0, 0}, {3, 4, 0}};
    c().items[1].flags = t.second_flags;
    c().length = 5;
    int status = 0;
    D_POINT segment[2] = {};
    ASSERT_EQ(step(0, t.p0, &status, segment), 1);
    EXPECT_EQ(status, 1);
    geo_error = 0;
    EXPECT_EQ(step(1, t.p1, &status, segment), t.result);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(geo_error, t.result ? 0 : LSEG_ERR_SAME_ENDS);
    if (t.result) {
      expect_near(segment[0], t.p0);
      expect_near(segment[1], t.end);
    }
    // Nothing is set up or projected without the plane.
    EXPECT_EQ(c().words[LSEG_WORD_STATE], LSEG_STATE_NONE);
  }
  // A third point has no segment.
  int status = 0;
  D_POINT segment[2];
  EXPECT_EQ(step(2, {0, 0, 0}, &status, segment), 0);
}

TEST_F(LineSegmentTest, EndsSolvedInThePlaneOfTheFirstCircleComeBackToTheWorld) {
  // Two circles in the plane z = 5, the first about (10, 0, 5).
  c().words[LSEG_WORD_FLAGS] = static_cast<std::int16_t>(LSEG_IN_PLANE);
  c().items[0] = circle_item(2, {0, 0, 1}, {10, 0, 5}, 0x0001);
  c().items[1] = circle_item(3, {0, 0, -1}, {20, 0, 5}, LSEG_POINT_GIVEN | 0x0001);
  int status = 0;
  D_POINT segment[2] = {};
  ASSERT_EQ(step(0, {10, 2, 5}, &status, segment), 1);
  EXPECT_EQ(c().words[LSEG_WORD_STATE], LSEG_STATE_PLANE);
  EXPECT_NEAR(c().plane[3], -5, 1e-12);
  // The first circle's centre is the plane frame's origin.
  expect_near(c().constraints[0], {0, 0, 2});
  // Without the solver there is no segment.
  geo_error = 0;
  EXPECT_EQ(step(1, {20, 3, 5}, &status, segment), 0);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(geo_error, LSEG_ERR_NO_SOLUTION);
  line_segment_seams.solve = solve_as_given;
  ASSERT_EQ(step(1, {20, 3, 5}, &status, segment), 1);
  EXPECT_EQ(g_solves, 1);
  expect_near(segment[0], {10, 2, 5});
  expect_near(segment[1], {20, 3, 5});
}

TEST_F(LineSegmentTest, AConstraintOffThePlaneIsRefusedAndTheNextPointSetsThePlaneUpAgain) {
  line_segment_seams.solve = solve_as_given;
  c().words[LSEG_WORD_FLAGS] = static_cast<std::int16_t>(LSEG_IN_PLANE);
  c().items[0] = circle_item(2, {0, 0, 1}, {0, 0, 0}, 0x0001);
  c().items[1] = circle_item(3, {0, 0, 1}, {20, 0, 7}, LSEG_POINT_GIVEN | 0x0001);
  int status = 0;
  D_POINT segment[2] = {};
  ASSERT_EQ(step(0, {2, 0, 0}, &status, segment), 1);
  // Only the new constraint is checked; the plane stays set up.
  geo_error = 0;
  EXPECT_EQ(step(1, {20, 3, 7}, &status, segment), 0);
  EXPECT_EQ(geo_error, CONS_ERR_OFF_PLANE);
  EXPECT_EQ(c().words[LSEG_WORD_STATE], LSEG_STATE_PLANE);
  // With the state cleared the plane is set up from the second circle, and
  // the first, off that plane, leaves the state not set up.
  c().words[LSEG_WORD_STATE] = LSEG_STATE_NONE;
  EXPECT_EQ(step(1, {20, 3, 7}, &status, segment), 0);
  EXPECT_EQ(c().words[LSEG_WORD_STATE], LSEG_STATE_NONE);
  EXPECT_EQ(g_solves, 0);
  // Back in the plane: solved.
  c().items[1].record.circle.centre.z = 0;
  ASSERT_EQ(step(1, {20, 3, 0}, &status, segment), 1);
  EXPECT_EQ(g_solves, 1);
}

TEST_F(LineSegmentTest, TheFirstPointTrackingTheCursorKeepsTheSideOfItsCircle) {
  c().words[LSEG_WORD_FLAGS] = static_cast<std::int16_t>(LSEG_IN_PLANE);
  c().items[0] = circle_item(2, {0, 0, 1}, {0, 0, 0}, LSEG_POINT_TRACKS);
  c().items[1].point = {5, 2, 0};
  int status = 0;
  D_POINT segment[2] = {};
  ASSERT_EQ(step(0, {2, 0, 0}, &status, segment), 1);
  EXPECT_EQ(status, 1);
  expect_near(c().projections[1], {5, 2, 0});
  // (2, 0) - centre crossed with (5, 2) - (2, 0): 2 * 2 - 0 * 3.
  EXPECT_NEAR(c().projections[0].z, 4, 1e-12);
  // The other way round the circle the sign turns.
  c().items[1].point = {5, -2, 0};
  ASSERT_EQ(step(0, {2, 0, 0}, &status, segment), 1);
  EXPECT_NEAR(c().projections[0].z, -4, 1e-12);
}

}  // namespace line_segment_cases
}  // namespace
