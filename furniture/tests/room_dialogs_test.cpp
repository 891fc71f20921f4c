// The room dialogs on the headless host, answered by answer scripts: the
// wall's hanging levels and range checks, the standard room's shapes and
// diagonal checks, the defaults dialog's copies written back only on OK.
#include "furniture/room/dialogs/room_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "frame/seams.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "core/text/resfield.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_seams.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

class RoomDialogsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    furn_defaults = new FURN_DEFAULTS;
    RoomParamsInit(&furn_defaults->room, 0);  // hanging levels 1500 and 1700
  }
  void TearDown() override {
    FreeFurnitureDefaults();
    for (WALL_OPENING& o : furn_opening_defaults) WallOpeningFree(&o);
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + text).empty()) << text;
  }
  static std::vector<double> levels() {
    const ROOM_PARAMS& r = RoomDefaultParams();
    return std::vector<double>(r.hang_levels, r.hang_levels + r.hang_count);
  }
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(RoomDialogsTest, AWallTakesTypedLevelsAndRefusesValuesOutOfRange) {
  ParamSet wall;
  wall.Thickness = 200;
  script("set 233 1 750\npress 1\n");
  ASSERT_EQ(WallDialog(&wall), 3);
  EXPECT_EQ(levels(), (std::vector<double>{1500, 1700, 1750}));
  EXPECT_EQ(wall.Thickness, 200);
  EXPECT_EQ(boxes_.count(), 0u);

  // A height of 0 and a level that is no number: each told once, the focus
  // kept, nothing written; the dialog then cancelled.
  const struct {
    const char* steps;
    int field;
  } refused[] = {{"set 103 0\npress 1\npress 2\n", 1}, {"set 101 -5\npress 1\npress 2\n", 2},
                 {"set 233 1,5x\npress 1\npress 2\n", 2}};
  for (const auto& c : refused) {
    boxes_.ui().reset_record();
    script(c.steps);
    EXPECT_EQ(WallDialog(&wall), 0) << c.steps;
    ASSERT_GE(boxes_.count(), 1u) << c.steps;
    EXPECT_EQ(boxes_.shown().front().text, txt_res_field(13984, c.field)) << c.steps;
    EXPECT_EQ(wall.HWall, 2700) << c.steps;
  }
  EXPECT_EQ(levels().size(), 3u);
}

TEST_F(RoomDialogsTest, TheStandardRoomFollowsItsShapeAndChecksTheDiagonal) {
  ROOM_PARAMS room;
  RoomParamsInit(&room, 0);
  // A rectangle: sides 2 and 3 and the diagonal follow sides 1 and 4.
  script("set 101 5000\nset 104 2000\nfocus 106\npress 1\n");
  ASSERT_EQ(StandardRoomDialog(&room), 3);
  EXPECT_EQ(room.shape, 0);
  EXPECT_EQ(room.side[1], 2000);
  EXPECT_EQ(room.side[2], 5000);
  EXPECT_NEAR(room.diagonal, 5385.16, 1e-9);

  // Four sides with a diagonal longer than sides 1 and 4 together: told,
  // the dialog stays open (then cancelled) and nothing is written.
  script("select 233 1\nset 101 4000\nset 102 3000\nset 103 3000\nset 104 4000\nset 105 8500\npress 1\npress 2\n");
  EXPECT_EQ(StandardRoomDialog(&room), 0);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(boxes_.last_text().find("8500"), std::string::npos);
  EXPECT_EQ(room.shape, 0);
  EXPECT_EQ(room.side[0], 5000);
}

TEST_F(RoomDialogsTest, TheDefaultsWriteBackOnlyOnOkAndKeepTheLibraryPaths) {
  WallOpeningInit(&furn_opening_defaults[0], 103);
  std::snprintf(furn_opening_defaults[0].name, sizeof furn_opening_defaults[0].name, "%s", "/libs/windows.ptl");
  ROOM_PARAMS room;
  RoomParamsInit(&room, 0);
  script("set 101 250\ncheck 438 1\npress 1\n");
  ASSERT_EQ(RoomDefaultsDialog(&room), 3);
  EXPECT_EQ(room.Thickness, 250);
  EXPECT_EQ(room.wall_contact, 1);
  script("set 101 90\npress 2\n");
  EXPECT_EQ(RoomDefaultsDialog(&room), 0);
  EXPECT_EQ(room.Thickness, 250);
  EXPECT_STREQ(furn_opening_defaults[0].name, "/libs/windows.ptl");
  EXPECT_EQ(furn_opening_defaults[0].kind, 103);
}

TEST_F(RoomDialogsTest, AnOpeningTakesItsValuesAndADoorNoDepthOrOffset) {
  WALL_OPENING door{};
  WallOpeningInit(&door, RK_DOOR);
  door.depth = 200;
  door.offset = 50;
  script("set 101 800\npress 1\n");
  ASSERT_EQ(OpeningDialog(&door), 3);
  EXPECT_EQ(door.width, 800);
  EXPECT_EQ(door.depth, 0);
  EXPECT_EQ(door.offset, 0);
  // A bay keeps them; a width of 0 is refused and nothing is written.
  WALL_OPENING bay{};
  WallOpeningInit(&bay, RK_BAY);
  bay.offset = 40;
  script("set 103 150\npress 1\n");
  ASSERT_EQ(OpeningDialog(&bay), 3);
  EXPECT_EQ(bay.depth, 150);
  EXPECT_EQ(bay.offset, 40);
  script("set 101 0\npress 1\npress 2\n");
  EXPECT_EQ(OpeningDialog(&bay), 0);
  EXPECT_EQ(bay.width, 1000);
  WallOpeningFree(&door);
  WallOpeningFree(&bay);
}

TEST_F(RoomDialogsTest, TheOpeningDefaultsByKind) {
  WALL_OPENING items[STD_OPENING_KINDS]{};
  const int kinds[STD_OPENING_KINDS] = {RK_WINDOW, RK_DOOR, RK_BAY, RK_LUG, 113};
  for (int i = 0; i < STD_OPENING_KINDS; ++i) WallOpeningInit(&items[i], kinds[i]);
  // The window's width typed, then the door chosen: the window keeps what
  // was typed, the door takes its own width and a library path.
  script("set 101 1200\nselect 231 1\nset 101 850\nset 104 /libs/doors.ptl\npress 1\n");
  ASSERT_EQ(OpeningDefaultsDialog(items), 3);
  EXPECT_EQ(items[0].width, 1200);
  EXPECT_EQ(items[1].width, 850);
  EXPECT_STREQ(items[1].name, "/libs/doors.ptl");
  // A negative depth is told as the field is left and shown negated.
  script("set 103 -5\npress 1\n");
  EXPECT_EQ(OpeningDefaultsDialog(items), 3);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), txt_res_field(13984, 2));
  EXPECT_EQ(items[0].depth, 5);
  for (WALL_OPENING& o : items) WallOpeningFree(&o);
}

struct ButtonCalls {
  int title = 0, kind = 0, count = 0, help = 0;
};
ButtonCalls g_calls;

TEST_F(RoomDialogsTest, TheButtonsOpenLooksHelpPrototypesAndLibraries) {
  const ROOM_SEAMS saved_room = room_seams;
  const auto saved_help = frame_seams.help;
  const auto saved_catalogue = catalogue_seams;
  g_calls = {};
  room_seams.run_material_mappers = [](int title, int kind, MAPSET* const*, int count) {
    g_calls.title = title, g_calls.kind = kind, g_calls.count = count;
    return 1;
  };
  frame_seams.help.html_call = [](void*, const char*, int, std::intptr_t) {
    ++g_calls.help;
    return 1;
  };
  // The organiser ticked: its mappers on the walls', floor's and ceiling's
  // looks; help from the module's file.
  ROOM_PARAMS room;
  RoomParamsInit(&room, 0);
  script("check 437 1\npress 201\npress 80\npress 2\n");
  EXPECT_EQ(StandardRoomDialog(&room), 0);
  EXPECT_EQ(g_calls.title, 29220);
  EXPECT_EQ(g_calls.kind, 3);
  EXPECT_EQ(g_calls.count, 3);
  EXPECT_EQ(g_calls.help, 1);
  ParamSet wall;
  script("check 437 1\npress 201\npress 2\n");
  EXPECT_EQ(WallDialog(&wall), 0);
  EXPECT_EQ(g_calls.title, 29221);
  EXPECT_EQ(g_calls.kind, 1);
  EXPECT_EQ(g_calls.count, 1);

  // The prototype of a door from the door defaults' library; the picker's
  // library goes back there. Without a picker: 5367.
  WallOpeningInit(&furn_opening_defaults[1], RK_DOOR);
  std::snprintf(furn_opening_defaults[1].name, sizeof furn_opening_defaults[1].name, "%s", "/libs/doors.ptl");
  room_seams.proto_picker = [](char* library, std::int32_t* id, char**) {
    if (std::strcmp(library, "/libs/doors.ptl") != 0) return 0;
    std::snprintf(library, 256, "%s", "/libs/other.ptl");
    *id = 42;
    return 3;
  };
  WALL_OPENING door{};
  WallOpeningInit(&door, RK_DOOR);
  script("press 201\npress 1\n");
  ASSERT_EQ(OpeningDialog(&door), 3);
  EXPECT_EQ(door.proto_id, 42);
  EXPECT_STREQ(furn_opening_defaults[1].name, "/libs/other.ptl");
  room_seams.proto_picker = nullptr;
  shown();
  script("press 201\npress 2\n");
  EXPECT_EQ(OpeningDialog(&door), 0);
  const std::vector<std::string> told = shown();
  EXPECT_NE(std::find(told.begin(), told.end(), std::string(txt_load(5367))), told.end());
  WallOpeningFree(&door);

  // Browsing for a library: shown in 104 when the check takes it.
  WALL_OPENING items[STD_OPENING_KINDS]{};
  for (int i = 0; i < STD_OPENING_KINDS; ++i) WallOpeningInit(&items[i], RK_WINDOW);
  catalogue_seams.proto_library_check = [](const char* path) { return std::strstr(path, "bad") ? 0 : 1; };
  plat::headless_ui().push_file_choices({"/libs/windows.ptl", "/libs/bad.ptl"});
  script("press 201\npress 1\n");
  ASSERT_EQ(OpeningDefaultsDialog(items), 3);
  EXPECT_STREQ(items[0].name, "/libs/windows.ptl");
  script("press 201\npress 1\n");
  ASSERT_EQ(OpeningDefaultsDialog(items), 3);
  EXPECT_STREQ(items[0].name, "/libs/windows.ptl");
  for (WALL_OPENING& o : items) WallOpeningFree(&o);

  room_seams = saved_room;
  frame_seams.help = saved_help;
  catalogue_seams = saved_catalogue;
}

}  // namespace
