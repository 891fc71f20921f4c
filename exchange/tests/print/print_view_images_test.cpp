#include "exchange/print/print_view_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "exchange/print/print_sheet_preview.h"
#include "exchange/tests/print/recording_device.h"
#include "geom/tests/geo_test.h"
#include "platform/ui/raster.h"
#include "render/views/view_image.h"

namespace print_view_images_cases {

class PrintViewImages : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    print_ctx = &job_;
    print_apply_metrics(print_test::RecordingDevice::a4());  // frame 201.9 x 288.9 mm
  }
  void TearDown() override {
    for (CViewImage& i : images_) view_image_destroy(&i);
    print_ctx = nullptr;
    GeoMessagesTest::TearDown();
  }
  // Images whose visible windows are w x h units.
  std::vector<CViewImage*> make(std::initializer_list<std::pair<double, double>> sizes) {
    images_.resize(sizes.size());
    std::vector<CViewImage*> out;
    std::size_t i = 0;
    for (auto [w, h] : sizes) {
      CViewImage& image = images_[i++];
      view_image_create(&image);
      VP2_MAP& m = image.view.proj.window;
      m.wx0 = 0, m.wy0 = 0, m.wx1 = w, m.wy1 = h;
      out.push_back(&image);
    }
    job_.settings.visible_only = 1;
    return out;
  }
  PRINT_CONTEXT job_;
  std::vector<CViewImage> images_;
};

TEST_F(PrintViewImages, SelectedImagesPrintOnceACopyInListOrder) {
  std::vector<PRINT_IMAGE_ENTRY> e(5);
  e[1].selected = e[3].selected = 1;
  EXPECT_EQ(print_image_sheets(e, 3), (std::vector<int>{1, 1, 1, 3, 3, 3}));
  EXPECT_EQ(print_image_sheets(e, 0), (std::vector<int>{1, 3}));
}

TEST_F(PrintViewImages, FitScalesAndWhatFitsAtHalfOfIt) {
  std::vector<PRINT_IMAGE_ENTRY> e;
  const double largest = print_images_fit_scales(make({{2019, 1000}, {100, 2889}, {50, 50}}), &e);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_NEAR(e[0].fit_scale, 10, 0.1);  // the width tells: 2019 units on 201.9 mm
  EXPECT_NEAR(e[1].fit_scale, 10, 0.1);  // the height
  EXPECT_EQ(largest, std::max({e[0].fit_scale, e[1].fit_scale, e[2].fit_scale}));
  EXPECT_EQ(e[0].chosen_scale, e[0].fit_scale);
  EXPECT_TRUE(print_image_fits(e[0], e[0].fit_scale));
  EXPECT_FALSE(print_image_fits(e[0], e[0].fit_scale / 2));
  EXPECT_EQ(print_image_fit_percent(e[0], e[0].fit_scale / 2), "25.00");
  // Operation 7 keeps exactly the images that fit at their scales.
  e[1].chosen_scale = e[1].fit_scale / 2;
  print_view_images_select(7, 0, &e, 0, 0);
  EXPECT_EQ(e[0].selected + 2 * e[1].selected + 4 * e[2].selected, 5);
  // With a common scale too small for all but the smallest image.
  print_view_images_select(7, 0, &e, 1, e[2].fit_scale);
  EXPECT_EQ(e[0].selected + 2 * e[1].selected + 4 * e[2].selected, 4);
}

TEST_F(PrintViewImages, SelectionOperationsAroundTheCurrentImage) {
  struct Case {
    int operation;
    std::vector<int> selected;
  };
  for (const Case& c : {Case{1, {1, 1, 1, 1}}, Case{2, {0, 0, 0, 0}}, Case{3, {1, 1, 0, 0}}, Case{4, {0, 1, 1, 1}},
                        Case{5, {0, 1, 0, 0}}, Case{6, {1, 0, 1, 1}}, Case{9, {1, 0, 1, 0}}}) {
    std::vector<PRINT_IMAGE_ENTRY> e(4);
    e[0].selected = e[2].selected = 1;
    print_view_images_select(c.operation, 1, &e, 0, 0);
    std::vector<int> got;
    for (const auto& x : e) got.push_back(x.selected);
    EXPECT_EQ(got, c.selected) << "operation " << c.operation;
  }
}

TEST_F(PrintViewImages, TheCommonScaleKeepsAndRestoresEachImagesScale) {
  std::vector<PRINT_IMAGE_ENTRY> e(2);
  e[0].chosen_scale = 3, e[1].chosen_scale = 7;
  print_images_common_scale(&e, true);
  EXPECT_EQ(print_image_scale(e[0], 1, 20), 20);
  e[0].chosen_scale = e[1].chosen_scale = 20;  // what the common scale's field wrote
  print_images_common_scale(&e, false);
  EXPECT_EQ(e[0].chosen_scale, 3);
  EXPECT_EQ(e[1].chosen_scale, 7);
}

TEST_F(PrintViewImages, ImagesAreCentredOrSetAtTheLeftAndTop) {
  const PRINT_MRECT frame{10, 10, 200, 287};
  struct Case {
    int align_x, align_y;
    double left, top;
  };
  for (const Case& c : {Case{2, 2, 55, 98.5}, Case{1, 1, 10, 10}, Case{0, 0, 10, 10}, Case{3, 3, 100, 187}}) {
    const PRINT_MRECT r = print_image_place(frame, 1000, 1000, 10, c.align_x, c.align_y);
    EXPECT_DOUBLE_EQ(r.left, c.left) << c.align_x;
    EXPECT_DOUBLE_EQ(r.top, c.top) << c.align_y;
    EXPECT_DOUBLE_EQ(r.right - r.left, 100);
  }
}

// What the warning's sheet option makes of an image 1000 x 500 printed at 1 (it
// needs 5 x 2 frames) beside a small one that fits: the part that fills one
// frame, the image reduced into it, or every frame's share on a sheet of its own.
TEST_F(PrintViewImages, AnImageThatDoesNotFitPrintsItsPartReducedOrOnSeveralSheets) {
  std::vector<CViewImage*> images = make({{1000, 500}, {50, 50}});
  std::vector<PRINT_IMAGE_ENTRY> e;
  print_images_fit_scales(images, &e);
  for (PRINT_IMAGE_ENTRY& x : e) x.selected = 1, x.chosen_scale = 1;
  PRINT_SETTINGS& s = job_.settings;
  s.fit_to_page = s.common_scale = 0;
  const PRINT_MRECT& f = job_.page.frame_mm;
  const double fw = f.right - f.left, fh = f.bottom - f.top;
  ASSERT_TRUE(print_image_cut(e[0], 1));
  ASSERT_FALSE(print_image_cut(e[1], 1));
  using Sheets = std::vector<PRINT_IMAGE_SHEET>;
  struct Case {
    int option;
    double window[4];  // of the first sheet
    double device_w, device_h;  // its device rectangle in millimetres
  };
  for (const Case& c : {Case{PRINT_SHEET_PART, {0, 500 - fh, fw, 500}, fw, fh},
                        Case{PRINT_SHEET_REDUCE, {0, 0, 1000, 500}, fw, fh},
                        Case{PRINT_SHEET_TILE, {0, 500 - fh, fw, 500}, fw, fh}}) {
    s.sheet_option = c.option;
    VP2_MAP map;
    PRINT_IRECT frame;
    double w[4];
    ASSERT_TRUE(print_image_sheet_map(images[0], e[0], 1, &map, &frame, w, 0)) << c.option;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(w[k], c.window[k], 1e-9) << "option " << c.option << " edge " << k;
    EXPECT_NEAR(map.dx1 - map.dx0, c.device_w * 10, 1) << c.option;
    EXPECT_NEAR(map.dy1 - map.dy0, c.device_h * 10, 1) << c.option;
    if (c.option != PRINT_SHEET_TILE) {
      EXPECT_EQ(print_image_sheet_list(images, e, 2), (Sheets{{0, 0}, {0, 0}, {1, 0}, {1, 0}})) << c.option;
    }
  }
  // Tiled: 5 across, 2 down, each copy the whole set; the small image one sheet.
  int across = 0, down = 0;
  print_image_tiles(images[0], e[0], 1, &across, &down);
  EXPECT_EQ(across * 10 + down, 52);
  print_image_tiles(images[1], e[1], 1, &across, &down);
  EXPECT_EQ(across * 10 + down, 11);
  const Sheets sheets = print_image_sheet_list(images, e, 2);
  ASSERT_EQ(sheets.size(), 22u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sheets[i], (PRINT_IMAGE_SHEET{0, i % 10})) << i;
  EXPECT_EQ(sheets[21], (PRINT_IMAGE_SHEET{1, 0}));
  // The second row's second sheet: the next frame's share across, the rest of the height down,
  // at the frame's corner and at the scale (a pixel is 0.1 mm).
  VP2_MAP map;
  PRINT_IRECT frame;
  double w[4];
  ASSERT_TRUE(print_image_sheet_map(images[0], e[0], 1, &map, &frame, w, 6));
  EXPECT_NEAR(w[0], fw, 1e-9);
  EXPECT_NEAR(w[2], 2 * fw, 1e-9);
  EXPECT_NEAR(w[1], 0, 1e-9);
  EXPECT_NEAR(w[3], 500 - fh, 1e-9);
  EXPECT_EQ(map.dx0, frame.left);
  EXPECT_EQ(map.dy0, frame.top);
  EXPECT_NEAR(map.dy1 - map.dy0, (500 - fh) * 10, 1);
  // The last sheet ends at the image's right edge.
  ASSERT_TRUE(print_image_sheet_map(images[0], e[0], 1, &map, &frame, w, 9));
  EXPECT_NEAR(w[2], 1000, 1e-9);
  EXPECT_NEAR(map.dx1 - map.dx0, (1000 - 4 * fw) * 10, 1);
  // Fitted to the page nothing is cut, whatever the option.
  s.fit_to_page = 1;
  EXPECT_EQ(print_image_sheet_list(images, e, 1), (Sheets{{0, 0}, {1, 0}}));
}

// The layout's picture of one sheet: the image where its placement puts it.
TEST_F(PrintViewImages, TheSheetPictureShowsTheImageWhereItsPlacementPutsIt) {
  std::vector<CViewImage*> images = make({{50, 50}});
  std::vector<PRINT_IMAGE_ENTRY> e;
  print_images_fit_scales(images, &e);
  PRINT_SETTINGS& s = job_.settings;
  s.fit_to_page = s.preview_drawing = s.frame_print_area = s.frame_drawing = 0;
  const PRINT_GEOMETRY& g = job_.page;
  const double paper_w = g.paper_mm.right - g.paper_mm.left, paper_h = g.paper_mm.bottom - g.paper_mm.top;
  const plat::UiRect area{0, 0, 350, 350};
  const double k = std::min(340 / paper_w, 340 / paper_h), left = (340 - paper_w * k) / 2;
  auto px = [&](double x, double y) { return std::pair<int, int>{int(left + x * k + 0.5), int(y * k + 0.5)}; };
  const PRINT_MRECT& f = g.frame_mm;
  struct Case {
    int align;
    double centre_x, centre_y;  // where the 50 mm square's diagonals cross
  };
  for (const Case& c : {Case{0, f.left + 25, f.top + 25}, Case{2, (f.left + f.right) / 2, (f.top + f.bottom) / 2}}) {
    s.align_x = s.align_y = c.align;
    plat::RasterSurface picture(350, 350);
    ASSERT_EQ(print_image_sheet_preview(picture, area, images[0], e[0], 1), 1);
    const auto [x, y] = px(c.centre_x, c.centre_y);
    int crossed = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) crossed += picture.pixel(x + dx, y + dy) == PRINT_PREVIEW_CROSS;
    EXPECT_GT(crossed, 0) << "align " << c.align;
    const auto [ox, oy] = px(c.align ? f.left + 25 : (f.left + f.right) / 2, c.align ? f.top + 25 : (f.top + f.bottom) / 2);
    EXPECT_EQ(picture.pixel(ox, oy), PRINT_PREVIEW_FRAME) << "align " << c.align;
  }
  // Without metrics: the background only.
  job_.has_metrics = false;
  plat::RasterSurface none(350, 350);
  EXPECT_EQ(print_image_sheet_preview(none, area, images[0], e[0], 1), 0);
  EXPECT_EQ(none.pixel(175, 175), PRINT_PREVIEW_BACKGROUND);
}

}  // namespace print_view_images_cases
