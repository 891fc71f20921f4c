// A drawing surface over our own raster of 0x00BBGGRR pixels: the headless
// backend's window surfaces, and pictures drawn in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

namespace plat {

class RasterSurface final : public Surface2D {
 public:
  RasterSurface(int width, int height, std::uint32_t background = 0x00FFFFFF);

  int width() const override { return width_; }
  int height() const override { return height_; }
  void set_clip(const UiRect* rect) override;
  void fill_rect(const UiRect& rect, std::uint32_t color) override;
  void draw_image(const std::uint32_t* pixels, int w, int h, const UiRect& dst, long transparent) override;
  // A fixed cell a character: 8 by 16 pixels in the surface's own font.
  void text_extent(const char* text, int length, int* cx, int* cy) override;
  // Each character but a blank as a block in its cell (6 by 10 pixels of the
  // 8 by 16 from (1, 3) in the own font), slanted when italic, a pixel wider
  // when bold, the line turned by the escapement.
  void draw_text(int x, int y, const char* text, int length, std::uint32_t color) override;
  // The cell is as high as the height asks (a characters' height of 10 gives
  // the own font's 16), and as wide as the width, else half its height.
  void select_font(const LogFont& font) override;
  void select_default_font() override;
  void font_metrics(int* ascent, int* descent) override;
  bool read_pixels(std::vector<std::uint32_t>& out) const override {
    out = pixels_;
    return true;
  }

  std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const UiRect& clip() const { return clip_; }

 private:
  bool inside(int x, int y) const;
  // The pixels whose centres lie in a convex quadrilateral.
  void fill_quad(const double (&corners)[4][2], std::uint32_t color);

  struct Font {
    int cell_w = 8, cell_h = 16;
    bool bold = false, italic = false, underline = false, strike_out = false;
    int escapement = 0;
  };
  Font font_;

  int width_, height_;
  std::vector<std::uint32_t> pixels_;
  UiRect clip_;
};

}  // namespace plat
