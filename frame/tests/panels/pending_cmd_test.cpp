// The pending panel command on a real strip: a button whose item asks for it
// stays pressed after its click until the command is released, is pressed
// again when the command is repeated, and lets go when it cannot be.
#include "frame/panels/pending_cmd.h"

#include <gtest/gtest.h>

#include "frame/tests/panels/panel_fixture.h"

namespace {

using panel_test::PanelFixture;
using panel_test::sent;

std::intptr_t button_centre(const plat::UiRect& r) {
  return plat::wnd_make_lparam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class PendingCmdTest : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    panel_pending_reset();
    strip_ = item_panel("Pending", 3);
    dock(strip_, 0);
    ASSERT_TRUE(panels_rebuild_all());
    bar_ = panel(strip_)->window;
    ctl_ = toolbar_control(bar_);
    ASSERT_NE(ctl_, nullptr);
  }
  void TearDown() override {
    panel_pending_reset();
    PanelFixture::TearDown();
  }
  bool pressed(int command) const { return (ctl_->state(command) & plat::TBSTATE_PRESSED) != 0; }
  void click(int index) { plat::wnd_send(bar_, plat::WM_LBUTTONUP, 0, button_centre(ctl_->item_rect(index))); }
  // The item behind a button asks to stay pressed.
  void mark_pending(int index) {
    panel_item(static_cast<std::int32_t>(ctl_->button(index)->data))->flags |= PI_OPTION_A;
  }

  std::int32_t strip_ = 0;
  plat::WindowHandle bar_ = nullptr;
  plat::ToolbarCtl* ctl_ = nullptr;
};

TEST_F(PendingCmdTest, AButtonThatAsksStaysPressedUntilItsCommandIsReleased) {
  mark_pending(1);
  click(0);
  EXPECT_FALSE(pressed(100));
  EXPECT_EQ(panel_pending_value().command, 0);
  click(1);
  EXPECT_EQ(sent(), (std::vector<std::uint32_t>{100, 101}));
  EXPECT_TRUE(pressed(101));
  EXPECT_EQ(panel_pending_value().command, 101);
  EXPECT_EQ(panel_pending_value().panel, strip_);
  panel_release_pending_cmd();
  EXPECT_FALSE(pressed(101));
  EXPECT_EQ(panel_pending_value().command, 0);
  // Released with nothing pending: nothing happens.
  ctl_->set_state(102, static_cast<std::uint8_t>(ctl_->state(102) | plat::TBSTATE_PRESSED));
  panel_release_pending_cmd();
  EXPECT_TRUE(pressed(102));
}

TEST_F(PendingCmdTest, APressTheToolbarRefusesLeavesNothingPending) {
  ASSERT_EQ(panel_set_pending_cmd(strip_, 101), 1);
  // No such button: the old one is let go all the same.
  EXPECT_EQ(panel_set_pending_cmd(strip_, 555), 0);
  EXPECT_EQ(panel_pending_value().command, 0);
  EXPECT_EQ(panel_pending_value().panel, 0);
  EXPECT_FALSE(pressed(101));
}

TEST_F(PendingCmdTest, RepeatingPressesAndSendsAgainOrReleasesWhatCannotBe) {
  // The strip's commands have no table items here: the refresh would disable
  // them all. Each case sets the button's state itself.
  const PENDING_PANEL_OPS saved = pending_panel_ops;
  pending_panel_ops.refresh_all = nullptr;
  struct Case {
    const char* what;
    bool enabled, shown;
    int result;
  };
  for (const Case& c : {Case{"enabled", true, true, 1}, Case{"disabled", false, true, 0},
                        Case{"hidden strip", true, false, 0}}) {
    sent().clear();
    ASSERT_EQ(panel_set_pending_cmd(strip_, 101), 1) << c.what;
    const int state = ctl_->state(101);
    ctl_->set_state(101, static_cast<std::uint8_t>(c.enabled ? state | plat::TBSTATE_ENABLED
                                                            : state & ~plat::TBSTATE_ENABLED));
    if (!c.shown) plat::wnd_show(bar_, false);
    EXPECT_EQ(panel_repeat_pending_cmd(), c.result) << c.what;
    EXPECT_EQ(sent().size(), c.result ? 1U : 0U) << c.what;
    EXPECT_EQ(pressed(101), c.result == 1) << c.what;
    EXPECT_EQ(panel_pending_value().command, c.result ? 101 : 0) << c.what;
    plat::wnd_show(bar_, true);
    ctl_->set_state(101, static_cast<std::uint8_t>(state | plat::TBSTATE_ENABLED));
    panel_release_pending_cmd();
  }
  EXPECT_EQ(panel_repeat_pending_cmd(), 0);
  pending_panel_ops = saved;
}

}  // namespace
