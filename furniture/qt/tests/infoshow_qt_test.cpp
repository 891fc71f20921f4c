// The information dialog on Qt widgets, offscreen, answered as its headless
// test answers it: a node chosen, OK, the same result and clean scene, and a
// picture of the tree as it shows.
#include <gtest/gtest.h>

#include <string>

#include "furniture/qt/tests/qt_checks.h"
#include "furniture/tests/infoshow_fixture.h"
#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using namespace infoshow_test;

class InfoShowQtTest : public InfoShowRunTest {
 protected:
  void SetUp() override {
    InfoShowRunTest::SetUp();
    if (HasFatalFailure()) return;
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    InfoShowRunTest::TearDown();
  }
  ordel_test::TempFolder folder_{"infoshow_qt"};
};

TEST_F(InfoShowQtTest, TreeShowsTheBandsAndOkAnswers) {
  ASSERT_NE(panel({{1, 12, 121}, {2, 11, 0}}, {{5, 3}}), nullptr);
  const std::vector<int> before = scene_shape();
  {
    macro_test::CommandInputScope command;
    const std::string grab = folder_.str() + "infoshow.png";
    furn_qt_test::script("dialog\nnode 701 Описание элемента|Кромки|Кромка 11\ngrab " + grab + "\npress 1\n");
    EXPECT_EQ(RunInfoShowDialog(nullptr, &chosen_), 3);
    furn_qt_test::same_picture("infoshow.png", grab);
  }
  EXPECT_EQ(COrdelInfoShowDlg::Current(), nullptr);
  EXPECT_EQ(g_bodies_made, 4 + 1);
  EXPECT_EQ(g_destroyed, g_bodies_made);
  EXPECT_EQ(scene_shape(), before);
  drop_scene();
}

}  // namespace
