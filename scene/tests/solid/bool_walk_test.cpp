#include "scene/solid/bool_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/path_joints.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/curve_bodies.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/drafting/drafting.h"
#include "scene/objops/objops.h"
#include "scene/select/select.h"

namespace {

using geo_test::near;
using model_test::ModelTest;

class BoolWalkTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&out_);
  }
  void TearDown() override {
    obj_destroy_list(&out_);
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    geo_progress = GEO_PROGRESS{};
    ModelTest::TearDown();
  }
  ENT_HEADER* own(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }
  ENT_HEADER* body(D_POINT lo, D_POINT hi) { return own(curve_bodies::body(curve_bodies::box(lo, hi))); }
  static ENT_HEADER* point(D_POINT p) {
    ENT_HEADER* e = obj_alloc(OT_POINT);
    *ent_data_as<D_POINT>(e) = p;
    return e;
  }
  std::vector<ENT_HEADER*> results() const {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = out_.first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }
  static std::vector<ENT_HEADER*> members(ENT_HEADER* c) {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = ent_data_as<COMPOSITE_DATA>(c)->members.first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }
  static double volume(ENT_HEADER* e) {
    int request[MP_COUNT] = {};
    request[MP_VOLUME] = 1;
    double out[MP_COUNT] = {};
    mass_props_object(e, 1, 1, request, out);
    return out[MP_VOLUME];
  }
  ENT_LIST out_{};
  std::vector<ENT_HEADER*> owned_;
};

// A placed body minus another: the walk takes both into A's frame for the
// driver and puts the result back where A stands.
TEST_F(BoolWalkTest, PlacedBodiesThroughTheDriver) {
  ENT_HEADER* a = body({0, 0, 0}, {2, 2, 2});
  ENT_HEADER* b = body({1, 1, 1}, {3, 3, 3});
  ent_data_as<BREP_DATA>(a)->xform = model_test::shifted(10, 0, 0);
  ent_data_as<BREP_DATA>(b)->xform = model_test::shifted(10, 0, 0);
  ASSERT_EQ(bool_apply_to_object(a, b, BOOL_DIFFERENCE, &out_), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_NEAR(volume(out_.first), 7, 1e-9);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(out_.first, &lo, &hi), 1);
  EXPECT_TRUE(near(lo, {10, 0, 0}));
  EXPECT_TRUE(near(hi, {12, 2, 2}));
  obj_destroy_list(&out_);
  ASSERT_EQ(bool_apply_to_object(a, b, BOOL_INTERSECTION, &out_), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_NEAR(volume(out_.first), 1, 1e-9);
}

// A group of a body and a line minus a body: a new group of what is left of both.
TEST_F(BoolWalkTest, GroupOfBodyAndCurveIsRebuilt) {
  ENT_HEADER* b = body({1, 1, 1}, {3, 3, 3});
  ENT_HEADER* g = own(composite(OT_GROUP));
  add(g, curve_bodies::body(curve_bodies::box({0, 0, 0}, {2, 2, 2})));
  add(g, line({-1, 1.5, 1.5}, {4, 1.5, 1.5}));
  ASSERT_EQ(bool_apply_to_object(g, b, BOOL_DIFFERENCE, &out_), 1);
  ASSERT_EQ(out_.count, 1);
  ASSERT_EQ(out_.first->type, OT_GROUP);
  const std::vector<ENT_HEADER*> m = members(out_.first);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0]->type, OT_BREP);
  EXPECT_NEAR(volume(m[0]), 7, 1e-9);
  EXPECT_EQ(m[1]->type, OT_LINE);
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(m[1])->end, {1, 1.5, 1.5}));
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(m[2])->start, {3, 1.5, 1.5}));
  for (ENT_HEADER* e : m) EXPECT_EQ(e->owner, out_.first);
}

TEST_F(BoolWalkTest, SetUnionMergesOverlapsAndKeepsTheRest) {
  ENT_HEADER* bodies[3] = {body({0, 0, 0}, {2, 2, 2}), body({5, 5, 5}, {6, 6, 6}), body({1, 1, 1}, {3, 3, 3})};
  ENT_LIST set;
  lst_init(&set);
  for (ENT_HEADER* e : bodies) lst_append_in_slot(1, &set, e);
  ASSERT_EQ(bool_combine_set(&set, &out_), 1);
  ASSERT_EQ(out_.count, 2);
  double total = 0;
  for (ENT_HEADER* e : results()) {
    EXPECT_EQ(e->type, OT_BREP);
    total += volume(e);
  }
  EXPECT_NEAR(total, 15 + 1, 1e-9);
  for (ENT_HEADER* e : bodies) lst_remove_in_slot(1, &set, e);
}

TEST_F(BoolWalkTest, PointsKeptByClass) {
  ENT_HEADER* b = body({0, 0, 0}, {1, 1, 1});
  ENT_HEADER* g = own(composite(OT_GROUP));
  add(g, point({0.5, 0.5, 0.5}));  // inside
  add(g, point({1, 0.5, 0.5}));    // on the surface
  add(g, point({2, 0.5, 0.5}));    // outside
  g->attr_set = 0;

  // A difference keeps only what lies outside: the group of one is that point.
  ASSERT_EQ(bool_apply_to_object(g, b, BOOL_DIFFERENCE, &out_), 1);
  ASSERT_EQ(out_.count, 1);
  ASSERT_EQ(out_.first->type, OT_POINT);
  EXPECT_TRUE(near(*ent_data_as<D_POINT>(out_.first), {2, 0.5, 0.5}));
  obj_destroy_list(&out_);

  // An intersection keeps what lies inside or on the surface, in a new group.
  ASSERT_EQ(bool_apply_to_object(g, b, BOOL_INTERSECTION, &out_), 1);
  ASSERT_EQ(out_.count, 1);
  ENT_HEADER* kept = out_.first;
  ASSERT_EQ(kept->type, OT_GROUP);
  EXPECT_NE(kept, g);
  const std::vector<ENT_HEADER*> m = members(kept);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_TRUE(near(*ent_data_as<D_POINT>(m[0]), {0.5, 0.5, 0.5}));
  EXPECT_TRUE(near(*ent_data_as<D_POINT>(m[1]), {1, 0.5, 0.5}));
  obj_destroy_list(&out_);

  // A union passes points and curves over.
  EXPECT_EQ(bool_apply_to_object(g, b, BOOL_UNION, &out_), 1);
  EXPECT_EQ(out_.count, 0);
}

// The square path starts at (0, 0); the body takes the middle of its right
// side away. What is left runs from (4, 3) round through the start to (4, 1):
// one path over the seam, not two meeting at the start.
TEST_F(BoolWalkTest, ClippedClosedPathIsOnePathOverItsSeam) {
  ENT_HEADER* b = body({3, 1, 0}, {5, 3, 1});
  ENT_HEADER* p = own(composite(OT_PATH));
  const D_POINT c[4] = {{0, 0, 0.5}, {4, 0, 0.5}, {4, 4, 0.5}, {0, 4, 0.5}};
  for (int i = 0; i < 3; ++i) add(p, line(c[i], c[i + 1]));
  // The last side is stored the other way round and runs reversed.
  ENT_HEADER* back = add(p, line(c[0], c[3]));
  back->flags2 |= ENT2_REVERSED_PATH;
  ASSERT_EQ(cntr_collect_from_tree(p), 1);
  ASSERT_TRUE(p->flags2 & ENT2_PATH_CLOSED);

  ASSERT_EQ(bool_apply_to_object(p, b, BOOL_DIFFERENCE, &out_), 1);
  ASSERT_EQ(out_.count, 1);
  ENT_HEADER* left = out_.first;
  ASSERT_EQ(left->type, OT_PATH);
  EXPECT_FALSE(left->flags2 & ENT2_PATH_CLOSED);
  EXPECT_TRUE(left->flags2 & CURVE_SIMPLE);
  ASSERT_EQ(members(left).size(), 5u);
  D_POINT s, e;
  ASSERT_EQ(bool_piece_ends(left, &s, &e), 1);
  EXPECT_TRUE(near(s, {4, 3, 0.5}));
  EXPECT_TRUE(near(e, {4, 1, 0.5}));
  // Its box takes in the members joined from the seam path.
  EXPECT_TRUE(near(ent_data_as<PATH_DATA>(left)->box[0], {0, 0, 0.5}));
  EXPECT_TRUE(near(ent_data_as<PATH_DATA>(left)->box[1], {4, 4, 0.5}));
  obj_destroy_list(&out_);

  ASSERT_EQ(bool_apply_to_object(p, b, BOOL_INTERSECTION, &out_), 1);
  ASSERT_EQ(out_.count, 1);
  ASSERT_EQ(bool_piece_ends(out_.first, &s, &e), 1);
  EXPECT_TRUE(near(s, {4, 1, 0.5}));
  EXPECT_TRUE(near(e, {4, 3, 0.5}));
}

// A closed square path made by each builder that makes paths reads back alike
// wherever its marks are read: its curve kind (closed, flat, simple), its
// area in the drafting, and a cut by a body, which joins the pieces round a
// closed path's start into one path.
TEST_F(BoolWalkTest, PathsOfEveryBuilderReadBackAlike) {
  const D_POINT c[4] = {{0, 0, 0.5}, {4, 0, 0.5}, {4, 4, 0.5}, {0, 4, 0.5}};
  const auto square = [&](ENT_LIST* into) {
    for (int i = 0; i < 4; ++i) lst_append_in_slot(0, into, line(c[i], c[(i + 1) % 4]));
  };
  std::vector<std::pair<const char*, ENT_HEADER*>> made;
  {
    PATH_DATA* d = nullptr;
    ENT_HEADER* p = own(path_new(nullptr, &d));
    ENT_LIST sides{};
    square(&sides);
    while (ENT_HEADER* e = sides.first) {
      lst_remove_in_slot(0, &sides, e);
      add(p, e);
    }
    ASSERT_EQ(group_update_extents(p), 1);
    made.emplace_back("drafting", p);
  }
  {
    ENT_LIST sides{};
    square(&sides);
    // One contour comes back as its path, not grouped.
    ENT_HEADER* chained = nullptr;
    ASSERT_EQ(curves_chain_and_group(&sides, &chained), 1);
    made.emplace_back("chained", own(chained));
  }
  {
    // A body apart from the square: every side comes out whole, and the
    // path is rebuilt round them.
    ENT_HEADER* p = own(composite(OT_PATH));
    ENT_LIST sides{};
    square(&sides);
    while (ENT_HEADER* e = sides.first) {
      lst_remove_in_slot(0, &sides, e);
      add(p, e);
    }
    ASSERT_EQ(cntr_collect_from_tree(p), 1);
    ASSERT_EQ(bool_apply_to_object(p, body({10, 10, 0}, {11, 11, 1}), BOOL_DIFFERENCE, &out_), 1);
    ASSERT_EQ(out_.count, 1);
    ENT_HEADER* rebuilt = out_.first;
    lst_remove(&out_, rebuilt);
    made.emplace_back("rebuilt", own(rebuilt));
  }
  const D_POINT up{0, 0, 1};
  ENT_HEADER* b = body({3, 1, 0}, {5, 3, 1});
  for (const auto& [builder, p] : made) {
    ASSERT_EQ(p->type, OT_PATH) << builder;
    std::uint16_t kind = 0;
    ASSERT_EQ(geo_curve_endpoints(p, &kind), 1) << builder;
    EXPECT_EQ(kind, CURVE_FLAT | CURVE_CLOSED | CURVE_SIMPLE) << builder;
    EXPECT_DOUBLE_EQ(path_area(p, &up), 16) << builder;
    ASSERT_EQ(bool_apply_to_object(p, b, BOOL_DIFFERENCE, &out_), 1) << builder;
    EXPECT_EQ(out_.count, 1) << builder << ": one path over the start";
    obj_destroy_list(&out_);
  }
}

TEST_F(BoolWalkTest, ReversedMemberPiecesComeInPathOrder) {
  ENT_HEADER* b = body({1, -1, -1}, {2, 1, 1});
  ENT_HEADER* p = own(composite(OT_PATH));
  ENT_HEADER* l = add(p, line({3, 0, 0}, {0, 0, 0}));
  l->flags2 |= ENT2_REVERSED_PATH;  // runs (0, 0, 0) to (3, 0, 0) in the path
  ASSERT_EQ(bool_apply_to_object(p, b, BOOL_DIFFERENCE, &out_), 1);
  // Two open paths: before the body and after it, in path order.
  ASSERT_EQ(out_.count, 2);
  D_POINT s, e;
  ASSERT_EQ(bool_piece_ends(results()[0], &s, &e), 1);
  EXPECT_TRUE(near(s, {0, 0, 0}));
  EXPECT_TRUE(near(e, {1, 0, 0}));
  ASSERT_EQ(bool_piece_ends(results()[1], &s, &e), 1);
  EXPECT_TRUE(near(s, {2, 0, 0}));
  EXPECT_TRUE(near(e, {3, 0, 0}));
  for (ENT_HEADER* r : results())
    for (ENT_HEADER* m : members(r)) EXPECT_TRUE(m->flags2 & ENT2_REVERSED_PATH);
}

// Spline pieces have no ends to chain a path by: the walk fails and makes nothing.
TEST_F(BoolWalkTest, ClippedSplineInAPathFails) {
  ENT_HEADER* b = body({0, 0, 0}, {1, 1, 1});
  ENT_HEADER* p = own(composite(OT_PATH));
  SPLINE s;
  spline_test::make_ctrl(&s, 2, {{-1, 0.5, 0.2}, {0.5, 0.5, 1.0}, {2, 0.5, 0.2}}, {0, 0, 0, 1, 1, 1});
  ENT_HEADER* e = add(p, obj_alloc(OT_SPLINE));
  ASSERT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
  spline_free(&s);
  EXPECT_EQ(bool_apply_to_object(p, b, BOOL_DIFFERENCE, &out_), 0);
  EXPECT_EQ(out_.count, 0);
}

TEST_F(BoolWalkTest, PanelsAreRefusedAndNothingIsMade) {
  ENT_HEADER* b = body({0, 0, 0}, {1, 1, 1});
  ENT_HEADER* panel = own(composite(OT_PANEL));
  add(panel, line({-1, 0.5, 0.5}, {2, 0.5, 0.5}));
  EXPECT_EQ(bool_apply_to_object(panel, b, BOOL_DIFFERENCE, &out_), 0);
  EXPECT_EQ(out_.count, 0);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(5030)), std::string::npos);
}

TEST_F(BoolWalkTest, OtherTypesAreCopied) {
  ENT_HEADER* b = body({0, 0, 0}, {1, 1, 1});
  ENT_HEADER* light = own(obj_alloc(OT_LIGHT));
  EXPECT_EQ(bool_apply_to_object(light, b, BOOL_DIFFERENCE, &out_), 3);
  ASSERT_EQ(out_.count, 1);
  EXPECT_EQ(out_.first->type, OT_LIGHT);
  EXPECT_NE(out_.first, light);
}

// A body mirrored by the transform routine carries the reversed flag, and
// joined face to face with another box (either operand mirrored, or both)
// it gives one closed body of both volumes.
TEST_F(BoolWalkTest, MirroredBodiesJoinFaceToFace) {
  MAT4 mirror;
  mat4_identity(&mirror);
  mat4_scale_axis(&mirror, 1, -1);
  const struct {
    bool a, b;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + std::to_string(c.b));
    // Mirrored, [0,2] lands on [-2,0]; the other box stands on [0,2] in x.
    ENT_HEADER* a = body(c.a ? D_POINT{0, 0, 0} : D_POINT{-2, 0, 0}, c.a ? D_POINT{2, 2, 2} : D_POINT{0, 2, 2});
    ENT_HEADER* b = body(c.b ? D_POINT{-2, 0, 0} : D_POINT{0, 0, 0}, c.b ? D_POINT{0, 2, 2} : D_POINT{2, 2, 2});
    if (c.a) {
      ASSERT_EQ(obj_transform_tree(a, &mirror), 1);
    }
    if (c.b) {
      ASSERT_EQ(obj_transform_tree(b, &mirror), 1);
    }
    EXPECT_EQ(a->flags2 & ENT2_REVERSED, c.a ? ENT2_REVERSED : 0);
    EXPECT_EQ(b->flags2 & ENT2_REVERSED, c.b ? ENT2_REVERSED : 0);
    ASSERT_EQ(bool_apply_to_object(a, b, BOOL_UNION, &out_), 1);
    ASSERT_EQ(out_.count, 1);
    EXPECT_NEAR(volume(out_.first), 16, 1e-9);
    D_POINT lo, hi;
    ASSERT_EQ(obj_extents(out_.first, &lo, &hi), 1);
    EXPECT_TRUE(near(lo, {-2, 0, 0}));
    EXPECT_TRUE(near(hi, {2, 2, 2}));
    obj_destroy_list(&out_);
  }
}

// Whatever the driver answers, both bodies keep their placement and flags.
TEST_F(BoolWalkTest, BodiesArePutBackAsTheyWere) {
  ENT_HEADER* a = body({0, 0, 0}, {2, 2, 2});
  ENT_HEADER* b = body({1, 1, 1}, {3, 3, 3});
  ent_data_as<BREP_DATA>(a)->xform = model_test::shifted(10, 0, 0);
  ent_data_as<BREP_DATA>(b)->xform = model_test::shifted(10.5, 0, 0);
  a->flags2 = ENT2_REVERSED;
  MAT4 xa = ent_data_as<BREP_DATA>(a)->xform, xb = ent_data_as<BREP_DATA>(b)->xform;
  const int r = bool_apply_to_object(a, b, BOOL_DIFFERENCE, &out_);
  EXPECT_EQ(std::memcmp(&ent_data_as<BREP_DATA>(a)->xform, &xa, sizeof xa), 0);
  EXPECT_EQ(std::memcmp(&ent_data_as<BREP_DATA>(b)->xform, &xb, sizeof xb), 0);
  EXPECT_EQ(a->flags2, ENT2_REVERSED);
  EXPECT_EQ(b->flags2, 0);
  if (r != 1) {
    EXPECT_EQ(out_.count, 0);
  }
}

TEST_F(BoolWalkTest, UserBreakHandsBackNothing) {
  ENT_HEADER* b = body({0, 0, 0}, {1, 1, 1});
  ENT_HEADER* g = own(composite(OT_GROUP));
  add(g, point({2, 0.5, 0.5}));
  geo_progress.user_break = [] { return 1; };
  EXPECT_EQ(bool_apply_to_object(g, b, BOOL_DIFFERENCE, &out_), 2);
  EXPECT_EQ(out_.count, 0);
}

TEST_F(BoolWalkTest, SetOfOneBodyComesOutAsACopy) {
  ENT_HEADER* a = body({0, 0, 0}, {1, 1, 1});
  ENT_LIST set;
  lst_init(&set);
  lst_append_in_slot(1, &set, a);
  ASSERT_EQ(bool_combine_set(&set, &out_), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_NE(out_.first, a);
  EXPECT_EQ(out_.first->type, OT_BREP);
  EXPECT_EQ(set.count, 1);
  lst_remove_in_slot(1, &set, a);
}

}  // namespace
