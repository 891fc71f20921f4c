// Wall chains typed at the prompts: axis modes alternating, refused offsets,
// ending without a segment, snapping switched off.
#include "furniture/room/commands/wall_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "frame/commands/cmdreg.h"
#include "frame/registration/ui_register.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/room/commands/room_moves.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_record.h"
#include "input/cursor_filter.h"
#include "macro/tests/macro_scene_env.h"
#include "ui/prompts/point_prompt.h"

namespace {

class WallChainTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ui_registration_open = 1;
    furn_register_tables();
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_keyword_index());
    saved_macro_ = macro_seams;
    saved_point_ = point_prompt_seams;
    saved_cursor_ = cursor_display;
    point_prompts_install();
  }
  void TearDown() override {
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    room_axis_snapping = 1;
    room_capture_distance = 300;
    macro_seams = saved_macro_;
    point_prompt_seams = saved_point_;
    cursor_display = saved_cursor_;
    MacroSceneTest::TearDown();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, nullptr);
    furn_module_state.furn_room_type = 0;
  }
  // The chain answered with the lines; its result, the room in *out (kept).
  int chain(ENT_HEADER* room, std::vector<std::string> lines, ENT_HEADER** out) {
    macro_test::g_feed = lines;
    macro_test::g_prompts.clear();
    auto saved = macro_seams.read_line;
    macro_seams.read_line = &macro_test::fed_line;
    const int r = WallChainCreate(room, out);
    macro_seams.read_line = saved;
    macro_test::g_feed.clear();
    if (*out) made_.push_back(*out);
    return r;
  }
  // The walls as "x1,y1-x2,y2" in edge order.
  static std::string walls(ENT_HEADER* room) {
    std::string all;
    for (int i = 1; i <= RoomEdgeCount(room); ++i) {
      const ROOM_POINT* a = RoomPoint(room, RoomEdge(room, i)->first);
      const ROOM_POINT* b = RoomPoint(room, RoomEdge(room, i)->second);
      char one[96];
      std::snprintf(one, sizeof one, "%s%g,%g-%g,%g", i > 1 ? " " : "", a->x, a->y, b->x, b->y);
      all += one;
    }
    return all;
  }
  std::vector<ENT_HEADER*> made_;
  MACRO_SEAMS saved_macro_{};
  POINT_PROMPT_SEAMS saved_point_{};
  CURSOR_DISPLAY saved_cursor_{};
};

TEST_F(WallChainTest, TypedPointsOffsetsAndModesMakeTheWalls) {
  const struct {
    std::vector<std::string> lines;
    const char* walls;
  } cases[] = {
      // The X mode alternates with Y after each wall: an L of two offsets.
      {{"^0,0,0", "byX", "3000", "2000", ""}, "0,0-3000,0 3000,0-3000,2000"},
      // 0 is no offset (message 12537): asked again.
      {{"^0,0,0", "byX", "0", "1000", ""}, "0,0-1000,0"},
      // A point on the current one adds nothing.
      {{"^0,0,0", "^0,0,0", "^0,800,0", ""}, "0,0-0,800"},
  };
  for (const auto& c : cases) {
    ENT_HEADER* room = nullptr;
    ASSERT_EQ(chain(nullptr, c.lines, &room), 3) << c.walls;
    ASSERT_NE(room, nullptr) << c.walls;
    EXPECT_EQ(walls(room), c.walls);
  }
  // Ended with no segment and no room (an empty answer takes the last point
  // as the first, the next ends the chain): nothing is made.
  ENT_HEADER* none = nullptr;
  EXPECT_EQ(chain(nullptr, {"", ""}, &none), 3);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(chain(nullptr, {"^0,0,0", "<esc>"}, &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(WallChainTest, SnappingToCornersCanBeSwitchedOff) {
  ENT_HEADER* room = nullptr;
  ASSERT_EQ(BuildStandardRoom(&RoomDefaultParams(), &room), 3);
  made_.push_back(room);
  ENT_HEADER* out = nullptr;
  // Near the x of the corners at 4000: on, it moves there; off, it stays.
  ASSERT_EQ(chain(room, {"^10000,10000,0", "^4100,10000,0", "OffGravitation", "^4100,8000,0", ""}, &out), 3);
  const std::string all = walls(out);
  EXPECT_NE(all.find("10000,10000-4000,10000"), std::string::npos) << all;
  EXPECT_NE(all.find("4000,10000-4100,8000"), std::string::npos) << all;
  EXPECT_EQ(RoomEdgeCount(out), RoomEdgeCount(room) + 2);
  EXPECT_EQ(room_axis_snapping, 0);
  // Ended at once with a room: an unchanged copy.
  ENT_HEADER* copy = nullptr;
  EXPECT_EQ(chain(room, {"", ""}, &copy), 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(walls(copy), walls(room));
}

// The prompts' line reader: after skipping the first answers, the cursor
// previewed once before the next answer.
D_POINT g_chain_cursor{};
D_POINT g_chain_previewed{};
int g_chain_skip = 0;
int g_chain_marker = -2;
double g_chain_offered = 0;
int chain_previewed_line(const char* prompt, const std::int32_t* a, const std::int32_t* b, const char* c,
                         ReqLineFn f, int n) {
  if (g_chain_skip-- == 0) {
    g_chain_previewed = WallChainPreview(g_chain_cursor, 1, &g_chain_marker);
    g_chain_offered = inp_req.number_count ? inp_req.numbers[0] : 0;
  }
  return macro_test::fed_line(prompt, a, b, c, f, n);
}

TEST_F(WallChainTest, ThePreviewConstrainsSnapsAndOffersTheOffset) {
  ENT_HEADER* room = nullptr;
  ASSERT_EQ(BuildStandardRoom(&RoomDefaultParams(), &room), 3);
  made_.push_back(room);
  const struct {
    std::vector<std::string> before;  // answered before the previewed prompt
    D_POINT cursor;
    double x, y;
    int marker;
    double offered;
  } cases[] = {
      // Free: near the corners' x only, one axis.
      {{"^10000,10000,0"}, {4100, 9000, 0}, 4000, 9000, 1, 0},
      // Near a wall face: on the face.
      {{"^10000,10000,0"}, {2000, 2900, 0}, 2000, 3000, 3, 0},
      // On the X axis of the current point: the cursor's x, the offset offered.
      {{"^10000,10000,0", "byX"}, {7000, 12000, 0}, 7000, 10000, 0, -3000},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = c.before;
    lines.push_back("<esc>");
    macro_test::g_feed = lines;
    g_chain_cursor = c.cursor;
    g_chain_skip = static_cast<int>(c.before.size());
    g_chain_marker = -2;
    macro_seams.read_line = &chain_previewed_line;
    ENT_HEADER* out = nullptr;
    EXPECT_EQ(WallChainCreate(room, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_chain_marker, c.marker) << c.cursor.x;
    EXPECT_NEAR(g_chain_previewed.x, c.x, 1e-6) << c.cursor.x;
    EXPECT_NEAR(g_chain_previewed.y, c.y, 1e-6) << c.cursor.x;
    EXPECT_EQ(g_chain_offered, c.offered) << c.cursor.x;
  }
  macro_seams.read_line = saved_macro_.read_line;
  // Outside the command the cursor stays as it is.
  int marker = 0;
  const D_POINT p = WallChainPreview({1, 2, 0}, 0, &marker);
  EXPECT_EQ(marker, -1);
  EXPECT_EQ(p.x, 1);
}

TEST_F(WallChainTest, AChainPastTwoHundredWallsIsBuilt) {
  // A staircase of 250 walls into a new room: the plan grows past 200 edges.
  std::vector<std::string> lines = {"^0,0,0", "byX"};
  lines.insert(lines.end(), 250, "1000");
  lines.push_back("");
  ENT_HEADER* room = nullptr;
  ASSERT_EQ(chain(nullptr, lines, &room), 3);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(RoomEdgeCount(room), 250);
  EXPECT_EQ(RoomPointCount(room), 251);
  const ROOM_POINT* last = RoomPoint(room, RoomEdge(room, 250)->second);
  EXPECT_EQ(last->x, 125000);
  EXPECT_EQ(last->y, 125000);
}

}  // namespace
