// The view image window: its toolbar of three captioned buttons, laid across
// the top, whose commands reach the window's parent.
#include "frame/window/vim_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/plain_toolbar.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace vim_view_cases {

// The wparam of each command the parent received, in order. It is global because the window
// procedure is a plain function with no access to the fixture.
std::vector<std::uintptr_t> g_commands;

std::intptr_t host_proc(plat::WindowHandle, unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message == plat::WM_COMMAND) g_commands.push_back(wparam);
  return 0;
}

class VimView : public ::testing::Test {
 protected:
  // The captions are compared with txt_load, so the language texts must be loaded before the first
  // case.
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    // The layer is set before the classes are registered and the windows made, so that they belong
    // to this fixture's own windows_. TearDown empties it while it is still the current layer,
    // then detaches it.
    plat::wnd_set_layer(&windows_);
    g_commands.clear();
    ASSERT_TRUE(plat::wnd_register_class("VimViewHost", &host_proc));
    ASSERT_TRUE(vimview_register());
  }
  void TearDown() override {
    windows_.reset();
    plat::wnd_set_layer(nullptr);
    g_commands.clear();
  }
  void click(const plat::UiRect& r, int dx = 0) {
    // The view lies at 10, 10 in the host and the toolbar at the view's own corner, so adding 10
    // to the middle of a button gives host coordinates. dx shifts only the release.
    const int x = 10 + (r.left + r.right) / 2, y = 10 + (r.top + r.bottom) / 2;
    windows_.mouse({plat::WndEvent::ButtonDown, plat::WndEvent::Left, x, y, plat::MK_LBUTTON});
    windows_.mouse({plat::WndEvent::ButtonUp, plat::WndEvent::Left, x + dx, y, 0});
  }
  plat::HeadlessWindows windows_;
};

TEST_F(VimView, ThreeCaptionedButtonsAcrossTheTopWhoseCommandsReachTheParent) {
  plat::WindowHandle host = plat::wnd_create("VimViewHost", nullptr, {0, 0, 400, 300});
  plat::WindowHandle view = plat::wnd_create(VIMVIEW_CLASS, host, {10, 10, 310, 210}, 5, 77);
  ASSERT_TRUE(view);
  plat::wnd_show(host, true), plat::wnd_show(view, true);
  EXPECT_EQ(plat::wnd_user(view), 77) << "the creator's value is kept";
  const std::vector<plat::WindowHandle> children = windows_.children(view);
  ASSERT_EQ(children.size(), 1u);
  plat::WindowHandle toolbar = children[0];
  EXPECT_EQ(plat::wnd_id(toolbar), VIMVIEW_TOOLBAR);
  const plat::ToolbarCtl* control = plat::plain_toolbar_control(toolbar);
  ASSERT_TRUE(control);
  // A 0 marks a separator, so the three real buttons sit at indexes 0, 2 and 4.
  const int commands[] = {17001, 0, 17002, 0, 17003};
  ASSERT_EQ(control->button_count(), 5);
  for (int i = 0; i < 5; ++i) {
    const plat::TbButton* b = control->button(i);
    EXPECT_EQ(b->command, commands[i]) << i;
    EXPECT_EQ((b->style & plat::BTNS_SEP) != 0, commands[i] == 0) << i;
    if (commands[i]) {
      EXPECT_EQ(b->text, txt_load(commands[i])) << i;
    }
  }
  const plat::UiRect placed = plat::wnd_rect(toolbar);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 0);
  // The view spans 10 to 310, which makes the toolbar 300 wide. Its height is the control's own,
  // not the view's.
  EXPECT_EQ(placed.right, 300);
  EXPECT_EQ(placed.bottom, control->bounds().bottom);
  plat::wnd_move(view, {10, 10, 210, 110});
  EXPECT_EQ(plat::wnd_rect(toolbar).right, 200) << "as wide as the window";

  // The captions are painted without their hot-letter marks.
  windows_.paint_pending();
  const plat::RasterSurface* shown = windows_.surface(toolbar);
  ASSERT_TRUE(shown);
  const plat::UiRect first = control->item_rect(0);
  // Counts the pure black pixels inside the first button; a caption that was not painted would
  // leave none.
  int ink = 0;
  for (int y = first.top; y < first.bottom; ++y)
    for (int x = first.left; x < first.right; ++x) ink += shown->pixel(x, y) == 0;
  EXPECT_GT(ink, 0);
  // A doubled mark shows as one "&", while a single mark is dropped, even at the end of the text.
  EXPECT_EQ(plat::toolbar_caption_shown("&&a&b&"), "&ab");

  // Indexes 2 and 4 are the second and third buttons. The press on the first is released 500
  // pixels to the right, so only two commands are expected.
  click(control->item_rect(2));
  click(control->item_rect(0), 500);  // released off the button: nothing
  click(control->item_rect(4));
  EXPECT_EQ(g_commands, (std::vector<std::uintptr_t>{plat::make_wparam(17002, plat::BN_CLICKED),
                                                     plat::make_wparam(17003, plat::BN_CLICKED)}));
  // Destroying the host takes the view and its toolbar with it.
  plat::wnd_destroy(host);
  EXPECT_FALSE(plat::wnd_exists(toolbar));
}

}  // namespace vim_view_cases
