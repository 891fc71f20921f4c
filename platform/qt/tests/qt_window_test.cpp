// The window layer on Qt widgets, driven by real mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <vector>

#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/plain_toolbar.h"
#include "platform/ui/window.h"

namespace {

using namespace plat;

// One message noted by painter. The position is filled in for mouse messages and left at 0,0 for
// WM_SETCURSOR, WM_TIMER and WM_CAPTURECHANGED.
struct Seen {
  WindowHandle window;
  unsigned message;
  int x, y;
};
// The window procedures are plain functions with no context of their own, so they report through
// these three lists. SetUp empties them before it creates the windows.
std::vector<Seen> g_seen;
std::vector<WndEvent> g_loop;
std::vector<std::uintptr_t> g_commands;

std::intptr_t painter(WindowHandle w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
  if (m == WM_PAINT) {
    auto* s = reinterpret_cast<Surface2D*>(lp);
    s->fill_rect({0, 0, s->width(), s->height()}, 0x00FF0000);  // blue
    // Must follow the blue fill, which covers the whole surface. The painting test reads (3,3) as
    // red and (10,10) as blue.
    s->fill_rect({2, 2, 4, 4}, 0x000000FF);                     // red
  }
  // The range test takes in the moves, presses, releases and double clicks of the left, right and
  // middle buttons, whose message numbers run together.
  if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP) g_seen.push_back({w, m, wnd_lparam_x(lp), wnd_lparam_y(lp)});
  if (m == WM_SETCURSOR || m == WM_TIMER || m == WM_CAPTURECHANGED) g_seen.push_back({w, m, 0, 0});
  // Kept whole, so that a test can check the command in the low word and the notification code in
  // the high word together.
  if (m == WM_COMMAND) g_commands.push_back(wp);
  // A tip on the left half only.
  if (m == WM_TIPTEXT) {
    auto* tip = reinterpret_cast<TipText*>(lp);
    // From x = 50 on the text is left as it came, yet the answer is still 1, so a tip can be
    // handled and have nothing to show.
    if (tip->x < 50) std::snprintf(tip->text, sizeof tip->text, "Tip at %d,%d", tip->x, tip->y);
    return 1;
  }
  return 0;
}

// A press starts a capture loop that ends at the release or a lost capture.
std::intptr_t dragger(WindowHandle w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
  // The press itself never reaches painter, so g_seen holds no WM_LBUTTONDOWN for a "drag" window.
  if (m != WM_LBUTTONDOWN) return painter(w, m, wp, lp);
  wnd_set_capture(w);
  for (;;) {
    // The loop runs inside the handling of the press, so the mousePress that caused it returns
    // only after the loop ends. A test must queue the events that end it beforehand.
    const WndEvent e = wnd_next_event();
    g_loop.push_back(e);
    if (e.kind != WndEvent::Move) break;
  }
  // Reached after a lost capture as well as after a release, as both leave the loop by the same
  // break.
  wnd_release_capture();
  return 0;
}

// Qt is started once for the whole suite, while the windows are made anew for each test: a painted
// top window with a "drag" child on the left and a painted child on the right.
class QtWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { qtui::ui_stop_qt(); }
  void SetUp() override {
    // Proves that the wnd_ calls below act on Qt widgets and not on another window layer.
    ASSERT_EQ(&wnd_layer(), qtui::qt_windows());
    wnd_register_class("paint", painter);
    wnd_register_class("drag", dragger);
    g_seen.clear();
    g_loop.clear();
    g_commands.clear();
    top_ = wnd_create("paint", nullptr, {100, 100, 400, 300});
    // Rectangles are left, top, right, bottom in the parent's area, so this child is 100 wide and
    // 50 high.
    left_ = wnd_create("drag", top_, {10, 10, 110, 60});
    right_ = wnd_create("paint", top_, {150, 10, 250, 60});
    for (WindowHandle w : {top_, left_, right_}) wnd_show(w, true);
    QWidget* top = qtui::qt_windows()->widget(top_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
  }
  void TearDown() override { wnd_destroy(top_); }
  static QWidget* widget(WindowHandle w) { return qtui::qt_windows()->widget(w); }

  WindowHandle top_ = nullptr, left_ = nullptr, right_ = nullptr;
};

TEST_F(QtWindowTest, MouseEventsBecomeMessagesInClientPixels) {
  QTest::mouseClick(widget(right_), Qt::LeftButton, {}, QPoint(5, 6));
  // Stops the test before the indexing below if the cursor message, the press and the release did
  // not all arrive.
  ASSERT_GE(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].message, unsigned(WM_SETCURSOR));
  EXPECT_EQ(g_seen[1].message, unsigned(WM_LBUTTONDOWN));
  EXPECT_EQ(g_seen[1].window, right_);
  EXPECT_EQ(g_seen[1].x, 5);
  EXPECT_EQ(g_seen[1].y, 6);
  EXPECT_EQ(g_seen.back().message, unsigned(WM_LBUTTONUP));

  // Geometry follows the layer: the child's screen rectangle is its widget's.
  const UiRect r = wnd_screen_rect(right_);
  const QPoint at = widget(right_)->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(r.left, at.x());
  EXPECT_EQ(r.bottom - r.top, 50);
  // Edges become a size: 200 - 150 = 50 wide and 40 - 20 = 20 high.
  wnd_move(right_, {150, 20, 200, 40});
  EXPECT_EQ(widget(right_)->geometry(), QRect(150, 20, 50, 20));
}

TEST_F(QtWindowTest, ACaptureLoopTakesTheNextEventsWhereverTheMouseIs) {
  QWidget* other = widget(right_);
  // Queued before the press, because mousePress blocks in dragger's loop; the timer fires once
  // that loop handles events. The mouse is then over right_, although left_ holds the capture.
  QTimer::singleShot(0, [other] {
    QTest::mouseMove(other, QPoint(7, 8));
    QTest::mouseRelease(other, Qt::LeftButton, {}, QPoint(7, 8));
  });
  QTest::mousePress(widget(left_), Qt::LeftButton, {}, QPoint(3, 4));
  ASSERT_EQ(g_loop.size(), 2u);
  EXPECT_EQ(g_loop[0].kind, WndEvent::Move);
  // Loop events carry screen positions, unlike the client positions in g_seen, so the point is
  // mapped before comparing.
  const QPoint global = other->mapToGlobal(QPoint(7, 8));
  EXPECT_EQ(g_loop[0].x, global.x());
  EXPECT_EQ(g_loop[0].y, global.y());
  EXPECT_EQ(g_loop[1].kind, WndEvent::ButtonUp);
  EXPECT_EQ(wnd_capture(), nullptr);
  for (const Seen& s : g_seen) EXPECT_NE(s.window, right_) << s.message;  // the loop took them

  // The mouse of a toolkit window standing in for a layer window (an OpenGL
  // surface) is the loop's too.
  g_loop.clear();
  g_seen.clear();
  QTimer::singleShot(0, [this] {
    WndEvent up;
    up.kind = WndEvent::ButtonUp;
    up.x = 170, up.y = 120;
    // The wheel goes first and must not enter the loop: dragger stops at the first event that is
    // not a move, so a wheel event would take the place of the release expected below.
    wnd_deliver_wheel(right_, 0, 120, 170, 120);
    wnd_deliver_mouse(right_, up, false, 20, 10);
  });
  QTest::mousePress(widget(left_), Qt::LeftButton, {}, QPoint(3, 4));
  ASSERT_EQ(g_loop.size(), 1u);
  EXPECT_EQ(g_loop[0].kind, WndEvent::ButtonUp);
  // The position comes from the event itself, 170, not from the 20 passed beside it.
  EXPECT_EQ(g_loop[0].x, 170);
  for (const Seen& s : g_seen) EXPECT_NE(s.window, right_) << s.message;

  // Hiding the capture window ends the loop as a lost capture.
  g_loop.clear();
  QTimer::singleShot(0, [this] { wnd_show(left_, false); });
  QTest::mousePress(widget(left_), Qt::LeftButton, {}, QPoint(3, 4));
  ASSERT_EQ(g_loop.size(), 1u);
  EXPECT_EQ(g_loop[0].kind, WndEvent::CaptureLost);
}

TEST_F(QtWindowTest, APlainToolbarPaintsItsCaptionsAndItsClicksReachTheParent) {
  WindowHandle bar = plain_toolbar_create(top_, {0, 100, 300, 122}, 999, TBSTYLE_FLAT | TBSTYLE_LIST);
  ToolbarCtl* control = plain_toolbar_control(bar);
  ASSERT_TRUE(control);
  // Command 0 makes the separator, which takes index 1, so the second button is item 2.
  for (int command : {41, 0, 42}) {
    TbButton b;
    b.command = command;
    b.style = command ? BTNS_BUTTON : BTNS_SEP;
    b.text = command == 41 ? "&One" : command ? "Two" : "";
    control->add_button(b);
  }
  wnd_show(bar, true);
  const QImage shown = widget(bar)->grab().toImage();
  const UiRect first = control->item_rect(0);
  int ink = 0;
  // Counts dark pixels inside the first button. Any at all will do, so the test does not hang on a
  // font or on exact glyphs.
  for (int y = first.top; y < first.bottom; ++y)
    for (int x = first.left; x < first.right; ++x) ink += qGray(shown.pixel(x, y)) < 100;
  EXPECT_GT(ink, 0);
  const UiRect r = control->item_rect(2);
  QTest::mouseClick(widget(bar), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // Comparing the whole list also proves that the click sent one command and no more.
  EXPECT_EQ(g_commands, std::vector<std::uintptr_t>{make_wparam(42, BN_CLICKED)});
}

TEST_F(QtWindowTest, PaintingTimersAndTheOutline) {
  const QImage picture = widget(right_)->grab().toImage();
  EXPECT_EQ(picture.pixelColor(10, 10), QColor(0, 0, 255));
  EXPECT_EQ(picture.pixelColor(3, 3), QColor(255, 0, 0));

  ASSERT_TRUE(wnd_set_timer(right_, 9, 5));
  // Waits up to 100 * 5 = 500 ms and stops at the first message of any kind, which the check below
  // requires to be the timer's.
  for (int i = 0; i < 100 && g_seen.empty(); ++i) QTest::qWait(5);
  wnd_kill_timer(right_, 9);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen[0].message, unsigned(WM_TIMER));

  wnd_outline_show({10, 10, 60, 40}, 2);
  wnd_outline_move({20, 20, 70, 50});
  const auto bands = QApplication::topLevelWidgets();
  int shown = 0;
  for (QWidget* w : bands)
    if (qobject_cast<QRubberBand*>(w) && w->isVisible()) {
      ++shown;
      // A thickness of 2 is shown as two bands, one inside the other: the outer is 50 by 30 at
      // (20,20), the inner starts a pixel further in and is 48 by 28.
      EXPECT_TRUE(w->geometry() == QRect(20, 20, 50, 30) || w->geometry() == QRect(21, 21, 48, 28));
    }
  EXPECT_EQ(shown, 2);
  wnd_outline_hide();
}

}  // namespace

namespace {

// The mouse resting on a window shows the tooltip its procedure names there.
TEST_F(QtWindowTest, TheMouseRestingOnAWindowShowsTheTipItsProcedureNames) {
  QWidget* w = widget(right_);
  // The event is sent directly, so the test need not wait for the hover delay. x = 20 lies in the
  // half where painter writes a tip.
  QHelpEvent on(QEvent::ToolTip, QPoint(20, 7), w->mapToGlobal(QPoint(20, 7)));
  QApplication::sendEvent(w, &on);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Tip at 20,7"));
  QHelpEvent off(QEvent::ToolTip, QPoint(80, 7), w->mapToGlobal(QPoint(80, 7)));
  QApplication::sendEvent(w, &off);
  // Qt may take a tooltip down a little later than asked, so the test polls for up to two seconds.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

}  // namespace
