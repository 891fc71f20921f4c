/*
 * Checks how an object's curves become the pieces of one contour: circles, arcs, a line inside a
 * group and nested blocks, and a spline, some of them walked in reverse. Each test builds an
 * object, passes it through collect() and compares the kinds and points that come back. collect()
 * fills a contour builder, takes the contour out of it and copies its pieces before freeing it, so
 * the results hold nothing of the contour. Objects handed to own() are destroyed in TearDown.
 */
#include "scene/drafting/contour_collect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using model_test::ModelTest;

class ContourCollectTest : public ModelTest {
 protected:
  void TearDown() override {
    // The objects go before the model: destroying a block instance lowers the use count of its
    // definition, which must still be there.
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    ModelTest::TearDown();
  }
  ENT_HEADER* own(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }
  // A piece taken back out of the built contour: its kind, ends and (arcs) middle point.
  struct Piece {
    std::int32_t kind;
    D_POINT start, mid, end;
  };
  // The object's curves as the pieces of one contour.
  std::vector<Piece> collect(ENT_HEADER* e, const MAT4& m = model_test::identity()) {
    CNT_BUILDER b;
    cntb_init(&b, 0, nullptr, 0);
    CURVE_BUILD_REC rec{m, &b};
    EXPECT_EQ(contour_collect_curves(e, &rec), 1);
    CONTOUR taken{};
    EXPECT_NE(cntb_take(&b, &taken, 1), nullptr);
    std::vector<Piece> out;
    std::int32_t cursor = 0;
    CNT_PRIM p{};
    // The cursor starts at 0 and is moved on by each call. The walk ends when it turns negative or
    // when no element is returned.
    while (cursor >= 0 && cnt_next_element_args(&taken, &p, 0, &cursor)) {
      Piece q{p.kind, {}, {}, {}};
      cntprim_end_point(&p, 0, &q.start);
      cntprim_end_point(&p, 1, &q.end);
      // Other kinds leave the middle at (0, 0, 0), so it means something for arcs alone.
      if (p.kind == CNTP_ARC) q.mid = p.g.arc[1];
      out.push_back(q);
      // The element is released once its points are copied, before the next call fills it again.
      cntprim_free(&p);
    }
    cnt_free_points(&taken);
    return out;
  }
  ENT_HEADER* circle(D_POINT c, double r) {
    ENT_HEADER* e = own(obj_alloc(OT_CIRCLE));
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, c};
    return e;
  }

  std::vector<ENT_HEADER*> owned_;
};

TEST_F(ContourCollectTest, CircleAsTwoHalfArcsInTheWalksSense) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    ENT_HEADER* c = circle({1, 2, 0}, 1);
    // The flag changes the sense of the walk, not the circle: both runs start at (2, 2) and differ
    // in the side they pass first.
    if (reversed) c->flags2 |= ENT2_REVERSED_PATH;
    const std::vector<Piece> p = collect(c);
    ASSERT_EQ(p.size(), 2u);
    ASSERT_EQ(p[0].kind, CNTP_ARC);
    ASSERT_EQ(p[1].kind, CNTP_ARC);
    // Parameter 0 on the frame's x axis, 0.5 opposite; the halves meet there.
    EXPECT_TRUE(near(p[0].start, {2, 2, 0}));
    EXPECT_TRUE(near(p[0].end, {0, 2, 0}));
    EXPECT_TRUE(near(p[1].start, {0, 2, 0}));
    EXPECT_TRUE(near(p[1].end, {2, 2, 0}));
    // Counter-clockwise through (1, 3) first, reversed through (1, 1).
    EXPECT_TRUE(near(p[0].mid, reversed ? D_POINT{1, 1, 0} : D_POINT{1, 3, 0}));
  }
}

TEST_F(ContourCollectTest, ArcWithoutSweepBecomesALine) {
  struct Case {
    double sweep;
    D_POINT end;
    std::int32_t kind;
  };
  // With sweep 0 the end (3, 0, 0) is not even on the unit circle, and the line runs between the
  // stored ends as they are. A quarter turn stays an arc.
  for (const Case& c : {Case{0, {3, 0, 0}, CNTP_LINE}, Case{GEO_PI / 2, {0, 1, 0}, CNTP_ARC}}) {
    ENT_HEADER* e = own(obj_alloc(OT_ARC));
    ARC_DATA a{};
    a.radius = 1;
    a.normal = {0, 0, 1};
    a.start = {1, 0, 0};
    a.end = c.end;
    a.sweep = c.sweep;
    *ent_data_as<ARC_DATA>(e) = a;
    e->flags2 |= ENT2_REVERSED_PATH;
    const std::vector<Piece> p = collect(e);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, c.kind);
    // The walk is reversed, so the piece starts at the arc's stored end and finishes at its start
    // (1, 0, 0).
    EXPECT_TRUE(near(p[0].start, c.end));
    EXPECT_TRUE(near(p[0].end, {1, 0, 0}));
    if (c.kind == CNTP_ARC) {
      // The middle of the quarter turn lies at 45 degrees, where both coordinates are the root of
      // 0.5.
      EXPECT_TRUE(near(p[0].mid, {std::sqrt(0.5), std::sqrt(0.5), 0}));
    }
  }
}

// Group members are held in their group's coordinates already; blocks place
// their members, inner blocks inside outer ones.
TEST_F(ContourCollectTest, LineInAGroupInNestedBlocksTakesBothPlacementsThenTheMatrix) {
  const std::int32_t inner = block(), outer = block();
  ENT_HEADER* g = composite(OT_GROUP);
  add(g, ModelTest::line({0, 0, 0}, {1, 0, 0}));
  // The group and the inner instance belong to the definitions' member lists. The outer instance
  // alone is handed to own().
  lst_append_in_slot(0, &block_at(inner)->members, g);
  lst_append_in_slot(0, &block_at(outer)->members, insert(inner, model_test::shifted(10, 0, 0)));
  ENT_HEADER* ins = own(insert(outer, model_test::shifted(0, 20, 5)));
  const std::vector<Piece> p = collect(ins, model_test::shifted(100, 0, 0));
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].kind, CNTP_LINE);
  // x is 0 + 10 from the inner placement + 100 from the matrix, and y is the outer placement's 20.
  // The outer shift of 5 along z does not reach the contour, whose points lie at z = 0.
  EXPECT_TRUE(near(p[0].start, {110, 20, 0}));
  EXPECT_TRUE(near(p[0].end, {111, 20, 0}));
}

TEST_F(ContourCollectTest, SplineGoesInAsItsPiecesReversed) {
  SPLINE s;
  // Degree 2 with three control points and the end knots repeated three times is a single span,
  // hence one piece. The curve runs through its first and last control points.
  spline_test::make_ctrl(&s, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1});
  ENT_HEADER* e = own(obj_alloc(OT_SPLINE));
  ASSERT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
  spline_free(&s);
  e->flags2 |= ENT2_REVERSED_PATH;
  const std::vector<Piece> p = collect(e, model_test::shifted(0, 5, 0));
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].kind, CNTP_SPLINE);
  // Reversed, the piece starts at the last control point (2, 0, 0), moved by 5 along y.
  EXPECT_TRUE(near(p[0].start, {2, 5, 0}));
  EXPECT_TRUE(near(p[0].end, {0, 5, 0}));
}

}  // namespace
