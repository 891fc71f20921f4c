#include <gtest/gtest.h>

#include "platform/ui/raster.h"
#include "render/palette/palette.h"
#include "ui/dialogs/clridxbtn.h"

namespace {

class ClrIdxBtnDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    pal_init();
    pal_update_gdi_colors(0);
  }
  void draw(CClrIdxBtn& button, unsigned state, unsigned type = plat::ODT_BUTTON) {
    plat::DrawItem item{};
    item.ctl_type = type;
    item.state = state;
    item.rect = {0, 0, 40, 24};
    item.surface = &surface;
    button.DrawItem(&item);
  }
  std::uint32_t face() const { return plat::ui().system_color(plat::COLOR_BTNFACE); }
  plat::RasterSurface surface{40, 24, 0x123456};
};

TEST_F(ClrIdxBtnDraw, SwatchInASunkenEdgeInsideTheFace) {
  CClrIdxBtn button;
  EXPECT_EQ(button.m_nColorIndex, 0);
  button.m_nColorIndex = 100;
  draw(button, 0);
  EXPECT_EQ(surface.pixel(1, 12), face());
  EXPECT_EQ(surface.pixel(2, 12), plat::ui().system_color(plat::COLOR_BTNSHADOW));     // the sunken edge's left
  EXPECT_EQ(surface.pixel(37, 12), plat::ui().system_color(plat::COLOR_BTNHIGHLIGHT));  // and right
  EXPECT_EQ(surface.pixel(3, 3), pal_rgb_of_index(100));
  EXPECT_EQ(surface.pixel(36, 20), pal_rgb_of_index(100));
  // Focus: the wider margin and the frame inset by 3.
  button.m_bFocusFrame = 1;
  draw(button, plat::ODS_FOCUS);
  EXPECT_EQ(surface.pixel(3, 11), 0u);
  EXPECT_EQ(surface.pixel(4, 12), face());
  EXPECT_EQ(surface.pixel(6, 6), pal_rgb_of_index(100));
}

TEST_F(ClrIdxBtnDraw, NoColourShowsAPlainButtonWithItsNumber) {
  CClrIdxBtn button;
  button.m_nColorIndex = 242;
  button.m_bShowNumber = 1;
  draw(button, 0);
  // "242" in the raster surface's cells (8 x 16, a 6 x 10 block each), centred:
  // the text's 24 x 16 pixels start at (8, 4), the first block at (9, 7); in the contrast colour of black, white.
  const std::uint32_t ink = pal_index_to_rgb_impl(pal_contrast_index(242));
  EXPECT_EQ(ink, 0xFFFFFFu);
  EXPECT_EQ(surface.pixel(9, 7), ink);
  EXPECT_EQ(surface.pixel(27, 7), ink);
  EXPECT_EQ(surface.pixel(3, 12), face());  // no swatch
  EXPECT_EQ(surface.pixel(20, 2), face());
  // Anything but a button item is left alone.
  plat::RasterSurface untouched{40, 24, 0x123456};
  plat::DrawItem item{};
  item.ctl_type = plat::ODT_COMBOBOX;
  item.surface = &untouched;
  item.rect = {0, 0, 40, 24};
  button.DrawItem(&item);
  EXPECT_EQ(untouched.pixel(20, 12), 0x123456u);
}

}  // namespace
