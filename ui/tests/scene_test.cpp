// The Scene window's procedures and view frame without a screen: clicks
// through the answer script reach the scanner as points, splitter bars take
// presses and drags, render panels forward in Scene pixels, the wheel zooms
// about the cursor, and the hover drawing always gives its state back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/app/app_record.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/app/app_state.h"
#include "core/app/modal.h"
#include "frame/window/frame_events.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "input/click/click_latch.h"
#include "macro/line_reader.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/window.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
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

// Only its address is used, as a unique window handle for the command window's procedure.
int g_window_tag;
// Index of the view last presented, or -1 for none; a test sets it back to -1 before it checks
// that nothing is presented.
int g_presented = -1;
void note_present(int view) { g_presented = view; }

// Two views side by side over an 800 x 600 Scene client, view 1 current,
// the reader waiting on the answer script.
class SceneTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    // The size has to be set before two_views(), which lays the views out over the client read
    // from it.
    setenv("ORDEL_SCENE_SIZE", "800x600", 1);
    headless_frame_host().reset();
    app_records_alloc();
    cmdwnd_wnd_proc(&g_window_tag, CMDWND_WM_CREATE, 0, 0);
    // WM_SIZE packs the width into the low word and the height into the high one: 400 by 100.
    cmdwnd_wnd_proc(&g_window_tag, plat::WM_SIZE, 0, 400 | (100 << 16));
    cmdline_install();
    scene_wnd_install();
    scene_view_seams.scene_panel_present = &note_present;
    g_presented = -1;
    scene_wheel_settings(1, 10);
    scene_test::two_views();
    frame_state.app_active = 0;
  }
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    scene_view_seams.scene_panel_present = &view_gl_present;
    // The windows go first and the view history and views after them, so no window procedure runs
    // on views already freed.
    scene_wnd_remove();
    cmdwnd_wnd_proc(&g_window_tag, CMDWND_WM_NCDESTROY, 0, 0);
    view_hist_free();
    views_free();
    headless_frame_host().reset();
    unsetenv("ORDEL_SCENE_SIZE");
    app_records_free();
    MacroTest::TearDown();
  }

  static int ask_point() { return scene_test::ask_point(); }
  static plat::WindowHandle scene() { return headless_frame_host().scene_window(); }
};

TEST_F(SceneTest, AScriptClickInAViewAnswersThePointThatPixelUnprojectsTo) {
  struct Case {
    const char* script;
    int result, view;  // the view current afterwards
    int x, y;
    std::uint16_t keys;
  };
  const Case cases[] = {
      {"click 100 50\n", REQ_POINT, 0, 100, 50, 0},
      {"click 120 70 ctrl\n", REQ_POINT, 0, 120, 70, 4},
      {"click 130 80 shift alt\n", REQ_POINT, 0, 130, 80, 11},
      // In the other view: it becomes current, the click is dropped (input
      // mode 0), and the next click there answers.
      {"click 600 300\nclick 610 310\n", REQ_POINT, 1, 610, 310, 0},
  };
  for (const Case& c : cases) {
    // The last case leaves view 1 current, and the first three depend on view 0 being so.
    view_set_current(0);
    plat::headless_ui().load_answer_script(c.script);
    EXPECT_EQ(ask_point(), c.result) << c.script;
    EXPECT_EQ(views_state.view_current_index, c.view) << c.script;
    EXPECT_EQ(inp_click.keys, c.keys) << c.script;
    D_POINT want{};
    // The unprojection takes no view argument and works in the current view, so it is called after
    // the request: in the last case that is view 1, which the first click made current.
    view_unproject_point(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), &want);
    EXPECT_DOUBLE_EQ(inp_answer.point[0], want.x) << c.script;
    EXPECT_DOUBLE_EQ(inp_answer.point[1], want.y) << c.script;
    EXPECT_EQ(inp_answer.screen_x, c.x) << c.script;
    EXPECT_EQ(inp_click.from_view, 1) << c.script;
    EXPECT_FALSE(inp_click_waiting());
  }
}

TEST_F(SceneTest, AClickLatchedWhileNoReaderWaitedAnswersItsOwnPoint) {
  // This answer leaves the point of pixel 100, 50 behind, so a latched click at 300, 200 passes
  // only if the answer is really replaced.
  plat::headless_ui().load_answer_script("click 100 50\n");
  ASSERT_EQ(ask_point(), REQ_POINT);
  struct Case {
    int x, y;
    int result, view;
  };
  const Case cases[] = {
      {300, 200, REQ_POINT, 0},  // in the current view
      {600, 300, REQ_BREAK, 1},  // in the other one: it becomes current and the click goes
  };
  for (const Case& c : cases) {
    view_set_current(0);
    // The press came while the command worked; the next prompt finds it.
    inp_click_set(c.x, c.y, 0);
    EXPECT_EQ(ask_point(), c.result) << c.x;
    EXPECT_EQ(views_state.view_current_index, c.view) << c.x;
    EXPECT_FALSE(inp_click_waiting());
    // A click in the other view only switches views and ends the request with a break, so there is
    // no point to compare.
    if (c.result != REQ_POINT) continue;
    D_POINT want{};
    view_unproject_point(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), &want);
    EXPECT_DOUBLE_EQ(inp_answer.point[0], want.x);
    EXPECT_DOUBLE_EQ(inp_answer.point[1], want.y);
    EXPECT_EQ(inp_answer.screen_x, c.x);
    EXPECT_EQ(inp_answer.screen_y, c.y);
  }
}

TEST_F(SceneTest, AClickInAHiddenViewIsRefusedAndANonPointRequestDropsIt) {
  views_state.view_array[0].flags |= VIEW_HIDDEN;
  plat::headless_ui().load_answer_script("click 100 50\n");
  shown();
  EXPECT_EQ(ask_point(), REQ_BREAK);  // refused, then the script ran out
  EXPECT_FALSE(inp_click_waiting());
  const std::vector<std::string> lines = shown();
  // The refusal has to be told to the user, so its message is looked for among the command
  // window's lines.
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(txt_load(13217))), lines.end());

  // A request that takes no point lets the click go.
  views_state.view_array[0].flags &= static_cast<std::uint8_t>(~VIEW_HIDDEN);
  plat::headless_ui().load_answer_script("click 100 50\n");
  req_reset();
  req_set_flags(REQ_F_REAL);
  cmd_line.line[0] = '\0';
  cmd_line.pc = 0;
  // The request for a number finds the click and no typed text: the click is consumed without an
  // answer, and the end of the script breaks the request off.
  EXPECT_EQ(req_run(), REQ_BREAK);
  EXPECT_FALSE(inp_click_waiting());
}

TEST_F(SceneTest, SplitterBarsTakePressesAndDragsWithinTheClient) {
  ASSERT_EQ(hover_state.splitter_count, 1);
  const int bar_x = hover_state.splitters[0].rect[0];
  EXPECT_EQ(bar_x, 400);
  // An index of 0 or more names the splitter bar under the cursor. The negative answers are -1 for
  // the current view, -2 for another view and -3 for a place outside, here 900 in a client 800
  // wide.
  EXPECT_EQ(scene_cursor_at(bar_x + 1, 300), 0);
  EXPECT_EQ(scene_cursor_at(100, 100), -1);  // in the current view
  EXPECT_EQ(scene_cursor_at(600, 100), -2);
  EXPECT_EQ(scene_cursor_at(900, 100), -3);

  cmdline_state.cmdline_waiting = 1;
  // A press on the bar is no click; the drag moves the bar; a drag past the
  // client's edge stops at it.
  frame_host().scene_mouse({plat::FrameStep::Mouse, 0, {}, {}, plat::FrameStep::Drag, bar_x + 1, 300, 200, 300, 0});
  EXPECT_FALSE(inp_click_waiting());
  EXPECT_EQ(hover_state.dragging, 0);
  // The drag ends at 200 of 800 pixels, a ratio of 0.25. View 0 then ends at column 199 and view 1
  // starts at 204, which leaves columns 200 to 203 to the bar.
  EXPECT_NEAR(scene_frame.ratio_x, 0.25, 1e-9);
  EXPECT_EQ(views_state.view_screen_rects[0][2], 199);
  EXPECT_EQ(views_state.view_screen_rects[1][0], 204);
  // The press at 201 hits the bar where the first drag left it. The target of -500 is cut to the
  // client's edge, so the ratio is exactly 0 and neither view's rectangle may turn inside out.
  frame_host().scene_mouse({plat::FrameStep::Mouse, 0, {}, {}, plat::FrameStep::Drag, 201, 300, -500, 300, 0});
  EXPECT_EQ(scene_frame.ratio_x, 0.0);
  EXPECT_LE(views_state.view_screen_rects[0][0], views_state.view_screen_rects[0][2]);
  EXPECT_LE(views_state.view_screen_rects[1][0], views_state.view_screen_rects[1][2]);
  // Mouse messages other than the drag's own are ignored while it runs.
  EXPECT_EQ(splitter_drag(1, 300), 1);
  // The right press is ignored while the drag runs; the left button's release ends the drag and
  // must not be latched as a click.
  scene_wnd_proc(scene(), plat::WM_RBUTTONDOWN, 0, plat::wnd_make_lparam(10, 10));
  scene_wnd_proc(scene(), plat::WM_LBUTTONUP, 0, plat::wnd_make_lparam(10, 10));
  EXPECT_EQ(hover_state.dragging, 0);
  EXPECT_FALSE(inp_click_waiting());
  cmdline_state.cmdline_waiting = 0;
}

TEST_F(SceneTest, BarsAtEitherEndLeaveEveryViewInsideTheClientAndOffTheBars) {
  scene_frame.rows = 2;
  for (int v = 2; v < 4; ++v) views_state.view_array[v].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  // At 0 and 1 a bar lies at the client's edge, where the views on one side have no room left;
  // these are the ratios most likely to give reversed or overlapping rectangles.
  const double ends[] = {0.0, 1.0};
  for (const double rx : ends)
    for (const double ry : ends) {
      scene_frame.ratio_x = rx;
      scene_frame.ratio_y = ry;
      view_layout_resize();
      const std::int16_t* client = hover_state.client_rect;
      for (int v = 0; v < 4; ++v) {
        const std::int16_t* r = views_state.view_screen_rects[v];
        EXPECT_GE(r[0], client[0]) << rx << " " << ry << " view " << v;
        EXPECT_GE(r[1], client[1]) << rx << " " << ry << " view " << v;
        EXPECT_LE(r[2], client[2]) << rx << " " << ry << " view " << v;
        EXPECT_LE(r[3], client[3]) << rx << " " << ry << " view " << v;
        EXPECT_LE(r[0], r[2]) << rx << " " << ry << " view " << v;
        EXPECT_LE(r[1], r[3]) << rx << " " << ry << " view " << v;
        for (int b = 0; b < hover_state.splitter_count; ++b) {
          const std::int16_t* bar = hover_state.splitters[b].rect;
          // Rectangles include their last pixel, so a view is clear of a bar only if it ends
          // strictly before the bar or starts strictly after it on at least one axis.
          EXPECT_TRUE(r[2] < bar[0] || r[0] > bar[2] || r[3] < bar[1] || r[1] > bar[3])
              << rx << " " << ry << " view " << v << " bar " << b;
        }
      }
    }
}

TEST_F(SceneTest, ATinyClientIsLaidOutAsFiftyByFifty) {
  setenv("ORDEL_SCENE_SIZE", "30x20", 1);
  scene_frame.columns = 1;
  view_layout_by_client();
  // The 30 by 20 client is raised to 50 by 50, and the last included pixel is therefore 49.
  EXPECT_EQ(hover_state.client_rect[2], 49);
  EXPECT_EQ(hover_state.client_rect[3], 49);
  EXPECT_EQ(views_state.view_screen_rects[0][2], 49);
  // The check compares the size after the minimum is applied; comparing the raw 30 by 20 with the
  // stored 50 by 50 would report a change every time.
  EXPECT_EQ(view_layout_changed(), 0);
  setenv("ORDEL_SCENE_SIZE", "60x50", 1);
  EXPECT_EQ(view_layout_changed(), 1);

  // The screen maps follow a size above 14 pixels either way, and only then.
  plat::WindowHandle window = scene();  // made first: it is sized as it is made
  ASSERT_EQ(pic_alloc(100, 80), 1);
  // 14 by 14 is not above the limit on either side, so the maps stay 100 wide. 40 by 12 passes on
  // its width alone, and the small height is then taken as well.
  scene_wnd_proc(window, plat::WM_SIZE, 0, plat::wnd_make_lparam(14, 14));
  EXPECT_EQ(screen_maps.width, 100);
  scene_wnd_proc(window, plat::WM_SIZE, 0, plat::wnd_make_lparam(40, 12));
  EXPECT_EQ(screen_maps.width, 40);
  EXPECT_EQ(screen_maps.height, 12);
  pic_free();
}

TEST_F(SceneTest, ARenderPanelPresentsOnlyAtItsViewsSizeAndPressesInScenePixels) {
  views_state.view_array[1].flags |= VIEW_GL;
  const std::int16_t* r = views_state.view_screen_rects[1];
  // View rectangles include their last pixel and panel rectangles do not, hence the added 1 on the
  // right and bottom.
  plat::WindowHandle panel = frame_host().create_render_panel({r[0], r[1], r[2] + 1, r[3] + 1}, 5);
  ASSERT_NE(panel, nullptr);
  // The panel's user value is the view's index plus one, so 2 names view 1.
  frame_host().set_render_panel_user(panel, 2);
  plat::wnd_send(panel, plat::WM_PAINT, 0, 0);
  EXPECT_EQ(g_presented, 1);
  g_presented = -1;
  // Without the added 1 the panel is one column narrower than its view, which is enough to hold
  // the presenting back.
  frame_host().move_render_panel(panel, {r[0], r[1], r[2], r[3] + 1});  // a layout under way
  plat::wnd_send(panel, plat::WM_PAINT, 0, 0);
  EXPECT_EQ(g_presented, -1);

  cmdline_state.cmdline_waiting = 1;
  plat::wnd_send(panel, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON | plat::MK_CONTROL, plat::wnd_make_lparam(5, 7));
  ASSERT_TRUE(inp_click_waiting());
  // A press arrives in the panel's own pixels and is latched in Scene pixels, shifted by the
  // view's corner; the control key becomes 4, as in a click made in the Scene itself.
  EXPECT_EQ(inp_click.x, r[0] + 5);
  EXPECT_EQ(inp_click.y, r[1] + 7);
  EXPECT_EQ(inp_click.keys, 4);
  inp_click_clear();
  // A panel of no OpenGL view answers nothing.
  views_state.view_array[1].flags &= static_cast<std::uint8_t>(~VIEW_GL);
  plat::wnd_send(panel, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::wnd_make_lparam(5, 7));
  EXPECT_FALSE(inp_click_waiting());
  cmdline_state.cmdline_waiting = 0;
  frame_host().destroy_render_panel(panel);
}

TEST_F(SceneTest, TheWheelZoomsAboutTheCursorAndAnUnchangedZoomLeavesTheHistory) {
  cmdline_state.cmdline_waiting = 1;
  const VP2_MAP before = views_state.view_array[0].proj.window;
  D_POINT at{};
  view_unproject_point(100, 50, &at);
  struct Case {
    int direction, percent, delta;
    double scale;  // the window's new width to its old
  };
  // Direction 0 reverses the wheel, as a negative delta does. Percentages of 0 and 5000 are out of
  // range and act as 10, while 50 is used as given: the window's width is divided by 1.5.
  const Case cases[] = {{1, 10, 120, 1 / 1.1}, {0, 10, 120, 1.1}, {1, 0, -120, 1.1}, {1, 5000, 120, 1 / 1.1}, {1, 50, 120, 1 / 1.5}};
  for (const Case& c : cases) {
    views_state.view_array[0].proj.window = before;
    scene_wheel_settings(c.direction, c.percent);
    frame_host().scene_mouse({plat::FrameStep::Mouse, 0, {}, {}, plat::FrameStep::Wheel, 100, 50, 0, 0, c.delta});
    const VP2_MAP& after = views_state.view_array[0].proj.window;
    EXPECT_NEAR((after.wx1 - after.wx0) / (before.wx1 - before.wx0), c.scale, 1e-9) << c.percent;
    D_POINT still{};
    view_unproject_point(100, 50, &still);
    // The point under the cursor need not stay exactly in place; a shift of up to one and a half
    // times the old window's scale is accepted.
    EXPECT_NEAR(still.x, at.x, before.scale * 1.5) << c.percent;
    EXPECT_NEAR(still.y, at.y, before.scale * 1.5) << c.percent;
  }
  // Held middle button: nothing.
  views_state.view_array[0].proj.window = before;
  // The low word holds the buttons and the high word the turn, so this is a full notch of 120 with
  // the middle button down.
  const auto wparam = static_cast<std::uintptr_t>(plat::MK_MBUTTON | (120u << 16));
  scene_wnd_proc(scene(), plat::WM_MOUSEWHEEL, wparam, plat::wnd_make_lparam(100, 50));
  EXPECT_EQ(views_state.view_array[0].proj.window.wx0, before.wx0);

  // A window at the bounds cannot grow: nothing changed, nothing kept.
  view_hist_push(0, 1);
  VP2_MAP& w = views_state.view_array[0].proj.window;
  w.wx0 = w.wy0 = -0.95e35;
  w.wx1 = w.wy1 = 0.95e35;
  // The corners were written directly, so the map's derived values have to be brought up to date
  // before the zoom uses them.
  vp2_update(&w);
  scene_wheel_settings(0, 10);
  wheel_zoom(100, 50, 120);
  VIEW_HIST_REC top{};
  int camera = 0;
  // A zoom that kept its old window would have put a second entry on top; popping the entry with
  // camera 1 shows that the refused zoom added none.
  EXPECT_EQ(view_hist_pop(0, &top, &camera), 1);
  EXPECT_EQ(camera, 1);  // the entry pushed before, unmarked
  cmdline_state.cmdline_waiting = 0;
}

TEST_F(SceneTest, AWheelTurnOverARenderPanelZoomsItsViewAndNoTurnDoesNothing) {
  views_state.view_array[1].flags |= VIEW_GL;
  view_set_current(1);
  const std::int16_t* r = views_state.view_screen_rects[1];
  plat::WindowHandle panel = frame_host().create_render_panel({r[0], r[1], r[2] + 1, r[3] + 1}, 5);
  ASSERT_NE(panel, nullptr);
  frame_host().set_render_panel_user(panel, 2);
  cmdline_state.cmdline_waiting = 1;
  int sx = r[0] + 50, sy = r[1] + 40;
  // Wheel messages carry screen coordinates, unlike button messages, so the point inside the view
  // is converted first.
  plat::wnd_client_to_screen(scene(), &sx, &sy);
  const VP2_MAP before = views_state.view_array[1].proj.window;
  struct Case {
    int delta;
    double scale;
  };
  for (const Case c : {Case{0, 1.0}, Case{120, 1 / 1.1}}) {
    views_state.view_array[1].proj.window = before;
    // The cast to 16 bits before the shift keeps the sign of a negative delta inside the high
    // word.
    const auto wparam = static_cast<std::uintptr_t>(static_cast<std::uint16_t>(c.delta)) << 16;
    plat::wnd_send(panel, plat::WM_MOUSEWHEEL, wparam, plat::wnd_make_lparam(sx, sy));
    const VP2_MAP& after = views_state.view_array[1].proj.window;
    EXPECT_NEAR((after.wx1 - after.wx0) / (before.wx1 - before.wx0), c.scale, 1e-9) << c.delta;
  }
  cmdline_state.cmdline_waiting = 0;
  frame_host().destroy_render_panel(panel);
}

int g_hover_calls = 0;
// Changes the state that hover_draw() guards before it throws, so the test sees a real
// restoration: the mode left at 7 must be 0 again.
int throwing_hover(int, int) {
  ++g_hover_calls;
  msg_state.msg_mute = 0;
  redraw_state.hover_mode = 7;
  throw std::runtime_error("drawing failed");
}
int counting_hover(int, int) { return ++g_hover_calls, 1; }

TEST_F(SceneTest, TheHoverDrawingGivesItsStateBackOnEveryWayOut) {
  hover_state.hover_draw_1 = &throwing_hover;
  msg_state.msg_mute = 0;
  redraw_state.hover_mode = 0;
  redraw_state.mouse_move_seen = 1;
  EXPECT_THROW(hover_draw(10, 10, 0), std::runtime_error);
  EXPECT_EQ(msg_state.msg_mute, 0);
  EXPECT_EQ(redraw_state.hover_mode, 0);
  EXPECT_EQ(redraw_state.mouse_move_seen, 0);

  hover_state.hover_draw_1 = &counting_hover;
  hover_state.hover_draw_2 = &counting_hover;
  g_hover_calls = 0;
  msg_state.msg_mute = 1;
  hover_draw(30, 40, 0);
  EXPECT_EQ(g_hover_calls, 2);
  EXPECT_EQ(hover_state.hover_x, 30);
  EXPECT_EQ(msg_state.msg_mute, 1);
  EXPECT_EQ(redraw_state.overlay_shown, 1);
  // A drawing under way is never entered again.
  redraw_state.hover_mode = 1;
  // A mode other than 0 marks a drawing under way, so this call returns without reaching the hooks
  // and the count stays at 2.
  hover_draw(50, 60, 0);
  EXPECT_EQ(g_hover_calls, 2);
  redraw_state.hover_mode = 0;
  msg_state.msg_mute = 0;
  // Clears the pointers to this file's hover functions, which would otherwise be called in later
  // tests.
  hover_state = {};
}

// A modal section stops the cursor's blink with the tracking; the program
// becoming the active one again draws the hover at the cursor at once.
TEST_F(SceneTest, AModalSectionStopsTheBlinkAndActivationDrawsTheHoverAgain) {
  const std::int32_t idle = app_state.views_idle_processing;
  // The idle processing value is set to 0 for the tracking and put back once the timer has been
  // checked.
  app_state.views_idle_processing = 0;
  cursor_track_start();
  ASSERT_NE(redraw_state.blink_timer, 0);
  ui_enter_modal(0);
  ui_leave_modal();
  EXPECT_EQ(redraw_state.blink_timer, 0);
  app_state.views_idle_processing = idle;

  hover_state.hover_draw_1 = &counting_hover;
  g_hover_calls = 0;
  cmdline_state.cmdline_waiting = 1;
  // Activation draws at the cursor's position, so the cursor is put at a known place first; losing
  // activation draws nothing, and the count stays at 1.
  plat::wnd_set_cursor_pos(0, 0);
  frame_on_activate_app(1);
  EXPECT_EQ(g_hover_calls, 1);
  frame_on_activate_app(0);
  EXPECT_EQ(g_hover_calls, 1);
  cmdline_state.cmdline_waiting = 0;
  frame_state.app_active = 0;
  cursor_track_stop(1);
  hover_state = {};
}

}  // namespace
