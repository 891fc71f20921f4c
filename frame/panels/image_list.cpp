/*
 * Cuts picture strips into fixed-size images with a mask, keeps them in one shared vector and
 * paints them by index. The first image added creates the vector and later ones are only appended,
 * so an index stays good until image_list_destroy, after which numbering starts at 0 again.
 * image_list_pixel checks index and coordinates, and drawing fetches all its pixels through it
 * before it touches the surface.
 */
#include "frame/panels/image_list.h"

#include <memory>
#include <vector>

namespace {

struct Image {
  std::uint32_t pixels[IMAGE_WIDTH * IMAGE_HEIGHT];
  bool shown[IMAGE_WIDTH * IMAGE_HEIGHT];
};

// Room for 500 pictures at first, growing by 100, as the frame's panels need.
constexpr std::size_t kInitial = 500;
constexpr std::size_t kGrowth = 100;

std::unique_ptr<std::vector<Image>> g_images;

}  // namespace

std::int32_t image_list_add_strip(const PICTURE& strip, std::int32_t* count) {
  // Columns left over at the right are ignored: a strip 40 wide gives 40 / 16 = 2 pictures. So are
  // rows below the 15th.
  const int n = strip.height >= IMAGE_HEIGHT ? strip.width / IMAGE_WIDTH : 0;
  if (count) *count = 0;
  if (n <= 0 || strip.pixels.size() < static_cast<std::size_t>(strip.width) * strip.height) return -1;
  if (!g_images) {
    g_images = std::make_unique<std::vector<Image>>();
    g_images->reserve(kInitial);
  }
  // The room for n is rounded up to whole steps of 100: with a capacity of 500, 490 held and 20 to
  // add, it becomes 600.
  if (g_images->size() + static_cast<std::size_t>(n) > g_images->capacity())
    g_images->reserve(g_images->capacity() + ((static_cast<std::size_t>(n) + kGrowth - 1) / kGrowth) * kGrowth);
  // One mask colour serves the whole strip; the other pictures' own corners are not looked at.
  const std::uint32_t mask = strip.pixels[0];
  const auto first = static_cast<std::int32_t>(g_images->size());
  for (int i = 0; i < n; ++i) {
    Image image{};
    for (int y = 0; y < IMAGE_HEIGHT; ++y) {
      for (int x = 0; x < IMAGE_WIDTH; ++x) {
        const std::uint32_t c = strip.pixels[static_cast<std::size_t>(y) * strip.width + i * IMAGE_WIDTH + x];
        image.pixels[y * IMAGE_WIDTH + x] = c;
        image.shown[y * IMAGE_WIDTH + x] = c != mask;
      }
    }
    g_images->push_back(image);
  }
  if (count) *count = n;
  return first;
}

std::int32_t image_list_count() { return g_images ? static_cast<std::int32_t>(g_images->size()) : 0; }

bool image_list_pixel(std::int32_t index, int x, int y, std::uint32_t* colour, bool* shown) {
  if (index < 0 || index >= image_list_count() || x < 0 || x >= IMAGE_WIDTH || y < 0 || y >= IMAGE_HEIGHT)
    return false;
  const Image& image = (*g_images)[static_cast<std::size_t>(index)];
  *colour = image.pixels[y * IMAGE_WIDTH + x];
  *shown = image.shown[y * IMAGE_WIDTH + x];
  return true;
}

void image_list_destroy() { g_images.reset(); }

void image_list_draw(int image, plat::Surface2D& surface, int x, int y, bool disabled, void*) {
  std::uint32_t pixels[IMAGE_WIDTH * IMAGE_HEIGHT];
  bool shown[IMAGE_WIDTH * IMAGE_HEIGHT];
  for (int py = 0; py < IMAGE_HEIGHT; ++py)
    for (int px = 0; px < IMAGE_WIDTH; ++px)
      if (!image_list_pixel(image, px, py, &pixels[py * IMAGE_WIDTH + px], &shown[py * IMAGE_WIDTH + px])) return;
  // A colour the picture does not use marks what is left out.
  const auto used = [&](std::uint32_t colour) {
    for (int i = 0; i < IMAGE_WIDTH * IMAGE_HEIGHT; ++i)
      if (shown[i] && pixels[i] == colour) return true;
    return false;
  };
  // At most 240 colours can be in use, so the search ends, and it never comes down to the grey of
  // disabled pixels, which therefore cannot turn into holes.
  std::uint32_t hole = 0x00FF00FF;
  while (used(hole)) ++hole;
  for (int i = 0; i < IMAGE_WIDTH * IMAGE_HEIGHT; ++i)
    pixels[i] = !shown[i] ? hole : disabled ? 0x00808080 : pixels[i];
  surface.draw_image(pixels, IMAGE_WIDTH, IMAGE_HEIGHT, {x, y, x + IMAGE_WIDTH, y + IMAGE_HEIGHT}, long(hole));
}
