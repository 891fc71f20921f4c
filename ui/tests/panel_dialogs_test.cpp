// The panel list and side priority dialogs on the headless host, answered by
// answer scripts, over real panels of the panel store: a row's box hiding its
// panel, the switches run as the frame's panel commands, and the order of
// the docking sides moved row by row.
#include "ui/dialogs/panel_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "frame/panels/panel_views.h"
#include "frame/settings_file/acf.h"
#include "frame/tests/panels/panel_fixture.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

std::vector<std::string> g_journal;

class PanelDialogsTest : public panel_test::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    std::memcpy(saved_order_, dock_band_order_value(), sizeof saved_order_);
    tools_ = item_panel("Tools", 2);
    views_ = item_panel("Views", 1);
    dock(tools_, 0);
    dock(views_, 0);
    panels_rebuild(1);
    g_journal.clear();
    plat::headless_ui().set_journal_sink([](const std::string& line) { g_journal.push_back(line); });
  }
  void TearDown() override {
    plat::headless_ui().set_journal_sink(nullptr);
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    dock_band_order_set(saved_order_);
    PanelFixture::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  static bool refused(int id) {
    for (const std::string& line : g_journal)
      if (line.find(std::to_string(id)) != std::string::npos && line.find("refused") != std::string::npos) return true;
    return false;
  }
  static std::vector<std::int32_t> order() {
    const std::int32_t* o = dock_band_order_value();
    return {o[0], o[1], o[2], o[3]};
  }
  std::int32_t tools_ = 0, views_ = 0;
  std::int32_t saved_order_[4]{};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(PanelDialogsTest, UncheckingARowHidesItsPanelOnce) {
  ASSERT_EQ(panel_is_visible(views_), 1);
  // Row 1 is Views; unchecked twice, the second step finds nothing to change.
  script("dialog\ntick 1300 1 0\ntick 1300 1 0\n");
  EXPECT_EQ(panels_dialog(tools_), plat::IDOK);
  EXPECT_EQ(panel_is_visible(views_), 0);
  EXPECT_EQ(panel_is_visible(tools_), 1);
  // Checked again, it comes back.
  script("dialog\ntick 1300 1 1\n");
  EXPECT_EQ(panels_dialog(0), plat::IDOK);
  EXPECT_EQ(panel_is_visible(views_), 1);
}

TEST_F(PanelDialogsTest, SwitchesRunThePanelCommandsOfTheCurrentPanel) {
  const std::uint16_t before = panel(tools_)->placement;
  const std::uint16_t other = panel(views_)->placement;
  script("dialog\npress 1351\ncheck 1357 1\n");
  EXPECT_EQ(panels_dialog(tools_), plat::IDOK);
  EXPECT_EQ(panel(tools_)->placement & 0x0400, (before & 0x0400) ^ 0x0400);
  EXPECT_EQ(panel(tools_)->placement & 0x0010, 0x0010);
  EXPECT_EQ(panel(views_)->placement, other);
  EXPECT_FALSE(refused(1351));
  // Without a current panel every detail is off: nothing changes.
  const std::uint16_t now = panel(tools_)->placement;
  script("dialog\npress 1351\n");
  EXPECT_EQ(panels_dialog(0), plat::IDOK);
  EXPECT_EQ(panel(tools_)->placement, now);
  EXPECT_TRUE(refused(1351));
  // Selecting a row makes its panel current.
  g_journal.clear();
  script("dialog\nselect 1300 1\npress 1351\n");
  EXPECT_EQ(panels_dialog(0), plat::IDOK);
  EXPECT_EQ(panels_dialog_current(), views_);
  EXPECT_FALSE(refused(1351));
}

TEST_F(PanelDialogsTest, AFloatingPanelCannotBeLocked) {
  panel(tools_)->placement = std::uint16_t((panel(tools_)->placement & ~0x0F) | 4);
  const std::uint16_t before = panel(tools_)->placement;
  script("dialog\npress 1351\n");
  EXPECT_EQ(panels_dialog(tools_), plat::IDOK);
  EXPECT_TRUE(refused(1351));
  EXPECT_EQ(panel(tools_)->placement, before);
}

TEST_F(PanelDialogsTest, SidesMoveRowByRow) {
  const std::int32_t start[4] = {0, 3, 1, 2};
  dock_band_order_set(start);
  // The last row up: 0, 3, 2, 1.
  script("dialog\nselect 1300 3\npress 1201\n");
  EXPECT_EQ(side_priority_dialog(nullptr), plat::IDOK);
  EXPECT_EQ(order(), (std::vector<std::int32_t>{0, 3, 2, 1}));
  // Up on the first row and down on the last are off.
  script("dialog\npress 1201\nselect 1300 3\npress 1202\n");
  EXPECT_EQ(side_priority_dialog(nullptr), plat::IDOK);
  EXPECT_EQ(order(), (std::vector<std::int32_t>{0, 3, 2, 1}));
  EXPECT_TRUE(refused(1201));
  EXPECT_TRUE(refused(1202));
  // Down twice from the first row.
  script("dialog\npress 1202\npress 1202\n");
  EXPECT_EQ(side_priority_dialog(nullptr), plat::IDOK);
  EXPECT_EQ(order(), (std::vector<std::int32_t>{3, 2, 0, 1}));
  // Opened from the panel list.
  script("dialog\npress 1201\ndialog\npress 1202\n");
  EXPECT_EQ(panels_dialog(tools_), plat::IDOK);
  EXPECT_EQ(order(), (std::vector<std::int32_t>{2, 3, 0, 1}));
}

}  // namespace
