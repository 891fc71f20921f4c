/*
 * Checks the cutting of lines, circles, arcs, splines, groups and Frames by a closed body. Each
 * test builds a curve and a body and calls cut() with a mode: keep the inside, keep the outside,
 * or collect the crossing points. Pieces arrive in out_ and crossings in points_. Tests empty out_
 * between cuts so that a count belongs to one cut, while points_ is left to fill up, which also
 * shows that known points are not stored twice. Expected ends and sweeps are worked out from the
 * geometry.
 */
#include "geom/model/curve_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_extents.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/curve_bodies.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using model_test::ModelTest;

// The 48 bytes are a line's two end points, six doubles. The sum is the size of one line item, so
// the count made with it holds for Frames that contain nothing but lines.
constexpr std::int32_t kCutFrameLineItemBytes = 12 + 48;

// Owns what a test makes: out_ holds the pieces that the cuts produce, owned_ the curves and
// bodies the test built, and points_ the crossings as ISECT_REC records.
class CurveCutTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&out_);
    barr_init(&points_, sizeof(ISECT_REC));
  }
  void TearDown() override {
    obj_destroy_list(&out_);
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    barr_free(&points_);
    // One test installs a break callback in this global; left in place, it would stop the cuts of
    // the tests that follow.
    geo_progress = GEO_PROGRESS{};
    ModelTest::TearDown();
  }
  // Hands e to the fixture for destruction and returns it, so that the call can wrap the one that
  // makes the object. Pass the outermost object, not the members of a group.
  ENT_HEADER* own(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }
  ENT_HEADER* body(const curve_bodies::Shape& s) { return own(curve_bodies::body(s)); }
  ENT_HEADER* cube() { return body(curve_bodies::box({0, 0, 0}, {1, 1, 1})); }
  ENT_HEADER* line(D_POINT a, D_POINT b) { return own(ModelTest::line(a, b)); }
  ENT_HEADER* circle(D_POINT c, D_POINT n, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, n, c};
    return own(e);
  }
  // When points are collected the cutter gets no output list at all, so in that mode it must not
  // try to append a piece. points_ is passed in each mode.
  int cut(ENT_HEADER* entity, ENT_HEADER* b, int mode) {
    return geo_classify_and_copy_parts(entity, b, &points_, mode, mode == GEO_COLLECT_POINTS ? nullptr : &out_);
  }
  // Lists the pieces in the order they were appended. The pointers are good until out_ is
  // destroyed.
  std::vector<ENT_HEADER*> pieces() const {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = out_.first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }
  std::vector<D_POINT> points() const {
    std::vector<D_POINT> v;
    for (std::int32_t i = 0; i < points_.count; ++i) v.push_back(static_cast<const ISECT_REC*>(barr_at(&points_, i))->point);
    return v;
  }
  static const LINE_DATA& line_of(const ENT_HEADER* e) { return *ent_data_as<LINE_DATA>(e); }

  ENT_LIST out_{};
  BARR points_{};
  std::vector<ENT_HEADER*> owned_;
};

TEST_F(CurveCutTest, LineThroughACubeByMode) {
  ENT_HEADER* b = cube();
  ENT_HEADER* l = line({-1, 0.5, 0.5}, {2, 0.5, 0.5});
  // A colour is set so that the check on the piece shows that it takes over the source's
  // attributes and not just its geometry.
  l->colour = 5;
  ASSERT_EQ(cut(l, b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_TRUE(near(line_of(out_.first).start, {0, 0.5, 0.5}));
  EXPECT_TRUE(near(line_of(out_.first).end, {1, 0.5, 0.5}));
  EXPECT_EQ(out_.first->colour, 5);
  obj_destroy_list(&out_);

  // The outside pieces follow the direction of the line: x from -1 to 0 first, then from 1 to 2.
  ASSERT_EQ(cut(l, b, GEO_KEEP_OUTSIDE), 1);
  ASSERT_EQ(out_.count, 2);
  EXPECT_TRUE(near(line_of(pieces()[0]).end, {0, 0.5, 0.5}));
  EXPECT_TRUE(near(line_of(pieces()[1]).start, {1, 0.5, 0.5}));
  obj_destroy_list(&out_);

  ASSERT_EQ(cut(l, b, GEO_COLLECT_POINTS), 1);
  EXPECT_EQ(out_.count, 0);
  ASSERT_EQ(points_.count, 2);
  EXPECT_TRUE(near(points()[0], {0, 0.5, 0.5}));
  EXPECT_TRUE(near(points()[1], {1, 0.5, 0.5}));
  // The same points again add nothing.
  ASSERT_EQ(cut(l, b, GEO_COLLECT_POINTS), 1);
  EXPECT_EQ(points_.count, 2);
}

// A line through the hole stays whole outside the plate; one through the
// material is cut at both faces.
TEST_F(CurveCutTest, HoledFaceCutsALineCorrectly) {
  // The line at (1.5, 1.5) runs inside the outer borders of the top and bottom faces but also
  // inside their hole rings. A test against the outer ring alone would cut it at z = 0 and z = 1.
  ENT_HEADER* b = body(curve_bodies::holed_plate());
  ENT_HEADER* through_hole = line({1.5, 1.5, -1}, {1.5, 1.5, 2});
  ASSERT_EQ(cut(through_hole, b, GEO_KEEP_INSIDE), 1);
  EXPECT_EQ(out_.count, 0);
  ASSERT_EQ(cut(through_hole, b, GEO_KEEP_OUTSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_TRUE(near(line_of(out_.first).start, {1.5, 1.5, -1}));
  EXPECT_TRUE(near(line_of(out_.first).end, {1.5, 1.5, 2}));
  obj_destroy_list(&out_);

  // Across the plate at mid height: material, hole, material.
  ENT_HEADER* across = line({-1, 1.5, 0.5}, {4, 1.5, 0.5});
  // Four walls are crossed, at x = 0, 1, 2 and 3, and the parts between them lie inside, outside
  // and inside again. Both inside parts have to come out, in order.
  ASSERT_EQ(cut(across, b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 2);
  EXPECT_TRUE(near(line_of(pieces()[0]).start, {0, 1.5, 0.5}));
  EXPECT_TRUE(near(line_of(pieces()[0]).end, {1, 1.5, 0.5}));
  EXPECT_TRUE(near(line_of(pieces()[1]).start, {2, 1.5, 0.5}));
  EXPECT_TRUE(near(line_of(pieces()[1]).end, {3, 1.5, 0.5}));
}

TEST_F(CurveCutTest, NonConvexFaceCutsALineCorrectly) {
  ENT_HEADER* b = body(curve_bodies::l_prism(0, 1));
  // Along x + y = 2.5 at mid height: through both arms and the notch between.
  ENT_HEADER* l = line({0, 2.5, 0.5}, {2.5, 0, 0.5});
  // The line enters the first arm through y = 2 at x = 0.5, leaves it at the notch wall x = 1,
  // enters the second arm through y = 1 at x = 1.5 and leaves at x = 2. One piece from 0.5 to 2
  // would mean that the notch was taken for material.
  ASSERT_EQ(cut(l, b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 2);
  EXPECT_TRUE(near(line_of(pieces()[0]).start, {0.5, 2, 0.5}));
  EXPECT_TRUE(near(line_of(pieces()[0]).end, {1, 1.5, 0.5}));
  EXPECT_TRUE(near(line_of(pieces()[1]).start, {1.5, 1, 0.5}));
  EXPECT_TRUE(near(line_of(pieces()[1]).end, {2, 0.5, 0.5}));
  // Straight down through the notch: nothing inside.
  obj_destroy_list(&out_);
  // The point (1.5, 1.5) is within the body's bounding box, so the box cannot settle this case;
  // the shape of the faces has to.
  ASSERT_EQ(cut(line({1.5, 1.5, -1}, {1.5, 1.5, 2}), b, GEO_KEEP_INSIDE), 1);
  EXPECT_EQ(out_.count, 0);
}

// The circle starts at (1.8, 0.5), outside the cube, and passes through it
// between the faces y = 0 and y = 1: the outside part is one arc over the
// seam, not two arcs meeting there.
TEST_F(CurveCutTest, CircleThroughABodyKeepsOneArcOverTheSeam) {
  ENT_HEADER* b = cube();
  ENT_HEADER* c = circle({1, 0.5, 0.5}, {0, 0, 1}, 0.8);
  // The faces y = 0 and y = 1 are 0.5 from the centre's height, so the crossings lie sqrt(0.64 -
  // 0.25), about 0.6245, to the left of the centre, at x of about 0.3755.
  const double x = 1 - std::sqrt(0.64 - 0.25);
  ASSERT_EQ(cut(c, b, GEO_KEEP_OUTSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  ASSERT_EQ(out_.first->type, OT_ARC);
  const ARC_DATA outside = *ent_data_as<ARC_DATA>(out_.first);
  // Half the chord is 0.5 and the radius 0.8, so the inside arc sweeps 2 asin(0.625), about 1.350,
  // which leaves about 4.933 for the outside.
  const double inside_sweep = 2 * std::asin(0.5 / 0.8);
  // The direction of the arc is left open: the sweep is compared without its sign, and either
  // crossing may be the start.
  EXPECT_NEAR(std::fabs(outside.sweep), GEO_TWO_PI - inside_sweep, 1e-9);
  EXPECT_TRUE(near(outside.start, {x, 1, 0.5}) || near(outside.start, {x, 0, 0.5})) << outside.start;
  EXPECT_TRUE(near(outside.end, {x, 1, 0.5}) || near(outside.end, {x, 0, 0.5})) << outside.end;
  obj_destroy_list(&out_);

  ASSERT_EQ(cut(c, b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  const ARC_DATA inside = *ent_data_as<ARC_DATA>(out_.first);
  EXPECT_NEAR(std::fabs(inside.sweep), inside_sweep, 1e-9);
  // Its middle is the circle's leftmost point.
  ARC_EVAL eval;
  ASSERT_GT(arc_local_matrix(&eval, &inside, 1, 0.01), 0);
  D_POINT mid;
  // An arc with the right sweep could still lie on the wrong side of the circle. The middle of
  // this one has to be at x = 1 - 0.8 = 0.2.
  arc_point_at(&eval, 0.5, &mid);
  EXPECT_TRUE(near(mid, {0.2, 0.5, 0.5}, 1e-9));
}

// An arc from outside ending inside the cube, crossing its face y = 1 at 5π/6.
TEST_F(CurveCutTest, ArcSplitAtItsCrossing) {
  ENT_HEADER* b = cube();
  ENT_HEADER* e = own(obj_alloc(OT_ARC));
  auto* a = ent_data_as<ARC_DATA>(e);
  *a = ARC_DATA{};
  a->radius = 1;
  a->normal = {0, 0, 1};
  a->centre = {1.5, 0.5, 0.5};
  a->start = {2.5, 0.5, 0.5};
  a->end = {0.5, 0.5, 0.5};
  a->sweep = GEO_PI;
  // The arc also reaches y = 1 at π/6, but there x is about 2.366, off the cube's face. The
  // crossing that counts has x of about 0.634, which splits the sweep into 5π/6 outside and π/6
  // inside.
  const D_POINT cross{1.5 - std::sqrt(0.75), 1, 0.5};
  ASSERT_EQ(cut(e, b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  const ARC_DATA in = *ent_data_as<ARC_DATA>(out_.first);
  EXPECT_TRUE(near(in.start, cross));
  EXPECT_TRUE(near(in.end, a->end));
  EXPECT_NEAR(in.sweep, GEO_PI / 6, 1e-9);
  obj_destroy_list(&out_);
  ASSERT_EQ(cut(e, b, GEO_KEEP_OUTSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  const ARC_DATA outside = *ent_data_as<ARC_DATA>(out_.first);
  EXPECT_TRUE(near(outside.start, a->start));
  EXPECT_TRUE(near(outside.end, cross));
  EXPECT_NEAR(outside.sweep, 5 * GEO_PI / 6, 1e-9);
  ASSERT_EQ(cut(e, b, GEO_COLLECT_POINTS), 1);
  ASSERT_EQ(points_.count, 1);
  EXPECT_TRUE(near(points()[0], cross));
}

TEST_F(CurveCutTest, UncutCircleStaysACircle) {
  ENT_HEADER* b = cube();
  // The circle spans 0.2 to 0.8 and touches no face. It has to come back with its own type and
  // exact radius, not as an arc of a full turn.
  ASSERT_EQ(cut(circle({0.5, 0.5, 0.5}, {0, 0, 1}, 0.3), b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_EQ(out_.first->type, OT_CIRCLE);
  EXPECT_EQ(ent_data_as<CIRCLE_DATA>(out_.first)->radius, 0.3);
}

TEST_F(CurveCutTest, CurveApartFromTheBody) {
  ENT_HEADER* b = cube();
  ENT_HEADER* far_line = line({5, 5, 5}, {6, 5, 5});
  // Both bits are set to show that a copy drops them, even when the curve is taken over whole.
  far_line->flags2 = ENT2_SELECTED | ENT2_REVERSED_PATH;
  // Not meeting the body is an ordinary result and answers 1. The inside and the crossings are
  // then empty, and the outside is the whole curve.
  ASSERT_EQ(cut(far_line, b, GEO_KEEP_INSIDE), 1);
  EXPECT_EQ(out_.count, 0);
  ASSERT_EQ(cut(far_line, b, GEO_COLLECT_POINTS), 1);
  EXPECT_EQ(points_.count, 0);
  ASSERT_EQ(cut(far_line, b, GEO_KEEP_OUTSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_TRUE(near(line_of(out_.first).end, {6, 5, 5}));
  EXPECT_EQ(out_.first->flags2 & (ENT2_SELECTED | ENT2_REVERSED_PATH), 0);
}

TEST_F(CurveCutTest, RefusesOtherModesAndNonBodies) {
  ENT_HEADER* b = cube();
  ENT_HEADER* l = line({-1, 0.5, 0.5}, {2, 0.5, 0.5});
  EXPECT_EQ(cut(l, b, 3), 0);
  EXPECT_EQ(cut(l, line({0, 0, 0}, {1, 1, 1}), GEO_KEEP_INSIDE), 0);
  EXPECT_EQ(out_.count, 0);
}

TEST_F(CurveCutTest, GroupWalkCutsCurvesAndPassesPointsOver) {
  ENT_HEADER* b = cube();
  ENT_HEADER* g = own(composite(OT_GROUP));
  // Made by the base class's line, which does not enter the member in owned_; entered there, it
  // would be destroyed on its own besides its group.
  add(g, ModelTest::line({-1, 0.5, 0.5}, {2, 0.5, 0.5}));
  ENT_HEADER* p = add(g, obj_alloc(OT_POINT));
  *ent_data_as<D_POINT>(p) = {0.5, 0.5, 0.5};
  ASSERT_EQ(cut(g, b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_EQ(out_.first->type, OT_LINE);
}

TEST_F(CurveCutTest, SplineCutAtTheFacesItCrosses) {
  ENT_HEADER* b = cube();
  SPLINE s;
  // The control points are evenly spaced in x, so x = -1 + 3t and the faces x = 0 and x = 1 are
  // crossed at t = 1/3 and 2/3. z rises from 0.2 to 0.6 at most, so the top and bottom faces stay
  // out of it.
  spline_test::make_ctrl(&s, 2, {{-1, 0.5, 0.2}, {0.5, 0.5, 1.0}, {2, 0.5, 0.2}}, {0, 0, 0, 1, 1, 1});
  ENT_HEADER* e = own(obj_alloc(OT_SPLINE));
  ASSERT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
  spline_free(&s);
  ASSERT_EQ(cut(e, b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  ASSERT_EQ(out_.first->type, OT_SPLINE);
  SPLINE piece;
  ASSERT_EQ(spline_from_object_data(ent_data_as<SPLINE_DATA>(out_.first), &piece), 1);
  // Read at 0 and 1: these have to be the ends of the piece itself, not those of the curve it was
  // cut from.
  const D_POINT a = spline_test::point_at(&piece, 0), z = spline_test::point_at(&piece, 1);
  spline_free(&piece);
  EXPECT_NEAR(a.x, 0, 1e-9);
  EXPECT_NEAR(z.x, 1, 1e-9);
  EXPECT_NEAR(a.y, 0.5, 1e-12);
  ASSERT_EQ(cut(e, b, GEO_COLLECT_POINTS), 1);
  EXPECT_EQ(points_.count, 2);
}

class FrameCutTest : public CurveCutTest {
 protected:
  // A Frame of count line items (counted past the one-frame limit).
  ENT_HEADER* frame_of_lines(std::int32_t count, D_POINT a, D_POINT b) {
    ENT_HEADER* f = own(obj_alloc(OT_FRAME));
    auto* d = ent_data_as<FRAME_DATA>(f);
    mat4_identity(&d->placement);
    bstream_init(&d->items);
    std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
    std::int32_t counter = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      // Spreads the lines over less than 0.5 in y so that no two coincide. The product with 0.5
      // comes first and is a double, so the division is not an integer one.
      const double dy = 0.5 * i / count;
      const LINE_DATA l{{a.x, a.y + dy, a.z}, {b.x, b.y + dy, b.z}};
      std::memcpy(payload, &l, sizeof l);
      // Starting the count again at the limit lets this source hold more records than one Frame
      // may take, which the splitting test needs.
      if (counter == BSTREAM_RECORD_LIMIT) counter = 0;
      EXPECT_EQ(bstream_put_record(&d->items, &counter, omod_table.codes[OT_LINE], payload, 3, 0, 1.0f, 0), 1);
    }
    EXPECT_EQ(obj_extents(f, &d->box[0], &d->box[1]), 1);
    return f;
  }
  static std::int32_t items(const ENT_HEADER* f) { return ent_data_as<FRAME_DATA>(f)->items.total / kCutFrameLineItemBytes; }
};

TEST_F(FrameCutTest, SeventyThousandKeptItemsMakeThreeFrames) {
  ENT_HEADER* b = body(curve_bodies::box({0, 0, 0}, {10, 10, 10}));
  ENT_HEADER* f = frame_of_lines(70000, {1, 1, 1}, {2, 1, 1});
  ASSERT_EQ(cut(f, b, GEO_KEEP_INSIDE), 1);
  ASSERT_EQ(out_.count, 3);
  const std::vector<ENT_HEADER*> frames = pieces();
  EXPECT_EQ(items(frames[0]), 32000);
  EXPECT_EQ(items(frames[1]), 32000);
  EXPECT_EQ(items(frames[2]), 6000);
  for (ENT_HEADER* e : frames) {
    EXPECT_EQ(e->type, OT_FRAME);
    D_POINT lo, hi;
    ASSERT_EQ(obj_extents(e, &lo, &hi), 1);
    // Each Frame carries a box of its own, not the source's. The low y is 1 for the first, about
    // 1.229 for the second (0.5 * 32000 / 70000 above it) and about 1.457 for the third.
    EXPECT_TRUE(near(lo, ent_data_as<FRAME_DATA>(e)->box[0]));
  }
}

TEST_F(FrameCutTest, ItemsAreCutOneByOne) {
  ENT_HEADER* b = cube();
  ENT_HEADER* f = frame_of_lines(4, {-1, 0.25, 0.5}, {2, 0.25, 0.5});
  ASSERT_EQ(cut(f, b, GEO_KEEP_OUTSIDE), 1);
  ASSERT_EQ(out_.count, 1);
  // Each of the four lines passes right through the cube and leaves two outside parts. The 8 parts
  // are gathered in one Frame, not given out as single lines.
  EXPECT_EQ(items(out_.first), 8);
  obj_destroy_list(&out_);
  // Everything outside dropped: no empty Frame is left behind.
  ENT_HEADER* inside = frame_of_lines(3, {0.2, 0.2, 0.2}, {0.8, 0.2, 0.2});
  ASSERT_EQ(cut(inside, b, GEO_KEEP_OUTSIDE), 1);
  EXPECT_EQ(out_.count, 0);
}

TEST_F(FrameCutTest, CollectingPointsLeavesNoFrame) {
  ENT_HEADER* b = cube();
  ENT_HEADER* f = frame_of_lines(2, {-1, 0.25, 0.5}, {2, 0.25, 0.5});
  ASSERT_EQ(cut(f, b, GEO_COLLECT_POINTS), 1);
  EXPECT_EQ(out_.count, 0);
  EXPECT_EQ(points_.count, 4);
}

TEST_F(CurveCutTest, UserBreakStopsTheWalk) {
  ENT_HEADER* b = cube();
  // The callback asks for a break at its first call, so the cut has to answer 0 and leave no piece
  // behind.
  geo_progress.user_break = [] { return 1; };
  EXPECT_EQ(cut(line({-1, 0.5, 0.5}, {2, 0.5, 0.5}), b, GEO_KEEP_INSIDE), 0);
  EXPECT_EQ(out_.count, 0);
}

}  // namespace
