/*
 * Holds a picture as palette indices and turns them into colours only when it is copied to its
 * window. dib_create picks the size and fills the colour table, dib_resize lays out the rows, and
 * both blit functions end in dib_blit_part, which clips and converts. The colour table is not
 * refreshed here after creation.
 */
#include "frame/helpers/dib8.h"

#include <algorithm>

#include "core/app/seams.h"

namespace {

// The picture's rectangle [left, right) x [top, bottom) on its window.
void dib_blit_part(DIB8* dib, int left, int top, int right, int bottom) {
  if (!dib || !dib->window) return;
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, dib->width), bottom = std::min(bottom, dib->height);
  if (left >= right || top >= bottom) return;
  plat::Surface2D* surface = plat::ui().window_surface(dib->window);
  if (!surface) return;
  const int w = right - left, h = bottom - top;
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    // Rows lie row_width bytes apart, not width, so the padding must be stepped over.
    const std::uint8_t* row = dib->pixels.data() + static_cast<std::size_t>(top + y) * dib->row_width + left;
    for (int x = 0; x < w; ++x) rgb[static_cast<std::size_t>(y) * w + x] = dib->colours[row[x]];
  }
  surface->draw_image(rgb.data(), w, h, {left, top, right, bottom}, -1);
}

}  // namespace

DIB8* dib_create(plat::WindowHandle window, int screen_sized) {
  int width = 0, height = 0;
  if (screen_sized) {
    const plat::DisplayCaps caps = plat::ui().display_caps();
    width = caps.width, height = caps.height;
  } else if (plat::Surface2D* surface = plat::ui().window_surface(window)) {
    width = surface->width(), height = surface->height();
  }
  if (width <= 0 || height <= 0) return nullptr;
  auto* dib = new DIB8;
  dib->window = window;
  // Without the palette seam an index becomes a grey: 128 gives 0x808080.
  for (int i = 0; i < 256; ++i)
    dib->colours[i] =
        app_seams.pal_index_to_rgb ? app_seams.pal_index_to_rgb(i) : static_cast<std::uint32_t>(i * 0x010101);
  dib_resize(dib, width, height);
  return dib;
}

int dib_resize(DIB8* dib, int width, int height) {
  if (!dib || width < 0 || height < 0) return 0;
  // A width of 13 gives (13 + 7) & ~7 = 16 bytes a row.
  const std::int32_t row_width = (width + 7) & ~7;
  const std::size_t needed = static_cast<std::size_t>(row_width) * static_cast<std::size_t>(height);
  // Total capacity is compared, not each side: a buffer made for 104 x 100 (10400 bytes) also
  // takes 200 x 50 (10000). A reused buffer keeps its old bytes under the new row width, so a
  // caller who needs a blank picture clears it.
  if (static_cast<std::size_t>(dib->alloc_width) * static_cast<std::size_t>(dib->alloc_height) < needed) {
    dib->pixels.assign(needed, 0);
    dib->alloc_width = row_width, dib->alloc_height = height;
  }
  dib->row_width = row_width;
  dib->width = width, dib->height = height;
  dib->size = needed;
  dib->header.width = row_width;
  dib->header.height = -height;
  return 1;
}

void dib_free(DIB8* dib) { delete dib; }

void dib_clear(DIB8* dib, std::uint8_t colour) {
  if (dib) std::fill(dib->pixels.begin(), dib->pixels.begin() + static_cast<std::ptrdiff_t>(dib->size), colour);
}

void toolpanel_blit(DIB8* dib) {
  if (dib) dib_blit_part(dib, 0, 0, dib->width, dib->height);
}

void dib_blit_rect(DIB8* dib, const std::int16_t rect[4]) {
  // The inclusive edges become exclusive ones: {0, 0, 9, 9} copies 10 x 10 pixels.
  if (dib && rect) dib_blit_part(dib, rect[0], rect[1], rect[2] + 1, rect[3] + 1);
}
