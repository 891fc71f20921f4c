/*
 * These tests drive the window layer without a screen, with the headless layer standing in for the
 * mouse, timers and painting. Two window procedures log what they receive into shared globals: one
 * only records and paints, the other also runs a nested capture loop on a left press. Each test
 * creates windows of these classes, acts through the wnd_ calls or the headless controls, and
 * compares the log with the expected order. The fixture clears the logs before each test and
 * resets the headless layer after it.
 */
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/window_headless.h"

namespace {

using namespace plat;

// One message as it reached a procedure. For WM_CREATE and WM_PAINT lparam is a pointer, which the
// tests never follow from here; they read lparam only as packed coordinates or sizes.
struct Seen {
  WindowHandle window;
  unsigned message;
  std::uintptr_t wparam;
  std::intptr_t lparam;
};
std::vector<Seen> g_seen;
// What recorder answers to WM_CREATE: 0 accepts the window, -1 makes wnd_create give none.
std::intptr_t g_create_answer = 0;
WndCreate g_create{};  // the last WM_CREATE's record

// Records every message; a left press takes the capture and runs a capture
// loop as the panels do, recording what the loop took.
std::vector<WndEvent::Kind> g_loop;
std::intptr_t recorder(WindowHandle w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
  g_seen.push_back({w, m, wp, lp});
  if (m == WM_CREATE) {
    // Copied by value because the tests read the fields after wnd_create has returned.
    g_create = *reinterpret_cast<const WndCreate*>(lp);
    return g_create_answer;
  }
  if (m == WM_PAINT) {
    auto* s = reinterpret_cast<Surface2D*>(lp);
    // Fills the whole surface whatever part was invalidated, so a pixel left unchanged shows that
    // the layer clipped the painting.
    s->fill_rect({0, 0, s->width(), s->height()}, 0x0000FF);
  }
  return 0;
}
std::intptr_t dragger(WindowHandle w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
  recorder(w, m, wp, lp);
  if (m != WM_LBUTTONDOWN) return 0;
  wnd_set_capture(w);
  for (;;) {
    const WndEvent e = wnd_next_event();
    g_loop.push_back(e.kind);
    // Stopping on anything but a move covers the release, CaptureLost and Quit alike, so the loop
    // ends even when no release arrives.
    if (e.kind != WndEvent::Move) break;
  }
  wnd_release_capture();
  return 0;
}

class WindowLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wnd_register_class("rec", recorder);
    wnd_register_class("drag", dragger);
    g_seen.clear();
    g_loop.clear();
    g_create_answer = 0;
  }
  void TearDown() override { headless_windows().reset(); }
  static std::vector<unsigned> messages_of(WindowHandle w) {
    std::vector<unsigned> out;
    for (const Seen& s : g_seen)
      if (s.window == w) out.push_back(s.message);
    return out;
  }
};

TEST_F(WindowLayerTest, LifeOfAWindowAndItsChildren) {
  // Rectangles are left, top, right, bottom: 300 - 100 and 250 - 50 give the 200 by 200 that
  // WM_SIZE reports.
  WindowHandle top = wnd_create("rec", nullptr, {100, 50, 300, 250}, 7, 42);
  ASSERT_TRUE(top);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].message, unsigned(WM_CREATE));
  EXPECT_EQ(g_create.id, 7);
  EXPECT_EQ(g_create.user, 42);
  EXPECT_EQ(g_seen[1].message, unsigned(WM_SIZE));
  EXPECT_EQ(wnd_lparam_x(g_seen[1].lparam), 200);
  EXPECT_EQ(wnd_lparam_y(g_seen[1].lparam), 200);
  EXPECT_EQ(wnd_user(top), 42);
  EXPECT_EQ(wnd_class_name(top), "rec");

  EXPECT_FALSE(wnd_create("nobody", nullptr, {0, 0, 1, 1}));
  g_create_answer = -1;
  EXPECT_FALSE(wnd_create("rec", top, {0, 0, 1, 1}));
  // Back to accepting, or the child below would be refused too.
  g_create_answer = 0;

  WindowHandle child = wnd_create("rec", top, {10, 20, 60, 40});
  WindowHandle grandchild = wnd_create("drag", child, {5, 5, 15, 15});
  // Child rectangles are relative to the parent: 100 + 10 + 5 = 115 across and 50 + 20 + 5 = 75
  // down.
  EXPECT_EQ(wnd_screen_rect(grandchild).left, 115);
  EXPECT_EQ(wnd_screen_rect(grandchild).top, 75);
  EXPECT_EQ(wnd_parent(grandchild), child);

  // A size change tells the window; a move alone does not.
  g_seen.clear();
  // Still 50 by 20 as created, so no WM_SIZE; the next call makes it 50 by 30 and accounts for the
  // single one expected.
  wnd_move(child, {0, 0, 50, 20});
  wnd_move(child, {1, 1, 51, 31});
  EXPECT_EQ(messages_of(child), std::vector<unsigned>{WM_SIZE});

  // Destroying tells the capture's owner, then the window before its children.
  wnd_set_capture(grandchild);
  g_seen.clear();
  wnd_destroy(top);
  std::vector<std::pair<WindowHandle, unsigned>> order;
  for (const Seen& s : g_seen) order.emplace_back(s.window, s.message);
  const std::vector<std::pair<WindowHandle, unsigned>> expected{{grandchild, WM_CAPTURECHANGED},
                                                                {top, WM_DESTROY},
                                                                {child, WM_DESTROY},
                                                                {grandchild, WM_DESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(wnd_exists(child));
  EXPECT_FALSE(wnd_capture());
  // The handle is not null but its window is gone; sending to it gives 0.
  EXPECT_EQ(wnd_send(child, WM_USER), 0);
}

TEST_F(WindowLayerTest, WindowAtAPointIsTheDeepestVisibleOnTop) {
  WindowHandle band = wnd_create("rec", nullptr, {0, 0, 400, 100});
  WindowHandle a = wnd_create("rec", band, {0, 0, 200, 100});
  WindowHandle b = wnd_create("rec", band, {100, 0, 300, 100});
  WindowHandle floating = wnd_create("rec", nullptr, {250, 50, 350, 150});
  // The floating window is left out on purpose, so that the point (260, 60) first finds b beneath
  // it.
  for (WindowHandle w : {band, a, b}) wnd_show(w, true);
  EXPECT_EQ(wnd_window_at(150, 10), b);  // made later, above a
  wnd_raise(a);
  EXPECT_EQ(wnd_window_at(150, 10), a);
  EXPECT_EQ(wnd_window_at(260, 60), b);  // the floating one is hidden
  wnd_show(floating, true);
  EXPECT_EQ(wnd_window_at(260, 60), floating);
  EXPECT_EQ(wnd_window_at(500, 10), nullptr);
  wnd_show(band, false);
  // Only the band was hidden: a child counts as visible only while its parent is.
  EXPECT_FALSE(wnd_visible(a));
  EXPECT_EQ(wnd_window_at(150, 10), nullptr);

  // Docking a floating window into the band keeps its numbers, now in the band.
  wnd_show(band, true);
  // The band lies at the screen's origin, so 250 is the same place in either coordinates. The
  // point checked next is also inside b, so the docked window must lie above it.
  wnd_set_parent(floating, band);
  EXPECT_EQ(wnd_screen_rect(floating).left, 250);
  EXPECT_EQ(wnd_window_at(260, 60), floating);
  wnd_set_parent(band, floating);  // never under its own child
  EXPECT_EQ(wnd_parent(band), nullptr);
}

TEST_F(WindowLayerTest, QueuedMouseEventsBecomeMessagesAndFeedTheCaptureLoop) {
  auto& hw = headless_windows();
  WindowHandle left = wnd_create("rec", nullptr, {0, 0, 100, 100});
  WindowHandle right = wnd_create("drag", nullptr, {100, 0, 200, 100});
  wnd_show(left, true);
  wnd_show(right, true);
  g_seen.clear();

  // The first move enters the left window; the second lands in the right one, which is what sends
  // WM_MOUSELEAVE to the left.
  hw.queue_event({WndEvent::Move, WndEvent::Left, 30, 40, 0});
  hw.queue_event({WndEvent::Move, WndEvent::Left, 130, 40, 0});
  // The press starts a loop that takes the moves and ends at the release.
  hw.queue_event({WndEvent::ButtonDown, WndEvent::Left, 150, 60, MK_LBUTTON});
  hw.queue_event({WndEvent::Move, WndEvent::Left, 20, 10, MK_LBUTTON});
  hw.queue_event({WndEvent::ButtonUp, WndEvent::Left, 20, 10, 0});
  hw.queue_event({WndEvent::ButtonDown, WndEvent::Left, 150, 60, MK_LBUTTON});
  // Six events are queued, but the first press's loop takes a move and the release itself, leaving
  // four for delivery.
  EXPECT_EQ(hw.deliver_queued(), 4);

  EXPECT_EQ(messages_of(left), (std::vector<unsigned>{WM_SETCURSOR, WM_MOUSEMOVE, WM_MOUSELEAVE}));
  const Seen& move = g_seen[1];
  EXPECT_EQ(wnd_lparam_x(move.lparam), 30);
  EXPECT_EQ(wnd_lparam_y(move.lparam), 40);
  // The second press found the queue empty: the capture counts as lost.
  EXPECT_EQ(g_loop, (std::vector<WndEvent::Kind>{WndEvent::Move, WndEvent::ButtonUp, WndEvent::CaptureLost}));
  int x = 0, y = 0;
  wnd_cursor_pos(&x, &y);
  // The place of the last press, not the 20 of the release before it.
  EXPECT_EQ(x, 150);
  EXPECT_FALSE(wnd_capture());

  // The quit request ends a loop as its next event.
  g_loop.clear();
  // Must come before the press: the loop runs inside the mouse call, so nothing could be requested
  // once it has started.
  hw.request_quit();
  hw.mouse({WndEvent::ButtonDown, WndEvent::Left, 150, 60, MK_LBUTTON});
  EXPECT_EQ(g_loop, std::vector<WndEvent::Kind>{WndEvent::Quit});
}

TEST_F(WindowLayerTest, PaintingTimersAndOutline) {
  auto& hw = headless_windows();
  WindowHandle w = wnd_create("rec", nullptr, {0, 0, 20, 10});
  wnd_show(w, true);
  EXPECT_EQ(hw.paint_pending(), 1);
  EXPECT_EQ(hw.paint_pending(), 0);
  // Wipes the first painting, so a coloured pixel below can come only from the partial repaint.
  hw.surface(w)->fill_rect({0, 0, 20, 10}, 0);
  // Right and bottom are exclusive: x = 5 is painted and x = 8 is the first column outside.
  const UiRect part{5, 2, 8, 4};
  wnd_invalidate(w, &part);
  wnd_update(w);
  EXPECT_EQ(hw.surface(w)->pixel(5, 2), 0x0000FFu);
  EXPECT_EQ(hw.surface(w)->pixel(8, 2), 0u);  // outside what was asked

  EXPECT_TRUE(wnd_set_timer(w, 3, 100));
  EXPECT_EQ(hw.fire_timers(), 1);
  wnd_kill_timer(w, 3);
  // Firing a killed timer reports false instead of reaching the window.
  EXPECT_FALSE(hw.fire_timer(w, 3));
  EXPECT_FALSE(wnd_set_timer(nullptr, 3, 100));

  wnd_outline_show({0, 0, 50, 50}, 2);
  wnd_outline_move({10, 10, 60, 60});
  EXPECT_TRUE(hw.outline_visible());
  EXPECT_EQ(hw.outline_rect().left, 10);
  // Showing the outline does not count as a move.
  EXPECT_EQ(hw.outline_moves(), 1);
  wnd_outline_hide();
  EXPECT_FALSE(hw.outline_visible());
}

}  // namespace
