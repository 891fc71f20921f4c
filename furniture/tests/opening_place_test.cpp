// Moving an opening along the walls of a room, answered at the placement
// prompt: where a dropped opening lands on a wall face, the kept height, the
// typed distances and the copy mode.
#include "furniture/panels/opening_place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/tmpl_lookup.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/registration/ui_register.h"
#include "furniture/dialogs/small_dialogs.h"
#include "furniture/elements/seams.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/room/commands/room_commands.h"
#include "furniture/room/commands/room_openings.h"
#include "furniture/room/commands/room_parts.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_record.h"
#include "input/cursor_filter.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/ui_headless.h"
#include "scene/undo/undo.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/prompts/point_prompt.h"

namespace {

using macro_test::Feed;

// What the distance dialog was shown and answers.
int g_dialogs = 0;
double g_shown[4];
double g_typed[4];

class OpeningPlaceTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ui_registration_open = 1;
    furn_register_tables();
    vocab_register_core();  // done, copy, nocopy
    ASSERT_TRUE(cmdreg_build_command_index());
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_keyword_index());
    ASSERT_STREQ(keyword_find(17103)->keyword, "copy");
    saved_macro_ = macro_seams;
    saved_point_ = point_prompt_seams;
    saved_cursor_ = cursor_display;
    point_prompts_install();  // typed points ("^x,y,z")
    furn_defaults = new FURN_DEFAULTS;
    RoomParamsInit(&furn_defaults->room, 0);
    opening_place.copy = opening_place.keep_height = 0;
    g_dialogs = 0;
    furn_elem_seams.opening_place.distance_dialog = [](double d[4], void (*preview)(const double[4])) {
      ++g_dialogs;
      std::copy(d, d + 4, g_shown);
      preview(g_typed);  // draws the shifted opening and leaves the placement as it was
      std::copy(g_typed, g_typed + 4, d);
      return 1;
    };
  }
  void TearDown() override {
    furn_elem_seams.opening_place = {};
    for (ENT_HEADER* e : rooms_) obj_destroy(e, nullptr);
    FreeFurnitureDefaults();
    macro_seams = saved_macro_;
    point_prompt_seams = saved_point_;
    cursor_display = saved_cursor_;
    MacroSceneTest::TearDown();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, nullptr);
    furn_module_state.furn_room_type = 0;
  }
  // One wall from (0, 0) to (2500, 0), 200 thick on its left, 2700 high,
  // with an opening of the kind 800 wide and 1200 high at the position, 900
  // above the floor. With square, walls on to (2500, 2000) and (0, 2000)
  // and back close the room.
  ENT_HEADER* room_with(int kind, double position, bool square = false) {
    ENT_HEADER* room = RoomNew();
    rooms_.push_back(room);
    ParamSet record;
    record.Thickness = 200;
    record.SidePlace = 0;
    record.HWall = 2700;
    const D_POINT corners[4] = {{0, 0, 0}, {2500, 0, 0}, {2500, 2000, 0}, {0, 2000, 0}};
    for (int i = 0; i < (square ? 4 : 1); ++i)
      EXPECT_EQ(AddWallToRoom(room, &record, &corners[i], nullptr, &corners[(i + 1) % 4]), 1);
    add_opening(room, kind, position);
    return room;
  }
  // One more opening like those of room_with in its first wall.
  void add_opening(ENT_HEADER* room, int kind, double position) {
    ENT_HEADER* wall = the_wall(room);
    ParamSet walls;
    ParamSetFromWallWithLooks(wall, &walls);
    WALL_OPENING o{};
    WallOpeningInit(&o, kind);
    o.position = position, o.width = 800, o.height = 1200, o.elevation = 900, o.depth = 200;
    o.number = RoomContourOf(room)->next_opening++;
    RefitOpening(&walls, &o);
    walls.add_opening(o);
    WallOpeningFree(&o);
    EXPECT_EQ(RebuildRoomWall(room, wall, &walls, 1), 3);
  }
  static ENT_HEADER* the_wall(ENT_HEADER* room, int edge = 1) {
    return FindWallByNumber(room, RoomEdge(room, edge)->wall_no);
  }
  static ENT_HEADER* first_opening(ENT_HEADER* room) {
    ParamSet record;
    ParamSetFromWall(the_wall(room), &record, 1);
    ENT_HEADER* opening = nullptr;
    EXPECT_EQ(FindWallOpening(the_wall(room), record.opening(0)->number, &opening), 1);
    return opening;
  }
  // The placement of the room's first opening into a copy, answered with
  // the lines: the result, the copy kept in *copy (destroyed with the test).
  int place(ENT_HEADER* room, std::initializer_list<std::string> lines, ENT_HEADER** copy) {
    *copy = RoomCopy(room);
    rooms_.push_back(*copy);
    Feed feed(lines);
    return OpeningPlaceRun(*copy, first_opening(room), RoomPartKind(first_opening(room)));
  }
  // The openings of the copy's wall as (number, position, elevation, offset).
  static std::vector<std::array<double, 4>> openings(ENT_HEADER* room, int edge = 1) {
    ParamSet record;
    ParamSetFromWall(the_wall(room, edge), &record, 1);
    std::vector<std::array<double, 4>> out;
    for (int i = 0; i < record.opening_count(); ++i) {
      const WALL_OPENING* o = record.opening(i);
      out.push_back({double(o->number), o->position, o->elevation, o->offset});
    }
    return out;
  }
  std::vector<ENT_HEADER*> rooms_;
  MACRO_SEAMS saved_macro_{};
  POINT_PROMPT_SEAMS saved_point_{};
  CURSOR_DISPLAY saved_cursor_{};
};

TEST_F(OpeningPlaceTest, ADroppedOpeningLandsOnTheNearestFaceInsideItsEnds) {
  struct Case {
    const char* point;
    int result;
    double position;  // the opening's start along the wall; its middle is 400 on
  } cases[] = {
      {"^1000,-50,0", 3, 600},   // by the face the wall is drawn along
      {"^1000,260,0", 3, 600},   // by the other face: the same place in the wall
      {"^2200,-50,0", 3, 1700},  // 300 from the face's end: its middle 400 from it
      {"^100,-50,0", 3, 0},
      {"^2700,-50,0", 0, 0},     // past the wall: no face under it
  };
  for (const Case& c : cases) {
    ENT_HEADER* copy = nullptr;
    ASSERT_EQ(place(room_with(RK_WINDOW, 100), {c.point}, &copy), c.result) << c.point;
    if (c.result != 3) continue;
    const auto got = openings(copy);
    ASSERT_EQ(got.size(), 1u) << c.point;
    EXPECT_EQ(got[0][0], 1) << c.point;  // moved: its number stays
    EXPECT_NEAR(got[0][1], c.position, 1e-6) << c.point;
    EXPECT_NEAR(got[0][3], 0, 1e-6) << c.point;  // through the whole wall
  }
}

TEST_F(OpeningPlaceTest, AnOpeningDroppedByAnotherWallMovesIntoIt) {
  // By the inner face of the wall from (2500, 0) to (2500, 2000): mitred at
  // both corners it runs from 200 to 1800 along that wall.
  struct Case {
    const char* point;
    double position;
  } cases[] = {{"^2350,1000,0", 600}, {"^2350,1700,0", 1000}, {"^2350,100,0", 200}};
  for (const Case& c : cases) {
    ENT_HEADER* copy = nullptr;
    ASSERT_EQ(place(room_with(RK_WINDOW, 100, true), {c.point}, &copy), 3) << c.point;
    EXPECT_TRUE(openings(copy, 1).empty()) << c.point;
    const auto got = openings(copy, 2);
    ASSERT_EQ(got.size(), 1u) << c.point;
    EXPECT_EQ(got[0][0], 1) << c.point;
    EXPECT_NEAR(got[0][1], c.position, 1e-6) << c.point;
    EXPECT_NEAR(got[0][3], 0, 1e-6) << c.point;
  }
}

TEST_F(OpeningPlaceTest, DistancesEndAtTheNearestElement) {
  // Windows at 100 and 1300: the second's left distance is the gap, its right
  // one runs along the inner face to the wall's end, in the closed room to
  // where the inner faces meet (2300).
  for (bool square : {false, true}) {
    ENT_HEADER* room = room_with(RK_WINDOW, 100, square);
    add_opening(room, RK_WINDOW, 1300);
    ENT_HEADER* copy = RoomCopy(room);
    rooms_.push_back(copy);
    ParamSet record;
    ParamSetFromWall(the_wall(room), &record, 1);
    ENT_HEADER* second = nullptr;
    ASSERT_EQ(FindWallOpening(the_wall(room), record.opening(1)->number, &second), 1);
    ASSERT_EQ(OpeningPlaceBegin(copy, second, RK_WINDOW), 1);
    ASSERT_EQ(OpeningMeasureDistances(0), 1);
    const double want[4] = {400, 900, square ? 200.0 : 400.0, 600};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(opening_place.distances[k], want[k], 1e-6) << square << " " << k;
    OpeningPlaceEnd();
  }
}

TEST_F(OpeningPlaceTest, KeepingTheHeightIgnoresTheCursorsHeight) {
  ENT_HEADER* copy = nullptr;
  ASSERT_EQ(place(room_with(RK_WINDOW, 100), {"^1000,-50,500"}, &copy), 3);
  EXPECT_NEAR(openings(copy)[0][2], 500, 1e-6);
  ASSERT_EQ(place(room_with(RK_WINDOW, 100), {"fixlev", "^1000,-50,500"}, &copy), 3);
  EXPECT_NEAR(openings(copy)[0][2], 900, 1e-6);
  EXPECT_EQ(opening_place.keep_height, 1);  // kept for the next placement
  ASSERT_EQ(place(room_with(RK_WINDOW, 100), {"nofixlev", "^1000,-50,500"}, &copy), 3);
  EXPECT_NEAR(openings(copy)[0][2], 500, 1e-6);
}

TEST_F(OpeningPlaceTest, TypedDistancesMoveTheOpeningFromWhereItStands) {
  // Left 600 to the wall's end, 900 down to the floor, 1100 right, 600 up.
  g_typed[0] = 350, g_typed[1] = g_typed[2] = g_typed[3] = -1;
  ENT_HEADER* copy = nullptr;
  ASSERT_EQ(place(room_with(RK_WINDOW, 600), {"exactly"}, &copy), 3);
  ASSERT_EQ(g_dialogs, 1);
  const double shown[4] = {600, 900, 1100, 600};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(g_shown[k], shown[k], 1e-6) << k;
  const auto got = openings(copy);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0][1], 350, 1e-6);
  EXPECT_NEAR(got[0][2], 900, 1e-6);
  // Only the distance above typed: the top goes 100 below the wall's top.
  g_typed[0] = g_typed[1] = g_typed[2] = -1, g_typed[3] = 100;
  ASSERT_EQ(place(room_with(RK_WINDOW, 600), {"exactly"}, &copy), 3);
  EXPECT_NEAR(openings(copy)[0][1], 600, 1e-6);
  EXPECT_NEAR(openings(copy)[0][2], 2700 - 1200 - 100, 1e-6);
}

// The option's dialog is the exact values dialog: right and left one pair,
// above and below the other; the left typed as 350 moves the opening there.
TEST_F(OpeningPlaceTest, TheDistanceDialogIsTheExactValuesDialog) {
  const DLG_ENTRY_SEAMS kept = dlg_entry_seams;
  tmpl_language_finder_install();
  furn_elem_seams.opening_place = {};
  small_dialogs_install();
  ordel_test::HeadlessBoxes boxes;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nfocus 102\nset 102 350\npress 1\n").empty());
  ENT_HEADER* copy = nullptr;
  ASSERT_EQ(place(room_with(RK_WINDOW, 600), {"exactly"}, &copy), 3);
  const auto got = openings(copy);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0][1], 350, 1e-6);
  EXPECT_NEAR(got[0][2], 900, 1e-6);
  plat::tmpl_set_finder(nullptr);
  dlg_entry_seams = kept;
}

TEST_F(OpeningPlaceTest, NoDistanceKnownOpensNoDialog) {
  ENT_HEADER* room = room_with(RK_WINDOW, 600);
  ENT_HEADER* copy = RoomCopy(room);
  rooms_.push_back(copy);
  ASSERT_EQ(OpeningPlaceBegin(copy, first_opening(room), RK_WINDOW), 1);
  EXPECT_EQ(OpeningDragStep({1000, -50, 0}, 1), 1);  // drawn where no view is: nothing shows
  // Far from every element of the room every ray misses.
  MAT4 far;
  mat4_identity(&far);
  const D_POINT away{1e8, 1e8, 1e8};
  mat4_translate(&far, &away);
  opening_place.current = far;
  {
    Feed feed{"exactly", "<esc>"};
    EXPECT_EQ(OpeningPlaceLoop(), 2);
  }
  for (double d : opening_place.distances) EXPECT_EQ(d, -1);
  EXPECT_EQ(g_dialogs, 0);
  // Without the dialog the option says so and the prompt goes on.
  opening_place.current = opening_place.start;
  furn_elem_seams.opening_place.distance_dialog = nullptr;
  {
    Feed feed{"exactly", "<esc>"};
    EXPECT_EQ(OpeningPlaceLoop(), 2);
  }
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), txt_res_field(5367, 0));
  OpeningPlaceEnd();
}

TEST_F(OpeningPlaceTest, TheShiftFollowsTheTypedSide) {
  const double current[4] = {600, 900, 1100, 600};
  struct Case {
    double typed[4];
    double x, z;
  } cases[] = {
      {{350, -1, -1, -1}, -250, 0},   // left nearer
      {{-1, -1, 500, -1}, 600, 0},    // right nearer: along the wall the other way
      {{350, -1, 500, -1}, -250, 0},  // left wins over right
      {{0, -1, -1, -1}, -600, 0},     // 0 is typed
      {{-1, 1000, -1, 100}, 0, 100},  // below wins over above
      {{-1, -1, -1, 100}, 0, 500},
      {{-0.05, -1, -1, -1}, -600.05, 0},  // down to -0.1 counts as typed
      {{-1, -1, -1, -1}, 0, 0},
  };
  for (const Case& c : cases) {
    double x = 1, z = 1;
    OpeningShiftFromTyped(current, c.typed, &x, &z);
    EXPECT_NEAR(x, c.x, 1e-9) << c.typed[0] << " " << c.typed[2];
    EXPECT_NEAR(z, c.z, 1e-9) << c.typed[1] << " " << c.typed[3];
  }
}

TEST_F(OpeningPlaceTest, ACopyLeavesThePickedOpeningAndTakesTheNextNumber) {
  ENT_HEADER* room = room_with(RK_DOOR, 100);
  const std::int32_t next = RoomContourOf(room)->next_opening;
  ENT_HEADER* copy = nullptr;
  ASSERT_EQ(place(room, {"copy", "^1500,-50,0"}, &copy), 3);
  auto got = openings(copy);
  ASSERT_EQ(got.size(), 2u);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got[0][0], 1);
  EXPECT_NEAR(got[0][1], 100, 1e-6);
  EXPECT_EQ(got[1][0], next);
  EXPECT_NEAR(got[1][1], 1100, 1e-6);
  EXPECT_EQ(RoomContourOf(copy)->next_opening, next + 1);
  EXPECT_EQ(RoomContourOf(room)->next_opening, next);  // the room itself is untouched
  // Cancelled after the pick: the copy stands as the room was.
  ASSERT_EQ(place(room, {"<esc>"}, &copy), 3);
  EXPECT_EQ(openings(copy).size(), 1u);
}

TEST_F(OpeningPlaceTest, TheRoomsMoveOptionAsksForTheOpening) {
  ENT_HEADER* room = room_with(RK_WINDOW, 100);
  rooms_.pop_back();
  obj_add_to_scene(room);
  opening_place_install();
  {
    Feed feed{"window", "<esc>"};
    EXPECT_EQ(ObMoveCommand(), 0);
    ASSERT_FALSE(macro_test::g_prompts.empty());
    EXPECT_EQ(macro_test::g_prompts.back(), std::string(txt_res_field(28716, 1)) + ":");
  }
  opening_place_uninstall();
  ClearCurrentRoom();
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(OpeningPlaceTest, TheHintNamesTheOpeningKind) {
  for (int kind : {RK_WINDOW, RK_DOOR, RK_BAY, RK_LUG}) {
    ENT_HEADER* opening = first_opening(room_with(kind, 100));
    char text[300];
    OpeningHintText(opening, text, sizeof text);
    const int field = kind == RK_WINDOW ? 1 : kind == RK_DOOR ? 2 : kind == RK_BAY ? 3 : 4;
    EXPECT_EQ(std::string(text), std::string(txt_res_field(29104, field)) + "\r\n") << kind;
    // A part of it names it too.
    const ENT_LIST* parts = omod_member_list(opening);
    ASSERT_TRUE(parts && parts->first);
    OpeningHintText(parts->first, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(txt_res_field(29104, field)) + "\r\n") << kind;
  }
}

}  // namespace
