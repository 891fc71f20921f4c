/*
 * Writes a renderer's finished picture to a file, choosing the format by the name's extension. BMP
 * and GIF first go through the error-diffusing reduction to a fixed 256-entry palette; the other
 * kinds keep their colours. The caller gets 1 or 0, and the renderer's picture is left unchanged
 * throughout.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/ftype.h"
#include "platform/text/codepage.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "render/raytrace/ray_render.h"

namespace {

// Compared with what ftype_of_name returns, so they must equal its numbers.
constexpr int kRsvBmp = 27, kRsvGif = 30, kRsvJpg = 31, kRsvTga = 33, kRsvPng = 36;

// 6 × 7 × 6 = 252 colours plus four greys fill the 256 entries. Levels r, g, b land at index r ×
// 42 + g × 6 + b, red in the low byte; green level 3 is 3 × 255 / 6 = 127.
std::vector<std::uint32_t> rsv_palette() {
  std::vector<std::uint32_t> pal;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 7; ++g)
      for (int b = 0; b < 6; ++b)
        pal.push_back(std::uint32_t(r * 51) | (std::uint32_t(g * 255 / 6) << 8) | (std::uint32_t(b * 51) << 16));
  for (int k : {64, 128, 192, 224}) pal.push_back(std::uint32_t(k) * 0x010101u);
  return pal;
}

}  // namespace

plat::Picture ray_picture_dither_8(const plat::Picture& in) {
  const std::vector<std::uint32_t> pal = rsv_palette();
  plat::Picture out;
  if (!out.create(in.width(), in.height(), 8)) return out;
  out.set_palette(pal.data(), int(pal.size()));
  const int w = in.width(), h = in.height();
  // Errors carried into this row and the next, per channel.
  std::vector<float> cur(std::size_t(w + 2) * 3, 0), next(std::size_t(w + 2) * 3, 0);
  for (int y = 0; y < h; ++y) {
    // After the swap this buffer still holds the errors of the row just finished.
    std::fill(next.begin(), next.end(), 0.0f);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = in.colour(x, y);
      float want[3];
      for (int k = 0; k < 3; ++k)
        want[k] = std::clamp(float((c >> (8 * k)) & 0xFF) + cur[std::size_t(x + 1) * 3 + std::size_t(k)], 0.0f, 255.0f);
      const std::uint32_t target = std::uint32_t(want[0]) | (std::uint32_t(want[1]) << 8) | (std::uint32_t(want[2]) << 16);
      const int index = out.nearest_index(target);
      out.set_pixel(x, y, std::uint32_t(index));
      const std::uint32_t got = pal[std::size_t(index)];
      // With 60 wanted and 51 drawn the error is 9: 3.94 goes right, 1.69 below left, 2.81 below
      // and 0.56 below right. Pixel x sits at slot x + 1, so the spare slot at each end takes the
      // spill over the picture's edges.
      for (int k = 0; k < 3; ++k) {
        const float e = want[k] - float((got >> (8 * k)) & 0xFF);
        cur[std::size_t(x + 2) * 3 + std::size_t(k)] += e * 7 / 16;
        next[std::size_t(x) * 3 + std::size_t(k)] += e * 3 / 16;
        next[std::size_t(x + 1) * 3 + std::size_t(k)] += e * 5 / 16;
        next[std::size_t(x + 2) * 3 + std::size_t(k)] += e * 1 / 16;
      }
    }
    std::swap(cur, next);
  }
  return out;
}

int view_render_save(const RAY_RENDERER* r, const char* path, int jpeg_quality) {
  if (!r || !path || r->image.empty()) return 0;
  const std::string native = plat::cp1251_to_utf8(path);
  switch (ftype_of_name(path)) {
    case kRsvBmp: return ray_picture_dither_8(r->image).save(native, plat::PictureFormat::Bmp) == 0 ? 1 : 0;
    case kRsvGif: return ray_picture_dither_8(r->image).save(native, plat::PictureFormat::Gif) == 0 ? 1 : 0;
    case kRsvTga: return r->image.save(native, plat::PictureFormat::Tga) == 0 ? 1 : 0;
    case kRsvJpg: {
      // The quality is set on a copy because the renderer is const here.
      plat::Picture copy = r->image;
      copy.set_quality(std::clamp(jpeg_quality, 0, 100));
      return copy.save(native, plat::PictureFormat::Jpeg) == 0 ? 1 : 0;
    }
    case kRsvPng: {
      plat::RasterSurface s(r->image.width(), r->image.height());
      std::vector<std::uint32_t> px(std::size_t(r->image.width()) * std::size_t(r->image.height()));
      for (int y = 0; y < r->image.height(); ++y)
        for (int x = 0; x < r->image.width(); ++x) px[std::size_t(y) * std::size_t(r->image.width()) + std::size_t(x)] = r->image.colour(x, y);
      s.draw_image(px.data(), r->image.width(), r->image.height(), {0, 0, r->image.width(), r->image.height()}, -1);
      return plat::write_png(native, s) ? 1 : 0;
    }
    default: return 0;
  }
}
