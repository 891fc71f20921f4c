// Moving walls and corners answered at the prompts: a wall moved parallel
// by typed distances, a wall's end moved along it, a corner and a whole wall
// dragged to typed points, the neighbouring walls following; openings fitted
// into the nearest wall face and removed again.
#include "furniture/room/commands/room_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/app/hooks.h"
#include "core/msg/tmpl_lookup.h"
#include "furniture/room/commands/room_openings.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "macro/request.h"
#include "input/cursor_filter.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/prompts/point_prompt.h"

namespace {

using macro_test::Feed;

class RoomMovesTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    saved_macro_ = macro_seams;
    saved_point_ = point_prompt_seams;
    saved_cursor_ = cursor_display;
    point_prompts_install();  // typed points ("^x,y,z")
    ASSERT_EQ(BuildStandardRoom(&RoomDefaultParams(), &room_), 3);
  }
  void TearDown() override {
    obj_destroy(room_, nullptr);
    macro_seams = saved_macro_;
    point_prompt_seams = saved_point_;
    cursor_display = saved_cursor_;
    MacroSceneTest::TearDown();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, nullptr);
    furn_module_state.furn_room_type = 0;
  }
  D_POINT point(int k) const {
    const ROOM_POINT* p = RoomPoint(room_, k);
    return {p->x, p->y, p->z};
  }
  // The plan point nearest to where it was (its number).
  int point_at(double x, double y) const {
    for (int k = 1; k <= RoomPointCount(room_); ++k)
      if (std::hypot(point(k).x - x, point(k).y - y) < 1e-6) return k;
    return 0;
  }
  ENT_HEADER* room_ = nullptr;
  MACRO_SEAMS saved_macro_{};
  POINT_PROMPT_SEAMS saved_point_{};
  CURSOR_DISPLAY saved_cursor_{};
};

TEST_F(RoomMovesTest, AWallMovesToItsRightByATypedDistanceAndBack) {
  const ROOM_EDGE first = *RoomEdge(room_, 1);
  const D_POINT a = point(first.first), b = point(first.second);
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const D_POINT right{(b.y - a.y) / len, -(b.x - a.x) / len, 0};
  for (const char* typed : {"100", "-100"}) {
    Feed feed{typed};
    ASSERT_EQ(MoveWallParallelAsk(room_, RoomEdge(room_, 1)->wall_no), 3) << typed;
  }
  // After 100 and -100 the wall is back; check the way out on its own.
  EXPECT_NEAR(point(first.first).x, a.x, 1e-9);
  EXPECT_NEAR(point(first.first).y, a.y, 1e-9);
  {
    Feed feed{"100"};
    ASSERT_EQ(MoveWallParallelAsk(room_, RoomEdge(room_, 1)->wall_no), 3);
  }
  EXPECT_NEAR(point(first.first).x - a.x, 100 * right.x, 1e-9);
  EXPECT_NEAR(point(first.first).y - a.y, 100 * right.y, 1e-9);
  EXPECT_NEAR(point(first.second).y - b.y, 100 * right.y, 1e-9);
  // An empty answer leaves the wall.
  Feed feed{""};
  EXPECT_EQ(MoveWallParallelAsk(room_, RoomEdge(room_, 1)->wall_no), 3);
  EXPECT_NEAR(point(first.first).y - a.y, 100 * right.y, 1e-9);
}

TEST_F(RoomMovesTest, AWallEndMovesAlongTheWall) {
  const ROOM_EDGE e = *RoomEdge(room_, 1);
  const D_POINT corner = point(e.first), fixed = point(e.second);
  const double len = std::hypot(fixed.x - corner.x, fixed.y - corner.y);
  Feed feed{"500"};
  ASSERT_EQ(MoveWallEndAsk(room_, e.first, 1), 3);
  EXPECT_NEAR(std::hypot(point(e.first).x - fixed.x, point(e.first).y - fixed.y), len - 500, 1e-9);
  EXPECT_EQ(MoveWallEndAsk(room_, e.first, 3), 0);  // edge 3 does not end there
}

TEST_F(RoomMovesTest, CornersAndWallsDraggedKeepTheirNeighboursJoined) {
  // The rectangle of the defaults: 4000 x 3000 from the origin.
  const int origin = point_at(0, 0);
  ASSERT_NE(origin, 0);
  ENT_HEADER* out = nullptr;
  {
    // Nothing there: told, asked again; a corner then dragged far from every face.
    Feed feed{"^2000,1500,0", "^10,20,0", "^-1000,-1000,0"};
    ASSERT_EQ(DragPlanElement(room_, &out), 3);
  }
  ASSERT_NE(out, nullptr);
  obj_destroy(room_, nullptr);
  room_ = out;
  EXPECT_EQ(point_at(-1000, -1000), origin);
  EXPECT_EQ(RoomEdgeCount(room_), 4);
  // The wall from (-1000, -1000) to (4000, 0) dragged by its middle: both
  // its corners move, the walls at them stretch (their other ends stay).
  const int far_corner = point_at(4000, 3000);
  {
    Feed feed{"^1500,-500,0", "^1500,-200,0"};
    ASSERT_EQ(DragPlanElement(room_, &out), 3);
  }
  obj_destroy(room_, nullptr);
  room_ = out;
  EXPECT_NE(point_at(-1000, -700), 0);
  EXPECT_NE(point_at(4000, 300), 0);
  EXPECT_EQ(point_at(4000, 3000), far_corner);
  // A corner dropped within 300 of a wall face lands on it.
  {
    Feed feed{"^0,3000,0", "^2000,3100,0"};
    ASSERT_EQ(DragPlanElement(room_, &out), 3);
  }
  obj_destroy(room_, nullptr);
  room_ = out;
  bool on_face = false;
  for (int k = 1; k <= RoomPointCount(room_); ++k)
    if (std::fabs(point(k).x - 2000) < 1e-6) on_face = std::fabs(point(k).y - 3100) > 1e-6;
  EXPECT_TRUE(on_face);
  // Cancelled: no copy is left.
  Feed feed{"<esc>"};
  EXPECT_EQ(DragPlanElement(room_, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(RoomMovesTest, OpeningsFitTheNearestFaceAndGoAgain) {
  WALL_OPENING window{};
  WallOpeningInit(&window, RK_WINDOW);
  window.width = 1000;
  // Clicked 300 before the end of the 4000 outer face of the wall along x:
  // pushed back to end at it.
  D_POINT corners[2];
  const int edge = OpeningBoxAt(room_, window, {3700, -100, 0}, corners);
  ASSERT_NE(edge, 0);
  EXPECT_NEAR(std::min(corners[0].x, corners[1].x), 3000, 1e-6);
  ASSERT_EQ(PlaceOpeningAt(room_, &window, {3700, -100, 0}), 3);
  const std::int32_t wall_no = RoomEdge(room_, edge)->wall_no;
  ParamSet record;
  ParamSetFromWall(FindWallByNumber(room_, wall_no), &record, 1);
  ASSERT_EQ(record.opening_count(), 1);
  EXPECT_NEAR(record.opening(0)->position, 3000, 1e-6);
  const std::int32_t number = record.opening(0)->number;
  // Nowhere near a wall: nothing changes.
  EXPECT_EQ(PlaceOpeningAt(room_, &window, {90000, 90000, 0}), 3);
  // Removed by its wall's and its own number; a second time it is not there.
  EXPECT_EQ(RemoveRoomOpening(room_, wall_no, number), 3);
  ParamSetFromWall(FindWallByNumber(room_, wall_no), &record, 1);
  EXPECT_EQ(record.opening_count(), 0);
  EXPECT_EQ(RemoveRoomOpening(room_, wall_no, number), 0);

  // A placed door becomes the door defaults; a window leaves its defaults.
  WallOpeningInit(&furn_opening_defaults[0], RK_WINDOW);
  WallOpeningInit(&furn_opening_defaults[1], RK_DOOR);
  for (int kind : {RK_DOOR, RK_WINDOW}) {
    Feed feed{"^2000,10,0"};
    ENT_HEADER* out = nullptr;
    ASSERT_EQ(CreateOpening(kind, room_, &out), 3) << kind;
    ASSERT_NE(out, nullptr);
    obj_destroy(room_, nullptr);
    room_ = out;
  }
  EXPECT_GT(furn_opening_defaults[1].position, 1000);
  EXPECT_EQ(furn_opening_defaults[0].position, 100);
  for (WALL_OPENING& o : furn_opening_defaults) WallOpeningFree(&o);
  WallOpeningFree(&window);
}

TEST_F(RoomMovesTest, AnEditedOpeningGoesToTheEndOfItsWall) {
  tmpl_language_finder_install();
  ordel_test::HeadlessBoxes boxes;
  WALL_OPENING window{};
  WallOpeningInit(&window, RK_WINDOW);
  ASSERT_EQ(PlaceOpeningAt(room_, &window, {1000, -100, 0}), 3);
  ASSERT_EQ(PlaceOpeningAt(room_, &window, {2500, -100, 0}), 3);
  WallOpeningFree(&window);
  const std::int32_t wall_no = FindWallByNumber(room_, 1) ? 1 : 0;
  ParamSet record;
  ParamSetFromWall(FindWallByNumber(room_, wall_no), &record, 1);
  ASSERT_EQ(record.opening_count(), 2);
  const std::int32_t first = record.opening(0)->number;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 101 500\npress 1\n").empty());
  ASSERT_EQ(EditRoomOpening(room_, wall_no, first), 3);
  ParamSetFromWall(FindWallByNumber(room_, wall_no), &record, 1);
  ASSERT_EQ(record.opening_count(), 2);
  EXPECT_EQ(record.opening(1)->number, first);
  EXPECT_EQ(record.opening(1)->width, 500);
  // Cancelled: the dialog's result, the wall as it was.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 101 700\npress 2\n").empty());
  EXPECT_EQ(EditRoomOpening(room_, wall_no, first), 0);
  ParamSetFromWall(FindWallByNumber(room_, wall_no), &record, 1);
  EXPECT_EQ(record.opening(1)->width, 500);
  plat::tmpl_set_finder(nullptr);
}

// The create prompt's line reader: the cursor previewed at a point first.
D_POINT g_cursor{};
double g_offered = 0;
int previewed_line(const char* prompt, const std::int32_t* a, const std::int32_t* b, const char* c, ReqLineFn f,
                   int n) {
  if (OpeningPreview(g_cursor, 1)) g_offered = inp_req.number_count ? inp_req.numbers[0] : -1;
  return macro_test::fed_line(prompt, a, b, c, f, n);
}

TEST_F(RoomMovesTest, ATypedNumberPlacesAlongTheWallLastPreviewed) {
  tmpl_language_finder_install();
  ordel_test::HeadlessBoxes boxes;
  WallOpeningInit(&furn_opening_defaults[1], RK_DOOR);
  furn_opening_defaults[1].width = 800;
  // The door dialog first (17319: 900 wide), then 1500 typed with the cursor
  // near the middle of the outer face of the wall along x.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 101 900\npress 1\n").empty());
  g_cursor = {2000, -100, 0};
  g_offered = 0;
  Feed feed{"parameter", "1500"};
  macro_seams.read_line = &previewed_line;
  ENT_HEADER* out = nullptr;
  ASSERT_EQ(CreateOpening(RK_DOOR, room_, &out), 3);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(opening_preview.room, nullptr);  // the preview forgets the command's room
  D_POINT scratch[2];
  const int edge = OpeningBoxAt(out, furn_opening_defaults[1], g_cursor, scratch);
  ParamSet record;
  ParamSetFromWall(FindWallByNumber(out, RoomEdge(out, edge)->wall_no), &record, 1);
  ASSERT_EQ(record.opening_count(), 1);
  EXPECT_NEAR(record.opening(0)->position, 1500, 1e-6);
  EXPECT_EQ(record.opening(0)->width, 900);
  // The face's end to the box's far side was offered as the default number.
  EXPECT_GT(g_offered, 0);
  // The door went into the defaults with the dialog's width.
  EXPECT_EQ(furn_opening_defaults[1].width, 900);
  obj_destroy(out, nullptr);
  // A number typed before any wall was previewed changes nothing.
  g_cursor = {90000, 90000, 0};
  Feed none{"1500"};
  macro_seams.read_line = &previewed_line;
  ASSERT_EQ(CreateOpening(RK_DOOR, room_, &out), 3);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(RoomEdgeCount(out), RoomEdgeCount(room_));
  ParamSetFromWall(FindWallByNumber(out, RoomEdge(out, edge)->wall_no), &record, 1);
  EXPECT_EQ(record.opening_count(), 0);
  obj_destroy(out, nullptr);
  for (WALL_OPENING& o : furn_opening_defaults) WallOpeningFree(&o);
  plat::tmpl_set_finder(nullptr);
}

TEST_F(RoomMovesTest, ABayDeeperThanTheWallIsPreviewedThinner) {
  ParamSet record;
  ParamSetFromWall(FindWallByNumber(room_, 1), &record, 0);
  const struct {
    int kind;
    double depth, expected;
  } cases[] = {
      {RK_BAY, record.Thickness + 500, record.Thickness - 20},
      {RK_BAY, 50, 50},
      {RK_WINDOW, 500, record.Thickness},
      {RK_LUG, 300, -300},  // a lug stands out of the face, unlimited
  };
  for (const auto& c : cases) {
    WALL_OPENING item{};
    WallOpeningInit(&item, c.kind);
    item.kind = c.kind;
    item.depth = c.depth;
    D_POINT corners[2];
    ASSERT_NE(OpeningBoxAt(room_, item, {2000, -100, 0}, corners), 0) << c.kind;
    EXPECT_NEAR(std::fabs(corners[1].y - corners[0].y), std::fabs(c.expected), 1e-6) << c.kind << " " << c.depth;
    WallOpeningFree(&item);
  }
}

// The move prompts' line reader: the cursor previewed at the first prompt.
D_POINT g_move_cursor{};
D_POINT g_move_previewed{};
double g_move_offered = 0;
bool g_move_done = false;
int move_previewed_line(const char* prompt, const std::int32_t* a, const std::int32_t* b, const char* c, ReqLineFn f,
                        int n) {
  if (!g_move_done) {
    g_move_previewed = RoomMovePreview(g_move_cursor, 1, &g_move_offered);
    g_move_done = true;
  }
  return macro_test::fed_line(prompt, a, b, c, f, n);
}

TEST_F(RoomMovesTest, ThePreviewsOfferTheShiftAndTheDistance) {
  const ROOM_EDGE e = *RoomEdge(room_, 1);
  const D_POINT a = point(e.first), b = point(e.second);
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const D_POINT right{(b.y - a.y) / len, -(b.x - a.x) / len, 0};
  const D_POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
  const D_POINT along{(b.x - a.x) / len, (b.y - a.y) / len, 0};
  const struct {
    int which;  // 0 parallel, 1 the end along the wall
    D_POINT cursor, expected;
    double offered;
  } cases[] = {
      {0, {mid.x + 500.4 * right.x + 50 * along.x, mid.y + 500.4 * right.y + 50 * along.y, 0},
       {mid.x + 500.4 * right.x, mid.y + 500.4 * right.y, 0}, 500},
      {1, {a.x + 700 * along.x + 80 * right.x, a.y + 700 * along.y + 80 * right.y, 0},
       {a.x + 700 * along.x, a.y + 700 * along.y, 0}, 700},
  };
  for (const auto& c : cases) {
    Feed feed{"<esc>"};
    macro_seams.read_line = &move_previewed_line;
    g_move_cursor = c.cursor;
    g_move_done = false;
    if (c.which == 0) MoveWallParallelAsk(room_, e.wall_no);
    else MoveWallEndAsk(room_, e.first, 1);
    EXPECT_NEAR(g_move_previewed.x, c.expected.x, 1e-6) << c.which;
    EXPECT_NEAR(g_move_previewed.y, c.expected.y, 1e-6) << c.which;
    EXPECT_EQ(g_move_offered, c.offered) << c.which;
  }
  // The corner prompt marks the corner near the cursor; no move runs: the cursor.
  double offered = 1;
  const D_POINT p = RoomMovePreview({1, 2, 0}, 0, &offered);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(offered, 0);
  // The room is as it was: the previews move nothing.
  EXPECT_NEAR(point(e.first).x, a.x, 1e-9);
  EXPECT_NEAR(point(e.second).y, b.y, 1e-9);
}

}  // namespace
