// The room dialogs on the headless host, answered by answer scripts: the
// wall's hanging levels and range checks, the standard room's shapes and
// diagonal checks, the defaults dialog's copies written back only on OK.
#include "furniture/room/dialogs/room_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/text/resfield.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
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

}  // namespace
