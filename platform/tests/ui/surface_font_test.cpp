#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/offset_surface.h"
#include "platform/ui/raster.h"

namespace surface_font_cases {

// The bounding box of the pixels of colour 1.
plat::UiRect inked(const plat::RasterSurface& s) {
  plat::UiRect box{s.width(), s.height(), -1, -1};
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.pixel(x, y) == 1)
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  return box;
}

int inked_count(const plat::RasterSurface& s) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) n += s.pixel(x, y) == 1;
  return n;
}

TEST(SurfaceFont, HeightsAndWidthsGiveTheCell) {
  const struct {
    int height, width, cx, cy, ascent, descent;
  } rows[] = {
      {0, 0, 8, 16, 13, 3},     // the surface's own
      {-10, 0, 8, 16, 13, 3},   // characters of 10: the own cell
      {-20, 0, 16, 32, 26, 6},  // twice that
      {20, 0, 10, 20, 16, 4},   // a cell of 20
      {20, 5, 5, 20, 16, 4},    // narrowed
  };
  plat::RasterSurface s(10, 10, 0);
  for (const auto& r : rows) {
    plat::LogFont font = plat::logfont_of("Liberation Sans", r.height);
    font.width = r.width;
    s.select_font(font);
    int cx = 0, cy = 0, ascent = 0, descent = 0;
    s.text_extent("ab", 2, &cx, &cy);
    s.font_metrics(&ascent, &descent);
    EXPECT_EQ(cx, 2 * r.cx) << r.height << " " << r.width;
    EXPECT_EQ(cy, r.cy) << r.height << " " << r.width;
    EXPECT_EQ(ascent, r.ascent) << r.height;
    EXPECT_EQ(descent, r.descent) << r.height;
  }
  s.select_default_font();
  int cx = 0, cy = 0;
  s.text_extent("ab", 2, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
}

TEST(SurfaceFont, WeightSlantAndEscapementShapeTheBlocks) {
  const auto drawn = [](const plat::LogFont& font) {
    plat::RasterSurface s(60, 60, 0);
    s.select_font(font);
    s.draw_text(20, 30, "I", 1, 1);
    return s;
  };
  const plat::RasterSurface plain = drawn(plat::logfont_of("", 0));
  EXPECT_EQ(inked(plain).left, 21);
  EXPECT_EQ(inked(plain).top, 33);
  EXPECT_EQ(inked(plain).right, 26);
  EXPECT_EQ(inked(plain).bottom, 42);
  // Bold: a pixel wider.
  const plat::RasterSurface bold = drawn(plat::logfont_of("", 0, 700));
  EXPECT_EQ(inked(bold).right, 27);
  EXPECT_EQ(inked_count(bold), inked_count(plain) + 10);
  // Italic: the top leans right, the foot stays.
  const plat::RasterSurface italic = drawn(plat::logfont_of("", 0, 400, true));
  EXPECT_GT(inked(italic).right, 26);
  EXPECT_EQ(inked(italic).bottom, 42);
  EXPECT_EQ(italic.pixel(21, 42), 1u);
  EXPECT_EQ(italic.pixel(21, 33), 0u);
  // Turned a quarter counter-clockwise about the start: the line runs up
  // from (20, 30) and the characters' tops face left.
  const plat::RasterSurface up = drawn(plat::logfont_of("", 0, 400, false, 900));
  EXPECT_EQ(inked(up).left, 23);
  EXPECT_EQ(inked(up).right, 32);
  EXPECT_EQ(inked(up).top, 23);
  EXPECT_EQ(inked(up).bottom, 28);
  // Underlined: a row under the characters across the cell.
  plat::LogFont under = plat::logfont_of("", 0);
  under.underline = 1;
  const plat::RasterSurface ruled = drawn(under);
  EXPECT_EQ(ruled.pixel(20, 44), 1u);
  EXPECT_EQ(ruled.pixel(27, 44), 1u);
}

TEST(SurfaceFont, LongLinesOfLargeCellsStayWithinTheSurface) {
  const std::string text(300000, 'x');
  for (int escapement : {0, 450}) {
    plat::RasterSurface s(40, 40, 0);
    plat::LogFont font = plat::logfont_of("", 40000, 400, false, escapement);
    font.width = 20000;  // the line passes the range of int
    s.select_font(font);
    // The first character's block covers the surface.
    s.draw_text(-3000, -8000, text.c_str(), static_cast<int>(text.size()), 1);
    if (escapement == 0) {
      EXPECT_EQ(inked_count(s), 40 * 40);
    }
  }
}

// A part of a surface (a window's contents inside its own frame) measures and
// draws in the font chosen through it, and goes back to the target's own.
TEST(SurfaceFont, APartOfASurfaceTakesTheFontChosenThroughIt) {
  plat::RasterSurface s(40, 40, 0);
  int cx = 0, cy = 0, ascent = 0, descent = 0;
  {
    plat::OffsetSurface part(s, {2, 2, 38, 38});
    part.select_font(plat::logfont_of("Liberation Sans", -20));
    part.text_extent("ab", 2, &cx, &cy);
    part.font_metrics(&ascent, &descent);
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 32);
    EXPECT_EQ(ascent, 26);
    part.select_default_font();
    part.text_extent("ab", 2, &cx, &cy);
    EXPECT_EQ(cx, 16);
  }
}

}  // namespace surface_font_cases
