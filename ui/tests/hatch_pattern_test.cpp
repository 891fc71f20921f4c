// Hatch pattern blocks: the default, the usability check and the fill of a
// rectangle with dashes, dots, negative spacings, scales and the segment cap.
#include "ui/styles/hatch_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A block of the given families (each: angle, origin x, y, offset, spacing, dashes...).
std::vector<std::uint8_t> pattern(const char* name, const std::vector<std::vector<double>>& families) {
  // The name takes bytes 0 to 8, cut to 8 characters so that byte 8 stays zero, and byte 9 counts
  // the families. Each family is a count byte and its doubles, low byte first, so one family of
  // five values makes 10 + 1 + 40 = 51 bytes.
  std::vector<std::uint8_t> b(10, 0);
  std::memcpy(b.data(), name, std::min<std::size_t>(std::strlen(name), 8));
  b[9] = static_cast<std::uint8_t>(families.size());
  for (const auto& f : families) {
    b.push_back(static_cast<std::uint8_t>(f.size()));
    for (double v : f) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
  }
  return b;
}

struct Seg {
  double x0, y0, x1, y1;
};
// The fill hands each segment here with the caller's pointer, which must be a vector of Seg. The
// answer is always 1, so a fill that ends early was not ended by this callback.
int keep(const D_POINT* p, const D_POINT* q, void* user) {
  static_cast<std::vector<Seg>*>(user)->push_back({p->x, p->y, q->x, q->y});
  return 1;
}
std::vector<Seg> fill(const std::vector<std::uint8_t>& p, double angle, double scale, int* result = nullptr) {
  std::vector<Seg> out;
  const D_POINT a{0.2, 0.2, 0}, b{69.8, 69.8, 0};
  const int r = hatch_fill_rect(&a, &b, p, angle, scale, &keep, &out);
  if (result) *result = r;
  return out;
}
// Only the last height kept is compared, so the dashes of one line count once as long as they
// arrive together. It suits level lines, since it looks at the start point alone.
std::vector<double> ys(const std::vector<Seg>& segs) {
  std::vector<double> out;
  for (const Seg& s : segs)
    if (out.empty() || std::fabs(out.back() - s.y0) > 1e-9) out.push_back(s.y0);
  return out;
}

TEST(HatchPattern, TheDefaultIsSolidLinesFiveApartAndStandsInForAMissingList) {
  // The junk bytes show that the block is replaced rather than added to, even though the call
  // answers 0.
  std::vector<std::uint8_t> p{1, 2, 3};
  EXPECT_EQ(hatch_pattern_default(3, &p), 0);
  ASSERT_EQ(p.size(), static_cast<std::size_t>(HATCH_DEFAULT_SIZE));
  EXPECT_EQ(p, pattern("Default", {{0, 0, 0, 0, 5}}));
  EXPECT_EQ(hatch_pattern_name(p), "Default");
  double lo = 0, hi = 0;
  ASSERT_EQ(hatch_pattern_extent(p, 0, 1, &lo, &hi), 1);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 5);
  const std::vector<double> lines = ys(fill(p, 0, 1));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_DOUBLE_EQ(lines[0], 5);
  EXPECT_DOUBLE_EQ(lines[12], 65);
}

TEST(HatchPattern, ExtentRefusesShortFamiliesAndTooSmallSpacingsOrDashes) {
  struct Case {
    std::vector<std::vector<double>> families;
    double min_length, scale;
    int usable;
    double lo, hi;
  };
  // Extents use the size of a spacing, so -6 counts as 6, and they come back unscaled: 1e-5 at
  // scale 2 stays 1e-5. A block without families is usable but gives a lowest spacing of 1e35
  // above a highest of 0.
  const std::vector<Case> cases = {
      {{{0, 0, 0, 0, 2}, {45, 0, 0, 0, -6, 1, -1}}, 0, 1, 1, 2, 6},
      {{{0, 0, 0, 0}}, 0, 1, 0, 0, 0},
      {{{0, 0, 0, 0, 0}}, 0, 1, 0, 0, 0},
      {{{0, 0, 0, 0, 1e-5}}, 1e-4, 2, 0, 0, 0},
      {{{0, 0, 0, 0, 1e-5}}, 1e-5, 2, 1, 1e-5, 1e-5},
      // dashes of length 0 only: no period.
      {{{0, 0, 0, 0, 1, 0, 0}}, 0, 1, 0, 0, 0},
      {{}, 0, 1, 1, 1e35, 0},
  };
  for (const Case& c : cases) {
    double lo = 0, hi = 0;
    EXPECT_EQ(hatch_pattern_extent(pattern("p", c.families), c.min_length, c.scale, &lo, &hi), c.usable);
    if (c.usable) {
      EXPECT_EQ(lo, c.lo);
      EXPECT_EQ(hi, c.hi);
    }
  }
}

TEST(HatchPattern, ADotIsATenthLongAndDashesRepeatAlongTheLine) {
  const std::vector<Seg> segs = fill(pattern("d", {{0, 0, 0, 0, 10, 0, -4}}), 0, 1);
  ASSERT_FALSE(segs.empty());
  for (const Seg& s : segs) {
    const double len = s.x1 - s.x0;
    // Dots at the rectangle's edges are clipped.
    if (s.x0 > 0.2 + 1e-9 && s.x1 < 69.8 - 1e-9) {
      EXPECT_NEAR(len, 0.1, 1e-9);
      // The period is 0 + 4, and each dot is centred on a multiple of it: the one at 8 runs from
      // 7.95 to 8.05. The remainder is taken to the nearest multiple, so a start rounded slightly
      // low still gives nearly 0.
      EXPECT_NEAR(std::remainder(s.x0 + 0.05, 4), 0, 1e-9);
    }
  }
  const std::vector<Seg> dashed = fill(pattern("d", {{0, 0, 0, 0, 10, 3, -2}}), 0, 1);
  for (const Seg& s : dashed) EXPECT_LE(s.x1 - s.x0, 3 + 1e-9);
  // The first dash covers 0 to 3 and is clipped to start at the rectangle's edge.
  EXPECT_EQ(dashed.front().x0, 0.2);
}

TEST(HatchPattern, NegativeSpacingIsThePositiveWithTheOffsetNegated) {
  const auto neg = fill(pattern("n", {{30, 1, 2, 1.5, -4, 2, -1}}), 0, 1);
  const auto pos = fill(pattern("p", {{30, 1, 2, -1.5, 4, 2, -1}}), 0, 1);
  ASSERT_EQ(neg.size(), pos.size());
  // Segments are compared by position in the list, so both patterns must also yield them in the
  // same order.
  for (std::size_t i = 0; i < neg.size(); ++i) {
    EXPECT_NEAR(neg[i].x0, pos[i].x0, 1e-9);
    EXPECT_NEAR(neg[i].y0, pos[i].y0, 1e-9);
    EXPECT_NEAR(neg[i].x1, pos[i].x1, 1e-9);
  }
}

TEST(HatchPattern, ScaleMultipliesSpacingsAndLeavesTheBlockAlone) {
  const std::vector<std::uint8_t> p = pattern("s", {{0, 0, 0, 0, 5}});
  const std::vector<std::uint8_t> before = p;
  const std::vector<double> one = ys(fill(p, 0, 1));
  const std::vector<double> two = ys(fill(p, 0, 2));
  EXPECT_EQ(p, before);
  ASSERT_GE(two.size(), 2u);
  EXPECT_DOUBLE_EQ(two[1] - two[0], 10);
  // Spacing 10 leaves the lines at 10 to 60, six instead of thirteen.
  EXPECT_EQ(two.size(), 6u);
  EXPECT_EQ(one.size(), 13u);
  // Turned by 90 degrees the lines run up the rectangle.
  for (const Seg& s : fill(p, 90, 1)) EXPECT_NEAR(s.x0, s.x1, 1e-9);
}

TEST(HatchPattern, ATooDensePatternStopsAtTheCapAndAnUnusableOneDrawsNothing) {
  // Neither 0 nor 1, so the check below shows that a result was really stored.
  int r = -1;
  // About 700 lines with a dash every 0.02 would make over two million segments. The fill answers
  // 0, yet the segments up to the cap have already been handed over.
  const auto dense = fill(pattern("x", {{0, 0, 0, 0, 0.1, 0.01, -0.01}}), 0, 1, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(dense.size(), static_cast<std::size_t>(HATCH_FILL_MAX_SEGMENTS));
  // A spacing of 0 would never leave its first line.
  const auto none = fill(pattern("z", {{0, 0, 0, 0, 0}}), 0, 1, &r);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(none.empty());
  // A block cut short ends at its last whole family.
  std::vector<std::uint8_t> cut = pattern("c", {{0, 0, 0, 0, 5}, {90, 0, 0, 0, 5}});
  ASSERT_GT(cut.size(), 3u);
  // Three bytes are taken from the last double of the second family while the block still counts
  // two. Only the level family is drawn, with its 13 lines, and the result is still 1.
  cut.erase(cut.end() - 3, cut.end());
  EXPECT_EQ(ys(fill(cut, 0, 1, &r)).size(), 13u);
  EXPECT_EQ(r, 1);
}

}  // namespace
