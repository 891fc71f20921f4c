// The room dialogs on Qt widgets, offscreen, answered as their headless
// tests answer them: the records come out the same, and a picture of each
// form as it shows is compared with the expected one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/dialogs/room_dialogs.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace {

// Runs the room dialogs on real Qt widgets inside the macro scene. SetUp puts global defaults in
// place and TearDown takes them back, so each test starts from the same state.
class RoomDialogsQtTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is tested here
    // before more global state is built on a half-made scene.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    furn_defaults = new FURN_DEFAULTS;
    RoomParamsInit(&furn_defaults->room, 0);  // hanging levels 1500 and 1700
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    // Qt stops first, before the defaults and the template finder that SetUp gave the dialogs are
    // taken away.
    plat::qtui::ui_stop_qt();
    FreeFurnitureDefaults();
    for (WALL_OPENING& o : furn_opening_defaults) WallOpeningFree(&o);
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder folder_{"room_dialogs_qt"};
};

// Plays each form from one table row: the steps are typed, the picture grabbed and button 1
// pressed, then the records and the picture are checked. Rows run in order and share records, so
// the second form opens on the `room` the first one changed.
TEST_F(RoomDialogsQtTest, EachFormAnswersAsHeadlessAndLooksAsExpected) {
  ROOM_PARAMS room;
  RoomParamsInit(&room, 0);
  ParamSet wall;
  WALL_OPENING door{};
  WallOpeningInit(&door, RK_DOOR);
  door.depth = 200;
  door.offset = 50;
  WALL_OPENING items[STD_OPENING_KINDS]{};
  const int kinds[STD_OPENING_KINDS] = {RK_WINDOW, RK_DOOR, RK_BAY, RK_LUG, 113};
  for (int i = 0; i < STD_OPENING_KINDS; ++i) WallOpeningInit(&items[i], kinds[i]);
  const struct {
    const char* picture;
    const char* steps;  // before the grab; OK after it
    std::function<int()> run;
    std::function<void()> check;
  } cases[] = {
      {"standard_room.png", "set 101 5000\nset 104 2000\nfocus 106\n", [&] { return StandardRoomDialog(&room); },
       [&] {
         EXPECT_EQ(room.side[1], 2000);
         EXPECT_EQ(room.side[2], 5000);
         // The diagonal follows from the two typed sides: the root of 5000² + 2000² = 29,000,000
         // is about 5385.16.
         EXPECT_NEAR(room.diagonal, 5385.16, 0.01);
       }},
      {"set_room_def.png", "check 438 1\nset 101 250\n", [&] { return RoomDefaultsDialog(&room); },
       [&] {
         EXPECT_EQ(room.Thickness, 250);
         EXPECT_EQ(room.wall_contact, 1);
       }},
      {"set_wall.png", "set 233 1 750\nfocus 102\n", [&] { return WallDialog(&wall); },
       [&] {
         // The new level is looked for in the shared room defaults, not in `wall`: 1750 has to
         // follow the 1500 and 1700 set in SetUp.
         const ROOM_PARAMS& r = RoomDefaultParams();
         EXPECT_EQ(std::vector<double>(r.hang_levels, r.hang_levels + r.hang_count),
                   (std::vector<double>{1500, 1700, 1750}));
       }},
      {"set_wind.png", "set 101 800\n", [&] { return OpeningDialog(&door); },
       [&] {
         EXPECT_EQ(door.width, 800);
         // The door came in with depth 200 and offset 50, and the script touches neither, so the
         // zeros show that OK on this form clears them.
         EXPECT_EQ(door.depth, 0);
         EXPECT_EQ(door.offset, 0);
       }},
      {"set_wdefs.png", "set 101 1200\nselect 231 1\nset 101 850\n", [&] { return OpeningDefaultsDialog(items); },
       [&] {
         // Field 101 is typed twice with a list selection between: 1200 must stay with the first
         // opening and 850 go to the second, so changing the selection must not lose the earlier
         // entry.
         EXPECT_EQ(items[0].width, 1200);
         EXPECT_EQ(items[1].width, 850);
       }},
  };
  for (const auto& c : cases) {
    const std::string picture = folder_.str() + c.picture;
    const std::string script = std::string("dialog\n") + c.steps + "grab " + picture + "\npress 1\n";
    // An empty answer means the script was accepted; a refused script ends the test before a
    // dialog opens without answers.
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(script)).empty()) << script;
    ASSERT_EQ(c.run(), 3) << c.picture;
    c.check();
    EXPECT_EQ(ordel_test::picture_mismatch(
                  ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + c.picture),
                  ordel_test::file_bytes(picture)),
              "")
        << picture;
  }
  WallOpeningFree(&door);
  for (WALL_OPENING& o : items) WallOpeningFree(&o);
}

}  // namespace
