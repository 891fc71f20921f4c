// point, line and bpoint typed at the command prompt over a real scene: the
// objects they make, their undo step, the last point they leave.
#include "commands/construct/point_commands.h"

#include <vector>

#include "commands/service.h"
#include "commands/views/views_setup.h"
#include "input/point_state.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "macro/tests/macro_scene_env.h"
#include "render/views/view_rec.h"

namespace {

using macro_test::Feed;
using macro_test::said;

class PointCommandsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    commands_set_handlers();
    views_start_layout(400, 300);
    inp_point_state_reset();
    const D_POINT origin{0, 0, 0};
    inp_point_state.last_point = origin;
    last_segment_kind = 0;
    undo_set_limit(20);
  }
  void TearDown() override {
    views_free();
    MacroSceneTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  // The scene's objects of a type, in scene order, as their data.
  template <typename T>
  static std::vector<T> objects(int type) {
    std::vector<T> out;
    for (ENT_HEADER* e = scene_objects.first; e; lst_next_in_slot(0, e, &e))
      if (e->type == type) out.push_back(*ent_data_as<T>(e));
    return out;
  }
  static void expect_point(const D_POINT& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
  }
};

TEST_F(PointCommandsTest, PointPlacesPointsInOneStepAndTakingAllBackStillLetsMoreCome) {
  struct Case {
    std::string line;
    std::vector<D_POINT> points;
    int steps;
  };
  const std::vector<Case> cases = {
      {"point 1,2,3 4,5,6 done", {{1, 2, 3}, {4, 5, 6}}, 1},
      {"point done", {}, 0},
      {"point 1,1,1 undo 2,2,2 done", {{2, 2, 2}}, 1},
      {"point 1,1,1 7,7,7 undo done", {{1, 1, 1}}, 1},
  };
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    type({c.line});
    const std::vector<D_POINT> got = objects<D_POINT>(OT_POINT);
    ASSERT_EQ(got.size(), c.points.size()) << c.line;
    for (std::size_t i = 0; i < got.size(); ++i) expect_point(got[i], c.points[i].x, c.points[i].y, c.points[i].z);
    EXPECT_EQ(undo_count(), c.steps) << c.line;
  }
  // The last point follows the last point left.
  expect_point(inp_point_state.last_point, 1, 1, 1);
}

TEST_F(PointCommandsTest, LineChainsSegmentsClosesTakesBackAndStartsNewChains) {
  struct Case {
    std::string line;
    std::vector<LINE_DATA> segments;
    D_POINT last;
  };
  const std::vector<Case> cases = {
      {"line 0,0 100,0 @0,50 close done",
       {{{0, 0, 0}, {100, 0, 0}}, {{100, 0, 0}, {100, 50, 0}}, {{100, 50, 0}, {0, 0, 0}}},
       {0, 0, 0}},
      {"line 0,0 10,0 10,10 undo done", {{{0, 0, 0}, {10, 0, 0}}}, {10, 0, 0}},
      // After a new chain the closing segment goes back to the new chain's start.
      {"line 0,0 10,0 start 20,0 30,0 30,10 close done",
       {{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {30, 0, 0}}, {{30, 0, 0}, {30, 10, 0}}, {{30, 10, 0}, {20, 0, 0}}},
       {20, 0, 0}},
      // Continuing the last segment takes a length along it.
      {"line 0,0 10,0 start continue 5 done", {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {15, 0, 0}}}, {15, 0, 0}},
      // Taking back a chain's first segment makes the next segment start the chain.
      {"line 0,0 10,0 10,10 undo undo 0,5 close done", {{{0, 0, 0}, {0, 5, 0}}, {{0, 5, 0}, {0, 0, 0}}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    last_segment_kind = 0;
    type({c.line});
    const std::vector<LINE_DATA> got = objects<LINE_DATA>(OT_LINE);
    ASSERT_EQ(got.size(), c.segments.size()) << c.line;
    for (std::size_t i = 0; i < got.size(); ++i) {
      expect_point(got[i].start, c.segments[i].start.x, c.segments[i].start.y, c.segments[i].start.z);
      expect_point(got[i].end, c.segments[i].end.x, c.segments[i].end.y, c.segments[i].end.z);
    }
    expect_point(inp_point_state.last_point, c.last.x, c.last.y, c.last.z);
    EXPECT_EQ(undo_count(), 1) << c.line;
    for (ENT_HEADER* e = scene_objects.first; e; lst_next_in_slot(0, e, &e)) EXPECT_EQ(e->flags2 & 0x2000, 0) << c.line;
    EXPECT_EQ(last_segment_kind, 2);
  }
}

TEST_F(PointCommandsTest, LineRefusesASegmentWithoutLengthAndACancelledLineKeepsTheLastSegment) {
  // The refusal drops the rest of the line; the stage is asked again.
  type({"line 0,0 0,0 9,9", "5,0 done"});
  ASSERT_EQ(objects<LINE_DATA>(OT_LINE).size(), 1u);
  expect_point(objects<LINE_DATA>(OT_LINE)[0].end, 5, 0, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(12547)});
  const LAST_SEGMENT before = last_segment;
  type({"line 7,7 cancel"});
  EXPECT_EQ(objects<LINE_DATA>(OT_LINE).size(), 1u);
  expect_point(last_segment.end, before.end.x, before.end.y, before.end.z);
}

TEST_F(PointCommandsTest, BpointSetsTheBaseTheOriginByModeAndACancelKeepsIt) {
  type({"bpoint 5,5,0"});
  expect_point(inp_point_state.last_point, 5, 5, 0);
  expect_point(inp_point_state.saved_last_point, 5, 5, 0);
  type({"point @1,1,0 done"});
  expect_point(objects<D_POINT>(OT_POINT).at(0), 6, 6, 0);
  type({"bpoint cancel"});
  expect_point(inp_point_state.saved_last_point, 5, 5, 0);
  type({"bpoint origin"});
  expect_point(inp_point_state.last_point, 0, 0, 0);
  expect_point(inp_point_state.saved_last_point, 0, 0, 0);
}

TEST_F(PointCommandsTest, LineStartsEndsAndContinuesOnATypedObject) {
  // The target line from (0, 0) to (100, 0), typed by reference through ln.
  const auto target = [] {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{{0, 0, 0}, {100, 0, 0}};
    lst_append_in_slot(0, &scene_objects, e);
    const std::int32_t ref = obj_ref_number(e);
    EXPECT_TRUE(mac_store_value(mac_lookup_var("ln", 0, 0), MAC_OBJECT, &ref));
    return e;
  };
  struct Case {
    D_POINT last;  // the point a typed object's nearest point is taken to
    std::string line;
    LINE_DATA made;
  };
  const std::vector<Case> cases = {
      // Starting on the object: the point of it nearest to the last point.
      {{30, 20, 0}, "line tangent ln 50,50 done", {{30, 0, 0}, {50, 50, 0}}},
      // Ending on it: nearest to the segment's start.
      {{0, 0, 0}, "line 10,10 tangent ln done", {{10, 10, 0}, {10, 0, 0}}},
      // Continuing from it without a last segment: on from its end nearer the pick.
      {{90, 10, 0}, "line continue ln 5 done", {{100, 0, 0}, {105, 0, 0}}},
  };
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    last_segment_kind = 0;
    ENT_HEADER* t = target();
    inp_point_state.last_point = c.last;
    type({c.line});
    std::vector<LINE_DATA> made;
    for (ENT_HEADER* e = scene_objects.first; e; lst_next_in_slot(0, e, &e))
      if (e != t && e->type == OT_LINE) made.push_back(*ent_data_as<LINE_DATA>(e));
    ASSERT_EQ(made.size(), 1u) << c.line;
    expect_point(made[0].start, c.made.start.x, c.made.start.y, c.made.start.z);
    expect_point(made[0].end, c.made.end.x, c.made.end.y, c.made.end.z);
  }
  // A circle has no end to continue from: said, and the line goes on.
  undo_clear_history();
  scene_state_clear();
  scene_state_init();
  last_segment_kind = 0;
  ENT_HEADER* ring = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(ring) = CIRCLE_DATA{5, {0, 0, 1}, {0, 0, 0}};
  lst_append_in_slot(0, &scene_objects, ring);
  const std::int32_t ref = obj_ref_number(ring);
  ASSERT_TRUE(mac_store_value(mac_lookup_var("ring", 0, 0), MAC_OBJECT, &ref));
  shown();
  type({"line continue ring 0,0 1,0 done"});
  EXPECT_EQ(shown(), std::vector<std::string>{said(13111)});
  EXPECT_EQ(objects<LINE_DATA>(OT_LINE).size(), 1u);
}

}  // namespace
