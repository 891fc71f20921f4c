// The panel list on Qt widgets: a list view whose rows carry check boxes, its
// box cleared and checked by the answer script, each change hiding or
// showing the panel once.
#include <gtest/gtest.h>

#include "core/msg/tmpl_lookup.h"
#include "frame/panels/panel_views.h"
#include "frame/tests/panels/panel_fixture.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/panel_dialogs.h"

namespace {

class PanelDialogsQtTest : public panel_test::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    tools_ = item_panel("Tools", 2);
    views_ = item_panel("Views", 1);
    dock(tools_, 0);
    dock(views_, 0);
    panels_rebuild(1);
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    PanelFixture::TearDown();
  }
  std::int32_t tools_ = 0, views_ = 0;
};

TEST_F(PanelDialogsQtTest, ScriptedBoxesHideAndShowPanels) {
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ntick 1300 1 0\ntick 1300 1 0\n").empty());
  EXPECT_EQ(panels_dialog(tools_), plat::IDOK);
  EXPECT_EQ(panel_is_visible(views_), 0);
  EXPECT_EQ(panel_is_visible(tools_), 1);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ntick 1300 1 1\n").empty());
  EXPECT_EQ(panels_dialog(tools_), plat::IDOK);
  EXPECT_EQ(panel_is_visible(views_), 1);
}

}  // namespace
