#include "exchange/print/print_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "exchange/print/print_sheet_preview.h"
#include "exchange/tests/print/recording_device.h"
#include "platform/ui/raster.h"
#include "render/ops/draw_ops.h"
#include "render/palette/palette.h"
#include "render/tests/displist/dl_fixture.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

namespace print_page_cases {

using print_test::Line;
using print_test::RecordingDevice;

class PrintPage : public dl_test::DisplistTest {
 protected:
  void SetUp() override {
    DisplistTest::SetUp();
    pal_init();
    hooks_ = dl_replay_hooks;
    auto device = std::make_unique<RecordingDevice>(&log_);
    device_ = device.get();
    job_.device = std::move(device);
    print_ctx = &job_;
  }
  void TearDown() override {
    print_ctx = nullptr;
    EXPECT_EQ(dl_replay_hooks.line, hooks_.line) << "the replay's hooks put back";
    DisplistTest::TearDown();
  }
  // The job's page geometry from the device, the settings as they are now.
  void take_metrics() { print_apply_metrics(device_->metrics_); }
  // One object of the colour and width in view 0, its segments in world units.
  void draw(std::uint8_t colour, std::uint8_t width, const std::vector<std::array<float, 4>>& segments) {
    BSTREAM& s = list(0);
    header(s, object(colour), colour, 0, DL_OBJECT, width);
    for (const auto& g : segments) segment(s, g[0], g[1], g[2], g[3]);
  }
  const std::vector<Line>& page_lines() {
    device_->start_page();
    end(list(0));
    print_page_direct();
    return device_->pages.back().lines;
  }
  PRINT_CONTEXT job_;
  RecordingDevice* device_ = nullptr;
  std::vector<std::string> log_;
  DL_REPLAY_HOOKS hooks_;
};

TEST_F(PrintPage, PenWidthsFollowTheWidthByteOrTheSettingsAndNeverFallBelowAPixel) {
  struct Case {
    int dpi, width;
    double pen_mm;
    int px;
  };
  for (const Case& c : {Case{254, 0, 0.2, 2}, Case{254, 5, 0.2, 5}, Case{254, 0, 0, 1}, Case{25, 1, 0.2, 1},
                        Case{600, 0, 0.35, 8}, Case{600, 10, 0, 24}}) {
    job_.page.metrics.dpi_x = c.dpi;
    job_.settings.pen_width_mm = c.pen_mm;
    EXPECT_EQ(print_pen_width_px(c.width), c.px) << c.dpi << " dpi, width " << c.width;
  }
  print_ctx = nullptr;
  EXPECT_EQ(print_pen_width_px(0), 1);
  print_ctx = &job_;
}

TEST_F(PrintPage, LineColoursFollowBlackWhiteAndWhiteAsGrey) {
  draw(15, 0, {{10, 10, 90, 10}});
  draw(5, 3, {{10, 20, 90, 20}});
  job_.settings.visible_only = 1;
  job_.settings.frame_drawing = 0;
  device_->metrics_.accepts_bitmaps = false;
  take_metrics();
  struct Case {
    int black_white, white_as_grey;
    std::uint32_t of15, of5;
  };
  for (const Case& c : {Case{0, 1, 0xC0C0C0, pal_index_to_rgb_impl(5)},
                        Case{0, 0, pal_index_to_rgb_impl(15), pal_index_to_rgb_impl(5)}, Case{1, 1, 0, 0}}) {
    job_.settings.black_white = c.black_white, job_.settings.white_as_grey = c.white_as_grey;
    const std::vector<Line> lines = page_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].colour, c.of15);
    EXPECT_EQ(lines[1].colour, c.of5);
    EXPECT_EQ(lines[0].width, 2);  // width byte 0: the settings' 0.2 mm
    EXPECT_EQ(lines[1].width, 3);  // 0.3 mm at 0.1 mm a pixel
    // The points are the printer's own: from the printable corner.
    EXPECT_GE(lines[0].x0, 0);
    EXPECT_LT(lines[0].x1, device_->metrics_.printable_width);
  }
}

TEST_F(PrintPage, ViewsThatGoAsPicturesFallBackToLinesWhereThePrinterTakesNone) {
  draw(5, 0, {{10, 10, 90, 90}});
  job_.settings.visible_only = 1, job_.settings.frame_drawing = 0, job_.settings.wire_as_bitmap = 1;
  take_metrics();
  page_lines();
  EXPECT_EQ(device_->pages.back().pictures.size(), 1u);
  EXPECT_TRUE(device_->pages.back().lines.empty());
  // A printer without pictures: the same view as lines.
  device_->metrics_.accepts_bitmaps = false;
  take_metrics();
  EXPECT_EQ(page_lines().size(), 1u);
  EXPECT_TRUE(device_->pages.back().pictures.empty());
  // A shaded view whose picture cannot be made prints as lines too.
  device_->metrics_.accepts_bitmaps = true;
  take_metrics();
  job_.settings.wire_as_bitmap = 0;
  views_state.view_array[0].flags |= VIEW_GL;
  const std::size_t lines = page_lines().size();
  EXPECT_EQ(lines + device_->pages.back().pictures.size(), 1u);
}

TEST_F(PrintPage, ASinglePointDrawingIsFittedWithATwentyUnitWindow) {
  draw(5, 0, {{40, 30, 40, 30}});
  end(list(0));
  double w[4];
  views_state.view_array[0].proj.kind = 0;
  ASSERT_TRUE(print_view_window(0, 0, w));
  EXPECT_DOUBLE_EQ(w[0], 30);
  EXPECT_DOUBLE_EQ(w[1], 20);
  EXPECT_DOUBLE_EQ(w[2], 50);
  EXPECT_DOUBLE_EQ(w[3], 40);
  views_state.view_array[0].proj.kind = 1;
  ASSERT_TRUE(print_view_window(0, 0, w));
  EXPECT_DOUBLE_EQ(w[2], 40);
  // The visible window, whatever is drawn.
  ASSERT_TRUE(print_view_window(0, 1, w));
  EXPECT_DOUBLE_EQ(w[2], 100);
  EXPECT_FALSE(print_view_window(7, 1, w));
}

TEST_F(PrintPage, SheetsTakeTheFramesStartThenWholePrintableWidths) {
  const std::vector<double> across = print_sheet_takes(1000, 200, 200, 210, 190);
  EXPECT_EQ(across, (std::vector<double>{200, 210, 210, 210, 200}));
  EXPECT_EQ(print_sheet_takes(500, 287, 287, 297, 277), (std::vector<double>{287, 287}));
  EXPECT_EQ(print_sheet_takes(150, 200, 200, 210, 190), (std::vector<double>{150}));
  EXPECT_TRUE(print_sheet_takes(1e9, 200, 200, 210, 190).empty());
  // The whole A4 sheet printable, margins of 10 mm, a window of 1000 x 500 at scale 1.
  device_->metrics_.offset_x = device_->metrics_.offset_y = 0;
  device_->metrics_.printable_width = 2100, device_->metrics_.printable_height = 2970;
  for (double& m : job_.settings.margins) m = 10;
  take_metrics();
  VP2_MAP& window = views_state.view_array[0].proj.window;
  window.wx0 = 0, window.wy0 = 0, window.wx1 = 1000, window.wy1 = 500;
  job_.settings.visible_only = 1;
  int pages_across = 0, pages_down = 0;
  double width = 0, height = 0;
  ASSERT_EQ(print_count_sheets(1, &pages_across, &pages_down, &width, &height), 1);
  EXPECT_EQ(pages_across, 5);
  EXPECT_EQ(pages_down, 2);
  EXPECT_NEAR(width, 1030, 1);
  EXPECT_NEAR(height, 574, 0.5);
  EXPECT_EQ(print_count_sheets(1e-9, &pages_across, &pages_down, &width, &height), 0);
  EXPECT_EQ(pages_across, 5);
}

TEST_F(PrintPage, TilesOfASheetSetDrawOnlyTheSetsOuterEdges) {
  VP2_MAP& window = views_state.view_array[0].proj.window;
  window.wx0 = 0, window.wy0 = 0, window.wx1 = 500, window.wy1 = 400;
  end(list(0));
  job_.settings.visible_only = 1, job_.settings.fit_to_page = 0, job_.settings.scale = 1;
  job_.settings.frame_print_area = 1, job_.settings.frame_drawing = 1;
  take_metrics();
  int across = 0, down = 0;
  ASSERT_EQ(print_count_sheets(1, &across, &down, nullptr, nullptr), 1);
  ASSERT_EQ(across, 3);
  ASSERT_EQ(down, 2);
  struct Case {
    int column, row;
    bool left, top, right, bottom;
  };
  for (const Case& c : {Case{0, 0, true, true, false, false}, Case{2, 1, false, false, true, true},
                        Case{1, 0, false, true, false, false}}) {
    device_->start_page();
    ASSERT_EQ(print_page_preprint(c.column, c.row), 1);
    const std::vector<Line>& lines = device_->pages.back().lines;
    int vertical = 0, horizontal = 0;
    for (const Line& l : lines) {
      EXPECT_EQ(l.colour, 0u);
      EXPECT_EQ(l.width, 1);
      vertical += l.x0 == l.x1, horizontal += l.y0 == l.y1;
    }
    EXPECT_EQ(vertical, 2 * (c.left + c.right)) << c.column << "," << c.row;
    EXPECT_EQ(horizontal, 2 * (c.top + c.bottom)) << c.column << "," << c.row;
  }
}

TEST_F(PrintPage, APageThatCannotBeMappedIsToldAndStaysEmpty) {
  VP2_MAP& window = views_state.view_array[0].proj.window;
  window.wx1 = window.wx0;  // no width
  end(list(0));
  take_metrics();
  lines().clear();
  device_->start_page();
  EXPECT_EQ(print_page_print(), 0);
  EXPECT_TRUE(device_->pages.back().lines.empty());
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(5175)), std::string::npos);
  // prdirect says nothing.
  lines().clear();
  EXPECT_EQ(print_page_direct(), 1);
  EXPECT_TRUE(lines().empty());
}

// The page set-up's picture on a 350 x 350 area: the set of 2 x 2 sheets
// at the scale, white paper with its shadow, the drawing crossed without the
// preview drawing, its lines with it, the sheets divided in the middle.
TEST_F(PrintPage, TheSheetPreviewShowsTheSetItsShadowAndTheDrawing) {
  draw(5, 0, {{0, 50, 100, 50}});
  end(list(0));
  job_.settings.visible_only = 1;
  job_.settings.frame_print_area = job_.settings.frame_drawing = job_.settings.fit_to_page = 0;
  for (double& m : job_.settings.margins) m = 10;
  take_metrics();  // frame 190 x 277 mm; the window is 100 x 100 units
  job_.settings.scale = 0.3;  // 333 x 333 mm: 2 x 2 sheets
  ASSERT_EQ(print_count_sheets(job_.settings.scale, &job_.pages_across, &job_.pages_down, nullptr, nullptr), 1);
  ASSERT_EQ(job_.pages_across, 2);
  ASSERT_EQ(job_.pages_down, 2);
  const plat::UiRect area{0, 0, 350, 350};
  // 420 x 594 mm in 340 pixels of height: k 0.5724; centred across.
  const double k = 340.0 / 594, left = (350 - 10 - 420 * k) / 2;
  auto px = [&](double mm_x, double mm_y) { return std::pair<int, int>{int(left + mm_x * k + 0.5), int(mm_y * k + 0.5)}; };
  plat::RasterSurface crossed(350, 350);
  job_.settings.preview_drawing = 0;
  ASSERT_EQ(print_sheet_preview(crossed, area), 1);
  EXPECT_EQ(crossed.pixel(2, 2), PRINT_PREVIEW_BACKGROUND);
  const auto [sx, sy] = px(420, 594);
  EXPECT_EQ(crossed.pixel(sx + 5, sy + 5), PRINT_PREVIEW_SHADOW);  // below and right of the set
  EXPECT_EQ(crossed.pixel(px(5, 5).first, px(5, 5).second), PRINT_PREVIEW_PAPER);  // in the margin
  const double half = 100 / 0.3 / 2;
  const auto [cx, cy] = px(10 + half, 10 + half);  // the drawing's centre, where its diagonals cross
  EXPECT_EQ(crossed.pixel(cx, cy), PRINT_PREVIEW_CROSS);
  const auto [mx, my] = px(210, 400);  // the boundary between the columns
  EXPECT_EQ(crossed.pixel(mx, my), PRINT_PREVIEW_DIVISION);

  plat::RasterSurface lines(350, 350);
  job_.settings.preview_drawing = 1;
  ASSERT_EQ(print_sheet_preview(lines, area), 1);
  int on_line = 0;  // the view's line through the middle, within a pixel of it
  for (int y = cy - 2; y <= cy + 2; ++y) on_line += lines.pixel(cx + 20, y) == print_line_rgb(5);
  EXPECT_EQ(on_line, 1);
  EXPECT_NE(lines.pixel(cx + 20, cy + 20), PRINT_PREVIEW_CROSS);  // no diagonals
  EXPECT_EQ(lines.pixel(px(10 + half, 10 + 60).first, px(10 + half, 10 + 60).second), PRINT_PREVIEW_FRAME);

  // More than 100 sheets a direction: the background only.
  job_.pages_across = 101;
  plat::RasterSurface many(350, 350);
  EXPECT_EQ(print_sheet_preview(many, area), 0);
  EXPECT_EQ(many.pixel(cx, cy), PRINT_PREVIEW_BACKGROUND);
}

// The pixels of one colour in a picture: how many lie in the box's outer columns and rows.
struct ColourBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};
ColourBox colour_box(const plat::RasterSurface& picture, std::uint32_t colour, int x0 = 0, int x1 = 1 << 30) {
  ColourBox b;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, picture.width()); ++x)
      if (picture.pixel(x, y) == colour) {
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}
int colour_in_column(const plat::RasterSurface& picture, std::uint32_t colour, int x) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y) n += picture.pixel(x, y) == colour;
  return n;
}
int colour_in_row(const plat::RasterSurface& picture, std::uint32_t colour, int y) {
  int n = 0;
  for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == colour;
  return n;
}

// The back end's picture of a shaded view: its left half blue, its right half red (blue,
// green, red from the bottom row, rows padded to four bytes).
int half_blue_half_red(PIC_REQUEST* r) {
  const int row = (r->width * 3 + 3) & ~3;
  for (int y = 0; y < r->height; ++y)
    for (int x = 0; x < r->width; ++x) {
      std::uint8_t* p = r->pixels + y * row + x * 3;
      const bool left = x < r->width / 2;
      p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255;
    }
  *r->out_width = r->width, *r->out_height = r->height;
  return 1;
}

// A shaded view pictured as printing sends it: the back end's picture on the drawing's rectangle
// and none of its lines; in black and white (the second shaded mode) grey; as lines when the
// printer takes no pictures or the picture cannot be made.
TEST_F(PrintPage, TheSheetPreviewPicturesAShadedViewAsItPrints) {
  draw(5, 0, {{0, 0, 100, 100}});
  end(list(0));
  view_gl_install_backend();
  const DRAW_OPS kept_ops = draw_ops;
  draw_ops.render_picture = &half_blue_half_red;
  VIEW_REC& v = views_state.view_array[0];
  const std::uint8_t kept_flags = v.flags;
  v.flags |= VIEW_GL;
  job_.settings.visible_only = 1, job_.settings.fit_to_page = job_.settings.preview_drawing = 1;
  job_.settings.frame_print_area = job_.settings.frame_drawing = job_.settings.all_views = 0;
  job_.settings.black_white = 0;
  take_metrics();
  constexpr std::uint32_t kBlue = 0x00FF0000u, kRed = 0x000000FFu;
  plat::RasterSurface shaded(350, 350);
  ASSERT_EQ(print_sheet_preview(shaded, {0, 0, 350, 350}), 1);
  const ColourBox blue = colour_box(shaded, kBlue), red = colour_box(shaded, kRed);
  ASSERT_GT(blue.count, 100);
  ASSERT_GT(red.count, 100);
  EXPECT_EQ(blue.right + 1, red.left) << "the halves meet";
  EXPECT_EQ(blue.top, red.top);
  EXPECT_EQ(blue.bottom, red.bottom);
  EXPECT_NEAR(red.right - blue.left, blue.bottom - blue.top, 2) << "the square window's picture is square";
  EXPECT_EQ(blue.count + red.count, (red.right - blue.left + 1) * (blue.bottom - blue.top + 1)) << "filled whole";
  EXPECT_EQ(colour_box(shaded, print_line_rgb(5)).count, 0) << "no lines over the picture";
  // The second shaded mode in black and white: the same picture in greys.
  v.flags |= VIEW_GL_MODE1;
  job_.settings.black_white = 1;
  plat::RasterSurface grey(350, 350);
  ASSERT_EQ(print_sheet_preview(grey, {0, 0, 350, 350}), 1);
  EXPECT_EQ(colour_box(grey, kBlue).count + colour_box(grey, kRed).count, 0);
  const std::uint32_t dark = grey.pixel((blue.left + blue.right) / 2, (blue.top + blue.bottom) / 2);
  const std::uint32_t light = grey.pixel((red.left + red.right) / 2, (red.top + red.bottom) / 2);
  for (std::uint32_t g : {dark, light}) {
    EXPECT_EQ(g & 0xFF, (g >> 8) & 0xFF);
    EXPECT_EQ(g & 0xFF, (g >> 16) & 0xFF);
  }
  EXPECT_LT(dark & 0xFF, light & 0xFF) << "blue is darker than red";
  // No pictures on the printer, or none from the back end: the view's lines.
  for (const bool bitmaps : {false, true}) {
    device_->metrics_.accepts_bitmaps = bitmaps;
    draw_ops.render_picture = bitmaps ? [](PIC_REQUEST*) { return 0; } : &half_blue_half_red;
    take_metrics();
    plat::RasterSurface lines(350, 350);
    ASSERT_EQ(print_sheet_preview(lines, {0, 0, 350, 350}), 1);
    EXPECT_GT(colour_box(lines, print_line_rgb(5)).count, 100) << bitmaps;
    EXPECT_EQ(colour_box(lines, kBlue).count, 0) << bitmaps;
  }
  v.flags = kept_flags;
  draw_ops = kept_ops;
}

// A square fitted on one sheet from its own extents: its right and bottom sides lie on the last
// pixels of the drawing's rectangle and are pictured like the left and top ones.
TEST_F(PrintPage, TheSheetPreviewShowsLinesOnTheDrawingsRightAndBottomEdges) {
  draw(5, 0, {{0, 0, 100, 0}, {100, 0, 100, 100}, {100, 100, 0, 100}, {0, 100, 0, 0}});
  end(list(0));
  job_.settings.visible_only = 0;
  job_.settings.fit_to_page = 1;
  job_.settings.frame_print_area = job_.settings.frame_drawing = 0;
  take_metrics();
  plat::RasterSurface picture(350, 350);
  ASSERT_EQ(print_sheet_preview(picture, {0, 0, 350, 350}), 1);
  const ColourBox b = colour_box(picture, print_line_rgb(5));
  ASSERT_GT(b.count, 0);
  const int side = b.bottom - b.top;
  ASSERT_GT(side, 50);
  EXPECT_GE(colour_in_column(picture, print_line_rgb(5), b.left), side);
  EXPECT_GE(colour_in_column(picture, print_line_rgb(5), b.right), side) << "the right side";
  EXPECT_GE(colour_in_row(picture, print_line_rgb(5), b.top), side);
  EXPECT_GE(colour_in_row(picture, print_line_rgb(5), b.bottom), side) << "the bottom side";
}

// All views of a two-view layout fitted on one sheet: each view's drawing in its own place, side
// by side as on the screen, with its place outlined.
TEST_F(PrintPage, TheSheetPreviewOfAllViewsPicturesEachViewInItsPlace) {
  const std::int32_t kept_layout = views_state.view_layout_current;
  std::int16_t kept_rects[2][4];
  std::memcpy(kept_rects, views_state.view_screen_rects, sizeof kept_rects);
  views_state.view_layout_current = 1;  // two views
  const std::int16_t left[4] = {0, 0, 400, 600}, right[4] = {400, 0, 800, 600};
  std::memcpy(views_state.view_screen_rects[0], left, sizeof left);
  std::memcpy(views_state.view_screen_rects[1], right, sizeof right);
  draw(5, 0, {{0, 0, 100, 100}});
  end(list(0));
  BSTREAM& second = list(1);
  header(second, object(6), 6);
  segment(second, 0, 100, 100, 0);
  end(second);
  job_.settings.visible_only = 0;
  job_.settings.fit_to_page = job_.settings.all_views = job_.settings.preview_drawing = 1;
  job_.settings.frame_print_area = 1, job_.settings.frame_drawing = 0;
  device_->metrics_.accepts_bitmaps = false;
  take_metrics();
  plat::RasterSurface picture(350, 350);
  ASSERT_EQ(print_sheet_preview(picture, {0, 0, 350, 350}), 1);
  const ColourBox a = colour_box(picture, print_line_rgb(5)), b = colour_box(picture, print_line_rgb(6));
  ASSERT_GT(a.count, 0);
  ASSERT_GT(b.count, 0);
  EXPECT_LT(a.right, b.left) << "the first view left of the second";
  // Each diagonal runs its own way.
  EXPECT_EQ(picture.pixel(a.left, a.bottom), print_line_rgb(5));
  EXPECT_EQ(picture.pixel(b.left, b.top), print_line_rgb(6));
  // The places' outlines: a line between the two drawings.
  EXPECT_GT(colour_in_column(picture, PRINT_PREVIEW_CROSS, (a.right + b.left) / 2), 0);
  // Without the drawing each place shows its rectangle crossed, nothing in the views' colours.
  job_.settings.preview_drawing = 0;
  plat::RasterSurface crossed(350, 350);
  ASSERT_EQ(print_sheet_preview(crossed, {0, 0, 350, 350}), 1);
  EXPECT_EQ(colour_box(crossed, print_line_rgb(5)).count + colour_box(crossed, print_line_rgb(6)).count, 0);
  EXPECT_GT(colour_box(crossed, PRINT_PREVIEW_CROSS, 0, 175).count, 0);
  EXPECT_GT(colour_box(crossed, PRINT_PREVIEW_CROSS, 175).count, 0);
  views_state.view_layout_current = kept_layout;
  std::memcpy(views_state.view_screen_rects, kept_rects, sizeof kept_rects);
}

// A layout of two views of which the screen shows only the first (the second never laid out keeps
// its placeholder rectangle): all views print and picture the first alone, in the whole frame.
// With none open (nothing laid out yet) each view of the layout has its place.
TEST_F(PrintPage, AllViewsTakeOnlyTheViewsOnTheScreen) {
  const std::int32_t kept_layout = views_state.view_layout_current;
  std::int16_t kept_rects[2][4];
  std::memcpy(kept_rects, views_state.view_screen_rects, sizeof kept_rects);
  const std::uint8_t kept_flags[2] = {views_state.view_array[0].flags, views_state.view_array[1].flags};
  views_state.view_layout_current = 1;  // two views
  const std::int16_t screen[4] = {0, 0, 800, 600}, placeholder[4] = {0, 0, 100, 100};
  std::memcpy(views_state.view_screen_rects[0], screen, sizeof screen);
  std::memcpy(views_state.view_screen_rects[1], placeholder, sizeof placeholder);
  views_state.view_array[0].flags |= VIEW_OPEN;
  views_state.view_array[1].flags &= static_cast<std::uint8_t>(~VIEW_OPEN);
  draw(5, 0, {{0, 0, 100, 100}});
  end(list(0));
  BSTREAM& second = list(1);
  header(second, object(6), 6);
  segment(second, 0, 100, 100, 0);
  end(second);
  job_.settings.visible_only = 0;
  job_.settings.fit_to_page = job_.settings.all_views = job_.settings.preview_drawing = 1;
  job_.settings.frame_print_area = job_.settings.frame_drawing = 0;
  device_->metrics_.accepts_bitmaps = false;
  take_metrics();
  EXPECT_TRUE(print_layout_view_shown(0));
  EXPECT_FALSE(print_layout_view_shown(1));
  const PRINT_IRECT frame{0, 0, 2000, 1000};
  const PRINT_IRECT whole = print_layout_view_rect(0, frame);
  EXPECT_EQ(whole.right - whole.left, 2000);
  EXPECT_EQ(whole.bottom - whole.top, 1000);
  plat::RasterSurface picture(350, 350);
  ASSERT_EQ(print_sheet_preview(picture, {0, 0, 350, 350}), 1);
  EXPECT_GT(colour_box(picture, print_line_rgb(5)).count, 0);
  EXPECT_EQ(colour_box(picture, print_line_rgb(6)).count, 0) << "the view off the screen is not pictured";
  device_->start_page();
  ASSERT_EQ(print_page_preprint(1, 1), 1);
  ASSERT_EQ(device_->pages.back().lines.size(), 1u) << "nor printed";
  // Nothing laid out: both views, side by side as their rectangles say.
  views_state.view_array[0].flags &= static_cast<std::uint8_t>(~VIEW_OPEN);
  EXPECT_TRUE(print_layout_view_shown(0));
  EXPECT_TRUE(print_layout_view_shown(1));
  EXPECT_FALSE(print_layout_view_shown(2)) << "beyond the layout";
  device_->start_page();
  ASSERT_EQ(print_page_preprint(1, 1), 1);
  EXPECT_EQ(device_->pages.back().lines.size(), 2u);
  views_state.view_layout_current = kept_layout;
  std::memcpy(views_state.view_screen_rects, kept_rects, sizeof kept_rects);
  views_state.view_array[0].flags = kept_flags[0], views_state.view_array[1].flags = kept_flags[1];
}

}  // namespace print_page_cases
