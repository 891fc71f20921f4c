// Pictures that tests compare: PNG files alike when of one size and no more
// than a share of their pixels differs by more than a tolerance in some channel
// (fonts and antialiasing differ a little between machines).
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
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

// Both pictures decoded; empty when they are PNGs of one size, else why not.
inline std::string decode_alike(const std::string& expected_png, const std::string& written_png, Picture& want,
                                Picture& got) {
  if (!picture_from_png_bytes(expected_png, want)) return "the expected picture is no PNG";
  if (!picture_from_png_bytes(written_png, got)) return "the written picture is no PNG";
  if (want.width != got.width || want.height != got.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", expected " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  return {};
}

// Empty when the written picture is like the expected one (same size, at most
// `share` of the pixels off by more than `tolerance` in a channel); else why not.
inline std::string picture_mismatch(const std::string& expected_png, const std::string& written_png,
                                    double share = 0.01, int tolerance = 16) {
  Picture want, got;
  if (std::string wrong = decode_alike(expected_png, written_png, want, got); !wrong.empty()) return wrong;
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

// The rule a case names for one picture (picture: FILE exact | near N); a
// picture without one is compared by picture_mismatch's defaults.
struct PictureRule {
  enum Kind { tolerance, exact, near } kind = tolerance;
  int distance = 0;  // near: how many pixels away a colour may be found
};

// The rule of "exact" or "near N"; false when the words are neither.
inline bool picture_rule_of(const std::vector<std::string>& words, PictureRule& out) {
  if (words.size() == 1 && words[0] == "exact") {
    out = {PictureRule::exact, 0};
    return true;
  }
  if (words.size() == 2 && words[0] == "near" && !words[1].empty() &&
      words[1].find_first_not_of("0123456789") == std::string::npos && words[1].size() < 4) {
    out = {PictureRule::near, std::stoi(words[1])};
    return true;
  }
  return false;
}

namespace picture_detail {

inline std::uint32_t pixel_at(const Picture& p, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4;
  return std::uint32_t(p.rgba[at]) | std::uint32_t(p.rgba[at + 1]) << 8 | std::uint32_t(p.rgba[at + 2]) << 16 |
         std::uint32_t(p.rgba[at + 3]) << 24;
}

// The colour most pixels have: what a drawing was drawn over.
inline std::uint32_t background_of(const Picture& p) {
  std::map<std::uint32_t, std::size_t> counts;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) ++counts[pixel_at(p, x, y)];
  std::uint32_t best = 0;
  std::size_t most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) most = count, best = colour;
  return best;
}

// Pixels of `from` other than its background with no pixel of their colour
// within `distance` pixels (either axis) at the same place in `in`.
inline std::size_t unmatched(const Picture& from, const Picture& in, int distance) {
  const std::uint32_t background = background_of(from);
  std::size_t count = 0;
  for (int y = 0; y < from.height; ++y)
    for (int x = 0; x < from.width; ++x) {
      const std::uint32_t colour = pixel_at(from, x, y);
      if (colour == background) continue;
      bool found = false;
      for (int v = std::max(0, y - distance); !found && v <= std::min(in.height - 1, y + distance); ++v)
        for (int u = std::max(0, x - distance); !found && u <= std::min(in.width - 1, x + distance); ++u)
          found = pixel_at(in, u, v) == colour;
      if (!found) ++count;
    }
  return count;
}

}  // namespace picture_detail

// Empty when the written picture passes the rule; else why not. exact: the same
// size and every decoded pixel equal. near N: the same size, and every pixel
// but the background of either picture has one of its colour within N pixels
// in the other, at most 0.5 % of the pixels excepted.
inline std::string picture_mismatch_by(const PictureRule& rule, const std::string& expected_png,
                                       const std::string& written_png) {
  if (rule.kind == PictureRule::tolerance) return picture_mismatch(expected_png, written_png);
  Picture want, got;
  if (std::string wrong = decode_alike(expected_png, written_png, want, got); !wrong.empty()) return wrong;
  const std::size_t pixels = static_cast<std::size_t>(want.width) * static_cast<std::size_t>(want.height);
  if (rule.kind == PictureRule::exact) {
    std::size_t off = 0;
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x) off += picture_detail::pixel_at(want, x, y) != picture_detail::pixel_at(got, x, y);
    if (off == 0) return {};
    return std::to_string(off) + " of " + std::to_string(pixels) + " pixels differ";
  }
  const std::size_t off = picture_detail::unmatched(want, got, rule.distance) +
                          picture_detail::unmatched(got, want, rule.distance);
  if (static_cast<double>(off) <= 0.005 * static_cast<double>(pixels)) return {};
  return std::to_string(off) + " pixels of " + std::to_string(pixels) + " have no pixel of their colour within " +
         std::to_string(rule.distance) + " in the other picture";
}

}  // namespace ordel_test
