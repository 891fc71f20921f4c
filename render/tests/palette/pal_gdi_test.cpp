#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "render/palette/palette.h"
#include "scene/params/colours.h"

namespace {

std::uint32_t rgb(int r, int g, int b) { return static_cast<std::uint32_t>(r | g << 8 | b << 16); }

TEST(PalettePens, StockAndMadePensAndTheirRelease) {
  pal_init();
  const plat::GdiCounts before = plat::gdi_counts();
  const auto made = [&] {
    const plat::GdiCounts c = plat::gdi_counts();
    return std::vector<int>{c.pens_made - before.pens_made, c.pens_deleted - before.pens_deleted,
                            c.brushes_made - before.brushes_made, c.brushes_deleted - before.brushes_deleted,
                            c.stock_deleted - before.stock_deleted};
  };
  // Base colours with width 0 are the kit's stock pen, left alone by the release.
  const plat::Pen stock = pal_get_pen(3, 0);
  EXPECT_TRUE(stock.stock);
  EXPECT_EQ(stock.color, plat::kit_colours[3]);
  pal_release_gdi(stock, 3, 0);
  EXPECT_EQ(made(), (std::vector<int>{0, 0, 0, 0, 0}));
  // A width makes a pen that the release deletes.
  const plat::Pen wide = pal_get_pen(3, 2);
  EXPECT_FALSE(wide.stock);
  EXPECT_EQ(wide.width, 2);
  pal_release_gdi(wide, 3, 2);
  EXPECT_EQ(made(), (std::vector<int>{1, 1, 0, 0, 0}));
  // Above 15 pens and brushes are made in the entry's colour and released.
  int must_delete = -1;
  const plat::Pen thin = pal_pen_for_index(100, &must_delete);
  EXPECT_EQ(must_delete, 1);
  EXPECT_EQ(thin.color, pal_rgb_of_index(100));
  EXPECT_EQ(thin.width, 0);
  pal_release_pen(thin, 100);
  const plat::Brush brush = pal_get_brush(200);
  EXPECT_EQ(brush.color, pal_rgb_of_index(200));
  pal_release_pen(brush, 200);
  const plat::Brush base = pal_get_brush(9);
  EXPECT_TRUE(base.stock);
  pal_release_pen(base, 9);
  EXPECT_TRUE(pal_pen_for_index(9, &must_delete).stock);
  EXPECT_EQ(must_delete, 0);
  EXPECT_EQ(made(), (std::vector<int>{2, 2, 1, 1, 0}));
}

TEST(PaletteIndices, NearestAndContrast) {
  pal_init();
  EXPECT_EQ(pal_nearest_index(pal_rgb_of_index(17)), 17);
  EXPECT_EQ(pal_nearest_index(rgb(255, 0, 0)), 12);  // the base red comes before entry 46
  EXPECT_EQ(pal_nearest_index(rgb(238, 238, 238)), 232);
  EXPECT_EQ(pal_nearest_index(rgb(254, 240, 212)), 16);
  // Greys the test puts into the palette: a light one gets black, a dark one white.
  pal_set_entry(240, rgb(128, 128, 128));
  pal_set_entry(241, rgb(100, 100, 100));
  EXPECT_EQ(pal_contrast_index(240), 0);
  EXPECT_EQ(pal_contrast_index(241), 15);
  // A colour: the nearest to its inverse; never the index itself.
  EXPECT_EQ(pal_contrast_index(12), 11);  // blue -> yellow
  pal_set_entry(243, rgb(127, 128, 128));
  pal_set_entry(244, rgb(128, 127, 127));
  EXPECT_NE(pal_contrast_index(243), 243);
  pal_init();
}

TEST(PaletteSystem, DerivedColoursComeFromTheBackendAndTheSettings) {
  pal_init();
  pal_set_entry(242, rgb(1, 2, 3));
  pal_update_gdi_colors(1);
  plat::UiBackend& u = plat::ui();
  EXPECT_EQ(pal_rgb_of_index(248), u.system_color(plat::COLOR_3DDKSHADOW));
  EXPECT_EQ(pal_rgb_of_index(249), u.system_color(plat::COLOR_BTNSHADOW));
  EXPECT_EQ(pal_rgb_of_index(250), u.system_color(plat::COLOR_BTNFACE));
  EXPECT_EQ(pal_rgb_of_index(251), u.system_color(plat::COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(pal_rgb_of_index(247), u.system_color(plat::COLOR_INFOBK));
  EXPECT_NE(pal_rgb_of_index(247), 0u);
  EXPECT_EQ(pal_rgb_of_index(242), 0u);
  EXPECT_EQ(pal_state.derived.background, pal_rgb_of_index(core_colours.clr_curr_vp));
  EXPECT_EQ(pal_state.derived.blink[3], pal_rgb_of_index(core_colours.clr_rubber_blink2));
}

}  // namespace
