/*
 * Checks how neighbouring members of a path meet and whether curves cross. cntr_collect_from_tree
 * works on the path itself: it sets or clears the closed flag and the smooth marks at the members'
 * ends, or fails at a gap. The tests therefore plant stale flags and read the members again
 * afterwards. cntr_from_curves answers 1 for curves without a crossing and 2 where one is found.
 * bool_piece_ends gives the two ends in the direction of travel.
 */
#include "geom/model/path_joints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geom/curves/contour_builder.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using model_test::ModelTest;

class PathJointsTest : public ModelTest {
 protected:
  // Objects are destroyed here rather than in the tests, so an assertion that leaves a test early
  // does not leak them.
  void TearDown() override {
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    ModelTest::TearDown();
  }
  ENT_HEADER* path() {
    owned_.push_back(composite(OT_PATH));
    return owned_.back();
  }
  // Derives both end points from the angles, so they agree with the centre and radius. The normal
  // is +z, so a negative sweep runs clockwise.
  static ENT_HEADER* arc(D_POINT c, double r, double a0, double sweep) {
    ENT_HEADER* e = obj_alloc(OT_ARC);
    auto* a = ent_data_as<ARC_DATA>(e);
    a->radius = r;
    a->normal = {0, 0, 1};
    a->centre = c;
    a->start = {c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z};
    a->end = {c.x + r * std::cos(a0 + sweep), c.y + r * std::sin(a0 + sweep), c.z};
    a->start_angle = a0;
    a->sweep = sweep;
    return e;
  }
  static std::uint16_t joints(const ENT_HEADER* e) { return e->flags2 & (ENT2_JOINT_START | ENT2_JOINT_END); }
  // Top-level objects only: a member added to a path is not listed as well, or it would be
  // destroyed twice.
  std::vector<ENT_HEADER*> owned_;
};

TEST_F(PathJointsTest, RectangleIsClosedWithSharpCorners) {
  ENT_HEADER* p = path();
  const D_POINT c[4] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
  for (int i = 0; i < 4; ++i) {
    ENT_HEADER* l = add(p, line(c[i], c[(i + 1) % 4]));
    // A right-angled joint is not smooth, so these marks have to be cleared and not just left
    // unset.
    l->flags2 = ENT2_JOINT_START | ENT2_JOINT_END;  // stale marks
  }
  ASSERT_EQ(cntr_collect_from_tree(p), 1);
  EXPECT_TRUE(p->flags2 & ENT2_PATH_CLOSED);
  for (ENT_HEADER* m = ent_data_as<PATH_DATA>(p)->members.first; m; m = m->links[0].next) EXPECT_EQ(joints(m), 0);
  EXPECT_EQ(cntr_from_curves(p, nullptr), 1);
}

TEST_F(PathJointsTest, LineIntoATangentArcIsSmooth) {
  ENT_HEADER* p = path();
  ENT_HEADER* l = add(p, line({0, 0, 0}, {2, 0, 0}));
  // Centre (2, 1), radius 1, from -90° to 0: the arc leaves (2, 0) along +x, as the line arrives.
  ENT_HEADER* a = add(p, arc({2, 1, 0}, 1, -GEO_HALF_PI, GEO_HALF_PI));
  ASSERT_EQ(cntr_collect_from_tree(p), 1);
  EXPECT_EQ(joints(l), ENT2_JOINT_END);
  EXPECT_EQ(joints(a), ENT2_JOINT_START);
  // The arc ends at (3, 1), away from the path's start at the origin.
  EXPECT_FALSE(p->flags2 & ENT2_PATH_CLOSED);
}

// The arc runs reversed: it meets the line with its own end, whose bit it gets.
TEST_F(PathJointsTest, ReversedMemberGetsTheBitOfItsOwnEnd) {
  ENT_HEADER* p = path();
  ENT_HEADER* l = add(p, line({0, 0, 0}, {2, 0, 0}));
  // Drawn from (3, 1) clockwise to (2, 0) and travelled backwards, so its own end is what touches
  // the line.
  ENT_HEADER* a = add(p, arc({2, 1, 0}, 1, 0, -GEO_HALF_PI));
  a->flags2 |= ENT2_REVERSED_PATH;
  ASSERT_EQ(cntr_collect_from_tree(p), 1);
  EXPECT_EQ(joints(l), ENT2_JOINT_END);
  EXPECT_EQ(joints(a), ENT2_JOINT_END);
}

TEST_F(PathJointsTest, GapBetweenMembersFailsShowingBothPoints) {
  ENT_HEADER* p = path();
  add(p, line({0, 0, 0}, {2, 0, 0}));
  // Starts 1 beyond the end of the first line; the message must show both points.
  add(p, line({3, 0, 0}, {3, 2, 0}));
  EXPECT_EQ(cntr_collect_from_tree(p), 0);
  ASSERT_FALSE(lines().empty());
  const std::string& shown = lines().back();
  EXPECT_NE(shown.find("(2, 0, 0)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("(3, 0, 0)"), std::string::npos) << shown;
}

// A path that no longer ends where it starts loses the closed flag and the
// smooth marks of the joint it no longer has.
TEST_F(PathJointsTest, OpenedPathIsNoLongerClosed) {
  ENT_HEADER* p = path();
  p->flags2 = ENT2_PATH_CLOSED;
  ENT_HEADER* first = add(p, line({0, 0, 0}, {2, 0, 0}));
  ENT_HEADER* last = add(p, line({2, 0, 0}, {2, 2, 0}));
  // These two marks belong to the joint between the last member and the first, which an open path
  // does not have. The inner joint at (2, 0) is a right angle, so no mark is due there either.
  first->flags2 = ENT2_JOINT_START;
  last->flags2 = ENT2_JOINT_END;
  ASSERT_EQ(cntr_collect_from_tree(p), 1);
  EXPECT_FALSE(p->flags2 & ENT2_PATH_CLOSED);
  EXPECT_EQ(joints(first), 0);
  EXPECT_EQ(joints(last), 0);
}

TEST_F(PathJointsTest, CrossingsOfCurves) {
  ENT_HEADER* eight = path();
  // The first and third sides are the diagonals of a square and cross at (1, 1), so the closed
  // path crosses itself.
  const D_POINT c[4] = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
  for (int i = 0; i < 4; ++i) add(eight, line(c[i], c[(i + 1) % 4]));
  EXPECT_EQ(cntr_from_curves(eight, nullptr), 2);
  ENT_HEADER* circle = obj_alloc(OT_CIRCLE);
  owned_.push_back(circle);
  *ent_data_as<CIRCLE_DATA>(circle) = CIRCLE_DATA{1, {0, 0, 1}, {5, 5, 0}};
  EXPECT_EQ(cntr_from_curves(circle, nullptr), 1);
  ENT_HEADER* a = line({0, 0, 0}, {2, 2, 0});
  ENT_HEADER* b = line({0, 2, 0}, {2, 0, 0});
  ENT_HEADER* far_line = line({5, 0, 0}, {6, 0, 0});
  owned_.insert(owned_.end(), {a, b, far_line});
  // With a second curve the crossing looked for is between the two; these diagonals also meet at
  // (1, 1).
  EXPECT_EQ(cntr_from_curves(a, b), 2);
  EXPECT_EQ(cntr_from_curves(a, far_line), 1);
}

// A PolyLine member meets its neighbours with the ends of its contour, moved
// by its placement, and its end directions mark the joints.
TEST_F(PathJointsTest, PolyLineMemberTakesItsPlacedEnds) {
  // The builder's points are at z = 0, but the placement lifts them by 1, so the ends the
  // neighbours must meet are (0, 0, 1) and (2, 2, 1).
  MAT4 up = model_test::shifted(0, 0, 1);
  CNT_BUILDER b;
  cntb_init(&b, 0, &up, 0);
  const D_POINT at[3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
  for (int i = 0; i < 2; ++i) {
    CNT_PRIM piece{};
    piece.kind = CNTP_LINE;
    piece.g.line = {at[i], at[i + 1]};
    ASSERT_EQ(cntb_add_primitive(&b, &piece, 1e-7, 0), 1);
  }
  ENT_HEADER* p = path();
  ENT_HEADER* pl = add(p, obj_alloc(OT_POLYLINE));
  ASSERT_NE(cntb_take(&b, ent_data_as<CONTOUR>(pl), 1), nullptr);
  // On along the polyline's last direction, then back to its start.
  ENT_HEADER* on = add(p, line({2, 2, 1}, {2, 3, 1}));
  // Comes back at a slant, so its joints with the line before it and with the polyline's start are
  // sharp. That leaves one smooth joint, between the polyline's end and the line that runs on
  // along +y.
  add(p, line({2, 3, 1}, {0, 0, 1}));
  ASSERT_EQ(cntr_collect_from_tree(p), 1);
  EXPECT_TRUE(p->flags2 & ENT2_PATH_CLOSED);
  EXPECT_EQ(joints(pl), ENT2_JOINT_END);
  EXPECT_EQ(joints(on), ENT2_JOINT_START);
  EXPECT_EQ(cntr_from_curves(p, nullptr), 1);
  // Its crossing with another curve is found through its points.
  ENT_HEADER* across = line({1, -1, 1}, {1, 1, 1});
  owned_.push_back(across);
  EXPECT_EQ(cntr_from_curves(pl, across), 2);
  // A member that starts away from the polyline's placed end is a gap.
  ent_data_as<LINE_DATA>(on)->start = {2, 2, 0};
  // The line now starts at z = 0, a distance of 1 below the polyline's placed end.
  EXPECT_EQ(cntr_collect_from_tree(p), 0);
}

TEST_F(PathJointsTest, PieceEnds) {
  ENT_HEADER* a = arc({0, 0, 0}, 1, 0, GEO_HALF_PI);
  owned_.push_back(a);
  D_POINT s, e;
  ASSERT_EQ(bool_piece_ends(a, &s, &e), 1);
  EXPECT_TRUE(near(s, {1, 0, 0}));
  // The cosine of a rounded 90° is not exactly 0, hence the explicit tolerance.
  EXPECT_TRUE(near(e, {0, 1, 0}, 1e-12));
  // The reversed flag swaps the two ends reported, while the stored arc stays as it was.
  a->flags2 |= ENT2_REVERSED_PATH;
  ASSERT_EQ(bool_piece_ends(a, &s, &e), 1);
  EXPECT_TRUE(near(s, {0, 1, 0}, 1e-12));
  ENT_HEADER* p = path();
  add(p, line({0, 0, 0}, {1, 0, 0}));
  // Drawn towards (1, 0) but travelled away from it, so the path ends at this line's own start,
  // (1, 1).
  ENT_HEADER* back = add(p, line({1, 1, 0}, {1, 0, 0}));
  back->flags2 |= ENT2_REVERSED_PATH;
  ASSERT_EQ(bool_piece_ends(p, &s, &e), 1);
  EXPECT_TRUE(near(e, {1, 1, 0}));
  ENT_HEADER* pt = obj_alloc(OT_POINT);
  owned_.push_back(pt);
  // A point has no two ends to give, so the answer is 0 and s and e are not looked at.
  EXPECT_EQ(bool_piece_ends(pt, &s, &e), 0);
}

}  // namespace
