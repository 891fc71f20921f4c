// Pictures that tests compare: PNG files alike when of one size and no more
// than a share of their pixels differs by more than a tolerance in some channel
// (fonts and antialiasing differ a little between machines).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace ordel_test {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, top first
};

// The picture of PNG bytes; false when they are no PNG.
inline bool picture_from_png_bytes(const std::string& bytes, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

// PNG bytes of a picture (tests that make pictures to compare).
inline std::string png_bytes_of(const Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr)) return {};
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgba.data(), 0, nullptr)) return {};
  bytes.resize(size);
  return bytes;
}

// Empty when the written picture is like the expected one (same size, at most
// `share` of the pixels off by more than `tolerance` in a channel); else why not.
inline std::string picture_mismatch(const std::string& expected_png, const std::string& written_png,
                                    double share = 0.01, int tolerance = 16) {
  Picture want, got;
  if (!picture_from_png_bytes(expected_png, want)) return "the expected picture is no PNG";
  if (!picture_from_png_bytes(written_png, got)) return "the written picture is no PNG";
  if (want.width != got.width || want.height != got.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", expected " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  const std::size_t pixels = want.rgba.size() / 4;
  std::size_t off = 0;
  for (std::size_t p = 0; p < pixels; ++p)
    for (std::size_t c = 0; c < 4; ++c)
      if (std::abs(int(want.rgba[p * 4 + c]) - int(got.rgba[p * 4 + c])) > tolerance) {
        ++off;
        break;
      }
  if (static_cast<double>(off) <= share * static_cast<double>(pixels)) return {};
  return std::to_string(off) + " of " + std::to_string(pixels) + " pixels differ by more than " +
         std::to_string(tolerance);
}

}  // namespace ordel_test
