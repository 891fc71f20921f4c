// Object snap on real widgets under the offscreen platform: two crossing
// lines in view 1 of the Scene window, a point prompt with automatic
// snapping that draws the marker and label at a Qt mouse move and answers
// the crossing at a click, a mode chosen before the click, and the option
// page's owner-drawn list of modes on a Qt surface.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <deque>
#include <functional>
#include <vector>

#include "frame/qt/tests/qt_frame_suite.h"
#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "frame/qt/qt_frame_host.h"
#include "frame/window/frame_state.h"
#include "input/click/click_latch.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"
#include "render/draw/draw.h"
#include "render/displist/dl_replay.h"
#include "render/aux/aux_draw.h"
#include "render/palette/palette.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "ui/cmdline/cmdline.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/prompts/point_prompt.h"
#include "ui/scene/scene_view.h"
#include "ui/scene/scene_wnd.h"
#include "ui/snap/snap_modes.h"
#include "ui/values/pval.h"
#include "ui/tests/pick_fixture.h"
#include "ui/tests/scene_fixture.h"

namespace {

// Follows object snap from a mouse event on the scene's Qt widget to the point the prompt answers,
// and draws the option list's rows on a separate surface. A test queues its mouse actions first
// and then calls the prompt, which blocks; each time the prompt waits, the scripted wait runs one
// action from the queue. The fixture builds the frame, the scene child and the screen buffers in
// that order, then draws two crossing lines. The background, line and marker colours differ, so a
// single pixel of the screen map tells which of them was drawn there.
constexpr int kSnapBackground = 7, kSnapLineColour = 3, kSnapMarkerColour = 12;
// Used for its address alone, as a window handle.
int g_snap_qt_window_tag;
std::deque<std::function<void()>> g_snap_actions;

int snap_scripted_wait(const char*, unsigned) {
  // An empty queue ends the wait, so a prompt that is still unanswered quits instead of hanging
  // the test.
  if (g_snap_actions.empty()) return CMDLINE_WAIT_QUIT;
  const auto action = std::move(g_snap_actions.front());
  // The action leaves the queue before it runs, so a wait entered from inside it would go on with
  // the next one.
  g_snap_actions.pop_front();
  action();
  QApplication::processEvents();
  return CMDLINE_WAIT_GO_ON;
}

class OsnapQtTest : public qt_frame_test::QtFrameSuite<macro_test::MacroSceneTest> {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    app_records_alloc();
    cmdwnd_wnd_proc(&g_snap_qt_window_tag, CMDWND_WM_CREATE, 0, 0);
    cmdwnd_wnd_proc(&g_snap_qt_window_tag, plat::WM_SIZE, 0, 400 | (100 << 16));
    cmdline_install();
    cmdline_wait = &snap_scripted_wait;
    // A queued action can hold references to the locals of the test that made it, so none may stay
    // over into the next.
    g_snap_actions.clear();
    scene_wnd_install();
    host_ = qt_frame_host();
    ASSERT_TRUE(host_->create_frame("Frame", "Ordel"));
    host_->show_frame_maximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_->window()));
    // Cleared before the child is created, because the pump below runs until the flag is set.
    frame_state.start_flag = 0;
    frame_state.scene_window = host_->create_scene_child();
    ASSERT_TRUE(frame_state.scene_window);
    ASSERT_TRUE(host_->pump_until(&frame_state.start_flag));
    QApplication::processEvents();
    screen_seams.client_size = [](int* w, int* h) { qt_frame_host()->scene_client_size(w, h); };
    // The screen code gives a corner and a size, the host takes edges: x 10 with width 30 becomes
    // a right edge of 40.
    screen_seams.show = [](const std::uint8_t* map, int stride, int rows, int x, int y, int w, int h,
                           const std::uint8_t* table) {
      qt_frame_host()->show_scene_picture(map, stride, rows, {x, y, x + w, y + h}, table);
    };
    ASSERT_EQ(screen_buffers_init(), 1);
    redraw_state_init();
    // A font of blocks for the label: each character three columns of five rows.
    std::vector<int> widths(224, 4);
    std::vector<std::uint32_t> columns;
    // 0x1F has its five low bits set, one for each row of the block. The empty fourth column is
    // the gap that makes up the width of 4.
    for (int c = 0; c < 224; ++c) columns.insert(columns.end(), {0x1F, 0x1F, 0x1F, 0});
    ASSERT_EQ(font_add_bitmap(5, widths.data(), columns.data()), 1);
    aux_text = AUX_TEXT{};
    scene_test::two_views();
    frame_state.app_active = 1;
    scene_widget_ = plat::qtui::qt_windows()->widget(host_->scene_window());
    ASSERT_TRUE(scene_widget_);
    pick_test::reset_picking();
    pick_prompts_install();
    point_prompts_install();
    inp_point_state_reset();
    opt_clear();
    reg_settings.reg_osnap_marker_colour = kSnapMarkerColour;
    // A size of 9 gives arms of 4 pixels, so around the crossing at column 200 the X reaches from
    // 196 to 204.
    reg_settings.reg_osnap_marker_size = 9;
    snap_modes_install();
    osnap_load();
    scene_view_seams.snap_marker = [] { osnap_draw_marker(); };
    a_ = pick_test::drawn_line(50, 100, 300, 100, kSnapLineColour);
    b_ = pick_test::drawn_line(200, 20, 200, 200, kSnapLineColour);
    sel_reset_request();
    // The map is cleared, the lines drawn and the result flushed before scrmap_save_copy(), so the
    // copy is taken of the finished picture, with no marker in it yet.
    pic_clear(kSnapBackground);
    ASSERT_EQ(displist_draw_view(&views_state.view_array[0], &views_state.view_array[0].display_list, 0, 0), 1);
    redraw_full_flush();
    views_shown_take();  // the lists drawn by hand are on the screen
    scrmap_save_copy();
    shown();
  }
  void TearDown() override {
    // These pointers are global, and left set they would lead later tests into snap modes that
    // have just been freed.
    osnap_free();
    drawing_state_access.snap_mode_get = nullptr;
    drawing_state_access.snap_mode_set = nullptr;
    settings_neighbours.snap_mode_index = nullptr;
    settings_neighbours.snap_mode_id = nullptr;
    pval_seams.snap_mode_count = nullptr;
    pval_seams.snap_mode_id = nullptr;
    pval_seams.snap_mode_text = nullptr;
    opt_clear();
    scene_view_seams.snap_marker = nullptr;
    frame_state.app_active = 0;
    cmdline_state.cmdline_waiting = 0;
    cmdline_wait = &cmdline_wait_default;
    pick_test::reset_picking();
    pick_seams = PICK_SEAMS{};
    scene_wnd_remove();
    hover_state = {};
    redraw_state_free();
    screen_seams = {};
    view_hist_free();
    views_free();
    host_->destroy_frame();
    host_->pump_until_quit();
    frame_state.scene_window = nullptr;
    cmdwnd_wnd_proc(&g_snap_qt_window_tag, CMDWND_WM_NCDESTROY, 0, 0);
    app_records_free();
    MacroSceneTest::TearDown();
  }

  // Queues the click instead of sending it, so that it arrives while the prompt is waiting.
  // move_to() sends its event at once and therefore belongs inside a queued action.
  void press(QPoint at) {
    QWidget* w = scene_widget_;
    g_snap_actions.emplace_back([w, at] { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at); });
  }
  void move_to(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(scene_widget_->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(scene_widget_, &move);
  }
  static int pixel(int x, int y) { return screen_maps.screen_map[y * screen_maps.stride + x]; }
  // Takes x from b_ and y from a_, which gives the crossing only because b_ is vertical and a_
  // horizontal.
  D_POINT crossing() const { return {ent_data_as<LINE_DATA>(b_)->start.x, ent_data_as<LINE_DATA>(a_)->start.y, 0}; }
  D_POINT answer() const { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }
  int point_prompt() { return inp_point_prompt_loop(0, nullptr, nullptr, "Point:", nullptr, nullptr); }

  QtFrameHost* host_ = nullptr;
  QWidget* scene_widget_ = nullptr;
  ENT_HEADER* a_ = nullptr;
  ENT_HEADER* b_ = nullptr;
};

TEST_F(OsnapQtTest, AutomaticSnappingDrawsTheMarkerAndLabelAndAClickAnswersTheCrossing) {
  char prompt[300] = "Point";
  snap_mode_select(OSNAP_ID_AUTO, prompt, 5);
  int marker_diagonal = -1, marker_far = -1, label_pixels = 0, line_pixel = -1;
  // Runs inside point_prompt(), so the captured locals are still alive, and the pixels are read
  // while the prompt waits, before the click that answers it.
  g_snap_actions.emplace_back([&] {
    cmdline_state.cmdline_waiting = 1;
    move_to(QPoint(203, 102));
    // The X of half size 4 around the crossing, the label below right of it.
    marker_diagonal = pixel(200 - 4, 100 - 4);
    marker_far = pixel(200 - 4, 100 + 4);
    line_pixel = pixel(100, 100);
    // This area starts right of and below both lines and the X, whose last row is 104 and last
    // column 204, so a pixel here that is not background belongs to the label. One block character
    // alone has 3 times 5, or 15 pixels.
    for (int y = 106; y < 130; ++y)
      for (int x = 206; x < 300; ++x)
        if (pixel(x, y) != kSnapBackground) ++label_pixels;
  });
  press(QPoint(203, 102));
  EXPECT_EQ(point_prompt(), REQ_LABEL);
  EXPECT_EQ(marker_diagonal, kSnapMarkerColour);
  EXPECT_EQ(marker_far, kSnapMarkerColour);
  EXPECT_EQ(line_pixel, kSnapLineColour);
  EXPECT_GT(label_pixels, 10);
  // The click was at (203, 102), so the raw cursor position would fail here; the snapped point is
  // wanted.
  EXPECT_NEAR(answer().x, crossing().x, 1e-9);
  EXPECT_NEAR(answer().y, crossing().y, 1e-9);
}

TEST_F(OsnapQtTest, AChosenEndPointModeAnswersTheEndNearTheClick) {
  char prompt[300] = "Point";
  snap_mode_select(OSNAP_END, prompt, 5);
  // The click is 8 pixels short of the end at x 300 and 242 from the start at x 50, so the end
  // must win.
  press(QPoint(292, 101));
  EXPECT_EQ(point_prompt(), REQ_LABEL);
  const LINE_DATA* l = ent_data_as<LINE_DATA>(a_);
  EXPECT_NEAR(answer().x, l->end.x, 1e-9);
  EXPECT_NEAR(answer().y, l->end.y, 1e-9);
}

TEST_F(OsnapQtTest, TheOptionListDrawsMarkersAndChecksAndItsStoreIsReadBackByANewLoad) {
  plat::WindowHandle dialog = &g_snap_qt_window_tag;
  constexpr int kList = 101;
  osnap_list_fill(dialog, kList);
  int count = 0;
  OSNAP_LIST_ROW* rows = osnap_list_rows(dialog, kList, &count);
  ASSERT_EQ(count, 10);  // every usable mode: the section mode is not
  EXPECT_EQ(rows[0].checked, 1);
  EXPECT_EQ(rows[1].checked, 0);  // the centre is off as registered
  int rect[4];
  osnap_list_check_rect(dialog, kList, 2, 1, rect);
  EXPECT_EQ(rect[0], 21);
  EXPECT_EQ(rect[2] - rect[0], 18);
  EXPECT_EQ(rect[3] - rect[1], 18);

  plat::qtui::QtSurface surface(nullptr, 240, 40);
  // A grey the list does not use for its own background, so a drawn cell can be told from
  // untouched surface.
  surface.fill_rect({0, 0, 240, 40}, 0x00808080);
  const QRgb background = surface.image().pixel(0, 0);
  OSNAP_LIST_ITEM_DRAW draw{&surface, 3, 0, 0, 240, 20, 0, 0};  // the intersection: an X
  osnap_list_draw_item(dialog, kList, &draw, 1);
  draw = {&surface, 1, 0, 20, 240, 40, 0, 0};  // the centre: unchecked
  osnap_list_draw_item(dialog, kList, &draw, 1);
  const QImage& image = surface.image();
  // The X covers 6 to 14 in both directions around (10, 10), so (1, 1) shows the cell's own
  // background.
  const QRgb view_background = image.pixel(1, 1);
  const QRgb marker = qRgb(pal_red(pal_rgb_of_index(kSnapMarkerColour)), pal_green(pal_rgb_of_index(kSnapMarkerColour)),
                           pal_blue(pal_rgb_of_index(kSnapMarkerColour)));
  EXPECT_EQ(image.pixel(10 - 4, 10 - 4), marker);  // the X's corner in the marker cell
  EXPECT_EQ(image.pixel(10, 10), marker);
  EXPECT_NE(view_background, background);
  // The check pictures: the ticked one has black inside its box, the clear one none.
  const auto blacks = [&](int top) {
    // Counts inside the box only: its left edge is 21 and its side 18, so columns 24 to 36 and
    // rows from top + 3 to top + 16 leave out the border. The rows are 20 high, which puts the two
    // box tops at 1 and 21.
    int n = 0;
    for (int y = top + 3; y < top + 17; ++y)
      for (int x = 24; x < 37; ++x)
        if (qGray(image.pixel(x, y)) < 40) ++n;
    return n;
  };
  EXPECT_GT(blacks(1), 5);
  EXPECT_EQ(blacks(21), 0);
  EXPECT_EQ(qGray(image.pixel(30, 25)), 255);  // the clear box is white inside

  // Row 0 starts checked and row 1 unchecked, so after the toggles the stored off flags must read
  // 1 and 0, the reverse of the checks.
  osnap_list_toggle(dialog, kList, 0);
  osnap_list_toggle(dialog, kList, 1);
  osnap_list_store(dialog, kList);
  osnap_load();
  EXPECT_EQ(osnap_mode(0)->off, 1);
  EXPECT_EQ(osnap_mode(1)->off, 0);
  osnap_list_set_all(dialog, kList, 1);
  osnap_list_store(dialog, kList);
  osnap_load();
  // The modes include some with no row in the list, so those that are not usable are passed over.
  for (int i = 0; i < osnap_state.count; ++i) {
    EXPECT_TRUE(!osnap_mode(i)->usable || osnap_mode(i)->off == 0) << i;
  }
}

}  // namespace
