/*
 * Checks how a long redraw decides whether to go on, and where its pixels land. A drawing asks
 * redraw_select_plot or wnd_redraw_may_continue, which answer 1 to go on, while wnd_poll_break
 * answers 1 to stop. A throttle made of a call count and a clock interval decides when input is
 * really looked at, so the tests count calls exactly and move a headless clock by hand. The state
 * is global, in redraw_state, screen_maps and views_state, so the fixture sets it up before a test
 * and clears it afterwards.
 */
#include "render/redraw/redraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/user_break.h"
#include "platform/ui/window_headless.h"
#include "render/views/view_rec.h"

namespace {

using plat::WndEvent;

int g_shows = 0;
void count_show(const std::uint8_t*, int, int, int, int, int, int, const std::uint8_t*) { ++g_shows; }

class Redraw : public ::testing::Test {
 protected:
  // Gives the views rectangles of one width but different heights, so a test can tell whose size
  // came back. The corners are inclusive: view 3 spans x 30..39 and y 0..7, which is 10 by 8.
  void SetUp() override {
    views_init();
    for (int v = 0; v < VIEW_COUNT; ++v) {
      views_state.view_array[v].flags = VIEW_DRAWN | VIEW_OPEN;
      views_state.view_screen_rects[v][0] = static_cast<std::int16_t>(10 * v);
      views_state.view_screen_rects[v][1] = 0;
      views_state.view_screen_rects[v][2] = static_cast<std::int16_t>(10 * v + 9);
      views_state.view_screen_rects[v][3] = static_cast<std::int16_t>(4 + v);
    }
    // The selector and slot tests count on view 2 being the current one.
    view_set_current(2);
    redraw_state = REDRAW_STATE{};
    redraw_seams = {};
    screen_seams = {};
    screen_seams.show = &count_show;
    g_shows = 0;
    ui().set_echo_to_stderr(false);
    ui().set_clock(1000);
    plat::headless_windows().reset();
    // A break left pending by an earlier test would stop the first poll here, so it is taken and
    // dropped.
    plat::user_break_take();
    ASSERT_EQ(pic_alloc(40, 10), 1);
  }
  void TearDown() override {
    // The timer has to stop while redraw_state still holds its id; the reset below wipes that id.
    blink_timer_stop();
    pic_free();
    redraw_state = REDRAW_STATE{};
    screen_seams = {};
    plat::headless_windows().reset();
    ui().reset_record();
    ui().clear_scripts();
    plat::user_break_take();
    views_free();
  }
  static plat::HeadlessUi& ui() { return plat::headless_ui(); }
  static void queue(WndEvent::Kind kind, WndEvent::Button button = WndEvent::Left) {
    plat::headless_windows().queue_event({kind, button, 1, 1, 0});
  }
  // The queue is looked at on every second question.
  static void look_every_time() {
    // With step 0 the first call is just counted and the second looks; with interval 0 the clock
    // never holds a look back.
    redraw_state.poll_step = 0;
    redraw_state.poll_interval = 0;
    redraw_poll_reset();
  }
};

TEST_F(Redraw, LevelsSaveTheStepOnceAndTheEndRestoresIt) {
  redraw_set_level(-3);
  EXPECT_EQ(redraw_state.poll_step, 0);
  redraw_end_level();
  EXPECT_EQ(redraw_state.poll_step, 1000);
  redraw_set_level(10);
  // The second set in a row must not save again. If it did, the saved step would be overwritten by
  // the one from level 10, and the end would not bring back 1000.
  redraw_set_level_default();
  EXPECT_EQ(redraw_state.poll_step, 100);
  redraw_end_level();
  EXPECT_EQ(redraw_state.poll_step, 1000);
  EXPECT_EQ(redraw_state.poll_step_saved, 0);
  // The saved step is already 0 here, and the end puts that 0 in place.
  redraw_end_level();  // without a set
  EXPECT_EQ(redraw_state.poll_step, 0);
  // Step 0: the clock (and the queue) every second call.
  queue(WndEvent::Move);
  redraw_state.poll_interval = 0;
  redraw_poll_reset();
  // The first call is counted, the second looks and finds the move, and the third starts a new
  // count. The fourth would look again, but its first argument turns the check off.
  EXPECT_EQ(redraw_poll_input(1, QS_MOUSEMOVE), 1);
  EXPECT_EQ(redraw_poll_input(1, QS_MOUSEMOVE), 0);
  EXPECT_EQ(redraw_poll_input(1, QS_MOUSEMOVE), 1);
  EXPECT_EQ(redraw_poll_input(0, QS_MOUSEMOVE), 1);  // not asked to check
}

TEST_F(Redraw, HoverStopsAtAQueuedMoveOnceTheThrottleLetsItLook) {
  redraw_state.hover_mode = 1;
  // Step 2 lets three calls through unchecked; the fourth reads the clock.
  redraw_state.poll_step = 2;
  redraw_poll_reset();
  queue(WndEvent::Move);
  EXPECT_EQ(wnd_redraw_may_continue(), 1);
  EXPECT_EQ(wnd_redraw_may_continue(), 1);
  EXPECT_EQ(wnd_redraw_may_continue(), 1);
  EXPECT_EQ(wnd_redraw_may_continue(), 1);  // the clock is read, 40 ms have not passed
  // Exactly 40 ms is enough. The count started again after the last clock read, so three more
  // calls pass before the fourth finds the move.
  ui().advance_clock(40);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wnd_redraw_may_continue(), 1);
  EXPECT_EQ(wnd_redraw_may_continue(), 0);
  plat::headless_windows().reset();  // the move is gone: still 0 without looking
  EXPECT_EQ(wnd_redraw_may_continue(), 0);
  // The stop is remembered in mouse_move_seen, so it outlives the event until that field is
  // cleared.
  EXPECT_EQ(wnd_poll_break(0, 0), 1);
  EXPECT_EQ(redraw_state.mouse_move_seen, 1);
}

TEST_F(Redraw, KeepAndCaptureModesAlwaysGoOn) {
  redraw_state.hover_mode = 1;
  look_every_time();
  queue(WndEvent::Move);
  redraw_keep_begin();
  // Three calls, because under this throttle the second would look and stop at the queued move if
  // the keep mode did not override it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(redraw_select_plot(), 1);
  EXPECT_EQ(redraw_state.plot, &plot_capture);
  EXPECT_EQ(redraw_state.keep_used, 1);
  EXPECT_EQ(redraw_state.capture_target, screen_maps.saved_copy);
  redraw_keep_end();
  redraw_state.draw_mode = DRAW_CAPTURE;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wnd_redraw_may_continue(), 1);
  redraw_state.draw_mode = DRAW_NORMAL;
  // The move is still queued, so back in normal mode the first call passes and the second stops.
  EXPECT_EQ(redraw_select_plot(), 1);
  EXPECT_EQ(redraw_state.plot, &plot_screen_byte);
  EXPECT_EQ(redraw_select_plot(), 0);
}

TEST_F(Redraw, MarkerColoursReachTheScreenButNotTheCapture) {
  redraw_state.capture_target = screen_maps.dirty_map;
  ASSERT_EQ(redraw_select_plot(), 1);
  const int stride = screen_maps.stride;
  // The screen keeps the marker colours 245 and 246, but the captured copy gets 242, which
  // pic_compose treats as see-through.
  struct Case {
    int colour;
    std::uint8_t captured;
  } cases[] = {{245, 242}, {246, 242}, {5, 5}, {242, 242}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(redraw_state.plot(i, 1, cases[i].colour), 1);
    EXPECT_EQ(screen_maps.screen_map[stride + i], cases[i].colour) << i;
    EXPECT_EQ(screen_maps.dirty_map[stride + i], cases[i].captured) << i;
  }
  // Column -1 and row 10 lie just outside the 40 by 10 maps. The answer is still 1, so a return of
  // 1 does not prove that a pixel was written.
  EXPECT_EQ(plot_capture(-1, 0, 5), 1);
  EXPECT_EQ(plot_capture(0, 10, 5), 1);
  redraw_state.capture_target = nullptr;
}

TEST_F(Redraw, SelectorsVisitTheCurrentViewFirstAndNoViewTwice) {
  // Collects the views in slot order; slots for which view_select answers 0 add nothing.
  const auto visit = [](int selector) {
    std::vector<unsigned> views;
    for (int slot = 0; slot < VIEW_COUNT; ++slot)
      if (unsigned v = 99; view_select(slot, selector, &v)) views.push_back(v);
    return views;
  };
  // The order is 0, 1, 2, 3 with view 0 and the current view 2 changing places. Selector 4 stands
  // for the current view.
  EXPECT_EQ(visit(-1), (std::vector<unsigned>{2, 1, 0, 3}));
  EXPECT_EQ(visit(4), (std::vector<unsigned>{2}));
  EXPECT_EQ(visit(3), (std::vector<unsigned>{3}));
  views_state.view_array[1].flags |= VIEW_HIDDEN;
  views_state.view_array[3].flags = 0;
  EXPECT_EQ(visit(-1), (std::vector<unsigned>{2, 0}));
  // An exclusive current view shuts out the others, even view 0 when it is asked for by number.
  views_state.view_array[2].flags |= VIEW_EXCLUSIVE;
  EXPECT_EQ(visit(-1), (std::vector<unsigned>{2}));
  EXPECT_EQ(visit(0), (std::vector<unsigned>{}));
}

TEST_F(Redraw, SlotRectOfABadViewIsTheCurrentViewsSize) {
  views_state.view_array[1].flags = 0;
  // Selector 4 is valid and means the current view. Out of range numbers and the closed view 1
  // answer 0, yet still fill in the current view's 10 by 7, so the outputs are set in these cases
  // too.
  struct Case {
    int view, result, width, height;
  } cases[] = {{0, 1, 10, 5}, {3, 1, 10, 8}, {4, 1, 10, 7}, {7, 0, 10, 7}, {-1, 0, 10, 7}, {1, 0, 10, 7}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(view_slot_rect(c.view, &w, &h), c.result) << c.view;
    EXPECT_EQ(w, c.width) << c.view;
    EXPECT_EQ(h, c.height) << c.view;
  }
}

TEST_F(Redraw, ColourCodesResolve) {
  // 240 becomes the pass background 9, 241 the current colour 33, and 244 becomes 245; the others
  // stay as they are.
  redraw_state.pass_background = 9;
  redraw_seams.current_colour = [] { return std::uint8_t{33}; };
  std::uint8_t colours[] = {240, 241, 242, 244, 245, 252, 7};
  color_resolve_codes(colours, 7);
  EXPECT_EQ(std::vector<int>(colours, colours + 7), (std::vector<int>{9, 33, 242, 245, 245, 252, 7}));
  EXPECT_EQ(redraw_state.blink_used, 1);
}

TEST_F(Redraw, PeekedButtonStopsAButtonKeyDrawingAndIsStillDelivered) {
  redraw_state.button_key_mode = 1;
  look_every_time();
  queue(WndEvent::Move);  // a move does not stop this mode
  EXPECT_EQ(wnd_poll_break(0, 0), 0);
  EXPECT_EQ(wnd_poll_break(0, 0), 0);
  queue(WndEvent::ButtonDown, WndEvent::Right);
  EXPECT_EQ(wnd_poll_break(0, 0), 0);  // throttled
  EXPECT_EQ(wnd_poll_break(0, 0), 1);
  EXPECT_EQ(redraw_state.break_latched, 1);
  EXPECT_EQ(wnd_poll_break(0, 0), 1);  // latched
  // The move and the button were peeked at, not removed, so both remain for normal delivery.
  EXPECT_EQ(plat::headless_windows().queued_events(), 2u);
  redraw_state.button_key_mode = 0;
  // The latch does not clear itself here; left set, it would answer 1 for the wheel checks below.
  redraw_state.break_latched = 0;
  // The wheel mode looks for the wheel only.
  redraw_state.wheel_mode = 1;
  // Calls go in pairs: one to use up the throttle, one that looks. The right button is still
  // queued but does not count in this mode.
  wnd_poll_break(0, 0);
  EXPECT_EQ(wnd_poll_break(0, 0), 0);
  ui().push_input({plat::InputKind::Wheel, 0, false});
  wnd_poll_break(0, 0);
  wnd_poll_break(0, 0);
  EXPECT_EQ(redraw_state.break_latched, 1);
  EXPECT_EQ(ui().inputs_queued(), 1u);
}

TEST_F(Redraw, CtrlThenCBreaksAndTellsWhenAsked) {
  // Static, so that the lambda below can reach it without a capture.
  static std::vector<std::string> lines;
  lines.clear();
  msg_seams.msg_window_add_line = [](const char* text, int) { lines.emplace_back(text); };
  msg_state.msg_13003_shown = 0;
  const std::int32_t mute = msg_state.msg_mute, collect = msg_state.msg_collect;
  msg_state.msg_mute = msg_state.msg_collect = 0;
  ui().push_input({plat::InputKind::KeyDown, 0x11, false});
  ui().push_input({plat::InputKind::KeyDown, 'C', false});
  EXPECT_EQ(wnd_poll_break(0, 1), 0);  // no mode, keys not asked for: not even looked at
  EXPECT_EQ(ui().inputs_queued(), 2u);
  // Unlike peeked buttons, the two keys are consumed, and the break stays pending in the platform
  // instead.
  EXPECT_EQ(wnd_poll_break(1, 0), 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(ui().inputs_queued(), 0u);
  EXPECT_TRUE(plat::user_break_pending());
  // No keys are left, so this 1 comes from the pending break, and the second argument now lets the
  // message out. Taking the break ends it.
  EXPECT_EQ(wnd_poll_break(1, 1), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], txt_load_or_unknown(MSG_REDRAW_BROKEN)->text);
  plat::user_break_take();
  EXPECT_EQ(wnd_poll_break(1, 1), 0);
  msg_seams.msg_window_add_line = nullptr;
  msg_state.msg_mute = mute, msg_state.msg_collect = collect;
}

TEST_F(Redraw, BlinkTimerSwapsEachIntervalWhileSomethingBlinks) {
  redraw_state.blink_interval = 300;
  blink_timer_start();
  ASSERT_NE(redraw_state.blink_timer, 0);
  // Time that passes with nothing blinking is not saved up, or the first blinking pixel would swap
  // too early.
  ui().advance_clock(600);
  EXPECT_EQ(g_shows, 0);  // nothing blinks
  EXPECT_EQ(redraw_state.blink_elapsed, 0u);
  // A pixel of colour 252 starts the count: 200 ms is too short, 200 + 100 reaches the interval of
  // 300.
  plot_screen_byte(5, 5, 252);
  ui().advance_clock(200);
  EXPECT_EQ(g_shows, 0);
  ui().advance_clock(100);
  EXPECT_EQ(g_shows, 1);
  // Interval 0 switches the swapping off even though the timer has not been stopped.
  redraw_state.blink_interval = 0;
  ui().advance_clock(1000);
  EXPECT_EQ(g_shows, 1);
  blink_timer_stop();
  EXPECT_EQ(redraw_state.blink_timer, 0);
}

// A hover drawing stopped by a queued move leaves what it drew; the next one
// starts afresh from the saved copy and runs to its end.
TEST_F(Redraw, StoppedHoverDrawingLeavesItsPixelsAndTheNextStartsAfresh) {
  pic_clear(1);
  scrmap_save_copy();
  // Asks before each pixel, as a real drawing would, and returns how many were drawn. It clears
  // mouse_move_seen at the end, since a stop left there would end the next drawing before its
  // first pixel.
  const auto hover_row = [](int colour) {
    redraw_state.hover_mode = 1;
    redraw_poll_reset();
    int drawn = 0;
    for (int x = 0; x < 40 && redraw_select_plot(); ++x, ++drawn) redraw_state.plot(x, 2, colour);
    redraw_state.hover_mode = 0;
    redraw_state.mouse_move_seen = 0;
    return drawn;
  };
  look_every_time();
  queue(WndEvent::Move);
  const int drawn = hover_row(7);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(screen_maps.screen_map[2 * screen_maps.stride], 7);
  EXPECT_EQ(screen_maps.screen_map[2 * screen_maps.stride + 1], 1);
  // The move must leave the queue, or the second drawing would stop at it as well.
  EXPECT_EQ(plat::headless_windows().deliver_queued(), 1);
  scrmap_restore_copy();
  EXPECT_EQ(hover_row(8), 40);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(screen_maps.screen_map[2 * screen_maps.stride + x], 8) << x;
}

}  // namespace
