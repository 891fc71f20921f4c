/*
 * Checks how exact drafting turns drawn pieces back into whole geometry. Loose lines go through
 * draft_collect_line into the horizontal, vertical and sloped lists of draft_run, and
 * draft_sort_and_merge then joins those that touch or overlap on one line. Pieces drawn between
 * draft_collect_object_begin and draft_collect_object_end are measured against the object's own
 * curve and come out as primitives over its visible spans. All of it works on the globals
 * draft_run and draft_options, so a test that runs several cases calls SetUp again before each
 * one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "exchange/draft2d/draft_output.h"
#include "geom/model/o_types.h"

namespace draft_exact_cases {

constexpr double kPi = std::numbers::pi;

class DraftExact : public ::testing::Test {
 protected:
  void SetUp() override {
    options_ = draft_options;
    draft_options = DRAFT_OPTIONS{};
    draft_run = DRAFT_RUN{};
    draft_run.tolerance = 0.001;
    const double lo[2] = {-100, -100}, hi[2] = {100, 100};
    // The window from -100 to 100 holds all the coordinates used below, so no piece is lost to
    // clipping and the counts depend on merging and hiding alone.
    metafile_rect_init(&draft_run.map, lo, hi);
  }
  void TearDown() override {
    draft_options = options_;
    draft_run = DRAFT_RUN{};
  }
  // The colour is set ahead of the line because the collecting call has no colour argument: the
  // line takes whichever colour was set last.
  static void line(double x0, double y0, double x1, double y1, int colour = 7) {
    draft_collect_colour(colour);
    draft_collect_line(&draft_run.map, x0, y0, x1, y1);
  }
  // The polygon of a circle of radius 10 about the origin, 36 pieces from
  // angle 0 counter-clockwise; the pieces whose index is in hidden are left out.
  static void circle_pieces(const std::vector<int>& hidden, int kind = OT_CIRCLE) {
    ARC_DATA a{};
    a.radius = 10, a.normal = {0, 0, 1}, a.centre = {0, 0, 0};
    a.start = {10, 0, 0}, a.end = {10, 0, 0}, a.start_angle = 0, a.sweep = 2 * kPi;
    draft_collect_object_begin(&draft_run.map, kind, &a, nullptr, nullptr);
    // Each piece spans 10 degrees, so piece i runs from 10i to 10i + 10. Hiding 27 to 35, for
    // example, removes 270 to 360 degrees.
    for (int i = 0; i < 36; ++i) {
      if (std::find(hidden.begin(), hidden.end(), i) != hidden.end()) continue;
      const double t0 = i * kPi / 18, t1 = (i + 1) * kPi / 18;
      line(10 * std::cos(t0), 10 * std::sin(t0), 10 * std::cos(t1), 10 * std::sin(t1));
    }
    draft_collect_object_end();
  }
  // The upper end is left out: range(9, 18) gives 9 to 17, which is the quarter from 90 to 180
  // degrees.
  static std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
  }
  // The kept segments of the three lists.
  static std::vector<DRAFT_SEG_ENTRY> kept() {
    // Merging leaves absorbed entries in the lists, so the size of a list says nothing about the
    // result. State 2 marks the segments that survive.
    std::vector<DRAFT_SEG_ENTRY> out;
    for (auto* list : {&draft_run.horizontal, &draft_run.vertical, &draft_run.sloped})
      for (const DRAFT_SEG_ENTRY& s : *list)
        if (s.state == 2) out.push_back(s);
    return out;
  }
  DRAFT_OPTIONS options_;
};

// The pieces 10..20, 0..10 and 20..35 arrive out of order and the first one reversed, yet must
// give one run from 0 to 35. With same_colour set, a middle of colour 3 between pieces of colour 7
// blocks both joins and leaves three.
TEST_F(DraftExact, TouchingCollinearPiecesMergeUnlessTheirColoursDiffer) {
  const struct {
    const char* what;
    int same_colour;
    int middle;
    std::size_t kept;
  } cases[] = {{"one colour", 0, 7, 1}, {"recoloured middle, colours ignored", 0, 3, 1},
               {"recoloured middle, colours matched", 1, 3, 3}, {"colours matched, one colour", 1, 7, 1}};
  for (const auto& c : cases) {
    SetUp();
    draft_options.same_colour = c.same_colour;
    line(20, 5, 10, 5, c.middle);  // drawn backwards
    line(0, 5, 10, 5);
    line(20, 5, 35, 5);
    ASSERT_EQ(draft_sort_and_merge(), 1);
    const auto k = kept();
    ASSERT_EQ(k.size(), c.kept) << c.what;
    if (c.kept == 1) {
      EXPECT_EQ(k[0].x0, 0) << c.what;
      EXPECT_EQ(k[0].x1, 35) << c.what;
    }
  }
}

TEST_F(DraftExact, SlopedAndVerticalRunsMergeAlongTheirLine) {
  line(0, 0, 10, 20);
  line(5, 10, 20, 40);   // overlaps
  line(30, 60, 20, 40);  // touches, reversed
  line(1, 0, 11, 20);    // parallel, apart
  line(-5, 0, -5, 10);
  line(-5, 12, -5, 20);  // a gap
  ASSERT_EQ(draft_sort_and_merge(), 1);
  const auto k = kept();
  ASSERT_EQ(k.size(), 4u);
  int long_ones = 0;
  // The merged slope runs from (0, 0) to (30, 60), about 67 long. The parallel line is about 22
  // long and lies 0.9 away, far beyond the tolerance of 0.001. With the two verticals that makes
  // four.
  for (const auto& s : k) long_ones += std::hypot(s.x1 - s.x0, s.y1 - s.y0) > 60;
  EXPECT_EQ(long_ones, 1);
}

TEST_F(DraftExact, CirclesBecomeArcsOverTheirVisibleSpans) {
  const struct {
    const char* what;
    std::vector<int> hidden;
    int kind;
    // Sweeps are listed in ascending order to match the sort below. In the last case 50..70 and
    // 200..220 degrees are hidden, which leaves 70..200, or 130, and 220 through 360 to 50, or
    // 190.
    std::vector<double> sweeps;  // degrees, rounded; a full circle as 360 of kind 3
  } cases[] = {
      {"whole", {}, OT_CIRCLE, {360}},
      {"last quarter hidden", range(27, 36), OT_ARC, {270}},
      {"quarter hidden, visible through the start", range(9, 18), OT_ARC, {270}},
      {"two gaps", {5, 6, 20, 21}, OT_ARC, {130, 190}},  // the piece through the start joined
  };
  for (const auto& c : cases) {
    SetUp();
    circle_pieces(c.hidden);
    std::vector<double> sweeps;
    for (const DRAFT_PRIMITIVE& p : draft_run.primitives) {
      EXPECT_EQ(p.kind, c.kind) << c.what;
      // The sign is dropped because an arc may be stored running either way round; only its extent
      // is compared here.
      sweeps.push_back(p.kind == OT_CIRCLE ? 360 : std::round(std::fabs(p.arc.sweep) * 180 / kPi));
    }
    std::sort(sweeps.begin(), sweeps.end());
    EXPECT_EQ(sweeps, c.sweeps) << c.what;
  }
  // The arc runs over the visible part: its middle lies on the visible side.
  SetUp();
  circle_pieces(range(9, 18));
  ASSERT_EQ(draft_run.primitives.size(), 1u);
  const ARC_DATA& a = draft_run.primitives[0].arc;
  const double mid = a.start_angle + a.sweep / 2;
  EXPECT_NEAR(std::cos(mid), std::sqrt(0.5), 1e-9);  // 315 degrees: the hidden quarter is 90..180
  EXPECT_NEAR(std::sin(mid), -std::sqrt(0.5), 1e-9);
}

TEST_F(DraftExact, LinesKeepTheirVisiblePiecesAndHiddenCurvesVanish) {
  LINE_DATA l{{0, 0, 0}, {30, 0, 0}};
  ENT_HEADER* path = reinterpret_cast<ENT_HEADER*>(&l);  // stands for an owning path; never read
  draft_collect_object_begin(&draft_run.map, OT_LINE, &l, nullptr, path);
  line(0, 0, 10, 0);
  line(20, 0, 30, 0);
  draft_collect_object_end();
  ASSERT_EQ(draft_run.primitives.size(), 2u);
  EXPECT_EQ(draft_run.primitives[0].line.end.x, 10);
  EXPECT_EQ(draft_run.primitives[1].line.start.x, 20);
  EXPECT_TRUE(kept().empty());

  draft_run.primitives.clear();
  circle_pieces({}, OT_ARC);
  draft_run.primitives.clear();
  // An arc that is begun and ended with no piece between them was fully hidden, so it must leave
  // no primitive. The list was cleared just before, so earlier results cannot hide a stray one.
  ARC_DATA a{};
  a.radius = 10, a.normal = {0, 0, 1}, a.sweep = kPi;
  draft_collect_object_begin(&draft_run.map, OT_ARC, &a, nullptr, nullptr);
  draft_collect_object_end();
  EXPECT_TRUE(draft_run.primitives.empty());
}

}  // namespace draft_exact_cases

namespace draft_exact_cases {

TEST_F(DraftExact, PiecesOfDifferentOwnersStayApartWhenOwnersAreMatched) {
  // The two blocks serve as two distinct owner addresses. They are kept alive for the whole test
  // because the collected segments may still refer to them while merging.
  std::vector<std::unique_ptr<LINE_DATA>> owners;
  for (int k = 0; k < 2; ++k) owners.push_back(std::make_unique<LINE_DATA>());
  draft_options.same_owner = 1;
  for (int k = 0; k < 2; ++k) {
    // An object without a curve of its own: its pieces are loose segments of that owner.
    draft_collect_object_begin(&draft_run.map, -1, nullptr, reinterpret_cast<ENT_HEADER*>(owners[k].get()), nullptr);
    line(10.0 * k, 0, 10.0 * k + 10, 0);
  }
  draft_collect_object_begin(&draft_run.map, -1, nullptr, reinterpret_cast<ENT_HEADER*>(owners[0].get()), nullptr);
  line(20, 0, 30, 0);
  ASSERT_EQ(draft_sort_and_merge(), 1);
  EXPECT_EQ(kept().size(), 3u);  // 0..10 and 20..30 share an owner but do not touch
  // The reset turns owner matching off again, and the same kind of touching pieces now merge into
  // one. This shows that the owners kept them apart above, not the geometry.
  SetUp();
  line(0, 0, 10, 0), line(10, 0, 20, 0);
  ASSERT_EQ(draft_sort_and_merge(), 1);
  EXPECT_EQ(kept().size(), 1u);
}

}  // namespace draft_exact_cases
