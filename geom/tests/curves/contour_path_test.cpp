/*
 * Tests dividing the curves of a contour into lines and fitting curves back into those lines. A
 * builder makes each source record, path_flatten_curves divides its arcs and splines and leaves
 * flags on the points, and path_refit_flagged_runs takes the flagged record and gives the curves
 * back. Two tests list contours as chains of points instead, and one of them also moves the chains
 * with a matrix. Records sit in Taken, so their points are released even when an assertion ends a
 * test early.
 */
#include "geom/curves/contour_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/curve_sample.h"
#include "geom/kernel/arc_frame.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using contour_test::arc;
using contour_test::line;
using contour_test::Taken;
using geo_test::near;

// Builds t_ afresh for each test. A failed ASSERT in SetUp keeps the test body from running, so
// the tests can count on t_ and pieces_ being filled.
class ContourPathTest : public geo_test::GeoTest {
 protected:
  // The upper half of a circle of radius 10 closed by its diameter; pieces_
  // is the arc's line count at the sampling step.
  void SetUp() override {
    GeoTest::SetUp();
    CNT_BUILDER b;
    cntb_init(&b, 0, nullptr, 0);
    const CNT_PRIM half = arc({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}), back = line({-10, 0, 0}, {10, 0, 0}, 5);
    ASSERT_EQ(cntb_add_primitive(&b, &half, 1e-7, 0), 1);
    ASSERT_EQ(cntb_add_primitive(&b, &back, 1e-7, 0), 1);
    ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
    ASSERT_NE(cntb_take(&b, &t_.c, 1), nullptr);
    ARC_DATA a;
    const D_POINT s = {10, 0, 0}, m = {0, 10, 0}, e = {-10, 0, 0};
    ASSERT_EQ(arc_from_3points(&s, &m, &e, &a), 1);
    ARC_EVAL eval;
    pieces_ = arc_local_matrix(&eval, &a, 1, curves_state.curve_sample_step);
  }
  Taken t_;
  int pieces_ = 0;
};

TEST_F(ContourPathTest, FlatteningDividesArcsAndMarksTheLines) {
  Taken f;
  ASSERT_EQ(path_flatten_curves(&t_.c, &f.c), 1);
  EXPECT_EQ(f.c.flags & (CNT_LINES_ONLY | CNT_CLOSED), CNT_LINES_ONLY | CNT_CLOSED);
  ASSERT_EQ(pieces_, 8);
  // Eight points start the arc's lines, one starts the diameter and one repeats the first point to
  // close: 8 + 2 = 10.
  ASSERT_EQ(f.c.point_count, pieces_ + 2);
  for (int k = 0; k < pieces_; ++k) {
    EXPECT_EQ(f.c.points[k].flags & 0xF011, PATH_FROM_ARC | 0x11) << k;
    EXPECT_NEAR(std::hypot(f.c.points[k].x, f.c.points[k].y), 10, 1e-9) << k;
  }
  // The arc's end is also the diameter's start: it still carries PATH_FROM_ARC, now with
  // PATH_AFTER_RUN, and already has the diameter's tag 5.
  EXPECT_EQ(f.c.points[pieces_].flags & 0xF011, PATH_FROM_ARC | PATH_AFTER_RUN | 0x11);
  EXPECT_EQ(+f.c.points[pieces_].tag, 5u);
  EXPECT_EQ(f.c.points[pieces_ + 1].flags & 0x201, 0x201);
  EXPECT_TRUE(near({f.c.points[pieces_].x, f.c.points[pieces_].y, 0}, {-10, 0, 0}));
  // An empty record is refused, and the output is left without points.
  CONTOUR empty{};
  Taken none;
  EXPECT_EQ(path_flatten_curves(&empty, &none.c), 0);
  EXPECT_EQ(none.c.points, nullptr);
}

TEST_F(ContourPathTest, ListingAContour) {
  BARR chain{};
  ASSERT_EQ(path_collect_segments(&t_.c, 0, &chain, 1), 1);
  ASSERT_EQ(chain.count, pieces_ + 2);
  // Copied out of the packed records.
  const CHAIN_PT first = *static_cast<const CHAIN_PT*>(barr_at(&chain, 0)),
                 inner = *static_cast<const CHAIN_PT*>(barr_at(&chain, 1)),
                 joint = *static_cast<const CHAIN_PT*>(barr_at(&chain, pieces_)),
                 last = *static_cast<const CHAIN_PT*>(barr_at(&chain, pieces_ + 1));
  // The low bits of a mark tell a vertex from a sample, and the number of the piece begins at bit
  // 4. The arc is piece 0, so its marks look bare; the diameter's end carries 1 << 4.
  EXPECT_EQ(+first.mark, CHAIN_VERTEX);
  EXPECT_EQ(+inner.mark, CHAIN_SAMPLE);
  EXPECT_EQ(+joint.mark, CHAIN_VERTEX);  // the arc's end, numbered with the arc
  EXPECT_EQ(+last.mark, CHAIN_VERTEX | (1 << 4));
  const D_POINT a = last.p, b = first.p;
  EXPECT_TRUE(near(a, b));
  EXPECT_EQ(path_collect_segments(&t_.c, 1, &chain, 0), 0);
  barr_free(&chain);
}


// The kinds of a record's pieces in contour i, in order.
std::vector<int> kinds(const CONTOUR* c, std::int32_t i = 0) {
  std::vector<int> out;
  CNT_PRIM p{};
  // A negative cursor means the walk is over, so it is tested before the next call.
  std::int32_t cursor = 0;
  while (cursor >= 0 && cnt_next_element_args(c, &p, i, &cursor)) out.push_back(p.kind);
  cntprim_free(&p);
  return out;
}

TEST_F(ContourPathTest, RebuildingGivesTheArcBack) {
  Taken f, r;
  ASSERT_EQ(path_flatten_curves(&t_.c, &f.c), 1);
  ASSERT_EQ(path_refit_flagged_runs(&f.c, &r.c, 1e-6), 1);
  EXPECT_EQ(kinds(&r.c), (std::vector<int>{CNTP_ARC, CNTP_LINE}));
  CNT_PRIM a{};
  ASSERT_EQ(cnt_get_element_at(&r.c, &a, 0), 1);
  EXPECT_TRUE(near(a.g.arc[0], {10, 0, 0}));
  EXPECT_TRUE(near(a.g.arc[2], {-10, 0, 0}));
  // The middle point need not come back as (0, 10): lying on the circle with y above 0 is enough
  // to fix the same upper half.
  EXPECT_NEAR(std::hypot(a.g.arc[1].x, a.g.arc[1].y), 10, 1e-9);
  EXPECT_GT(a.g.arc[1].y, 0);
  cntprim_free(&a);
}

// A flattened record made by hand: lines through the points, each carrying its flags.
void flattened(const std::vector<std::pair<D_POINT, std::uint16_t>>& lines, CONTOUR* out) {
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The last line runs back to the first point, so n entries give n lines and the contour is
    // already closed when cntb_close is called.
    const CNT_PRIM l = line(lines[k].first, lines[(k + 1) % lines.size()].first);
    ASSERT_EQ(cntb_add_primitive(&b, &l, 1e-7, lines[k].second), 1);
  }
  ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
  ASSERT_NE(cntb_take(&b, out, 1), nullptr);
  out->flags |= CNT_LINES_ONLY;
}

D_POINT on_circle(double degrees, double r = 10) {
  const double a = degrees * 3.14159265358979323846 / 180;
  return {r * std::cos(a), r * std::sin(a), 0};
}

TEST_F(ContourPathTest, OnlyRunsOfFourLinesOrMoreBecomeArcs) {
  constexpr std::uint16_t A = PATH_FROM_ARC, E = PATH_FROM_ARC | PATH_AFTER_RUN;
  // The line marked E counts towards the four but stays a line. In the first case 0-30-60-90
  // becomes the arc, and 90 to the centre and the centre to 0 remain. In the last case all the
  // flagged vertices lie on the circle; the chord over 40° is 6.84 against 1.74 for 10°, so the
  // arc ends at 30°, and the three flagged lines left are too few for another.
  const struct {
    const char* what;
    std::vector<std::pair<D_POINT, std::uint16_t>> lines;
    std::vector<int> kinds;
  } cases[] = {
      {"three pieces and the line after them: four lines",
       {{on_circle(0), A}, {on_circle(30), A}, {on_circle(60), A}, {on_circle(90), E}, {{0, 0, 0}, 0}},
       {CNTP_ARC, CNTP_LINE, CNTP_LINE}},
      {"two pieces and the line after them stay lines",
       {{on_circle(0), A}, {on_circle(45), A}, {on_circle(90), E}, {{0, 0, 0}, 0}},
       {CNTP_LINE, CNTP_LINE, CNTP_LINE, CNTP_LINE}},
      {"a vertex off the circle ends the arc before it",
       {{on_circle(0), A}, {on_circle(20), A}, {on_circle(40), A}, {on_circle(60), A}, {on_circle(80, 11), A},
        {on_circle(100), E}, {{0, 0, 0}, 0}},
       {CNTP_ARC, CNTP_LINE, CNTP_LINE, CNTP_LINE, CNTP_LINE}},
      {"a line three times longer than the one before ends it",
       {{on_circle(0), A}, {on_circle(10), A}, {on_circle(20), A}, {on_circle(30), A}, {on_circle(70), A},
        {on_circle(80), E}, {{0, 0, 0}, 0}},
       {CNTP_ARC, CNTP_LINE, CNTP_LINE, CNTP_LINE, CNTP_LINE}},
  };
  for (const auto& c : cases) {
    Taken f, r;
    flattened(c.lines, &f.c);
    ASSERT_EQ(path_refit_flagged_runs(&f.c, &r.c, 1e-6), 1) << c.what;
    EXPECT_EQ(kinds(&r.c), c.kinds) << c.what;
  }
}

TEST_F(ContourPathTest, ASplineRunComesBackAsOneSpline) {
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  CNT_PRIM run = contour_test::spline_run();
  const CNT_PRIM back = line({4, 0, 0}, {0, 0, 0});
  ASSERT_EQ(cntb_add_primitive(&b, &run, 1e-7, 0), 1);
  ASSERT_EQ(cntb_add_primitive(&b, &back, 1e-7, 0), 1);
  // The run is released before the record is closed and taken, so the record must hold pieces of
  // its own.
  cntprim_free(&run);
  ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
  Taken s, f, r;
  ASSERT_NE(cntb_take(&b, &s.c, 1), nullptr);
  ASSERT_EQ(path_flatten_curves(&s.c, &f.c), 1);
  ASSERT_GE(kinds(&f.c).size(), 5u);
  ASSERT_EQ(path_refit_flagged_runs(&f.c, &r.c, 1e-6), 1);
  const std::vector<int> k = kinds(&r.c);
  ASSERT_FALSE(k.empty());
  EXPECT_EQ(k.front(), CNTP_SPLINE);
  EXPECT_EQ(k.back(), CNTP_LINE);
  // One piece may stand between the spline and the closing line; more would mean the run came back
  // in fragments.
  EXPECT_LE(k.size(), 3u);
}

TEST_F(ContourPathTest, EveryLoopIsListedAndMoved) {
  Taken region;
  contour_test::region_of({{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}}}, &region.c);
  BARR chains{};
  ASSERT_EQ(path_collect_all_loops(&region.c, &chains), 1);
  ASSERT_EQ(chains.count, 2);
  // Each chain repeats its first point at the end: four corners give 5 points, three give 4.
  EXPECT_EQ(static_cast<BARR*>(barr_at(&chains, 0))->count, 5);
  EXPECT_EQ(static_cast<BARR*>(barr_at(&chains, 1))->count, 4);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift = {1, 2, 3};
  mat4_translate(&m, &shift);
  point_lists_transform(&chains, &m);
  D_POINT p{};
  ASSERT_TRUE(chain_point_at(static_cast<BARR*>(barr_at(&chains, 1)), 0, &p));
  EXPECT_TRUE(near(p, {2, 3, 3}));
  // The inner lists go first, because their headers are stored in the outer list's memory.
  for (std::int32_t i = 0; i < chains.count; ++i) barr_free(static_cast<BARR*>(barr_at(&chains, i)));
  barr_free(&chains);
}

}  // namespace
