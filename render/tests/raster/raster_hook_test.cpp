/*
 * Checks the drawing hooks in the global raster_state, and the line routines behind them, by
 * drawing into two small byte planes and reading rows back as digits. A colour is set first, then
 * a line goes through line_hook_fn, which picks thin, wide or checkered drawing. The default state
 * has the raster switched off, so a test that draws through the default hook must set off to 0
 * first. Other tests call the line routines directly with a clip and a writer, or swap the hook
 * for one that records line ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app/line_limit.h"
#include "render/raster/raster_hook.h"
#include "render/screen/screen_maps.h"

void app_records_alloc();
void app_records_free();

namespace {
namespace hook_cases {

constexpr int W = 24, H = 16;

// Two planes of W x H over a background of 0, the state's defaults otherwise.
class RasterHook : public ::testing::Test {
 protected:
  void SetUp() override {
    a_.assign(W * H, 0);
    b_.assign(W * H, 0);
    // The reset also replaces the hook pointers, so raster_hooks_default has to come after it. The
    // plane pointers are taken once the vectors have their size, because growing them later could
    // move their storage.
    raster_state = RASTER_STATE{};
    raster_state.plane_a = a_.data();
    raster_state.plane_b = b_.data();
    raster_state.width = W;
    raster_state.height = H;
    raster_state.clip = {0, 0, W - 1, H - 1};
    raster_hooks_default();
    app_records_alloc();
    app_set_thin_line_threshold(1);
  }
  void TearDown() override {
    raster_state = RASTER_STATE{};
    app_records_free();
  }
  int at(int x, int y) const { return a_[y * W + x]; }
  // Rows as text: '.' for 0, else the colour's last digit.
  std::vector<std::string> rows(int top, int bottom, int left = 0, int right = W - 1) const {
    std::vector<std::string> out;
    for (int y = top; y <= bottom; ++y) {
      std::string r;
      for (int x = left; x <= right; ++x) r += at(x, y) ? static_cast<char>('0' + at(x, y) % 10) : '.';
      out.push_back(r);
    }
    return out;
  }
  bool planes_equal() const { return a_ == b_; }

  std::vector<std::uint8_t> a_, b_;
};

TEST_F(RasterHook, TheColourHookDrawsMarkerRequestsIn245AndKeepsTheRequest) {
  const struct {
    int asked, drawn;
  } cases[] = {{240, 245}, {241, 245}, {244, 245}, {7, 7}, {245, 245}, {252, 252}};
  for (const auto& c : cases) {
    raster_state.colour_hook_fn(c.asked);
    EXPECT_EQ(raster_state.colour, c.drawn) << c.asked;
    EXPECT_EQ(raster_state.requested, c.asked);
  }
}

TEST_F(RasterHook, WidthClassesAboveTheThresholdAreDrawnWide) {
  raster_state.off = 0;
  raster_set_colour(7);
  raster_state.width_class = 1;  // at the threshold: thin
  raster_state.line_hook_fn(2, 2, 8, 2);
  raster_state.width_class = 2;  // above: the wide width, 2 (the brush's extra pixel above and left)
  raster_state.line_hook_fn(2, 6, 8, 6);
  EXPECT_EQ(rows(1, 7, 0, 10), (std::vector<std::string>{
                                   "...........",
                                   "..7777777..",
                                   "...........",
                                   "...........",
                                   ".77777777..",
                                   ".77777777..",
                                   "...........",
                               }));
  EXPECT_TRUE(planes_equal());
}

TEST_F(RasterHook, NothingIsDrawnWhileTheRasterIsOffAndEachLineIsCounted) {
  raster_set_colour(3);
  screen_maps.drawn_items = 0;
  raster_state.line_hook_fn(0, 0, 5, 5);
  EXPECT_EQ(at(2, 2), 0);
  EXPECT_EQ(screen_maps.drawn_items, 0);
  raster_state.off = 0;
  raster_state.line_hook_fn(0, 0, 5, 5);
  EXPECT_EQ(at(2, 2), 3);
  EXPECT_EQ(screen_maps.drawn_items, 1);
}

TEST_F(RasterHook, SpecialColoursUseTheCheckerOfTwoByTwoCells) {
  raster_state.checker = 2;
  // The cell is chosen by x / 2 + y / 2: even gives the colour ending in 3, odd the one ending in
  // 4. The line at y 10 further down starts with 4 because 10 / 2 is odd, so the cells follow the
  // plane and not the line's start. These direct plots land although the raster is still off.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) raster_plot_checker(x, y, 253);
  EXPECT_EQ(rows(0, 3, 0, 7), (std::vector<std::string>{"33443344", "33443344", "44334433", "44334433"}));
  // Through the hook a special colour goes wide and checkered even when thin.
  a_.assign(W * H, 0);
  raster_state.off = 0;
  raster_set_colour(253);
  raster_state.line_hook_fn(0, 10, 7, 10);
  EXPECT_EQ(rows(10, 10, 0, 7), (std::vector<std::string>{"44334433"}));
}

int plotted = 0;
int count_plot(int x, int y, int colour) {
  ++plotted;
  return raster_plot(x, y, colour);
}

TEST_F(RasterHook, DashedWithoutAGapIsSolidAndOutsideTheClipNothingIsWritten) {
  const RECT16 clip{0, 0, W - 1, H - 1};
  raster_line_dashed(1, 4, 20, 4, &clip, 3, 4, 0, 5, raster_plot);
  const std::vector<std::string> solid = rows(2, 6);
  // Without clearing, pixels left from the dashed line would hide any that the thick line misses.
  a_.assign(W * H, 0);
  raster_line_thick(1, 4, 20, 4, &clip, 3, 5, raster_plot);
  EXPECT_EQ(rows(2, 6), solid);

  plotted = 0;
  // The counter rises before raster_plot could refuse a pixel, so a count of 0 proves that the
  // line's own clip kept the writer from being called.
  const RECT16 far{100, 100, 120, 120};
  const std::uint8_t lengths[2] = {3, 2}, colours[2] = {5, 242};
  EXPECT_EQ(raster_line_pattern(1, 4, 20, 4, &far, 3, lengths, colours, 2, count_plot), 1);
  EXPECT_EQ(plotted, 0);
  // No writer or an empty pattern draws nothing and answers 1.
  EXPECT_EQ(raster_line_dashed(1, 4, 20, 4, &clip, 3, 4, 2, 5, nullptr), 1);
  EXPECT_EQ(raster_line_pattern(1, 4, 20, 4, &clip, 3, lengths, colours, 0, count_plot), 1);
  EXPECT_EQ(plotted, 0);
}

TEST_F(RasterHook, APatternedWideLineHasSquareCapsAndItsGapsLeftOut) {
  const RECT16 clip{0, 0, W - 1, H - 1};
  const std::uint8_t lengths[2] = {4, 2}, colours[2] = {6, 242};
  // From x 3 to 17 the pattern runs 4 on, 2 off: 3..6 and 9..12 are drawn, and the last dash is
  // cut short at 15..17. The pattern thus starts at the cap, not at x 4.
  ASSERT_EQ(raster_line_pattern(4, 5, 16, 5, &clip, 3, lengths, colours, 2, raster_plot), 1);
  // The walk starts one pixel before x 4 and ends one after x 16.
  EXPECT_EQ(rows(3, 7, 0, 19), (std::vector<std::string>{
                                   "....................",
                                   "...6666..6666..666..",
                                   "...6666..6666..666..",
                                   "...6666..6666..666..",
                                   "....................",
                               }));
  // A writer that stops ends the line with 0.
  plotted = 0;
  EXPECT_EQ(raster_line_pattern(4, 5, 16, 5, &clip, 3, lengths, colours, 2,
                                [](int, int, int) { return ++plotted < 5 ? 1 : 0; }),
            0);
  EXPECT_EQ(plotted, 5);
}

TEST_F(RasterHook, ADiagonalSpanLeavesNoGaps) {
  const RECT16 box{0, 0, W - 1, H - 1};
  // Each diagonal step outward from (5, 5) also plots the pixel beside it: (6, 5) joins the centre
  // to (6, 6), and (4, 5) joins it to (4, 4). Two steps each way give 9 pixels instead of 5.
  ASSERT_EQ(raster_span_symmetric(5, 5, 1, 1, &box, 2, 9, raster_plot), 1);
  EXPECT_EQ(rows(3, 7, 3, 7), (std::vector<std::string>{"9....", "99...", ".999.", "...99", "....9"}));
  int x = 5, y = 5;
  // Four steps towards (15, 10) at slope 1/2 add 4 to x and 2 to y; with the last argument 1 the
  // point goes back the same way.
  raster_line_advance(&x, &y, 15, 10, 4, 0);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(9, 7));
  raster_line_advance(&x, &y, 15, 10, 2, 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(7, 6));
}

TEST_F(RasterHook, TheViewLineMapsWorldToTheViewsPixelsAndClipsToIt) {
  VP2_MAP view;
  vp2_init(&view);
  vp2_set_device_rect(&view, 0, 0, 9, 9);
  vp2_set_world_window(&view, 0, 0, 10, 10);
  raster_state.off = 0;
  raster_set_colour(4);
  raster_view_line(&view, 0.5, 5.5, 30, 5.5);
  EXPECT_EQ(raster_state.clip.right, 9);
  EXPECT_EQ(rows(4, 4, 0, 12), (std::vector<std::string>{"4444444444..."}));
}

// A line with an end far off the view keeps its slope: it is clipped to the
// view window before its ends become pixels, never clamped per coordinate.
TEST_F(RasterHook, TheViewLineWithAFarEndKeepsItsSlope) {
  VP2_MAP view;
  vp2_init(&view);
  vp2_set_device_rect(&view, 0, 0, 99, 99);
  vp2_set_world_window(&view, 0, 0, 100, 100);
  // The hook is a plain function pointer, so its lambda cannot capture. A static vector is
  // reachable without that, but outlives the test and has to be cleared by hand.
  static std::vector<std::array<int, 4>> seen;
  seen.clear();
  raster_state.line_hook_fn = [](int x1, int y1, int x2, int y2) {
    seen.push_back({x1, y1, x2, y2});
  };
  // World slope 1/4, the far end about 10^6 pixels away on both axes.
  raster_view_line(&view, 10, 50, 10 + 4e6, 50 + 1e6);
  ASSERT_EQ(seen.size(), 1u);
  const auto [x1, y1, x2, y2] = seen[0];
  EXPECT_EQ(x1, vp2_world_x_to_device(&view, 10));
  EXPECT_EQ(y1, vp2_world_y_to_device(&view, 50));
  // The line meets the right side of the window at (100, 72.5), about 22 pixels up over 90 across.
  // Clamping each coordinate would end it at (100, 100), a slope of about 0.56. Device y grows
  // downward, hence y1 - y2, and the tolerance leaves room for rounding to pixels.
  EXPECT_LE(x2, 100);
  ASSERT_GT(x2 - x1, 50);
  EXPECT_NEAR(static_cast<double>(y1 - y2) / (x2 - x1), 0.25, 0.03);
  // Wholly outside the window: nothing is drawn.
  raster_view_line(&view, 200, 10, 300, 90);
  raster_view_line(&view, -1e9, -5, 1e9, -5);
  EXPECT_EQ(seen.size(), 1u);
  raster_hooks_default();
}

}  // namespace hook_cases
}  // namespace
