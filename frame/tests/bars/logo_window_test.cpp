#include "frame/bars/logo_window.h"

#include <gtest/gtest.h>

#include "platform/ui/raster.h"

namespace {

TEST(LogoWindowTest, PictureLargerThanTheScreenIsHalvedUntilItFits) {
  const struct {
    int w, h, max_w, max_h, want_w, want_h;
  } cases[] = {
      {3000, 2000, 1910, 1070, 1500, 1000},  // once
      {4000, 100, 990, 990, 500, 12},        // three times, both sides together
      {800, 600, 1910, 1070, 800, 600},      // fits: unchanged
      {8, 4, 1, 1, 1, 1},                    // never below 1
  };
  for (const auto& c : cases) {
    int w = c.w, h = c.h;
    logo_fit(&w, &h, c.max_w, c.max_h);
    EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h;
    // Only halvings: the ratio of the sizes is a power of two.
    EXPECT_EQ(c.w / w & (c.w / w - 1), 0);
  }
}

TEST(LogoWindowTest, LayoutAroundThePicture) {
  const LOGO_LAYOUT big = logo_layout(4000, 2000, 16, 1920, 1080);
  EXPECT_EQ(big.picture.right, 1000);
  EXPECT_EQ(big.picture.bottom, 500);
  EXPECT_EQ(big.window.right - big.window.left, 1000);
  EXPECT_EQ(big.window.bottom - big.window.top, 500 + 48);
  EXPECT_EQ(big.window.left, 460);  // centred
  EXPECT_EQ(big.progress.left, 5);
  EXPECT_EQ(big.progress.top, 524);
  EXPECT_EQ(big.progress.right, 995);
  EXPECT_EQ(big.progress.bottom - big.progress.top, 16);
  // Without a picture: the text band and the progress bar, 100 pixels wide.
  const LOGO_LAYOUT none = logo_layout(0, 0, 16, 1920, 1080);
  EXPECT_EQ(none.window.right - none.window.left, 100);
  EXPECT_EQ(none.window.bottom - none.window.top, 48);
  EXPECT_EQ(none.picture.right, 0);
}

TEST(LogoWindowTest, PaintShowsPictureBandAndProgress) {
  LOGO_PICTURE logo;
  logo.picture.width = 2;
  logo.picture.height = 2;
  logo.picture.pixels = {0x0000FF, 0x0000FF, 0x00FF00, 0x0000FF};
  logo_colours(&logo);
  EXPECT_EQ(logo.background, 0x00FF00u);  // the bottom row's first pixel
  EXPECT_EQ(logo.text, 0xFF00FFu);
  const LOGO_LAYOUT layout = logo_layout(200, 100, 10, 1920, 1080);
  plat::RasterSurface surface(200, 130, 0x123456);
  logo_paint(&surface, layout, logo, "", 1, 2);
  EXPECT_EQ(surface.pixel(10, 10), 0x0000FFu);          // the picture, stretched
  EXPECT_EQ(surface.pixel(2, 125), 0x00FF00u);          // the text band
  EXPECT_EQ(surface.pixel(6, 120), 0x800000u);          // half of the bar filled
  EXPECT_NE(surface.pixel(190, 120), 0x800000u);
}

}  // namespace
