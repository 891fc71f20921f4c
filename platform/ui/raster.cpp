#include "platform/ui/raster.h"

#include <algorithm>
#include <cstring>

namespace plat {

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
      const int sy = static_cast<int>(static_cast<long long>(y - dst.top) * h / dh);
      const std::uint32_t c = pixels[static_cast<std::size_t>(sy) * w + sx];
      if (transparent >= 0 && c == static_cast<std::uint32_t>(transparent)) continue;
      pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
    }
  }
}

void RasterSurface::text_extent(const char* text, int length, int* cx, int* cy) {
  if (length < 0) length = text ? static_cast<int>(std::strlen(text)) : 0;
  *cx = 8 * length;
  *cy = 16;
}

void RasterSurface::draw_text(int x, int y, const char* text, int length, std::uint32_t color) {
  if (!text) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  for (int i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\t') fill_rect({x + 8 * i + 1, y + 3, x + 8 * i + 7, y + 13}, color);
}

}  // namespace plat
