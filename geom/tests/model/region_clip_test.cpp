/*
 * Clips lines, circles, arcs and splines by small regions whose cuts can be worked out by hand,
 * and classifies single points. The fixture starts each test with the unit square, which a test
 * may replace through region(). A clip appends its pieces to out_, or in collecting mode its cut
 * points to points_. Neither is emptied between calls, so a test that clips again clears out_
 * itself where it counts afresh. Source objects are handed to own() and live until TearDown.
 */
#include "geom/model/region_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/curves/spline.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using model_test::ModelTest;

class RegionClipTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&out_);
    barr_init(&points_, sizeof(CLIP_CUT_POINT));
    region({contour_test::rect(0, 0, 1, 1)});
  }
  void TearDown() override {
    obj_destroy_list(&out_);
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    barr_free(&points_);
    cnt_free_points(&region_);
    ModelTest::TearDown();
  }
  // Frees the former contour before building the next, so a test can call it after SetUp has
  // already made the unit square. The reset to a blank CONTOUR keeps region_of from starting with
  // freed pointers.
  void region(std::initializer_list<std::vector<D_POINT>> contours) {
    cnt_free_points(&region_);
    region_ = CONTOUR{};
    contour_test::region_of(contours, &region_);
  }
  // Registers the object for TearDown and hands it back, so an allocation can be wrapped in place.
  // A test must not destroy such an object itself.
  ENT_HEADER* own(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }
  // Mode 1 keeps what lies inside and mode 2 what lies outside. A null list asks for cut points
  // instead of pieces; points_ is passed either way.
  CLIP_CONTEXT ctx(int mode, bool collect = false) { return {&region_, &points_, mode, collect ? nullptr : &out_}; }
  int clip_line(D_POINT a, D_POINT b, int mode, bool collect = false) {
    ENT_HEADER* e = own(ModelTest::line(a, b, 5));
    CLIP_CONTEXT c = ctx(mode, collect);
    return ClipCurveByRegion(e, ent_data_as<LINE_DATA>(e), &c);
  }
  // Copies each piece's data without looking at its type, so it fits only tests whose pieces are
  // all lines.
  std::vector<LINE_DATA> lines() const {
    std::vector<LINE_DATA> v;
    for (ENT_HEADER* e = out_.first; e; e = e->links[0].next) v.push_back(*ent_data_as<LINE_DATA>(e));
    return v;
  }
  ENT_HEADER* circle(D_POINT c, double r) {
    ENT_HEADER* e = own(obj_alloc(OT_CIRCLE));
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, c};
    return e;
  }
  // Describes a circle as an arc, the form in which the clipping takes it: from the point at +x,
  // angle 0, once round counterclockwise. The start lies on the circle only if the normal is along
  // z; a circle in another plane needs its start and end set anew.
  static ARC_DATA full_turn(const CIRCLE_DATA& c) {
    ARC_DATA a{};
    static_cast<CIRCLE_DATA&>(a) = c;
    a.start = {c.centre.x + c.radius, c.centre.y, c.centre.z};
    a.end = a.start;
    a.sweep = GEO_TWO_PI;
    return a;
  }

  CONTOUR region_{};
  ENT_LIST out_{};
  BARR points_{};
  std::vector<ENT_HEADER*> owned_;
};

TEST_F(RegionClipTest, LinesKeptByMode) {
  struct Case {
    const char* what;
    D_POINT a, b;
    int mode;
    std::vector<LINE_DATA> expected;
  };
  // Expected pieces stand in order from a to b, because they are compared by index. The line y =
  // 0.5 from x = -1 to 2 is cut at 0 and 1: the middle third is kept in mode 1, the two outer
  // thirds in mode 2.
  const std::vector<Case> cases = {
      {"inside, mode 1: the line itself", {0.2, 0.5, 0}, {0.8, 0.5, 0}, 1, {{{0.2, 0.5, 0}, {0.8, 0.5, 0}}}},
      {"inside, mode 2: nothing", {0.2, 0.5, 0}, {0.8, 0.5, 0}, 2, {}},
      {"through, mode 1", {-1, 0.5, 0}, {2, 0.5, 0}, 1, {{{0, 0.5, 0}, {1, 0.5, 0}}}},
      {"through, mode 2", {-1, 0.5, 0}, {2, 0.5, 0}, 2, {{{-1, 0.5, 0}, {0, 0.5, 0}}, {{1, 0.5, 0}, {2, 0.5, 0}}}},
      // Touching at a corner: two pieces, both outside by their midpoints.
      {"touching, mode 1", {1, -1, 0}, {-1, 1, 0}, 1, {}},
      {"touching, mode 2", {1, -1, 0}, {-1, 1, 0}, 2, {{{1, -1, 0}, {0, 0, 0}}, {{0, 0, 0}, {-1, 1, 0}}}},
      // Through two corners, each met by two edges and as a vertex: no piece without length.
      {"diagonal, mode 1", {-1, -1, 0}, {2, 2, 0}, 1, {{{0, 0, 0}, {1, 1, 0}}}},
      {"diagonal, mode 2", {-1, -1, 0}, {2, 2, 0}, 2, {{{-1, -1, 0}, {0, 0, 0}}, {{1, 1, 0}, {2, 2, 0}}}},
      // Along an edge: on the boundary counts as inside.
      {"along an edge, mode 1", {-1, 0, 0}, {2, 0, 0}, 1, {{{0, 0, 0}, {1, 0, 0}}}},
      // Above the plane: seen along the region's normal.
      {"above the plane", {-1, 0.5, 3}, {2, 0.5, 3}, 1, {{{0, 0.5, 3}, {1, 0.5, 3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(clip_line(c.a, c.b, c.mode), 1);
    const std::vector<LINE_DATA> got = lines();
    // Stops the test on a wrong count, since the loop below indexes both vectors together.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(near(got[i].start, c.expected[i].start));
      EXPECT_TRUE(near(got[i].end, c.expected[i].end));
    }
    obj_destroy_list(&out_);
  }
}

TEST_F(RegionClipTest, PiecesTakeTheSourceLook) {
  ENT_HEADER* e = own(ModelTest::line({-1, 0.5, 0}, {2, 0.5, 0}, 9));
  e->layer = 3;
  e->line_type = 2;
  e->line_scale = 2.5f;
  e->line_width = 4;
  // Mode 2 on a line through the square leaves two pieces, so the look is checked on more than the
  // first one.
  CLIP_CONTEXT c = ctx(2);
  ASSERT_EQ(ClipCurveByRegion(e, ent_data_as<LINE_DATA>(e), &c), 1);
  ASSERT_EQ(out_.count, 2);
  for (ENT_HEADER* p = out_.first; p; p = p->links[0].next) {
    EXPECT_EQ(p->colour, 9);
    EXPECT_EQ(p->layer, 3);
    EXPECT_EQ(p->line_type, 2);
    EXPECT_EQ(p->line_scale, 2.5f);
    EXPECT_EQ(p->line_width, 4);
  }
}

TEST_F(RegionClipTest, HoleCutsTheLineIntoTwoInsidePieces) {
  // At y = 0.5 the cuts fall at x = 0, 1, 2 and 3. The stretch from 1 to 2 lies in the hole and
  // drops out, leaving 0 to 1 and 2 to 3.
  region({contour_test::rect(0, 0, 3, 1), contour_test::rect(1, 0.25, 2, 0.75, false)});
  ASSERT_EQ(clip_line({-1, 0.5, 0}, {4, 0.5, 0}, 1), 1);
  const std::vector<LINE_DATA> got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(near(got[0].end, {1, 0.5, 0}));
  EXPECT_TRUE(near(got[1].start, {2, 0.5, 0}));
}

TEST_F(RegionClipTest, CollectingAppendsEachPointOnce) {
  ASSERT_EQ(clip_line({-1, -1, 0}, {2, 2, 0}, 1, true), 1);
  EXPECT_EQ(points_.count, 2);
  // The same diagonal walked the other way meets the corners at other parameters. The count stays
  // 2, so points are told apart by position, also across calls.
  ASSERT_EQ(clip_line({2, 2, 0}, {-1, -1, 0}, 1, true), 1);
  EXPECT_EQ(points_.count, 2);
  EXPECT_EQ(out_.count, 0);
}

TEST_F(RegionClipTest, CircleCrossingTwiceGivesArcsOfTheFullTurn) {
  // The left edge x = 0 cuts the unit circle at (0, 1) and (0, -1). The arc's own start, (1, 0),
  // lies in the middle of the inside half, so that half comes out as one arc only if the parts
  // before and after the start are joined.
  region({contour_test::rect(0, -5, 5, 5)});
  ENT_HEADER* e = circle({0, 0, 0}, 1);
  const ARC_DATA a = full_turn(*ent_data_as<CIRCLE_DATA>(e));
  double total = 0;
  for (int mode : {1, 2}) {
    CLIP_CONTEXT c = ctx(mode);
    ASSERT_EQ(ClipCurveByRegion(e, &a, &c), 1);
    ASSERT_EQ(out_.count, 1) << mode;
    const ARC_DATA& piece = *ent_data_as<ARC_DATA>(out_.first);
    EXPECT_EQ(out_.first->type, OT_ARC);
    EXPECT_NEAR(std::fabs(piece.sweep), GEO_PI, 1e-9);
    EXPECT_NEAR(piece.start.x, 0, 1e-9);
    D_POINT mid;
    // Both halves start at x = 0 and sweep half a turn; only the midpoint, at x = 1 or x = -1,
    // tells which one was kept.
    ASSERT_EQ(ClipCurvePointAt(&piece, 0.5, &mid), 1);
    EXPECT_NEAR(mid.x, mode == 1 ? 1 : -1, 1e-9);
    total += std::fabs(piece.sweep);
    obj_destroy_list(&out_);
  }
  EXPECT_NEAR(total, GEO_TWO_PI, 1e-9);
  // Wholly inside it stays a circle.
  ENT_HEADER* small = circle({2, 0, 0}, 1);
  const ARC_DATA s = full_turn(*ent_data_as<CIRCLE_DATA>(small));
  CLIP_CONTEXT c = ctx(1);
  ASSERT_EQ(ClipCurveByRegion(small, &s, &c), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_EQ(out_.first->type, OT_CIRCLE);
}

TEST_F(RegionClipTest, ArcPiecesKeepTheirSense) {
  // A clockwise arc round (0.5, 1) from below the top edge, over it and down again.
  ENT_HEADER* e = own(obj_alloc(OT_ARC));
  ARC_DATA a{};
  a.radius = 0.4;
  a.normal = {0, 0, 1};
  a.centre = {0.5, 1, 0};
  // The arc starts half a radian below the edge y = 1 on the left and ends at π + 0.5 - (π + 1) =
  // -0.5, as far below it on the right. It crosses the edge at angles π and 0, so the outside
  // piece sweeps -π from x = 0.1 to x = 0.9.
  a.start_angle = GEO_PI + 0.5;
  a.start = {0.5 + 0.4 * std::cos(GEO_PI + 0.5), 1 + 0.4 * std::sin(GEO_PI + 0.5), 0};
  a.sweep = -(GEO_PI + 1);
  a.end = {0.5 + 0.4 * std::cos(-0.5), 1 + 0.4 * std::sin(-0.5), 0};
  *ent_data_as<ARC_DATA>(e) = a;
  CLIP_CONTEXT c = ctx(2);
  ASSERT_EQ(ClipCurveByRegion(e, &a, &c), 1);
  ASSERT_EQ(out_.count, 1);
  const ARC_DATA& piece = *ent_data_as<ARC_DATA>(out_.first);
  // The sign matters here: a positive sweep between the same ends would be the lower half of the
  // circle.
  EXPECT_NEAR(piece.sweep, -GEO_PI, 1e-9);
  EXPECT_NEAR(piece.start.y, 1, 1e-9);
  EXPECT_NEAR(piece.end.y, 1, 1e-9);
  EXPECT_NEAR(piece.start.x, 0.1, 1e-9);
  EXPECT_NEAR(piece.end.x, 0.9, 1e-9);
}

TEST_F(RegionClipTest, ArcOutsideTheRegionsPlaneFails) {
  ENT_HEADER* e = circle({0.5, 0.5, 0}, 0.3);
  ent_data_as<CIRCLE_DATA>(e)->normal = {1, 0, 0};
  ARC_DATA a = full_turn(*ent_data_as<CIRCLE_DATA>(e));
  // full_turn put the start at (0.8, 0.5, 0), which is off a circle whose normal is along x. This
  // point is 0.3 from the centre and in the circle's plane, so the tilt alone is what the clip
  // refuses.
  a.start = {0.5, 0.8, 0};
  a.end = a.start;
  CLIP_CONTEXT c = ctx(1);
  EXPECT_EQ(ClipCurveByRegion(e, &a, &c), 0);
  EXPECT_EQ(out_.count, 0);
}

TEST_F(RegionClipTest, SplineCutWhereItCrossesTheBoundary) {
  SPLINE s;
  // These control points give x = 3t - 1, so the curve enters at t = 1/3 and leaves at t = 2/3.
  // Its height peaks at 0.7, below the top edge, so no other cuts arise.
  spline_test::make_ctrl(&s, 2, {{-1, 0.5, 0}, {0.5, 0.9, 0}, {2, 0.5, 0}}, {0, 0, 0, 1, 1, 1});
  ENT_HEADER* e = own(obj_alloc(OT_SPLINE));
  ASSERT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
  spline_free(&s);
  CLIP_CONTEXT c = ctx(1);
  ASSERT_EQ(ClipCurveByRegion(e, ent_data_as<SPLINE_DATA>(e), &c), 1);
  ASSERT_EQ(out_.count, 1);
  ASSERT_EQ(out_.first->type, OT_SPLINE);
  SPLINE piece;
  ASSERT_EQ(spline_from_object_data(ent_data_as<SPLINE_DATA>(out_.first), &piece), 1);
  const D_POINT a = spline_test::point_at(&piece, 0), z = spline_test::point_at(&piece, 1);
  spline_free(&piece);
  EXPECT_NEAR(a.x, 0, 1e-6);
  EXPECT_NEAR(z.x, 1, 1e-6);
  // Without a list the same spline yields its two crossings as points.
  CLIP_CONTEXT collect = ctx(1, true);
  ASSERT_EQ(ClipCurveByRegion(e, ent_data_as<SPLINE_DATA>(e), &collect), 1);
  EXPECT_EQ(points_.count, 2);
}

TEST_F(RegionClipTest, SplineWithMoreThanAHundredCutsKeepsEveryPiece) {
  region({contour_test::rect(-1, -1, 200, 0.5)});
  constexpr int kCorners = 131;
  std::vector<D_POINT> pts;
  // A clamped curve of degree 1 needs corners + 2 knots: two zeros, 129 inner values and two ones
  // make 133 for 131 corners.
  std::vector<double> knots{0, 0};
  for (int i = 0; i < kCorners; ++i) {
    // Corners alternate between y = 0 and y = 1, so each of the 130 segments crosses the top edge
    // y = 0.5 once. The 130 cuts make 131 pieces.
    pts.push_back({static_cast<double>(i), i % 2 ? 1.0 : 0.0, 0});
    if (i > 0 && i < kCorners - 1) knots.push_back(static_cast<double>(i) / (kCorners - 1));
  }
  knots.push_back(1);
  knots.push_back(1);
  SPLINE s;
  spline_test::make_ctrl(&s, 1, pts, knots);
  ENT_HEADER* e = own(obj_alloc(OT_SPLINE));
  ASSERT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
  spline_free(&s);
  CLIP_CONTEXT inside = ctx(1);
  ASSERT_EQ(ClipCurveByRegion(e, ent_data_as<SPLINE_DATA>(e), &inside), 1);
  EXPECT_EQ(out_.count, 66);  // every zig below 0.5, its two end pieces included
  obj_destroy_list(&out_);
  CLIP_CONTEXT outside = ctx(2);
  ASSERT_EQ(ClipCurveByRegion(e, ent_data_as<SPLINE_DATA>(e), &outside), 1);
  // One piece for each odd corner, the ones at y = 1; with the 66 inside pieces that accounts for
  // all 131.
  EXPECT_EQ(out_.count, 65);
}

TEST_F(RegionClipTest, PointClassesAndUnusableRegion) {
  std::int32_t cls = -1;
  // The last point lies 7 above the plane and still counts as on the boundary: points too are seen
  // along the region's normal.
  const std::vector<std::pair<D_POINT, std::int32_t>> cases = {
      {{0.5, 0.5, 0}, REGION_INSIDE}, {{2, 0.5, 0}, REGION_OUTSIDE}, {{1, 0.5, 7}, REGION_BOUNDARY}};
  for (const auto& [p, expected] : cases) {
    ASSERT_EQ(region_classify_point(&p, &region_, &cls), 1);
    EXPECT_EQ(cls, expected);
  }
  const CONTOUR empty{};
  const D_POINT p{0, 0, 0};
  // A region without contours makes the call fail instead of reporting the point as outside.
  EXPECT_EQ(region_classify_point(&p, &empty, &cls), 0);
}

}  // namespace
