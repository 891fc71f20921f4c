// point, line and bpoint typed at the command prompt over a real scene: the
// objects they make, their undo step, the last point they leave.
#include "commands/construct/point_commands.h"

#include <algorithm>
#include <vector>

#include "commands/service.h"
#include "commands/views/views_setup.h"
#include "input/point_state.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "macro/tests/macro_scene_env.h"
#include "geom/kernel/viewdef.h"
#include "geom/kernel/vp2.h"
#include "input/click/click_latch.h"
#include "render/displist/dl_format.h"
#include "render/views/view_coords.h"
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
    line_build_state.last_segment_kind = 0;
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
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; lst_next_in_slot(0, e, &e))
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
      // A new chain or a step back asks for a point again, not an object.
      {"line 0,0 10,0 tangent start 20,0 30,0 done", {{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {30, 0, 0}}}, {30, 0, 0}},
      {"line 0,0 10,0 10,10 tangent undo 20,0 done",
       {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}},
       {20, 0, 0}},
      // An object asked for and then a keyword: the stage's input is no pick.
      {"line 0,0 100,0 100,50 tangent close done",
       {{{0, 0, 0}, {100, 0, 0}}, {{100, 0, 0}, {100, 50, 0}}, {{100, 50, 0}, {0, 0, 0}}},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    line_build_state.last_segment_kind = 0;
    type({c.line});
    const std::vector<LINE_DATA> got = objects<LINE_DATA>(OT_LINE);
    ASSERT_EQ(got.size(), c.segments.size()) << c.line;
    for (std::size_t i = 0; i < got.size(); ++i) {
      expect_point(got[i].start, c.segments[i].start.x, c.segments[i].start.y, c.segments[i].start.z);
      expect_point(got[i].end, c.segments[i].end.x, c.segments[i].end.y, c.segments[i].end.z);
    }
    expect_point(inp_point_state.last_point, c.last.x, c.last.y, c.last.z);
    EXPECT_EQ(undo_count(), 1) << c.line;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; lst_next_in_slot(0, e, &e)) EXPECT_EQ(e->flags2 & 0x2000, 0) << c.line;
    EXPECT_EQ(line_build_state.last_segment_kind, 2);
    EXPECT_EQ(shown(), std::vector<std::string>{}) << c.line;
  }
}

TEST_F(PointCommandsTest, LineRefusesASegmentWithoutLengthAndACancelledLineKeepsTheLastSegment) {
  // The refusal drops the rest of the line; the stage is asked again.
  type({"line 0,0 0,0 9,9", "5,0 done"});
  ASSERT_EQ(objects<LINE_DATA>(OT_LINE).size(), 1u);
  expect_point(objects<LINE_DATA>(OT_LINE)[0].end, 5, 0, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(12547)});
  const LAST_SEGMENT before = line_build_state.last_segment;
  type({"line 7,7 cancel"});
  EXPECT_EQ(objects<LINE_DATA>(OT_LINE).size(), 1u);
  expect_point(line_build_state.last_segment.end, before.end.x, before.end.y, before.end.z);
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
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    const std::int32_t ref = mac_ref_number(e);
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
    line_build_state.last_segment_kind = 0;
    ENT_HEADER* t = target();
    inp_point_state.last_point = c.last;
    type({c.line});
    std::vector<LINE_DATA> made;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; lst_next_in_slot(0, e, &e))
      if (e != t && e->type == OT_LINE) made.push_back(*ent_data_as<LINE_DATA>(e));
    ASSERT_EQ(made.size(), 1u) << c.line;
    expect_point(made[0].start, c.made.start.x, c.made.start.y, c.made.start.z);
    expect_point(made[0].end, c.made.end.x, c.made.end.y, c.made.end.z);
  }
  // A circle has no end to continue from: said, and the line goes on.
  undo_clear_history();
  scene_state_clear();
  scene_state_init();
  line_build_state.last_segment_kind = 0;
  ENT_HEADER* ring = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(ring) = CIRCLE_DATA{5, {0, 0, 1}, {0, 0, 0}};
  lst_append_in_slot(0, &scene_state.scene_objects, ring);
  const std::int32_t ref = mac_ref_number(ring);
  ASSERT_TRUE(mac_store_value(mac_lookup_var("ring", 0, 0), MAC_OBJECT, &ref));
  shown();
  // The refusal drops the rest of the line; the first point is asked again.
  type({"line continue ring 7,7", "0,0 1,0 done"});
  EXPECT_EQ(shown(), std::vector<std::string>{said(13111)});
  EXPECT_EQ(objects<LINE_DATA>(OT_LINE).size(), 1u);
}

// The reader that clicks at g_click where the fed lines say "<click>".
std::int16_t g_click[2] = {0, 0};
int clicking_reader(const char* prompt, const std::int32_t* o, const std::int32_t* i, const char* d, ReqLineFn f,
                    int m) {
  if (!macro_test::g_feed.empty() && macro_test::g_feed.front() == "<click>") {
    macro_test::g_feed.erase(macro_test::g_feed.begin());
    inp_click_set(g_click[0], g_click[1], 0);
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    return 3;
  }
  return macro_test::fed_line(prompt, o, i, d, f, m);
}

TEST_F(PointCommandsTest, LineTangentStartsAtTheClickedLinesNearestPoint) {
  // View 1 a plan of (0, 0)-(400, 300) over the screen's 400 x 300 pixels,
  // the target line from (0, 50) to (100, 50) drawn in its list.
  VIEW_REC& v = views_state.view_array[0];
  ASSERT_EQ(view_init_plan(&v.proj, 0, 0, 399, 299), 1);
  int bits = 0;
  ASSERT_EQ(view_set_window(&v.proj, &bits, 0, 0, 400, 300), 1);
  v.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  const std::int16_t rect[4] = {0, 0, 399, 299};
  std::copy(rect, rect + 4, views_state.view_screen_rects[0]);
  view_set_current(0);
  ENT_HEADER* target = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(target) = LINE_DATA{{0, 50, 0}, {100, 50, 0}};
  lst_append_in_slot(0, &scene_state.scene_objects, target);
  bstream_free(&v.display_list);
  std::uint8_t p[16];
  dl_encode_object({target, OT_LINE, 7, 0, 0}, p);
  ASSERT_TRUE(dl_put_record(&v.display_list, DL_OBJECT, p));
  const D_POINT a = ent_data_as<LINE_DATA>(target)->start, b = ent_data_as<LINE_DATA>(target)->end;
  D_POINT va, vb;
  view_world_to_view(&a, &va);
  view_world_to_view(&b, &vb);
  const float seg[4] = {float(va.x), float(va.y), float(vb.x), float(vb.y)};
  dl_encode_segment(seg, p);
  ASSERT_TRUE(dl_put_record(&v.display_list, DL_SEGMENT, p));
  ASSERT_TRUE(dl_put_record(&v.display_list, DL_END, nullptr));
  // The click two units above (30, 50).
  const D_POINT at_world{30, 52, 0};
  D_POINT at;
  view_world_to_view(&at_world, &at);
  vp2_world_to_device(&v.proj.window, at.x, at.y, &g_click[0], &g_click[1]);

  auto saved = macro_seams.read_line;
  macro_seams.read_line = &clicking_reader;
  macro_test::g_feed = {"line tangent", "<click>", "50,100 done"};
  mac_cmd_loop();
  macro_seams.read_line = saved;
  macro_test::g_feed.clear();
  inp_click_clear();
  std::vector<LINE_DATA> made;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; lst_next_in_slot(0, e, &e))
    if (e != target && e->type == OT_LINE) made.push_back(*ent_data_as<LINE_DATA>(e));
  ASSERT_EQ(made.size(), 1u);
  // The nearest point to the click, within the pixel the click was rounded to.
  EXPECT_NEAR(made[0].start.x, 30, 1.5);
  EXPECT_NEAR(made[0].start.y, 50, 1e-9);
  expect_point(made[0].end, 50, 100, 0);
}

}  // namespace
