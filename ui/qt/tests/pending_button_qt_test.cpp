// A pressed toolbar button on Qt widgets, offscreen: a real click on a button
// whose item asks to stay pressed keeps it down while its command waits, and
// the command loop, wired as the interface layer wires it, lets it come up
// when the command ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <vector>

#include "frame/qt/tests/qt_frame_suite.h"
#include "frame/panels/pending_cmd.h"
#include "frame/qt/qt_frame_host.h"
#include "frame/tests/panels/panel_fixture.h"
#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/toolbar_ctl.h"
#include "ui/cmdline/cmdline.h"
#include "ui/layer.h"
#include "ui/scene/scene_wnd.h"

namespace {

using panel_test::sent;

constexpr std::int32_t kPressedCommand = 27;  // a command word the test gives its own handler

// Whether the button is down at each prompt the command loop shows.
plat::ToolbarCtl* g_ctl = nullptr;
std::vector<bool> g_down_at_prompt;
int probing_line(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* text,
                 ReqLineFn fn, int mode) {
  g_down_at_prompt.push_back((g_ctl->state(101) & plat::TBSTATE_PRESSED) != 0);
  return macro_test::fed_line(prompt, options, ints, text, fn, mode);
}

class PendingButtonQtTest : public qt_frame_test::QtFrameSuite<panel_test::PanelFixture> {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ui_register_window_kind({"TextEditorMDI", 0, nullptr, 0, false, true, nullptr}, 6120));
    host_ = qt_frame_host();
    ASSERT_TRUE(host_->create_frame("Frame", "Ordel"));
    host_->show_frame_maximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_->window()));
    strip_ = item_panel("Tools", 3);
    dock(strip_, 0);
    ASSERT_TRUE(panels_rebuild(1));
    QCoreApplication::processEvents();
    // The command words and the macro state, as the command loop needs them.
    frame_seams.command_loop.builtins_register = &mac_builtins_register;
    vocab_register_core();
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_command_index());
    ASSERT_TRUE(cmdreg_build_keyword_index());
    ASSERT_TRUE(cmdreg_build_function_index());
    mac_state_create();
    mac_setup();
    cmd_state_reset();
    frame_state.command_loop_flag = 1;
    saved_hooks_ = cmd_neighbours;
    saved_cmdline_ = cmdline_seams;
    ui_layer_init();
    macro_ready_ = true;
  }
  void TearDown() override {
    panel_pending_reset();
    cmd_set_handler(kPressedCommand, nullptr);
    if (host_) {
      host_->destroy_frame();
      host_->pump_until_quit();
    }
    if (macro_ready_) {
      scene_wnd_remove();
      cmd_neighbours = saved_hooks_;
      cmdline_seams = saved_cmdline_;
      frame_state.command_loop_flag = 0;
      mac_release();
      mac_state_free();
      cmdreg_free();
      frame_seams.command_loop.builtins_register = nullptr;
    }
    PanelFixture::TearDown();
  }
  static QWidget* widget(plat::WindowHandle w) { return plat::qtui::qt_windows()->widget(w); }

  QtFrameHost* host_ = nullptr;
  std::int32_t strip_ = 0;
  bool macro_ready_ = false;
  CMD_NEIGHBOURS saved_hooks_{};
  CMDLINE_SEAMS saved_cmdline_{};
};

TEST_F(PendingButtonQtTest, AButtonStaysPressedWhileItsCommandWaitsAndComesUpWhenItEnds) {
  plat::ToolbarCtl* ctl = toolbar_control(panel(strip_)->window);
  ASSERT_NE(ctl, nullptr);
  panel_item(static_cast<std::int32_t>(ctl->button(1)->data))->flags |= PI_OPTION_A;
  const plat::UiRect r = ctl->item_rect(1);
  QWidget* strip = widget(panel(strip_)->window);
  ASSERT_NE(strip, nullptr);
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  QCoreApplication::processEvents();
  ASSERT_EQ(sent(), (std::vector<std::uint32_t>{101}));
  ASSERT_TRUE(ctl->state(101) & plat::TBSTATE_PRESSED);
  ASSERT_EQ(panel_pending_value().command, 101);

  // The command runs with the button down and ends with its work done; the
  // prompt after it does not send it again.
  static bool g_down_while_waiting = false;
  g_ctl = ctl;
  g_down_while_waiting = false;
  cmd_set_handler(kPressedCommand, [] {
    g_down_while_waiting = (g_ctl->state(101) & plat::TBSTATE_PRESSED) != 0;
    return 3;
  });
  macro_test::Feed feed{cmd_find(kPressedCommand)->name, "=1"};
  macro_seams.read_line = &probing_line;
  g_down_at_prompt.clear();
  mac_cmd_loop();
  EXPECT_TRUE(g_down_while_waiting);
  EXPECT_EQ(g_down_at_prompt, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(ctl->state(101) & plat::TBSTATE_PRESSED);
  EXPECT_EQ(panel_pending_value().command, 0);
  EXPECT_EQ(sent().size(), 1U);
}

}  // namespace
