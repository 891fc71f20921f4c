/*
 * Turns one view into the small picture kept in a scene information record and paints such a
 * record onto a surface. Rendering works on a copy of the view, optionally fitted to its display
 * list, and then fills the record's picture bytes in the layout that preview_kind names: a bit
 * mask, a colour table followed by indices, or a mask followed by three-byte pixels. Drawing reads
 * preview_kind back to pick the matching layout, so writer and reader must change together. The
 * only state kept between renderings here is one buffer, allocated on first use and reused.
 */
#include "render/preview/preview.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "render/displist/dl_extents.h"
#include "render/displist/dl_replay.h"
#include "render/ops/draw_ops.h"
#include "render/palette/palette.h"
#include "render/views/view_rec.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"

namespace preview_impl {

constexpr int W = SCENE_PREVIEW_WIDTH, H = SCENE_PREVIEW_HEIGHT;
constexpr int kMonoBytes = static_cast<int>(SCENE_PREVIEW_MONO_BYTES);
// 256 table entries of 4 bytes each; the indices of a kind 2 picture start right behind them.
constexpr int kColourBytes = 1024;
constexpr int kPixels = W * H;
constexpr int kTrueBytes = W * H * 3;
constexpr int kWindowText = 8;
// Serves twice: it marks pixels that the replay left alone, and it is the table slot where kind 2
// stores its background colour.
constexpr std::uint8_t kBackgroundIndex = 255;

// The offscreen rendering's background-only image, kept once made.
std::uint8_t* g_second = nullptr;

// Low byte first, the counterpart of put_word. The top byte is widened before its shift so that it
// cannot run into the sign bit of an int.
std::uint32_t word_at(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void put_word(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The leftmost pixel is the high bit. A row of 104 pixels fills exactly 13 bytes, so rows need no
// padding: x 3, y 1 is bit 107, which is byte 13, mask 0x10.
bool mask_bit(const std::uint8_t* mask, int x, int y) { return (mask[(y * W + x) / 8] & (0x80 >> (x % 8))) != 0; }

std::uint32_t window_colour() { return plat::ui().system_color(plat::COLOR_WINDOW); }

// The copy's display list replayed into an index picture of 104 x 88 bytes
// (each pixel the colour index drawn there; 255 where nothing was).
int replay(VIEW_REC* copy, std::uint8_t* indices) {
  std::memset(indices, kBackgroundIndex, kPixels);
  DL_BITMAP bitmap;
  bitmap.bytes = indices;
  bitmap.width = W;
  bitmap.height = H;
  return displist_draw_to_bitmap(&bitmap, copy, &copy->display_list);
}

// The picture's top-left corner in the rectangle and the part of it shown.
void place(const plat::UiRect& rect, int* left, int* top, int* width, int* height) {
  const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  *left = rect.left + (rw > W ? (rw - W) / 2 : 0);
  *top = rect.top + (rh > H ? (rh - H) / 2 : 0);
  *width = std::min(rw, W);
  *height = std::min(rh, H);
}

}  // namespace preview_impl

using namespace preview_impl;

int scene_preview_render_true_colour(SCENE_INFO* info, VIEW_REC* view, std::uint32_t background) {
  // Kind 0 stands until the picture is complete, so each early return leaves the record marked as
  // having none.
  info->preview_kind = 0;
  if (!g_second) g_second = new (std::nothrow) std::uint8_t[kTrueBytes];
  if (!g_second || !draw_ops.render_picture) return 0;
  std::uint8_t* pixels = info->picture + kMonoBytes;
  int width = 0, height = 0;
  PIC_REQUEST request{};
  request.view = view;
  request.width = W;
  request.height = H;
  request.background = background;
  request.pixels = pixels;
  request.mask = g_second;
  request.out_width = &width;
  request.out_height = &height;
  if (!draw_ops.render_picture(&request) || width != W || height != H) return 0;
  std::memset(info->picture, 0, kMonoBytes);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Pixels lie bottom row first; the mask top row first.
      const int at = ((H - 1 - y) * W + x) * 3;
      if (pixels[at] != g_second[at]) info->picture[(y * W + x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  info->preview_kind = 3;
  info->picture_background = static_cast<std::int32_t>(background);
  info->picture_width = W;
  info->picture_height = H;
  return 1;
}

int scene_preview_render(SCENE_INFO* info, int fit, int palette_background, int view, int kind) {
  if (!info || view < 0 || view >= VIEW_COUNT) return 0;
  // A copy, so the device rectangle and the fitted window set below do not reach the view on
  // screen.
  VIEW_REC copy = views_state.view_array[view];
  vp2_set_device_rect(&copy.proj.window, 2, 2, 102, 86);
  if (fit) {
    view_displist_extents(&copy, 0);
    // Without extents the view keeps the window it already had.
    if (copy.box_2d[0] != VIEW_BOX2D_EMPTY) {
      double x0 = copy.box_2d[0], y0 = copy.box_2d[1], x1 = copy.box_2d[2], y1 = copy.box_2d[3];
      if (copy.proj.kind != 1) {
        // Extents without width or height would give the window no size. With x0 and x1 both 50
        // the window becomes 40 to 60.
        if (!(x0 < x1)) x0 -= 10, x1 += 10;
        if (!(y0 < y1)) y0 -= 10, y1 += 10;
      }
      vp2_set_world_window(&copy.proj.window, x0, y0, x1, y1);
    }
  }
  if (kind <= 1) {
    // The replay writes a byte per pixel, so it goes to a scratch buffer and is packed to bits
    // afterwards.
    std::vector<std::uint8_t> indices(kPixels);
    const int ok = replay(&copy, indices.data());
    std::memset(info->picture, 0, kMonoBytes);
    for (int i = 0; i < kPixels; ++i)
      if (indices[i] != kBackgroundIndex) info->picture[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % W % 8));
    info->preview_kind = 1;
    return ok;
  }
  const std::uint32_t background = palette_background ? pal_rgb_of_index(245) : window_colour();
  // A failed rendering falls through to the palette picture, which overwrites the table and index
  // bytes and sets the kind again.
  if (kind >= 3 && scene_preview_render_true_colour(info, &copy, background)) return 1;
  // Slot 255 is left out of the palette copy because the next line gives it the background; a
  // pixel drawn in index 255 therefore also shows as background.
  for (int i = 0; i < 255; ++i) put_word(info->picture + 4 * i, pal_rgb_of_index(i));
  put_word(info->picture + 4 * 255, background);
  info->preview_kind = 2;
  return replay(&copy, info->picture + kColourBytes);
}

// Never asks for kind 3, so the offscreen rendering is not run from here.
int scene_preview_make(SCENE_INFO* info, int fit, int colour, int palette_background, int view) {
  return scene_preview_render(info, fit, palette_background, view, colour ? 2 : 1);
}

void scene_preview_draw_true_colour(const plat::UiRect& rect, const SCENE_INFO* info, plat::Surface2D* surface,
                                    int replace_background, std::uint32_t background) {
  int left, top, width, height;
  place(rect, &left, &top, &width, &height);
  if (width <= 0 || height <= 0) return;
  const std::uint8_t* pixels = info->picture + kMonoBytes;
  // The top rows of the bottom-up picture fill a shorter rectangle.
  std::vector<std::uint32_t> image(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = pixels + ((H - 1 - y) * W + x) * 3;
      // The first stored byte goes to bits 16 to 23 and the third to the low byte: 0x10, 0x20,
      // 0x30 becomes 0x102030.
      std::uint32_t colour = p[2] | p[1] << 8 | static_cast<std::uint32_t>(p[0]) << 16;
      if (replace_background && mask_bit(info->picture, x, y)) colour = background;
      image[static_cast<std::size_t>(y) * width + x] = colour;
    }
  surface->draw_image(image.data(), width, height, plat::UiRect{left, top, left + width, top + height}, -1);
}

void scene_preview_draw(const SCENE_INFO* info, plat::Surface2D* surface, const plat::UiRect& rect,
                        int given_background, std::uint32_t background, int given_foreground,
                        std::uint32_t foreground) {
  if (!surface) return;
  const int kind = info ? info->preview_kind : 0;
  if (!given_background) {
    background = window_colour();
    // A null info gives kind 0, so the record is read only where it exists.
    if (kind == 3) background = static_cast<std::uint32_t>(info->picture_background);
    if (kind == 2) background = word_at(info->picture + 4 * 255);
  }
  if (!given_foreground) foreground = plat::ui().system_color(kWindowText);
  // The whole rectangle is filled first: this colours the margin around a centred picture, and is
  // all that is drawn for a record without a known kind.
  surface->fill_rect(rect, background);
  if (kind == 0 || kind > 3) return;
  if (kind == 3) {
    scene_preview_draw_true_colour(rect, info, surface, given_background, background);
    return;
  }
  // Kind 2 over a given background is drawn too: the rows of a file list show their pictures.
  int left, top, width, height;
  place(rect, &left, &top, &width, &height);
  if (width <= 0 || height <= 0) return;
  std::vector<std::uint32_t> image(static_cast<std::size_t>(width) * height, background);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t& out = image[static_cast<std::size_t>(y) * width + x];
      if (kind == 1) {
        if (mask_bit(info->picture, x, y)) out = foreground;
      } else {
        const std::uint8_t index = info->picture[kColourBytes + y * W + x];
        // Index 255 keeps the background the image was filled with. A given foreground replaces
        // the table colours, which turns the picture into a one-colour silhouette.
        if (index != kBackgroundIndex) out = given_foreground ? foreground : word_at(info->picture + 4 * index);
      }
    }
  surface->draw_image(image.data(), width, height, plat::UiRect{left, top, left + width, top + height}, -1);
}

void scene_preview_draw_in_window(const SCENE_INFO* info, plat::WindowHandle window, int given_background,
                                  std::uint32_t background, int given_foreground, std::uint32_t foreground) {
  plat::Surface2D* surface = plat::ui().window_surface(window);
  if (!surface) return;
  scene_preview_draw(info, surface, plat::UiRect{0, 0, surface->width(), surface->height()}, given_background,
                     background, given_foreground, foreground);
}

// The view index is read at each call of the seam, not at installation. The old preview is cleared
// first because scene_preview_render returns without touching the record when the index is out of
// range; its result is not passed on.
void preview_install() {
  scene_file_seams.preview_render = [](SCENE_INFO* info) {
    scene_info_clear_preview(info);
    scene_preview_render(info, 1, 1, views_state.view_current_index, 3);
  };
}
