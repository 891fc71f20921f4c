/*
 * Tests the nested progress levels, the gauge that shows them on the status bar, the wait
 * indicator and the line drawing helper. A caller gets a level number from progress_begin, passes
 * it to progress_step and closes it with progress_end, innermost first. Steps store the value at
 * once, but drawing is limited by a clock, which the tests move by hand so that a redraw is due at
 * an exact moment. Levels, wait indicator and status bar are all kept in bars_state, so the
 * fixture clears them around each test.
 */
#include "frame/bars/bars_state.h"
#include "frame/bars/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/bars/bar_windows.h"
#include "frame/bars/status_bar.h"
#include "frame/panels/panel_registry.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "geom/kernel/geo_progress.h"
#include "render/displist/displist.h"
#include "render/displist/dl_format.h"
#include "render/displist/dl_replay.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace {

// A raster that also keeps the texts drawn on it.
class TextKeepingSurface final : public plat::Surface2D {
 public:
  TextKeepingSurface(int w, int h) : raster(w, h) {}
  int width() const override { return raster.width(); }
  int height() const override { return raster.height(); }
  void set_clip(const plat::UiRect* r) override { raster.set_clip(r); }
  void fill_rect(const plat::UiRect& r, std::uint32_t c) override { raster.fill_rect(r, c); }
  void draw_image(const std::uint32_t* p, int w, int h, const plat::UiRect& d, long t) override {
    raster.draw_image(p, w, h, d, t);
  }
  void text_extent(const char* t, int n, int* cx, int* cy) override { raster.text_extent(t, n, cx, cy); }
  void draw_text(int x, int y, const char* t, int n, std::uint32_t c) override {
    // Exactly n characters are copied, since the text is passed with a length and need not end
    // there.
    texts.emplace_back(t, static_cast<std::size_t>(n));
    raster.draw_text(x, y, t, n, c);
  }
  plat::RasterSurface raster;
  std::vector<std::string> texts;
};

class ProgressTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Starting from a set time lets advance() decide precisely whether the one-second redraw limit
    // has passed.
    plat::headless_ui().set_clock(10000);
    progress_reset();
    bars_state.wait_indicator = WAIT_INDICATOR{};
  }
  void TearDown() override {
    progress_reset();
    bars_state.wait_indicator = WAIT_INDICATOR{};
    bars_state.status_bar = STATUS_BAR{};
    plat::headless_ui().reset_record();
    StoreTest::TearDown();
  }
  static void advance(std::uint32_t ms) { plat::headless_ui().advance_clock(ms); }
};

TEST_F(ProgressTest, SixLevelsNestAndTheSeventhIsRefused) {
  for (int i = 0; i < PROGRESS_LEVELS; ++i) EXPECT_EQ(progress_begin("level", 100, nullptr), i);
  // The refused call still returns a number, 6, one past the last record. Steps and ends with that
  // number do nothing, so a caller can keep its begin and end calls paired without testing the
  // result.
  EXPECT_EQ(progress_begin("seventh", 100, nullptr), 6);
  EXPECT_EQ(bars_state.progress_state.open, 6);
  progress_step(6, 50);  // ignored, no record past the sixth
  progress_end(6, 50);
  EXPECT_EQ(bars_state.progress_state.open, 6);
  for (int i = PROGRESS_LEVELS - 1; i >= 0; --i) progress_end(i, 100);
  EXPECT_EQ(bars_state.progress_state.open, 0);
  EXPECT_EQ(bars_state.progress_state.levels[0].current, -1);  // closed records are cleared
  progress_end(0, 0);  // never below none
  EXPECT_EQ(bars_state.progress_state.open, 0);
}

TEST_F(ProgressTest, TitlesAreCutAt48WithDots) {
  const std::string title(60, 'x');
  progress_begin(title.c_str(), 10, nullptr);
  // The limit of 48 includes the dots: 45 characters of the title are kept and three dots follow.
  EXPECT_EQ(std::string(bars_state.progress_state.levels[0].title_copy), std::string(45, 'x') + "...");
  EXPECT_EQ(bars_state.progress_state.levels[0].step, 0);
}

TEST_F(ProgressTest, StepsRedrawAtMostOnceASecondAndNotPastTheTotal) {
  const int top = progress_begin("top", 1000, nullptr);
  const int inner = progress_begin("inner", 10, nullptr);
  progress_step(top, 100);
  // first_draw stays 1 until a level has been drawn, which makes it the test's sign of whether a
  // step caused a redraw.
  EXPECT_EQ(bars_state.progress_state.levels[top].first_draw, 1);  // not due yet
  advance(1000);
  progress_step(top, 1001);  // above the total: stored nowhere, nothing drawn
  EXPECT_EQ(bars_state.progress_state.levels[top].current, 100);
  EXPECT_EQ(bars_state.progress_state.levels[top].first_draw, 1);
  // Due now: the deepest due level is drawn and every level's clock restarts.
  progress_step(top, 200);
  // The step was made on the outer level, yet the inner one was drawn, because the search for a
  // due level starts from the deepest.
  EXPECT_EQ(bars_state.progress_state.levels[inner].first_draw, 0);
  EXPECT_EQ(bars_state.progress_state.levels[top].last_draw, bars_state.progress_state.levels[inner].last_draw);
  advance(999);
  // The flag is set back by hand so that a redraw would show. At 999 ms none is due, but the value
  // 5 is stored all the same.
  bars_state.progress_state.levels[inner].first_draw = 1;
  progress_step(inner, 5);
  EXPECT_EQ(bars_state.progress_state.levels[inner].first_draw, 1);
  EXPECT_EQ(bars_state.progress_state.levels[inner].current, 5);
}

// A whole-list replay steps the running display at each object header by
// the list bytes read so far; with none running it shows nothing.
TEST_F(ProgressTest, AListReplayStepsTheRunningDisplayByTheBytesRead) {
  // progress_install puts its own functions into process-wide hooks, so the previous ones are kept
  // and put back at the end of the test.
  const GEO_PROGRESS saved_geo = geo_progress;
  const VIEW_PICK_HOOKS saved_pick = view_pick_hooks;
  const auto saved_wait_stop = frame_seams.dialogs.wait_displays_stop;
  progress_install();
  BSTREAM list;
  bstream_init(&list);
  std::int32_t size = 0;
  for (int i = 0; i < 3; ++i) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_object({nullptr, 0, 7, 0, 0}, p);
    ASSERT_TRUE(dl_put_record(&list, DL_OBJECT, p));
    dl_encode_point({1, 5.0f, 5.0f}, p);
    ASSERT_TRUE(dl_put_record(&list, DL_POINT, p));
    // Each record takes one byte besides its payload, hence the 2 for an object and a point. The
    // end mark is not counted.
    size += 2 + dl_payload_size[DL_OBJECT] + dl_payload_size[DL_POINT];
  }
  ASSERT_TRUE(displist_put_end(&list));
  VIEW_REC view{};
  vp2_set_device_rect(&view.proj.window, 0, 0, 9, 9);
  vp2_set_world_window(&view.proj.window, 0, 0, 10, 10);
  std::vector<std::uint8_t> bytes(100, 0);
  DL_BITMAP bitmap{bytes.data(), 10, 10, 0};

  EXPECT_EQ(displist_draw_to_bitmap(&bitmap, &view, &list), 1);  // no display: nothing to step
  EXPECT_EQ(bars_state.progress_state.open, 0);

  // Two levels are open to show that the replay steps the innermost one: the outer level must
  // still be at 0 afterwards.
  const int top = progress_begin("top", 1000000, nullptr);
  const int inner = progress_begin("views", size, nullptr);
  EXPECT_EQ(displist_draw_to_bitmap(&bitmap, &view, &list), 1);
  EXPECT_EQ(bars_state.progress_state.levels[top].current, 0);
  // At the third header: two objects and the header read.
  EXPECT_GE(bars_state.progress_state.levels[inner].current, 2 * (size / 3));
  EXPECT_LE(bars_state.progress_state.levels[inner].current, size);

  bstream_free(&list);
  dl_replay_seams = DL_REPLAY_SEAMS{};
  geo_progress = saved_geo;
  view_pick_hooks = saved_pick;
  frame_seams.dialogs.wait_displays_stop = saved_wait_stop;
}

TEST_F(ProgressTest, TheGaugeOnTheStatusBarsRaster) {
  plat::HeadlessWindows windows;
  plat::wnd_set_layer(&windows);
  ASSERT_EQ(ui_register_classes(), 1);
  plat::WindowHandle parent = plat::wnd_create("TbPanelOptions", nullptr, {0, 0, 400, 30});
  plat::wnd_show(parent, true);
  PANEL_CREATE_REC rec{parent, 1, 999, nullptr};
  ASSERT_EQ(status_panel_proc(1, PANEL_REQ_CREATE, reinterpret_cast<std::intptr_t>(&rec), 0), 1);
  // The create request has filled in rec.window. It needs its size and a first paint before
  // cells[0] holds the rectangle read below.
  plat::wnd_move(rec.window, {0, 0, 400, 26});
  plat::wnd_show(rec.window, true);
  windows.paint_pending();
  const plat::UiRect cell = bars_state.status_bar.cells[0];
  ASSERT_GT(cell.right - cell.left, 100);

  const int top = progress_begin("Work", 200, "Work");
  // No time has passed since the level began, so 74 is only stored; the step to 75 a second later
  // is the one that draws.
  progress_step(top, 74);
  advance(1000);
  progress_step(top, 75);  // due: drawn at once on the window's raster
  const plat::RasterSurface* raster = windows.surface(bars_state.status_bar.window);
  ASSERT_NE(raster, nullptr);
  TextKeepingSurface mine(raster->width(), raster->height());
  // The gauge is painted a second time on a separate surface, which gives both the texts and a
  // reference picture. 75 of 200 is 37.5 percent and is shown as 37, so the fraction is dropped.
  ASSERT_EQ(progress_paint(&mine, cell), 1);
  ASSERT_FALSE(mine.texts.empty());
  EXPECT_EQ(mine.texts.back(), "37%");
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x) ASSERT_EQ(raster->pixel(x, y), mine.raster.pixel(x, y)) << x << "," << y;

  // The bar: from the first cell (white) to "99%"'s box, cells a third of its height wide.
  int cx = 0, cy = 0;
  mine.raster.text_extent("99%", 3, &cx, &cy);
  const int bar_top = cell.top + 1, bar_bottom = cell.bottom - 1, height = bar_bottom - bar_top;
  const int cell_width = height / 3;
  const std::uint32_t background = plat::ui().system_color(plat::COLOR_BTNSHADOW);
  const int y = bar_top + height / 2;
  // The bar starts after a title of variable width, so its left edge is found by looking for the
  // first white pixel on the middle line.
  int first = -1;
  for (int x = cell.left; x < cell.right && first < 0; ++x)
    if (raster->pixel(x, y) == 0x00FFFFFFu) first = x;
  ASSERT_GE(first, 0);
  EXPECT_EQ(raster->pixel(first + cell_width - 2, y), 0x00FFFFFFu);
  EXPECT_EQ(raster->pixel(first + cell_width - 1, y), background);  // the gap between cells
  EXPECT_NE(raster->pixel(first - 1, y), background);  // the title box before the bar
  // The bar ends before the space kept for the widest percentage, less the margins, and the
  // division drops a cell that would not fit whole.
  const int count = (cell.right - cx - 4 - 2 - first) / cell_width;
  const int filled = 75 * count / 200;
  const int fade = count * 2 / 3;
  ASSERT_LT(filled, fade);  // 37 % lies in the fade from white to blue
  // Red and green fall together while blue stays full. With 60 cells, for example, 22 are filled
  // and the fade is 40 long, so the last filled cell has 255 - 255 * 21 / 40 = 122 in red and
  // green.
  const auto rg = static_cast<std::uint32_t>(255 - 255 * (filled - 1) / fade);
  EXPECT_EQ(raster->pixel(first + (filled - 1) * cell_width, y), rg | rg << 8 | 0xFF0000u);
  EXPECT_EQ(raster->pixel(first + filled * cell_width, y), background);  // the rest unfilled

  // A nested level: level 0 in the upper half, the nested one (full) in the lower half.
  const int inner = progress_begin("Inner", 10, nullptr);
  // The outer level was drawn at this same clock time, so this step isn't due; the second one,
  // after the advance, draws the nested level.
  progress_step(inner, 10);
  advance(1000);
  progress_step(inner, 10);
  EXPECT_EQ(bars_state.progress_state.shown, inner);
  // Probing near the top and bottom edges of the bar, away from its middle, keeps the two halves
  // apart.
  const int upper = bar_top + 1, lower = bar_bottom - 2;
  const int far_x = first + (count - 1) * cell_width;
  EXPECT_EQ(raster->pixel(far_x, upper), background);  // level 0 still at 37 %
  const std::uint32_t end = raster->pixel(far_x, lower);
  EXPECT_EQ(end & 0xFFFF, 0u);  // the last third falls from blue towards black
  EXPECT_LT(end >> 16, 0xFFu);
  EXPECT_EQ(raster->pixel(first, lower), 0x00FFFFFFu);
  progress_end(inner, 10);
  progress_end(top, 200);
  EXPECT_EQ(progress_paint(&mine, cell), 0);  // the cell has its text again
  // The window is destroyed while its layer is still set, and only then is the local layer taken
  // out.
  plat::wnd_destroy(parent);
  plat::wnd_set_layer(nullptr);
}

TEST_F(ProgressTest, AZeroTotalIsDrawnAsOne) {
  TextKeepingSurface s(300, 24);
  const int top = progress_begin("Zero", 0, nullptr);
  // The value is written directly because progress_step drops anything above the total. With the
  // total taken as 1, 3 would make 300 percent, so the result is also held at 100.
  bars_state.progress_state.levels[top].current = 3;
  bars_state.progress_state.shown = top;
  ASSERT_EQ(progress_paint(&s, {0, 0, 300, 24}), 1);
  EXPECT_EQ(s.texts.back(), "100%");
  EXPECT_EQ(progress_percent(), 100);
}

TEST_F(ProgressTest, AForcedWaitIndicatorOutlivesUnforcedCalls) {
  EXPECT_EQ(progress_wait_start("forced", 1), 1);
  // The second argument says whether the caller forces. While a forced indicator runs, an unforced
  // start, stop or draw leaves its name, running flag and position as they were.
  EXPECT_EQ(progress_wait_start("plain", 0), 0);  // refused while forced runs
  EXPECT_EQ(bars_state.wait_indicator.name, "forced");
  progress_wait_stop(0);
  EXPECT_EQ(bars_state.wait_indicator.running, 1);
  advance(1001);
  progress_wait_draw(0);  // an unforced caller draws only an unforced indicator
  EXPECT_EQ(bars_state.wait_indicator.position, 0);
  progress_wait_draw(1);
  EXPECT_EQ(bars_state.wait_indicator.position, 1);
  // Being forced, this start is accepted although an indicator is already running, and it takes
  // the position back from 1 to 0.
  EXPECT_EQ(progress_wait_start("again", 1), 1);  // a forced start resets it
  EXPECT_EQ(bars_state.wait_indicator.position, 0);
  progress_wait_stop(1);
  EXPECT_EQ(bars_state.wait_indicator.running, 0);
  EXPECT_TRUE(bars_state.wait_indicator.name.empty());
}

TEST_F(ProgressTest, TheWaitBlockTurnsAtBothEnds) {
  progress_wait_start("w", 0);
  std::vector<int> positions;
  for (int i = 0; i < 17; ++i) {
    advance(1001);
    progress_wait_draw(0);
    positions.push_back(bars_state.wait_indicator.position);
  }
  // Each draw comes just over a second after the last and moves the block by one from 0, so the
  // fifteenth draw reaches 15. There the direction turns, and the next two give 14 and 13.
  EXPECT_EQ(positions[14], 15);
  EXPECT_EQ(positions[15], 14);
  EXPECT_EQ(positions[16], 13);
}

struct LineCase {
  const char* what;
  int x1, y1, x2, y2;
};

TEST_F(ProgressTest, InclusiveLinesCoverBothEndsAndStopThere) {
  const LineCase cases[] = {
      {"flat", 2, 5, 12, 5}, {"flat, backwards", 12, 5, 2, 5}, {"steep down", 4, 1, 6, 14},
      {"steep up", 6, 14, 4, 1}, {"one point", 7, 7, 7, 7}, {"diagonal", 1, 1, 9, 9},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    plat::RasterSurface s(20, 20, 0);
    gdi_line_inclusive(&s, {0x00FFFFFF, 0}, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(s.pixel(c.x1, c.y1), 0x00FFFFFFu);
    EXPECT_EQ(s.pixel(c.x2, c.y2), 0x00FFFFFFu);
    int lit = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) lit += s.pixel(x, y) != 0;
    // A line lights one pixel for each step along its longer axis, plus the starting one. "steep
    // down" spans 2 by 13 and so lights 14; a single point lights 1.
    EXPECT_EQ(lit, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);  // nothing past the end
  }
  plat::RasterSurface dotted(40, 3, 0);
  // A pen with 2 in its second field leaves gaps: x = 0 and x = 6 are lit while x = 3 keeps the
  // background, so the pixel count used above doesn't apply here.
  gdi_line_inclusive(&dotted, {0x00FFFFFF, 2}, 0, 1, 11, 1);
  EXPECT_EQ(dotted.pixel(0, 1), 0x00FFFFFFu);
  EXPECT_EQ(dotted.pixel(3, 1), 0u);
  EXPECT_EQ(dotted.pixel(6, 1), 0x00FFFFFFu);
}

}  // namespace
