/*
 * Cuts a bitmap strip into equal pictures, turns one of them into icon pixels, and drops a tree's
 * item entries from its table. Cutting only stores the mask colour beside the pictures; it takes
 * effect when a picture is converted.
 */
#include "platform/ui/tree_pics.h"

#include <string>

#include "platform/image/image_read.h"

namespace plat {

bool tree_pictures_from_bitmap(const char* name, int width, std::int64_t mask, TreePictures& out) {
  out = TreePictures{};
  std::string png;
  DecodedImage strip;
  // The width is tested first: a width of 0 would keep the cutting loop below from ever advancing.
  if (width <= 0 || !tmpl_find_picture(name, 2, png) || !image_decode(IMAGE_PNG, png.data(), png.size(), strip) ||
      strip.width < width || strip.height <= 0)
    return false;
  out.width = width, out.height = strip.height, out.mask = mask;
  const auto w = static_cast<std::size_t>(width), row = static_cast<std::size_t>(strip.width);
  // A strip 50 wide cut at 16 gives lefts 0, 16 and 32; 48 + 16 passes 50 and ends it.
  for (std::size_t left = 0; left + w <= row; left += w) {
    std::vector<std::uint32_t> picture(w * static_cast<std::size_t>(strip.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(strip.height); ++y)
      for (std::size_t x = 0; x < w; ++x) picture[y * w + x] = strip.pixels[y * row + left + x] & 0x00FFFFFFu;
    out.pictures.push_back(std::move(picture));
  }
  return true;
}

std::vector<std::uint32_t> tree_picture_argb(const TreePictures& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.pictures.size())) return {};
  std::vector<std::uint32_t> out = list.pictures[static_cast<std::size_t>(index)];
  for (std::uint32_t& p : out) {
    const std::uint32_t bgr = p & 0x00FFFFFFu;
    // Red and blue change places: 0x00112233 becomes 0xFF332211.
    p = list.mask >= 0 && bgr == static_cast<std::uint32_t>(list.mask)
            ? 0u
            : 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
  }
  return out;
}

void TreePicturesTable::reset_items(int id) {
  for (auto it = items_.begin(); it != items_.end();) it = it->first.first == id ? items_.erase(it) : std::next(it);
}

}  // namespace plat
