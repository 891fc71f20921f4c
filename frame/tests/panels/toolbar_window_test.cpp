// Toolbar windows: the strip built from a panel's items, its options, the
// right-button command and the tooltip texts.
#include "frame/panels/toolbar_window.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/menus/menuid_tables.h"
#include "frame/tests/panels/panel_fixture.h"

namespace {

using panel_test::PanelFixture;
using panel_test::sent;

// Packs the middle of a rectangle into the lparam of a mouse message, so a test can aim at a
// button without knowing its size or place.
std::intptr_t at(const plat::UiRect& r) { return plat::wnd_make_lparam((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Every test here starts from a docked strip of three items whose commands are 100, 101 and 102.
// The order in SetUp matters: the panel record is made and docked first, and the window and its
// toolbar control are read only after the rebuild. The assertions stop the test before a null
// control could be used.
class ToolbarTest : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    strip_ = item_panel("Strip", 3);
    dock(strip_, 0);
    ASSERT_TRUE(panels_rebuild_all());
    bar_ = panel(strip_)->window;
    ctl_ = toolbar_control(bar_);
    ASSERT_NE(ctl_, nullptr);
  }
  std::int32_t strip_ = 0;
  plat::WindowHandle bar_ = nullptr;
  plat::ToolbarCtl* ctl_ = nullptr;
};

TEST_F(ToolbarTest, TheStripHasAButtonPerItemAndALeftClickSendsItsCommand) {
  ASSERT_EQ(ctl_->button_count(), 3);
  EXPECT_EQ(ctl_->button(2)->command, 102);
  EXPECT_EQ(ctl_->rows(), 1);
  // The message is a button-up with no button-down before it, so the command goes out on the
  // release alone. Item 1 carries command 101.
  plat::wnd_send(bar_, plat::WM_LBUTTONUP, 0, at(ctl_->item_rect(1)));
  EXPECT_EQ(sent(), std::vector<std::uint32_t>{101});
}

// Each case presses the right button on button 0, whose right-button command is 900, then moves
// and releases at move_to. Between press and release the strip holds the mouse capture and the
// button looks pressed. Only a release over the same button, with the capture still held, sends
// 900.
TEST_F(ToolbarTest, RightButtonCommandsGoOnlyOnReleaseOverTheSameButton) {
  const struct {
    const char* what;
    std::intptr_t move_to;
    bool lose_capture;
    std::vector<std::uint32_t> sent;
  } cases[] = {
      {"released on the button", at(ctl_->item_rect(0)), false, {900}},
      {"moved to another button", at(ctl_->item_rect(1)), false, {}},
      {"moved off the strip", plat::wnd_make_lparam(2000, 2000), false, {}},
      {"capture taken away", at(ctl_->item_rect(0)), true, {}},
  };
  // This window serves only to take the capture away in the last case.
  plat::WindowHandle other = plat::wnd_create("TestPanel", nullptr, {0, 0, 5, 5});
  for (const auto& c : cases) {
    sent().clear();
    plat::wnd_send(bar_, plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, at(ctl_->item_rect(0)));
    EXPECT_EQ(plat::wnd_capture(), bar_) << c.what;
    EXPECT_TRUE(ctl_->state(100) & plat::TBSTATE_PRESSED) << c.what;
    // The capture goes before the move and the release, and both of those still aim at button 0.
    // The position is therefore right, and the lost capture alone must cancel the command.
    if (c.lose_capture) plat::wnd_set_capture(other);
    plat::wnd_send(bar_, plat::WM_MOUSEMOVE, plat::MK_RBUTTON, c.move_to);
    plat::wnd_send(bar_, plat::WM_RBUTTONUP, 0, c.move_to);
    EXPECT_EQ(sent(), c.sent) << c.what;
    // Whatever the outcome, the button comes up and the remembered right press is cleared, so no
    // case inherits a press from the one before it.
    EXPECT_FALSE(ctl_->state(100) & plat::TBSTATE_PRESSED) << c.what;
    EXPECT_EQ(toolbar_right_press_value().command, 0) << c.what;
    // In the last case the other window was given the capture. It is let go here because the check
    // after the loop expects that no window holds it.
    plat::wnd_release_capture();
  }
  // A button without a right-button command takes no press.
  sent().clear();
  plat::wnd_send(bar_, plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, at(ctl_->item_rect(1)));
  plat::wnd_send(bar_, plat::WM_RBUTTONUP, 0, at(ctl_->item_rect(1)));
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  EXPECT_TRUE(sent().empty());
}

int g_long_tip = 0;
// Stands in for a command's state hook. The state query fills the state word; query 4 writes a
// text into the buffer at address a, whose size is b, and snprintf cuts it to b - 1 characters and
// a closing zero. Other queries return 0, meaning not answered. Query 4 would give the long text
// whatever g_long_tip says, so the 0x4000 bit in the state is what decides between the item's tip
// and the hook's.
int tip_hook(int query, std::int32_t, std::uint16_t* state, std::intptr_t a, std::intptr_t b) {
  if (query == MENU_QUERY_STATE) {
    *state = g_long_tip ? 0x4000 : 0;
    return 1;
  }
  if (query != 4) return 0;
  const std::string text(300, 'x');
  std::snprintf(reinterpret_cast<char*>(a), static_cast<std::size_t>(b), "%s", text.c_str());
  return 1;
}
void no_routine(std::uint32_t) {}
// The status lambda captures nothing, so it reaches the test's local string through this pointer.
std::string* g_status = nullptr;

TEST_F(ToolbarTest, TooltipsComeFromTheItemOrTheHookCutTo256) {
  // Only command 101 gets the hook; command 100 has no such entry and shows the plain item tip.
  menucmd_add_item(0, 101, 0, MC_ROUTINE, 0, 0, &tip_hook, reinterpret_cast<const void*>(&no_routine), nullptr);
  menucmd_build_index();
  g_long_tip = 0;
  EXPECT_EQ(toolbar_tooltip_text(strip_, 100), "Tip 0");
  EXPECT_EQ(toolbar_tooltip_text(strip_, 101), "Tip 1");  // the hook answers without a text of its own
  // The mouse over the button asks the control for the same text.
  const plat::UiRect r = ctl_->item_rect(0);
  EXPECT_EQ(ctl_->tooltip((r.left + r.right) / 2, (r.top + r.bottom) / 2), "Tip 0");
  g_long_tip = 1;
  // The hook has 300 characters to offer, so a result of exactly TOOLTIP_TEXT_MAX shows the cut.
  EXPECT_EQ(toolbar_tooltip_text(strip_, 101), std::string(TOOLTIP_TEXT_MAX, 'x'));
  // An item tip at the store's limit stays whole.
  panel_text_set(&panel_item(static_cast<std::int32_t>(ctl_->button(0)->data))->tip, std::string(400, 'y').c_str());
  EXPECT_EQ(toolbar_tooltip_text(strip_, 100), std::string(TOOLTIP_TEXT_MAX, 'y'));
  // Without the tooltip option there is none.
  panel(strip_)->placement &= static_cast<std::uint16_t>(~PANEL_TIPS);
  EXPECT_EQ(toolbar_tooltip_text(strip_, 100), "");
}

// The window's tooltip (what the Qt window asks when the mouse rests on a
// button) names the command and the key that gives it; the button the mouse
// comes onto shows its status text, which goes when the mouse leaves.
TEST_F(ToolbarTest, AButtonsTipNamesItsKeyAndTheStatusBarSaysWhatItDoes) {
  // The key is Ctrl joined with the letter L, which the tip shows in brackets after the item's own
  // text. The last argument is the status text, and it appears in the status bar rather than in
  // the tip.
  menucmd_add_item(0, 100, static_cast<std::uint16_t>(plat::KEY_CTRL | 'L'), MC_ROUTINE, 0, 0, nullptr,
                   reinterpret_cast<const void*>(&no_routine), "Draws a line");
  menucmd_build_index();
  std::string status = "-";
  frame_seams.panels.status_text_show = [](const char* text) { *g_status = text; };
  g_status = &status;
  const plat::UiRect r = ctl_->item_rect(0);
  plat::TipText tip;
  tip.x = (r.left + r.right) / 2;
  tip.y = (r.top + r.bottom) / 2;
  plat::wnd_send(bar_, plat::WM_TIPTEXT, 0, reinterpret_cast<std::intptr_t>(&tip));
  EXPECT_STREQ(tip.text, "Tip 0 (Ctrl+L)");
  plat::TipText none;
  // Forty units to the right of the last button there is nothing to name, so the text must come
  // back empty.
  none.x = ctl_->item_rect(2).right + 40;
  plat::wnd_send(bar_, plat::WM_TIPTEXT, 0, reinterpret_cast<std::intptr_t>(&none));
  EXPECT_STREQ(none.text, "");
  plat::wnd_send(bar_, plat::WM_MOUSEMOVE, 0, at(r));
  EXPECT_EQ(status, "Draws a line");
  plat::wnd_send(bar_, plat::WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(status, "");
  // The lambda writes through g_status into a string local to this test, so the seam is emptied
  // before that string goes away.
  frame_seams.panels.status_text_show = nullptr;
}

TEST_F(ToolbarTest, ARightPressOnTheContainerShowsThePanelMenuForThatPanel) {
  // The context panel is set to none first, so the value read after the press can only come from
  // the press itself.
  menuid_set_context_panel(0);
  const std::size_t shown = plat::headless_ui().menus().size();
  plat::wnd_send(panel(strip_)->window2, plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, plat::wnd_make_lparam(1, 1));
  EXPECT_EQ(menuid_context_panel_value(), strip_);
  ASSERT_EQ(plat::headless_ui().menus().size(), shown + 1);
  const auto& items = plat::headless_ui().menus().back().items;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().command, 1350);
  EXPECT_EQ(items.front().text.find('|'), std::string::npos);  // the tip is no part of the text
  menuid_set_context_panel(0);
}

// Each case builds its own panel of two items, and the expected numbers show what the contents
// leave of the options. Captions under the buttons raise the height from 22 to 36, while captions
// beside them keep it at 22. Without labels the caption option is dropped and the text rows stay
// 0.
TEST_F(PanelFixture, OptionsTheContentsCannotUseAreCleared) {
  const struct {
    bool labels;
    std::uint16_t options;
    int text_rows;
    int bitmap_width;
    int button_height;
  } cases[] = {
      {false, PANEL_CAPTIONS, 0, 16, 22},                  // no labels: never captions
      {true, PANEL_CAPTIONS, 1, 0, 36},                    // captions under, no pictures in the items
      {true, PANEL_CAPTIONS | PANEL_CAPTIONS_BESIDE, 1, 0, 22},
      {true, 0, 0, 16, 22},                                // no pictures, but slots when captions are off
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::int32_t p = item_panel(("Opt" + std::to_string(n++)).c_str(), 2);
    // The labels are removed by following the item chain until handle 0. It has to happen before
    // the rebuild, which makes the buttons from these items.
    if (!c.labels) {
      for (std::int32_t i = panel_children(panel(p)->root)->first; i; i = panel_item(i)->next)
        panel_text_clear(&panel_item(i)->label);
    }
    panel(p)->placement = c.options;
    dock(p, 0);
    ASSERT_TRUE(panels_rebuild_all());
    const plat::ToolbarCtl* ctl = toolbar_control(panel(p)->window);
    ASSERT_NE(ctl, nullptr);
    // The counter was already raised when the panel was named, so a failure message numbers the
    // cases from 1.
    EXPECT_EQ(ctl->max_text_rows(), c.text_rows) << n;
    EXPECT_EQ(ctl->bitmap_width(), c.bitmap_width) << n;
    EXPECT_EQ(ctl->button_height(), c.button_height) << n;
    EXPECT_EQ(panel(p)->placement & PANEL_PICTURES, 0) << n;
  }
}

TEST_F(PanelFixture, AFloatingRowCountOfNoneOrAboveTheButtonsBecomesOne) {
  const std::int32_t p = item_panel("Rows", 4);
  dock(p, 4);
  ASSERT_TRUE(panels_rebuild_all());
  // The panel has four buttons, so 0 rows and 5 rows are both out of range and become 1, while 2
  // fits and stays.
  for (int rows : {0, 5, 2}) {
    panel(p)->rows = static_cast<std::int16_t>(rows);
    panel(p)->placement |= PANEL_OWN_FLOAT;
    toolbar_update_rows(p);
    EXPECT_EQ(panel(p)->rows, rows == 2 ? 2 : 1) << rows;
  }
}

}  // namespace
