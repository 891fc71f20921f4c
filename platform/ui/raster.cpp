/*
 * Draws into a pixel array in memory, stored row after row from the top. The clip is kept within
 * the surface, and the drawing calls cut to it before they write, which keeps their indexes in
 * range. Text has no glyphs: draw_text turns the selected font's cell into blocks and lines, which
 * go through fill_rect when upright and through fill_quad when slanted or turned. text_extent and
 * font_metrics answer from the same cell.
 */
#include "platform/ui/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

// Negative sizes count as 0. The header declares the sizes before pixels_ and clip_, and both
// initialisers rely on that order.
RasterSurface::RasterSurface(int width, int height, std::uint32_t background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, background),
      clip_{0, 0, width_, height_} {}

void RasterSurface::set_clip(const UiRect* rect) {
  if (!rect) {
    clip_ = {0, 0, width_, height_};
    return;
  }
  // A rectangle wholly outside leaves left >= right or top >= bottom, which the loops and inside()
  // take as an empty clip.
  clip_ = {std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, width_),
           std::min(rect->bottom, height_)};
}

bool RasterSurface::inside(int x, int y) const {
  return x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom;
}

void RasterSurface::fill_rect(const UiRect& rect, std::uint32_t color) {
  for (int y = std::max(rect.top, clip_.top); y < std::min(rect.bottom, clip_.bottom); ++y)
    for (int x = std::max(rect.left, clip_.left); x < std::min(rect.right, clip_.right); ++x)
      pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
}

void RasterSurface::draw_image(const std::uint32_t* pixels, int w, int h, const UiRect& dst, long transparent) {
  const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  if (!pixels || w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return;
  for (int y = dst.top; y < dst.bottom; ++y) {
    for (int x = dst.left; x < dst.right; ++x) {
      if (!inside(x, y)) continue;
      // Nearest source pixel of the scaled picture.
      const int sx = static_cast<int>(static_cast<long long>(x - dst.left) * w / dw);
      // With h 2 drawn at dh 4, rows 0 to 3 take source rows 0, 0, 1, 1. The product is formed in
      // long long, as it can pass the range of int.
      const int sy = static_cast<int>(static_cast<long long>(y - dst.top) * h / dh);
      const std::uint32_t c = pixels[static_cast<std::size_t>(sy) * w + sx];
      if (transparent >= 0 && c == static_cast<std::uint32_t>(transparent)) continue;
      pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
    }
  }
}

void RasterSurface::select_font(const LogFont& font) {
  Font f;
  // A negative height is a character height, enlarged to a cell by 8/5: -20 gives 32. A height of
  // 0 keeps the default 16.
  if (font.height > 0) f.cell_h = font.height;
  else if (font.height < 0) f.cell_h = static_cast<int>(std::min<long long>(-static_cast<long long>(font.height) * 8 / 5, 1 << 16));
  f.cell_h = std::clamp(f.cell_h, 1, 1 << 16);
  f.cell_w = font.width > 0 ? std::min(font.width, 1 << 16) : std::max(1, (f.cell_h + 1) / 2);
  f.bold = font.weight >= 600;
  f.italic = font.italic != 0;
  f.underline = font.underline != 0;
  f.strike_out = font.strike_out != 0;
  // A whole turn becomes 0 and so can take the upright path in draw_text.
  f.escapement = font.escapement % 3600;
  font_ = f;
}

void RasterSurface::select_default_font() { font_ = Font{}; }

void RasterSurface::font_metrics(int* ascent, int* descent) {
  // The same 13/16 ends the blocks in draw_text, so they stand on the baseline; a cell 16 high
  // gives 13 and 3.
  const int above = font_.cell_h * 13 / 16;
  if (ascent) *ascent = above;
  if (descent) *descent = font_.cell_h - above;
}

void RasterSurface::text_extent(const char* text, int length, int* cx, int* cy) {
  if (length < 0) length = text ? static_cast<int>(std::strlen(text)) : 0;
  if (cx) *cx = font_.cell_w * length;
  if (cy) *cy = font_.cell_h;
}

void RasterSurface::fill_quad(const double (&c)[4][2], std::uint32_t color) {
  double lo_x = c[0][0], hi_x = lo_x, lo_y = c[0][1], hi_y = lo_y;
  for (const auto& p : c) lo_x = std::min(lo_x, p[0]), hi_x = std::max(hi_x, p[0]), lo_y = std::min(lo_y, p[1]), hi_y = std::max(hi_y, p[1]);
  // The box cut to the clip while still in doubles.
  const int x0 = static_cast<int>(std::max<double>(clip_.left, std::floor(lo_x)));
  const int x1 = static_cast<int>(std::min<double>(clip_.right, std::ceil(hi_x)));
  const int y0 = static_cast<int>(std::max<double>(clip_.top, std::floor(lo_y)));
  const int y1 = static_cast<int>(std::min<double>(clip_.bottom, std::ceil(hi_y)));
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      int sign = 0;
      bool in = true;
      // A centre is inside when it lies on the same side of the four edges, whichever way round
      // the corners run. A cross product of 0, on an edge's line, rules nothing out.
      for (int i = 0; i < 4 && in; ++i) {
        const auto& a = c[i];
        const auto& b = c[(i + 1) % 4];
        const double cross = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) in = false;
        if (s != 0) sign = s;
      }
      if (in) pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
    }
}

void RasterSurface::draw_text(int x, int y, const char* text, int length, std::uint32_t color) {
  if (!text) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  const Font& f = font_;
  const int w = f.cell_w, h = f.cell_h, top = h * 3 / 16, bottom = h * 13 / 16;
  const int inset = w / 8, thick = std::max(1, h / 16);
  // Rectangles in the line's own axes (x along it, y down from its top), in
  // doubles: a long line of large cells passes the range of int.
  struct Part {
    double left, top, right, bottom;
  };
  std::vector<Part> parts;
  const double cell = w, line = static_cast<double>(w) * length;
  for (int i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\t')
      parts.push_back({cell * i + inset, static_cast<double>(top), cell * i + w - inset + (f.bold ? std::max(1, w / 8) : 0),
                       static_cast<double>(bottom)});
  // Spans the blanks too, as line is the whole text's width.
  if (f.underline) parts.push_back({0, bottom + 1.0, line, bottom + 1.0 + thick});
  if (f.strike_out) parts.push_back({0, h / 2.0, line, h / 2.0 + thick});
  if (f.escapement == 0 && !f.italic) {
    // Cut to what the surface can show before going back to int.
    const auto at = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    for (const Part& r : parts) fill_rect({at(x + r.left), at(y + r.top), at(x + r.right), at(y + r.bottom)}, color);
    return;
  }
  // The escapement is in tenths of a degree and turns counter-clockwise about (x, y): at 900 the
  // top edge of one cell 8 wide ends at (x, y - 8) instead of (x + 8, y).
  const double a = f.escapement * 3.14159265358979323846 / 1800.0, cs = std::cos(a), sn = std::sin(a);
  // Underline and strike-out are exactly thick high, so they turn but do not lean.
  for (const Part& r : parts) {
    // Italic leans the block's top a quarter of its height to the right.
    const double lean = f.italic && r.bottom - r.top > thick ? (r.bottom - r.top) / 4.0 : 0;
    const double local[4][2] = {
        {r.left + lean, r.top}, {r.right + lean, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    double turned[4][2];
    for (int k = 0; k < 4; ++k) {
      turned[k][0] = x + local[k][0] * cs + local[k][1] * sn;
      turned[k][1] = y - local[k][0] * sn + local[k][1] * cs;
    }
    fill_quad(turned, color);
  }
}

}  // namespace plat
