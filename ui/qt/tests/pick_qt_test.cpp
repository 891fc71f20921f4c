// Picking on real widgets under the offscreen platform: lines drawn in view 1
// of the Scene window, Qt presses and moves over them, and what the pick
// prompts answer and the hover draws into the Scene picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <deque>
#include <functional>

#include "frame/qt/tests/qt_frame_suite.h"
#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "frame/qt/qt_frame_host.h"
#include "frame/window/frame_state.h"
#include "input/click/click_latch.h"
#include "input/select/sel_list.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"
#include "render/draw/draw.h"
#include "render/displist/dl_replay.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "ui/cmdline/cmdline.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/scene/scene_view.h"
#include "ui/scene/scene_wnd.h"
#include "ui/select/sel_prompt.h"
#include "ui/tests/pick_fixture.h"
#include "ui/tests/scene_fixture.h"

namespace {

// Checks object picks, the selection prompt and hover drawing by sending Qt events to the Scene
// widget and reading back answers and map pixels. Tests that prompt first queue closures in
// g_pick_actions; the prompt then runs inside the test's call and pulls one closure a wait through
// pick_scripted_wait, so presses must be queued before it is called. The hover test skips the
// queue and sends moves directly. SetUp draws a_ at y 100 and b_ at y 140, and the tests'
// coordinates and colours rest on that picture.
constexpr int kPickBackground = 7, kPickLineColour = 3;
int g_pick_qt_window_tag;
std::deque<std::function<void()>> g_pick_actions;
int g_pick_waits = 0;

// The user, one action a wait; none left ends the read.
int pick_scripted_wait(const char*, unsigned) {
  // Goes up before the empty check, so the wait that ends a read counts too.
  ++g_pick_waits;
  if (g_pick_actions.empty()) return CMDLINE_WAIT_QUIT;
  // Taken off the queue before it runs, so the action is free to change the queue itself.
  const auto action = std::move(g_pick_actions.front());
  g_pick_actions.pop_front();
  action();
  QApplication::processEvents();
  return CMDLINE_WAIT_GO_ON;
}

class PickQtTest : public qt_frame_test::QtFrameSuite<macro_test::MacroSceneTest> {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it is asked for here before
    // more is built on it.
    if (HasFatalFailure()) return;
    app_records_alloc();
    cmdwnd_wnd_proc(&g_pick_qt_window_tag, CMDWND_WM_CREATE, 0, 0);
    // The size is packed as WM_SIZE carries it: width 400 in the low word, height 100 in the high
    // word.
    cmdwnd_wnd_proc(&g_pick_qt_window_tag, plat::WM_SIZE, 0, 400 | (100 << 16));
    cmdline_install();
    cmdline_wait = &pick_scripted_wait;
    g_pick_actions.clear();
    g_pick_waits = 0;
    scene_wnd_install();
    host_ = qt_frame_host();
    ASSERT_TRUE(host_->create_frame("Frame", "Ordel"));
    host_->show_frame_maximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_->window()));
    // Cleared before the child is created, because pump_until below waits on this flag and a value
    // still set would end the wait at once.
    frame_state.start_flag = 0;
    frame_state.scene_window = host_->create_scene_child();
    ASSERT_TRUE(frame_state.scene_window);
    ASSERT_TRUE(host_->pump_until(&frame_state.start_flag));
    QApplication::processEvents();
    // The Scene picture: the screen maps over the client, shown by the host.
    screen_seams.client_size = [](int* w, int* h) { qt_frame_host()->scene_client_size(w, h); };
    screen_seams.show = [](const std::uint8_t* map, int stride, int rows, int x, int y, int w, int h,
                           const std::uint8_t* table) {
      qt_frame_host()->show_scene_picture(map, stride, rows, {x, y, x + w, y + h}, table);
    };
    ASSERT_EQ(screen_buffers_init(), 1);
    redraw_state_init();
    scene_test::two_views();
    frame_state.app_active = 1;
    scene_widget_ = plat::qtui::qt_windows()->widget(host_->scene_window());
    ASSERT_TRUE(scene_widget_);
    pick_test::reset_picking();
    // Two lines drawn in view 1.
    a_ = pick_test::drawn_line(50, 100, 300, 100, kPickLineColour);
    b_ = pick_test::drawn_line(50, 140, 300, 140, kPickLineColour);
    sel_reset_request();
    // The background goes first and the list over it, so in the map 7 means an untouched pixel and
    // 3 a line; the hover test compares with exactly these.
    pic_clear(kPickBackground);
    ASSERT_EQ(displist_draw_view(&views_state.view_array[0], &views_state.view_array[0].display_list, 0, 0), 1);
    redraw_full_flush();
    views_shown_take();  // the lists drawn by hand are on the screen
    scrmap_save_copy();
    shown();
  }
  void TearDown() override {
    frame_state.app_active = 0;
    cmdline_state.cmdline_waiting = 0;
    cmdline_wait = &cmdline_wait_default;
    sel_prompt_state.sel_finish_after_one_setting = 0;
    // Both pointers are still null when SetUp stopped before drawing the lines.
    for (ENT_HEADER* e : {a_, b_})
      if (e) e->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
    lst_init(&scene_state.scene_selection);
    pick_test::reset_picking();
    scene_wnd_remove();
    hover_state = {};
    redraw_state_free();
    // The seams hold functions that call the host's Scene, so they are dropped before the frame is
    // destroyed.
    screen_seams = {};
    view_hist_free();
    views_free();
    host_->destroy_frame();
    host_->pump_until_quit();
    frame_state.scene_window = nullptr;
    cmdwnd_wnd_proc(&g_pick_qt_window_tag, CMDWND_WM_NCDESTROY, 0, 0);
    app_records_free();
    MacroSceneTest::TearDown();
  }

  // Only queues the click; it is sent when a prompt's wait reaches it.
  void press(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = scene_widget_;
    g_pick_actions.emplace_back([w, at, mods] { QTest::mouseClick(w, Qt::LeftButton, mods, at); });
  }
  // No prompt runs here, so the waiting flag is raised by hand around the move. sendEvent delivers
  // at once, and the pixels can be read as soon as this returns.
  void move_to(QPoint at) {
    cmdline_state.cmdline_waiting = 1;
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(scene_widget_->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(scene_widget_, &move);
    cmdline_state.cmdline_waiting = 0;
  }
  static int pixel(int x, int y) { return screen_maps.screen_map[y * screen_maps.stride + x]; }
  // rfind from position 0 can match only at the start of a line, so a shown line may go on after
  // the message text.
  bool said(int id) {
    const std::string text = txt_load(id);
    const std::vector<std::string> lines = shown();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
  }

  QtFrameHost* host_ = nullptr;
  QWidget* scene_widget_ = nullptr;
  ENT_HEADER* a_ = nullptr;
  ENT_HEADER* b_ = nullptr;
};

TEST_F(PickQtTest, AClickOnALineGivesItAndAClickBesideIsRefusedWith13115) {
  int type = -1, picked = 0;
  ENT_HEADER* object = nullptr;
  // One pixel below the line at y 100: the pick has to reach it through the aperture, not by an
  // exact hit.
  press(QPoint(200, 101));
  EXPECT_EQ(inp_pick_object(0, "Pick", nullptr, nullptr, 0, 0, nullptr, &type, &object, &picked), REQ_LABEL);
  EXPECT_EQ(object, a_);
  EXPECT_EQ(picked, 1);

  // y 120 is 20 pixels from either line, so this press finds nothing. The same prompt must go on
  // and take the second press, 1 pixel from b_.
  press(QPoint(200, 120));
  press(QPoint(200, 139));
  EXPECT_EQ(inp_pick_object(0, "Pick", nullptr, nullptr, 0, 0, nullptr, &type, &object, &picked), REQ_LABEL);
  EXPECT_TRUE(said(MSG_PICK_NOTHING_THERE));
  EXPECT_EQ(object, b_);
}

TEST_F(PickQtTest, HoveringOverALineDrawsItIn254AndARefusingPointFilterLeavesTheAperture) {
  ASSERT_EQ(pixel(200, 100), kPickLineColour);
  // Offset from the cursor to the aperture's edge: a pick_size of 10 gives 4, which puts the upper
  // left corner at (116, 96) for a cursor at (120, 100).
  const int h = view_coords_state.pick_size / 2 - 1;
  hover_state.hover_draw_1 = &hover_show_pick;
  move_to(QPoint(120, 100));
  EXPECT_EQ(hover_state.hover_x, 120);
  // The cursor is at x 120, yet x 200 and 250 change as well: the line is recoloured along its
  // length, not just inside the aperture.
  EXPECT_EQ(pixel(200, 100), HOVER_PICK_COLOUR);
  EXPECT_EQ(pixel(250, 100), HOVER_PICK_COLOUR);
  EXPECT_EQ(pixel(200, 140), kPickLineColour);  // the other line keeps its colour
  EXPECT_EQ(pixel(120 - h, 100 - h), HOVER_APERTURE_COLOUR);

  hover_state.point_filter = [](int, int) { return 0; };
  // One pixel to the right is enough to tell the two apertures apart: column 120 - h falls just
  // outside the new square and must show the background again.
  move_to(QPoint(121, 100));
  EXPECT_EQ(pixel(200, 100), kPickLineColour);
  EXPECT_EQ(pixel(121 - h, 100 - h), HOVER_APERTURE_COLOUR);
  EXPECT_EQ(pixel(120 - h, 100 - h), kPickBackground);  // the last hover is gone
}

TEST_F(PickQtTest, AShiftClickWithFinishAfterOneKeepsTheSelectionPromptOpen) {
  sel_prompt_state.sel_finish_after_one_setting = 1;
  press(QPoint(200, 101));
  // Must stay queued: one plain pick ends the prompt, and the size of 1 checked below proves that
  // this never ran.
  g_pick_actions.emplace_back([] { ADD_FAILURE() << "the prompt asked again after one pick"; });
  EXPECT_EQ(sel_select_objects(0, nullptr, nullptr, "Select", 0), REQ_LABEL);
  EXPECT_EQ(scene_state.scene_selection.count, 1);
  EXPECT_EQ(g_pick_actions.size(), 1u);
  g_pick_actions.clear();

  // The highlight, the flag on the line and the selection list are separate state, and all three
  // are cleared so that the Shift pick starts from nothing selected.
  sel_unhighlight_all();
  a_->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
  lst_init(&scene_state.scene_selection);
  press(QPoint(200, 139), Qt::ShiftModifier);
  int waits_after_shift = -1, selected_then = 0;
  ENT_HEADER* b = b_;
  // Runs only if the prompt waits again after the Shift click; otherwise waits_after_shift keeps
  // its -1. The first prompt used one wait and the Shift click the second, so 3 is read here.
  // Capturing by reference works because the closure runs before sel_select_objects returns.
  g_pick_actions.emplace_back([&] {
    waits_after_shift = g_pick_waits;
    selected_then = b->flags2 & ENT2_SELECTED;
  });
  // The result is not checked, since this read ends only when the emptied queue answers
  // CMDLINE_WAIT_QUIT.
  sel_select_objects(0, nullptr, nullptr, "Select", 0);
  EXPECT_GT(waits_after_shift, 1);  // asked again: still open after the Shift pick
  EXPECT_NE(selected_then, 0);
}

}  // namespace
