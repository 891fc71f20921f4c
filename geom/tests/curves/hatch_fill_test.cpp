/*
 * Runs hatch_fill on small hand-checked polygons. Region::ring turns corner points into an edge
 * array, pattern() packs line families into a byte record, and hatch_fill hands each drawn piece
 * to Pieces::add, which stores it for the assertions. fill() joins these steps and expects the
 * result 1; the last test calls hatch_fill directly where it needs the result 0. The order of the
 * stored pieces matters, since several tests index into it.
 */
#include "geom/curves/hatch/hatch_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/kernel/vec.h"
#include "geom/tests/geo_test.h"

namespace hatch_fill_test {

struct Piece {
  double x1, y1, x2, y2;
  double length() const { return std::hypot(x2 - x1, y2 - y1); }
};

struct Pieces {
  std::vector<Piece> got;
  // The default is never reached, so the callback accepts every piece unless a test lowers the
  // limit.
  std::size_t stop_after = SIZE_MAX;
  static int add(double x1, double y1, double x2, double y2, void* user) {
    auto* p = static_cast<Pieces*>(user);
    // The limit is tested before the push, so the refused piece is not stored: with stop_after 3
    // the fourth call returns 0 and got stays at three.
    if (p->got.size() >= p->stop_after) return 0;
    p->got.push_back({x1, y1, x2, y2});
    return 1;
  }
  double total() const {
    double s = 0;
    for (const Piece& p : got) s += p.length();
    return s;
  }
};

// A pattern record of the given families (each: angle, origin, offset, dashes).
std::vector<std::uint8_t> pattern(const std::vector<std::vector<double>>& families) {
  // Nine zero bytes come first, then one byte for the number of families. Each family is one byte
  // for its number of values followed by 8 bytes a value, so two families of five values make 10 +
  // 2 * 41 = 92 bytes.
  std::vector<std::uint8_t> r(9, 0);
  r.push_back(static_cast<std::uint8_t>(families.size()));
  for (const auto& f : families) {
    r.push_back(static_cast<std::uint8_t>(f.size()));
    for (double v : f) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, sizeof v);
      // Shifting writes the low byte first whatever the byte order of the host.
      for (int k = 0; k < 8; ++k) r.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
  }
  return r;
}

// The closed polygon's edges.
struct Region {
  BARR edges{};
  Region() { barr_init(&edges, sizeof(HATCH_EDGE)); }
  ~Region() { barr_free(&edges); }
  // A copy would run barr_free on the same array a second time.
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  void ring(const std::vector<std::pair<double, double>>& at) {
    for (std::size_t i = 0; i < at.size(); ++i) {
      const auto& a = at[i];
      // The modulo joins the last corner back to the first, so callers list each corner once.
      const auto& b = at[(i + 1) % at.size()];
      const HATCH_EDGE e{a.first, a.second, b.first, b.second};
      barr_append(&edges, &e);
    }
  }
};

Pieces fill(const Region& r, const std::vector<std::vector<double>>& families, double scale = 1) {
  const auto p = pattern(families);
  Pieces out;
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(hatch_fill(&r.edges, p.data(), static_cast<std::int32_t>(p.size()), scale, &Pieces::add, &out), 1);
  return out;
}

class HatchFillTest : public geo_test::GeoTest {};

TEST_F(HatchFillTest, FiveValuesDrawWholeLinesInAlternatingDirections) {
  Region r;
  r.ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const Pieces p = fill(r, {{0, 0, 0, 0, 2.5}});
  // Lines at 0, 2.5, 5 and 7.5 (the top edge's height is not below the top).
  ASSERT_EQ(p.got.size(), 4u);
  for (std::size_t k = 0; k < p.got.size(); ++k) {
    EXPECT_NEAR(p.got[k].y1, 2.5 * static_cast<double>(k), 1e-12);
    EXPECT_NEAR(p.got[k].length(), 10, 1e-12);
    // Forward from the left, then back from the right.
    EXPECT_EQ(p.got[k].x1 < p.got[k].x2, k % 2 == 0) << k;
  }
}

TEST_F(HatchFillTest, AVertexOnALineCountsOnceAndHorizontalEdgesCrossNothing) {
  Region diamond;
  diamond.ring({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
  // Lines at 0 and 10 only touch a corner and draw nothing. The line at 5 runs through two
  // corners, and each has to count as one crossing for a single piece of length 10 to come out.
  const Pieces d = fill(diamond, {{0, 0, 0, 0, 5}});
  ASSERT_EQ(d.got.size(), 1u);
  EXPECT_NEAR(d.got[0].length(), 10, 1e-12);
  // A line along the horizontal sides of an L shape: each span once.
  Region l;
  // At y 5 the edges going up from there are at x 0 and x 10, so the piece is 10 long; the side at
  // x 20 ends at that height and does not count.
  l.ring({{0, 0}, {20, 0}, {20, 5}, {10, 5}, {10, 10}, {0, 10}});
  const Pieces p = fill(l, {{0, 0, 0, 0, 5}});
  ASSERT_EQ(p.got.size(), 2u);
  EXPECT_NEAR(p.got[0].length(), 20, 1e-12);
  EXPECT_NEAR(p.got[1].length(), 10, 1e-12);
}

TEST_F(HatchFillTest, DashesFollowThePhaseAndANegativeOffsetRunsItTheOtherWay) {
  Region r;
  r.ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const Pieces p = fill(r, {{0, 0, 0, 0, 5, 3, -1}});
  // y 0: [0, 3], [4, 7], [8, 10]; y 5 backward: the same pieces from the right.
  ASSERT_EQ(p.got.size(), 6u);
  EXPECT_NEAR(p.got[0].x1, 0, 1e-12);
  EXPECT_NEAR(p.got[0].x2, 3, 1e-12);
  EXPECT_NEAR(p.got[2].x2, 10, 1e-12);
  EXPECT_NEAR(p.got[3].x1, 10, 1e-12);
  EXPECT_NEAR(p.got[3].x2, 8, 1e-12);
  EXPECT_NEAR(p.total(), 16, 1e-12);
  // Spacing -5 with the phase shift 1 is spacing 5 with the shift -1.
  const Pieces a = fill(r, {{0, 0, 0, 1, -5, 3, -1}});
  // The line at y 5 is step -1 of the first family and step 1 of the second: -1 * 1 and 1 * -1
  // both shift the pattern by -1.
  const Pieces b = fill(r, {{0, 0, 0, -1, 5, 3, -1}});
  ASSERT_EQ(a.got.size(), b.got.size());
  for (std::size_t k = 0; k < a.got.size(); ++k) {
    EXPECT_NEAR(a.got[k].x1, b.got[k].x1, 1e-12);
    EXPECT_NEAR(a.got[k].x2, b.got[k].x2, 1e-12);
  }
  // The line at y 5 starts its pattern at x -1: [0, 2], [3, 6], [7, 10].
  EXPECT_NEAR(b.got[3].x1, 10, 1e-12);
  EXPECT_NEAR(b.got[3].x2, 7, 1e-12);
  // The scale stretches the origin, offsets and dashes, not the angle.
  const Pieces s = fill(r, {{0, 0, 0, 0, 2.5, 1.5, -0.5}}, 2);
  EXPECT_NEAR(s.total(), 16, 1e-12);
}

TEST_F(HatchFillTest, ADotOnANarrowSpanIsClippedToIt) {
  const double w = 20 * geo_tolerance;
  Region r;
  r.ring({{0, 0}, {w, 0}, {w, 10}, {0, 10}});
  // The dash of length 0 is a dot in the middle of the span. Its piece is expected to fill the
  // whole width of 20 tolerances, ending exactly at the sides.
  const Pieces p = fill(r, {{0, w / 2, 0, 0, 5, 0, -1}});
  ASSERT_EQ(p.got.size(), 2u);
  for (const Piece& q : p.got) EXPECT_NEAR(q.length(), w, 1e-15);
}

TEST_F(HatchFillTest, ARegionFarFromTheOriginIsHatchedAtOnceAsNearIt) {
  Region near, far;
  near.ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // With spacing 1 the region begins 3e9 lines away from the origin, more than a 32-bit int can
  // count. The shift of 0.5 a line equals one dash period, 0.3 + 0.2, so the far lines carry the
  // same dashes as the near ones.
  const double y0 = 3e9;
  far.ring({{0, y0}, {10, y0}, {10, y0 + 10}, {0, y0 + 10}});
  const Pieces a = fill(near, {{0, 0, 0, 0.5, 1, 0.3, -0.2}});
  const Pieces b = fill(far, {{0, 0, 0, 0.5, 1, 0.3, -0.2}});
  ASSERT_EQ(a.got.size(), b.got.size());
  EXPECT_NEAR(a.total(), b.total(), 1e-6);
}

TEST_F(HatchFillTest, TheCallbackStopsTheFillAndAShortRecordIsRefused) {
  Region r;
  r.ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto p = pattern({{0, 0, 0, 0, 1}, {90, 0, 0, 0, 1}});
  Pieces out;
  out.stop_after = 3;
  // The refusal comes inside the first family, and the result 0 covers the whole call, so the
  // second family adds nothing.
  EXPECT_EQ(hatch_fill(&r.edges, p.data(), static_cast<std::int32_t>(p.size()), 1, &Pieces::add, &out), 0);
  EXPECT_EQ(out.got.size(), 3u);
  Pieces none;
  // One byte less cuts into the last value of the second family.
  EXPECT_EQ(hatch_fill(&r.edges, p.data(), static_cast<std::int32_t>(p.size()) - 1, 1, &Pieces::add, &none), 0);
  // A family of four values, or of a spacing below ten tolerances, draws nothing.
  const Pieces skipped = fill(r, {{0, 0, 0, 0}, {0, 0, 0, 0, 5 * geo_tolerance}});
  EXPECT_TRUE(skipped.got.empty());
}

}  // namespace hatch_fill_test
