// The labelled picking marks: their shapes from language texts, the point
// along a segment with its side point, the nearest mark within reach and a
// list that refuses marks beyond its capacity.
#include <gtest/gtest.h>

#include <vector>

#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "furniture/model/pick_marks.h"
#include "input/rubber.h"

namespace {

// Exercises the global list of picking marks: MarkListAlloc sets its capacity, AddMark fills it,
// MarkNearest searches it and MarkListFree ends it. Mark shapes are read from language texts and,
// once scaled, left in the shared rubber registers, so the language has to be loaded before the
// first test.
std::vector<double> xyz(const D_POINT& p) { return {p.x, p.y, p.z}; }

class PickMarksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  // Runs after a failed ASSERT too, so no marks carry over into the next test.
  void TearDown() override { MarkListFree(); }
};

TEST_F(PickMarksTest, AShapeFromTextsIsScaledPerAxis) {
  MarkListAlloc(10);
  const D_POINT at{5, 5, 0};
  D_POINT out{};
  // The two scales act separately on x and y: with -0.8 a text value of 5 becomes -4 in y.
  ASSERT_EQ(AddMark(&at, nullptr, 0, "A", 29208, 29209, nullptr, &out, 0, 0.8, -0.8, 0), 1);
  const RUBBER_REGS& r = rubber_regs_value();
  ASSERT_EQ(r.poly_count, 5) << txt_res_field(29208, 0, '~');
  EXPECT_EQ(std::vector<int>(r.poly_x, r.poly_x + 5), std::vector<int>({0, 16, 12, 16, 12}));
  EXPECT_EQ(std::vector<int>(r.poly_y, r.poly_y + 5), std::vector<int>({0, 0, -4, 0, 4}));  // mirrored in y
  EXPECT_EQ(out.x, 5);
  std::int32_t xs[4], ys[4];
  // The shape has five points, so four places are too few and the call gives 0.
  EXPECT_EQ(MarkShapeFromTexts(ys, 29208, 29209, xs, 4), 0);  // more fields than room
}

TEST_F(PickMarksTest, APointAlongASegmentAndItsSidePoint) {
  const D_POINT p{0, 0, 0}, q{100, 0, 0};
  D_POINT at{}, side{};
  MarkPointAlong(&p, &q, 0.5, &at, &side);
  EXPECT_EQ(xyz(at), std::vector<double>({50, 0, 0}));
  EXPECT_EQ(xyz(side), std::vector<double>({50, 100, 0}));  // the +y side, at the segment's length
}

TEST_F(PickMarksTest, TheNearestMarkWithinReach) {
  MarkListAlloc(10);
  const D_POINT a{0, 0, 0}, b{1000, 0, 0}, b_end{1000, 100, 0};
  ASSERT_EQ(AddMark(&a, nullptr, 0, "a", 0, 0, nullptr, nullptr, 0, 1, 1, 0), 1);
  ASSERT_EQ(AddMark(&b, &b_end, 0, "b", 0, 0, nullptr, nullptr, 1, 1, 1, 0), 1);
  struct Case {
    D_POINT cursor;
    int nearest;
  } cases[] = {{{400, 0, 0}, -1}, {{250, 10, 0}, 0}, {{800, 0, 99}, 1}, {{500, 0, 0}, -1}};
  // A cursor about 250 from mark 0 finds it and one at 400 does not, so the reach lies between; -1
  // means no mark.
  for (const Case& c : cases) {
    EXPECT_EQ(MarkNearest(&c.cursor), c.nearest) << c.cursor.x;
    // The result is also kept in the list, and a miss sets it back to -1 after an earlier hit.
    EXPECT_EQ(pick_marks.nearest, c.nearest);
  }
}

TEST_F(PickMarksTest, AFullListRefusesTheMark) {
  MarkListAlloc(10);
  for (int i = 0; i < 10; ++i) {
    const D_POINT p{double(i), 0, 0};
    ASSERT_EQ(AddMark(&p, nullptr, 0, "m", 0, 0, nullptr, nullptr, 0, 1, 1, 0), 1);
  }
  const D_POINT p{99, 0, 0};
  // Values no mark here has, to show that a refused mark leaves the output point untouched.
  D_POINT out{-1, -1, -1};
  EXPECT_EQ(AddMark(&p, nullptr, 0, "m", 0, 0, nullptr, &out, 0, 1, 1, 0), 0);
  EXPECT_EQ(pick_marks.count, 10);
  EXPECT_EQ(xyz(out), std::vector<double>({-1, -1, -1}));
  EXPECT_EQ(pick_marks.marks[9].point.x, 9);
}

}  // namespace
