// The figure editor's node and segment edits once their picks are made, each
// one undo step: node moves, lengths and sweeps, deleted nodes, splits, arcs
// to lines and segment codes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/panels/pdomain.h"
#include "geom/tests/model/model_fixture.h"

namespace {

// Runs node, length, split and code edits on a PDomain held in memory, with contour and segment
// indices standing in for picks. A test fills the contours with lines or arcs, calls an Apply
// method and compares the ends, middles, sweeps or codes left in the segment list. An applied edit
// returns 3, a refused value returns 1 and a spline given to the split returns 0; both refusals
// also show a message. Many tests then call Undo, or read the history size, to show that one edit
// makes one step.
bool near(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, 1e-9); }

// Every segment starts where the one before it ends.
bool chained(const std::vector<_PDOMAIN_ITEM>& segs, bool closed) {
  // Starting at 1 lets an empty or one-segment list pass without a comparison.
  for (std::size_t i = 1; i < segs.size(); ++i)
    if (!near(segs[i - 1].end, segs[i].start)) return false;
  // The empty check comes first because back() and front() need at least one segment.
  return !closed || segs.empty() || near(segs.back().end, segs.front().start);
}

class PDomainEditTest : public model_test::ModelTest {
 protected:
  // A figure of lines through the points (closed: back to the first).
  void lines_through(const std::vector<D_POINT>& p, bool closed) {
    // n points give n - 1 lines, plus one back to the first when closed, so two points closed give
    // two segments lying over each other. A closed figure needs at least one point. Call this once
    // per test: a second call appends another contour, while segs() reads contour 0.
    _PDOMAIN_CONTOUR c;
    for (std::size_t i = 1; i < p.size(); ++i) c.segments.push_back(_PDOMAIN_ITEM::Line(p[i - 1], p[i]));
    if (closed) c.segments.push_back(_PDOMAIN_ITEM::Line(p.back(), p.front()));
    d.contours.push_back(std::move(c));
    d.flags = closed ? PDOMAIN_CLOSED : 0;
    d.plane_normal = {0, 0, 1};
  }
  std::vector<_PDOMAIN_ITEM>& segs() { return d.contours[0].segments; }
  // Searches both the printed lines and the message boxes, so a test does not depend on which of
  // them carried the message.
  bool said(const std::string& text) const {
    for (const std::string& l : lines())
      if (l.find(text) != std::string::npos) return true;
    for (const auto& b : boxes_.shown())
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }
  PDomain d{nullptr};
};

TEST_F(PDomainEditTest, MovingANodeOfATwoSegmentContourMovesBothEndsAndUndoes) {
  lines_through({{0, 0, 0}, {10, 0, 0}}, true);
  // The contour is closed, so stepping back from segment 0 wraps to the last one, index 1.
  ASSERT_EQ(d.Neighbour(0, 0, -1), 1);
  ASSERT_EQ(d.ApplyNodeMove(0, 1, 0, {0, 5, 7}), 3);
  // Carried onto the plane z = 0.
  EXPECT_TRUE(near(segs()[0].start, {0, 5, 0}));
  EXPECT_TRUE(near(segs()[1].end, {0, 5, 0}));
  // The middle must follow the moved end: halfway from (0, 5) to (10, 0) is (5, 2.5).
  EXPECT_TRUE(near(segs()[0].middle, {5, 2.5, 0}));
  EXPECT_TRUE(chained(segs(), true));
  d.Undo();
  EXPECT_TRUE(near(segs()[0].start, {0, 0, 0}));
  EXPECT_TRUE(near(segs()[1].end, {0, 0, 0}));
}

TEST_F(PDomainEditTest, AOneSegmentFigureHasNoNeighboursAcrossItsClosingNode) {
  lines_through({{0, 0, 0}, {10, 0, 0}}, false);
  // Set by hand because lines_through with closed true would add a second segment. Here wrapping
  // round would lead back to the segment itself, so -1 is expected both ways.
  d.flags = PDOMAIN_CLOSED;
  EXPECT_EQ(d.Neighbour(0, 0, 1), -1);
  EXPECT_EQ(d.Neighbour(0, 0, -1), -1);
}

TEST_F(PDomainEditTest, ALineLengthIsSetAsATotalOrAnIncrement) {
  struct Case {
    int end_moves, total;
    double value;
    D_POINT moved;
  };
  // The line is 10 long from the origin along x. An increment of -15 gives -5, measured from the
  // fixed start, so the end lands at x = -5; an increment of 2 with the start moving gives 12,
  // measured back from x = 10, so the start lands at -2.
  const Case cases[] = {
      {1, 1, 4, {4, 0, 0}},    // total
      {1, 1, 0, {0, 0, 0}},    // a total of 0 puts the moving end on the fixed one
      {1, 0, -15, {-5, 0, 0}}, // an increment past the fixed end
      {0, 0, 2, {-2, 0, 0}},   // the start moves
  };
  for (const Case& c : cases) {
    // A new editor for each case keeps the starting line the same and lets the history size be
    // compared with 1.
    PDomain e(nullptr);
    e.plane_normal = {0, 0, 1};
    _PDOMAIN_CONTOUR contour;
    contour.segments.push_back(_PDOMAIN_ITEM::Line({0, 0, 0}, {10, 0, 0}));
    // This second line shares the moving end, so the chained check fails unless its start is
    // carried along.
    contour.segments.push_back(_PDOMAIN_ITEM::Line({10, 0, 0}, {10, 10, 0}));
    e.contours.push_back(std::move(contour));
    ASSERT_EQ(e.ApplyLength(0, 0, c.end_moves, c.value, c.total, 0), 3);
    const auto& s = e.contours[0].segments;
    EXPECT_TRUE(near(c.end_moves ? s[0].end : s[0].start, c.moved)) << c.value;
    EXPECT_TRUE(chained(s, false)) << c.value;
    EXPECT_EQ(e.history.size(), 1u);
  }
}

TEST_F(PDomainEditTest, AnArcSweepBecomesAFullTurnAtThreeSixtyAndRefusesZero) {
  ARC_DATA a{};
  a.radius = 5;
  a.normal = {0, 0, 1};
  a.centre = {0, 0, 0};
  a.start = {5, 0, 0};
  a.end = {0, 5, 0};
  a.sweep = std::numbers::pi / 2;
  d.plane_normal = {0, 0, 1};
  _PDOMAIN_CONTOUR c;
  c.segments.push_back(_PDOMAIN_ITEM::Arc(a));
  d.contours.push_back(std::move(c));
  ASSERT_EQ(d.ApplyLength(0, 0, 1, 180, 1, 0), 3);
  EXPECT_NEAR(segs()[0].geometry.arc.sweep, std::numbers::pi, 1e-12);
  EXPECT_TRUE(near(segs()[0].end, {-5, 0, 0}));
  // 400 degrees is more than a turn, so the sweep stops at exactly 2 pi and the end falls on the
  // start.
  ASSERT_EQ(d.ApplyLength(0, 0, 1, 400, 1, 0), 3);
  EXPECT_EQ(segs()[0].geometry.arc.sweep, 2 * std::numbers::pi);
  EXPECT_TRUE(near(segs()[0].end, segs()[0].start));
  // By length, as an increment: a quarter turn less.
  ASSERT_EQ(d.ApplyLength(0, 0, 1, -2.5 * std::numbers::pi, 0, 1), 3);
  // On radius 5 a length of -2.5 pi is a sweep of -pi / 2, taken from the full turn of the step
  // before.
  EXPECT_NEAR(segs()[0].geometry.arc.sweep, 1.5 * std::numbers::pi, 1e-12);
  const std::size_t steps = d.history.size();
  EXPECT_EQ(d.ApplyLength(0, 0, 1, 0, 1, 0), 1);
  EXPECT_TRUE(said(txt_res_field(12538, 0)));
  EXPECT_EQ(d.history.size(), steps);
}

// A point given to an arc's length prompt: the sweep from the fixed end to
// its direction, run the arc's way, whichever end moves and however it turns.
TEST_F(PDomainEditTest, APointGivesAnArcTheSweepUpToIt) {
  struct Case {
    double sweep;  // of the quarter arc from (5, 0)
    int end_moves, total, by_length;
    D_POINT point;
    double value;
  };
  const double pi = std::numbers::pi;
  // The value comes out positive even for a clockwise arc. The increment row is 180 less the 90
  // already swept; the length row is 270 degrees, 1.5 pi, times radius 5.
  const Case cases[] = {
      {pi / 2, 1, 1, 0, {-9, 0, 4}, 180},     // carried onto the plane
      {pi / 2, 1, 0, 0, {-9, 0, 0}, 90},
      {pi / 2, 1, 1, 1, {0, -5, 0}, 7.5 * pi},
      {pi / 2, 0, 1, 0, {0, -5, 0}, 180},     // the start moves: measured back from the end
      {-pi / 2, 1, 1, 0, {-5, 0, 0}, 180},    // clockwise
      {-pi / 2, 1, 1, 0, {0, 5, 0}, 270},
  };
  for (const Case& c : cases) {
    ARC_DATA a{};
    a.radius = 5;
    a.normal = {0, 0, 1};
    a.start = {5, 0, 0};
    a.end = {0, c.sweep > 0 ? 5.0 : -5.0, 0};
    a.sweep = c.sweep;
    const _PDOMAIN_ITEM s = _PDOMAIN_ITEM::Arc(a);
    d.plane_normal = {0, 0, 1};
    double value = 0;
    ASSERT_EQ(d.ArcValueFromPoint(s, c.end_moves, c.total, c.by_length, c.point, &value), 1);
    EXPECT_NEAR(value, c.value, 1e-9) << c.sweep << " " << c.point.x << "," << c.point.y;
  }
  double value = 0;
  // The point lies on the arc's centre and so gives no direction; the call returns 0.
  EXPECT_EQ(d.ArcValueFromPoint(_PDOMAIN_ITEM::Arc(ARC_DATA{}), 1, 1, 0, {0, 0, 0}, &value), 0);
}

TEST_F(PDomainEditTest, DeletingANodeJoinsItsSegmentsIntoALine) {
  struct Case {
    int previous, next;
    std::vector<D_POINT> starts;  // of the segments left
  };
  // Deleting (10, 0) leaves a line from (0, 0) to (10, 10) in the first place. Deleting the
  // closing node (0, 0) joins segments 3 and 0 into a line from (0, 10) to (10, 0), and the list
  // then begins at (10, 0).
  const Case cases[] = {
      {0, 1, {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}},   // the node at (10, 0)
      {3, 0, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},  // the closing node: the joined line is last
  };
  for (const Case& c : cases) {
    PDomain e(nullptr);
    e.flags = PDOMAIN_CLOSED;
    _PDOMAIN_CONTOUR contour;
    const D_POINT p[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int i = 0; i < 4; ++i) contour.segments.push_back(_PDOMAIN_ITEM::Line(p[i], p[(i + 1) % 4]));
    e.contours.push_back(std::move(contour));
    // A copy, since the edit changes the live list and the undone result is compared with this
    // one.
    const auto before = e.contours[0].segments;
    ASSERT_EQ(e.ApplyDeleteNode(0, c.previous, c.next), 3);
    const auto& s = e.contours[0].segments;
    ASSERT_EQ(s.size(), c.starts.size());
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_TRUE(near(s[i].start, c.starts[i])) << c.previous << " " << i;
    EXPECT_TRUE(chained(s, true)) << c.previous;
    e.Undo();
    ASSERT_EQ(s.size(), before.size());
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_TRUE(near(s[i].start, before[i].start)) << c.previous << i;
  }
}

TEST_F(PDomainEditTest, SplittingALineOrAnArcMeetsAtItsMiddle) {
  ARC_DATA a{};
  a.radius = 5;
  a.normal = {0, 0, 1};
  a.start = {5, 0, 0};
  a.end = {-5, 0, 0};
  a.sweep = std::numbers::pi;
  d.plane_normal = {0, 0, 1};
  _PDOMAIN_CONTOUR c;
  c.segments.push_back(_PDOMAIN_ITEM::Line({-5, 0, 0}, {5, 0, 0}));
  c.segments.push_back(_PDOMAIN_ITEM::Arc(a));
  c.segments[0].code = 9;
  d.contours.push_back(std::move(c));
  // The arc at index 1 is split first; splitting the line first would shift the arc to index 2.
  ASSERT_EQ(d.ApplySplit(0, 1), 3);
  ASSERT_EQ(d.ApplySplit(0, 0), 3);
  ASSERT_EQ(segs().size(), 4u);
  EXPECT_TRUE(near(segs()[0].end, {0, 0, 0}));
  // The second half of the line inherits the code of the whole.
  EXPECT_EQ(segs()[1].code, 9);
  EXPECT_EQ(segs()[2].kind, GEO_KIND_ARC);
  EXPECT_TRUE(near(segs()[2].end, {0, 5, 0}));
  EXPECT_NEAR(segs()[2].geometry.arc.sweep, std::numbers::pi / 2, 1e-9);
  EXPECT_TRUE(near(segs()[3].end, {-5, 0, 0}));
  EXPECT_TRUE(chained(segs(), false));
  d.Undo();
  d.Undo();
  ASSERT_EQ(segs().size(), 2u);
  EXPECT_TRUE(near(segs()[1].end, {-5, 0, 0}));
  // The kind alone is enough for the refusal, so the spline carries no geometry.
  _PDOMAIN_ITEM spline;
  spline.kind = GEO_KIND_SPLINE;
  segs().push_back(spline);
  EXPECT_EQ(d.ApplySplit(0, 2), 0);
  EXPECT_TRUE(said(txt_res_field(12735, 0)));
}

TEST_F(PDomainEditTest, AnArcBecomesALineBetweenTheSameEnds) {
  ARC_DATA a{};
  a.radius = 5;
  a.normal = {0, 0, 1};
  a.start = {5, 0, 0};
  a.end = {-5, 0, 0};
  a.sweep = std::numbers::pi;
  _PDOMAIN_CONTOUR c;
  c.segments.push_back(_PDOMAIN_ITEM::Arc(a));
  d.contours.push_back(std::move(c));
  ASSERT_EQ(d.ApplyArcToLine(0, 0), 3);
  EXPECT_EQ(segs()[0].kind, GEO_KIND_LINE);
  // The chord's middle is the origin, whereas the half circle's was (0, 5), so a middle left over
  // from the arc would fail here.
  EXPECT_TRUE(near(segs()[0].middle, {0, 0, 0}));
  d.Undo();
  EXPECT_EQ(segs()[0].kind, GEO_KIND_ARC);
}

TEST_F(PDomainEditTest, ASegmentCodeIsCheckedAndAnUnchangedOneRecordsNoStep) {
  lines_through({{0, 0, 0}, {10, 0, 0}}, false);
  // 255 is refused and 254, tried below, is accepted.
  EXPECT_EQ(d.ApplyCode(0, 0, 255), 1);
  EXPECT_TRUE(said(txt_res_field(12729, 0)));
  // The segment already has code 0, so a return of 3 does not by itself mean that a step was
  // recorded.
  EXPECT_EQ(d.ApplyCode(0, 0, 0), 3);
  EXPECT_TRUE(d.history.empty());
  EXPECT_EQ(d.ApplyCode(0, 0, 254), 3);
  EXPECT_EQ(segs()[0].code, 254);
  d.Undo();
  EXPECT_EQ(segs()[0].code, 0);
}

}  // namespace
