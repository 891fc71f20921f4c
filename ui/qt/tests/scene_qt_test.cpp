// The Scene window on real widgets under the offscreen platform: presses,
// wheel turns and drags arrive as Qt events at the Scene client and at a
// render panel, and come out as the same answers a headless run gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <deque>
#include <functional>
#include <memory>

#include "frame/qt/tests/qt_frame_suite.h"
#include "core/app/app_record.h"
#include "frame/qt/qt_frame_host.h"
#include "frame/window/frame_state.h"
#include "input/click/click_latch.h"
#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"
#include "ui/cmdline/cmdline.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/scene/scene_view.h"
#include "ui/scene/scene_wnd.h"
#include "ui/tests/scene_fixture.h"

namespace {

// Checks that mouse input on the Scene client and on a render panel turns into the right points,
// zooms, splitter moves and hover drawings. Point tests queue clicks in g_actions and call
// ask_point, whose read pulls one action a wait through scripted_wait until it has an answer. The
// wheel, splitter and hover tests run no prompt: they raise cmdline_waiting themselves, then send
// or post events and look at the shared view, splitter and hover state. TearDown lowers that flag
// and restores the default wait.
int g_window_tag;
std::deque<std::function<void()>> g_actions;

// The user, one action a wait; none left ends the read.
int scripted_wait(const char*, unsigned) {
  // Quitting on an empty queue makes a read that got no answer from its clicks end, where waiting
  // on would hang the test.
  if (g_actions.empty()) return CMDLINE_WAIT_QUIT;
  const auto action = std::move(g_actions.front());
  g_actions.pop_front();
  action();
  QApplication::processEvents();
  return CMDLINE_WAIT_GO_ON;
}

// Builds the command line, frame, Scene child and two views, but no screen buffers, because these
// tests compare answers and state and never pixels.
class SceneQtTest : public qt_frame_test::QtFrameSuite<macro_test::MacroTest> {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    app_records_alloc();
    cmdwnd_wnd_proc(&g_window_tag, CMDWND_WM_CREATE, 0, 0);
    cmdwnd_wnd_proc(&g_window_tag, plat::WM_SIZE, 0, 400 | (100 << 16));
    cmdline_install();
    cmdline_wait = &scripted_wait;
    g_actions.clear();
    scene_wnd_install();
    host_ = qt_frame_host();
    ASSERT_TRUE(host_->create_frame("Frame", "Ordel"));
    host_->show_frame_maximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_->window()));
    frame_state.start_flag = 0;
    frame_state.scene_window = host_->create_scene_child();
    ASSERT_TRUE(frame_state.scene_window);
    ASSERT_TRUE(host_->pump_until(&frame_state.start_flag));
    QApplication::processEvents();
    scene_test::two_views();
    frame_state.app_active = 1;
    scene_widget_ = plat::qtui::qt_windows()->widget(host_->scene_window());
    ASSERT_TRUE(scene_widget_);
    // Fixed points such as x 120 are used below, so the client must be wide enough to hold them.
    ASSERT_GT(scene_widget_->width(), 200);
  }
  void TearDown() override {
    frame_state.app_active = 0;
    cmdline_state.cmdline_waiting = 0;
    cmdline_wait = &cmdline_wait_default;
    scene_view_seams.scene_panel_present = &view_gl_present;
    scene_wnd_remove();
    hover_state = {};
    view_hist_free();
    views_free();
    host_->destroy_frame();
    host_->pump_until_quit();
    frame_state.scene_window = nullptr;
    cmdwnd_wnd_proc(&g_window_tag, CMDWND_WM_NCDESTROY, 0, 0);
    app_records_free();
    MacroTest::TearDown();
  }

  static int ask_point() { return scene_test::ask_point(); }
  // Nothing is clicked yet; the click waits in the queue until a read asks for it.
  void press(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    g_actions.emplace_back([w, at, mods] { QTest::mouseClick(w, Qt::LeftButton, mods, at); });
  }

  QtFrameHost* host_ = nullptr;
  QWidget* scene_widget_ = nullptr;
};

TEST_F(SceneQtTest, ALeftPressInAViewAnswersItsUnprojectedPointWithItsModifiers) {
  struct Case {
    Qt::KeyboardModifiers mods;
    std::uint16_t keys;
  };
  // Shift is expected as 3, two bits at once, while Control is the single bit 4.
  const Case cases[] = {{Qt::NoModifier, 0}, {Qt::ControlModifier, 4}, {Qt::ShiftModifier, 3}};
  for (const Case& c : cases) {
    press(scene_widget_, QPoint(100, 50), c.mods);
    ASSERT_EQ(ask_point(), REQ_POINT);
    // The expected point comes from the same unprojection of the same pixel, so the two can be
    // compared to within a few last-place units.
    D_POINT want{};
    view_unproject_point(100, 50, &want);
    EXPECT_DOUBLE_EQ(inp_answer.point[0], want.x);
    EXPECT_DOUBLE_EQ(inp_answer.point[1], want.y);
    EXPECT_EQ(inp_click.keys, c.keys);
  }
  // The answer script's click takes the same road.
  plat::headless_ui().load_answer_script("click 100 50\n");
  // g_actions is empty by now and scripted_wait would end the read at once, so the default wait
  // must be in place for the script's click to be used.
  cmdline_wait = &cmdline_wait_default;
  ASSERT_EQ(ask_point(), REQ_POINT);
  D_POINT want{};
  view_unproject_point(100, 50, &want);
  EXPECT_DOUBLE_EQ(inp_answer.point[0], want.x);
  plat::headless_ui().clear_scripts();
}

TEST_F(SceneQtTest, APressOnARenderPanelIsTheSameScenePoint) {
  views_state.view_array[1].flags |= VIEW_GL;
  view_set_current(1);
  const std::int16_t* r = views_state.view_screen_rects[1];
  // The view's rectangle names its last column and row, while the panel's right and bottom lie one
  // past them: a view from 200 to 399 needs a right edge of 400 to be 200 wide.
  plat::WindowHandle panel = host_->create_render_panel({r[0], r[1], r[2] + 1, r[3] + 1}, 5);
  ASSERT_TRUE(panel);
  host_->set_render_panel_user(panel, 2);
  host_->show_render_panel(panel, true);
  QApplication::processEvents();
  QWidget* panel_widget = plat::qtui::qt_windows()->widget(panel);
  // Panel coordinates count from the panel's own corner, so (30, 40) has to come back as the
  // view's corner plus (30, 40).
  press(panel_widget, QPoint(30, 40));
  ASSERT_EQ(ask_point(), REQ_POINT);
  EXPECT_EQ(inp_answer.screen_x, r[0] + 30);
  EXPECT_EQ(inp_answer.screen_y, r[1] + 40);
  const double x = inp_answer.point[0], y = inp_answer.point[1];
  // Only queued here; the panel is hidden before ask_point plays the click on the client.
  press(scene_widget_, QPoint(r[0] + 30, r[1] + 40));  // the same spot, under the panel
  host_->show_render_panel(panel, false);
  ASSERT_EQ(ask_point(), REQ_POINT);
  EXPECT_DOUBLE_EQ(inp_answer.point[0], x);
  EXPECT_DOUBLE_EQ(inp_answer.point[1], y);
  host_->destroy_render_panel(panel);
}

TEST_F(SceneQtTest, AWheelStepZoomsAboutTheCursor) {
  cmdline_state.cmdline_waiting = 1;
  // A copy, because the wheel changes this map in place and `after` below refers to the same one.
  const VP2_MAP before = views_state.view_array[0].proj.window;
  D_POINT at{};
  view_unproject_point(120, 80, &at);
  // An angle of 120 is one notch in Qt's eighths of a degree; the pixel delta before it is left
  // null.
  QWheelEvent wheel(QPointF(120, 80), QPointF(scene_widget_->mapToGlobal(QPoint(120, 80))), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scene_widget_, &wheel);
  const VP2_MAP& after = views_state.view_array[0].proj.window;
  // One step forward shrinks the window by 1.1: a window 110 wide becomes 100, which enlarges the
  // picture.
  EXPECT_NEAR((after.wx1 - after.wx0) / (before.wx1 - before.wx0), 1 / 1.1, 1e-9);
  D_POINT still{};
  view_unproject_point(120, 80, &still);
  EXPECT_NEAR(still.x, at.x, before.scale * 1.5);
  EXPECT_NEAR(still.y, at.y, before.scale * 1.5);
}

TEST_F(SceneQtTest, ADragOfTheSplitterBarMovesIt) {
  cmdline_state.cmdline_waiting = 1;
  const int bar = hover_state.splitters[0].rect[0];
  // The whole drag is one step given to the host, from just inside the bar to half its position.
  // The bar starts near the middle, so with a client 800 wide it goes from about 400 to 200, a
  // ratio of 0.25.
  host_->scene_mouse({plat::FrameStep::Mouse, 0, {}, {}, plat::FrameStep::Drag, bar + 1, 100, bar / 2, 100, 0});
  QApplication::processEvents();
  EXPECT_EQ(hover_state.dragging, 0);
  // The drag must not leave a click behind, or the next point prompt would take it as its answer.
  EXPECT_FALSE(inp_click_waiting());
  EXPECT_LT(hover_state.splitters[0].rect[0], bar);
  EXPECT_NEAR(scene_frame.ratio_x, 0.25, 0.01);
  // The view's last column touches the bar: with the bar at 200, the left view ends at 199.
  EXPECT_EQ(views_state.view_screen_rects[0][2] + 1, hover_state.splitters[0].rect[0]);
}

TEST_F(SceneQtTest, ADragMoveHandlesOnlyItselfSoTheReleasePointIsWhereTheBarStays) {
  cmdline_state.cmdline_waiting = 1;
  const int bar = hover_state.splitters[0].rect[0];
  // client_rect names the last column, so 799 means a width of 800.
  const int width = hover_state.client_rect[2] + 1;
  // Made on the heap because Qt's queue deletes a posted event after delivery. An event that is
  // sent stays with the caller, so those two are held in unique_ptr.
  auto event = [this](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
    return new QMouseEvent(type, QPointF(x, 100), QPointF(scene_widget_->mapToGlobal(QPoint(x, 100))), button, held,
                           Qt::NoModifier);
  };
  std::unique_ptr<QMouseEvent> press(event(QEvent::MouseButtonPress, bar + 1, Qt::LeftButton, Qt::LeftButton));
  QApplication::sendEvent(scene_widget_, press.get());
  ASSERT_EQ(hover_state.dragging, 1);
  // The hand goes on to a quarter of the client and lets go there, while
  // the move before it is still being handled.
  const int last = width / 4;
  QCoreApplication::postEvent(scene_widget_, event(QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton));
  QCoreApplication::postEvent(scene_widget_, event(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton));
  // For a client 800 wide this move goes to 300 and the queued pair to 200, so the ratio shows
  // which was handled last: 0.375 now, 0.25 after the release.
  std::unique_ptr<QMouseEvent> move(event(QEvent::MouseMove, width * 3 / 8, Qt::NoButton, Qt::LeftButton));
  QApplication::sendEvent(scene_widget_, move.get());
  EXPECT_EQ(hover_state.dragging, 1);  // the release waits its turn
  EXPECT_NEAR(scene_frame.ratio_x, 3.0 / 8, 0.01);
  // The passes are limited, so a lost release fails the checks below instead of looping for good.
  for (int i = 0; i < 20 && hover_state.dragging; ++i) QApplication::processEvents();
  EXPECT_EQ(hover_state.dragging, 0);
  EXPECT_NEAR(scene_frame.ratio_x, 0.25, 0.01);
  EXPECT_EQ(views_state.view_screen_rects[0][2] + 1, hover_state.splitters[0].rect[0]);
}

// Globals, because the hover drawing is installed as a plain function and cannot capture the
// test's locals.
int g_drawings = 0, g_stopped = 0;
QWidget* g_scene = nullptr;
// The first drawing finds a move queued behind it and stops; the move then draws in full.
int hover_with_queued_move(int, int) {
  // Posts on the first call only; a move posted by each drawing would call for yet another drawing
  // without end.
  if (++g_drawings == 1)
    QCoreApplication::postEvent(g_scene, new QMouseEvent(QEvent::MouseMove, QPointF(60, 60),
                                                         QPointF(g_scene->mapToGlobal(QPoint(60, 60))), Qt::NoButton,
                                                         Qt::NoButton, Qt::NoModifier));
  // A count past its step and a time 10000 ticks back make the poll due, so the call below has to
  // look for waiting input now.
  redraw_state.poll_count = redraw_state.poll_step + 1;
  redraw_state.poll_time = plat::ui().tick_count() - 10000;
  if (!wnd_redraw_may_continue()) ++g_stopped;
  return 1;
}

TEST_F(SceneQtTest, AQueuedMouseMoveStopsAHoverDrawingWhichTheNextMoveRedraws) {
  cmdline_state.cmdline_waiting = 1;
  g_scene = scene_widget_;
  g_drawings = g_stopped = 0;
  hover_state.hover_draw_1 = &hover_with_queued_move;
  QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(scene_widget_->mapToGlobal(QPoint(50, 50))),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // Sent, not posted, so the first drawing is over on return while the move to (60, 60) still
  // waits: one drawing, one stop.
  QApplication::sendEvent(scene_widget_, &move);
  EXPECT_EQ(g_drawings, 1);
  EXPECT_EQ(g_stopped, 1);
  for (int i = 0; i < 20 && g_drawings < 2; ++i) QApplication::processEvents();
  EXPECT_EQ(g_drawings, 2);
  EXPECT_EQ(g_stopped, 1);
  EXPECT_EQ(hover_state.hover_x, 60);
  EXPECT_EQ(redraw_state.hover_mode, 0);
}

}  // namespace
