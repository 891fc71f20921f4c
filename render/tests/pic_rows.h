// Tests compare colour maps with pictures written in the test as rows of
// characters, each character standing for a palette index. On a mismatch the
// actual, expected and difference pictures are left as PNGs (through the
// palette) in the test's temporary folder, named after the case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "render/palette/palette.h"
#include "testing/picture_compare.h"

namespace pic_rows {

// A character of the rows and the palette index it stands for.
struct Key {
  char ch;
  int colour;
};

// A small colour map the tests draw into through plot.
struct Map {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bytes;

  Map(int w, int h, int background) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h, static_cast<std::uint8_t>(background)) {}
  std::uint8_t at(int x, int y) const { return bytes[static_cast<std::size_t>(y) * width + x]; }
};

// The map plot writes into (one at a time, as the raster's plot slot is a
// plain function).
inline Map*& current() {
  static Map* map = nullptr;
  return map;
}

// Writes into current(); pixels outside the map are a fault of the drawing and
// fail the test.
inline int plot(int x, int y, int colour) {
  Map* m = current();
  if (x < 0 || y < 0 || x >= m->width || y >= m->height) {
    ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the " << m->width << "x" << m->height << " map";
    return 1;
  }
  m->bytes[static_cast<std::size_t>(y) * m->width + x] = static_cast<std::uint8_t>(colour);
  return 1;
}

namespace detail {

inline void put(ordel_test::Picture& p, int x, int y, std::uint32_t rgb) {
  std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  px[0] = pal_red(rgb), px[1] = pal_green(rgb), px[2] = pal_blue(rgb), px[3] = 255;
}

inline void save(const ordel_test::Picture& p, const std::string& path) {
  std::ofstream(path, std::ios::binary) << ordel_test::png_bytes_of(p);
}

inline std::string case_name() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "pic";
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

}  // namespace detail

// The part of a map (rows of stride bytes) at (x0, y0) the size of the rows
// compared with them. A character missing from keys fails; so do rows of
// unequal length.
inline ::testing::AssertionResult map_is(const std::uint8_t* map, int stride, int x0, int y0,
                                         const std::vector<std::string>& rows, const std::vector<Key>& keys,
                                         const std::string& label = {}) {
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  ordel_test::Picture got{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  ordel_test::Picture want = got, diff = got;
  int off = 0;
  std::string first;
  for (int y = 0; y < h; ++y) {
    if (static_cast<int>(rows[y].size()) != w) return ::testing::AssertionFailure() << "row " << y << " has another length";
    for (int x = 0; x < w; ++x) {
      int expected = -1;
      for (const Key& k : keys)
        if (k.ch == rows[y][x]) expected = k.colour;
      if (expected < 0) return ::testing::AssertionFailure() << "no colour for '" << rows[y][x] << "'";
      const int actual = map[static_cast<std::size_t>(y0 + y) * stride + x0 + x];
      detail::put(got, x, y, pal_rgb_of_index(actual));
      detail::put(want, x, y, pal_rgb_of_index(expected));
      detail::put(diff, x, y, actual == expected ? 0x00404040 : 0x000000FF);
      if (actual != expected && off++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(actual) + ", expected " +
                std::to_string(expected);
    }
  }
  if (off == 0) return ::testing::AssertionSuccess();
  const std::string stem = ::testing::TempDir() + detail::case_name() + (label.empty() ? "" : "." + label);
  detail::save(got, stem + ".actual.png");
  detail::save(want, stem + ".expected.png");
  detail::save(diff, stem + ".difference.png");
  std::string picture;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int actual = map[static_cast<std::size_t>(y0 + y) * stride + x0 + x];
      char c = '?';
      for (const Key& k : keys)
        if (k.colour == actual) c = k.ch;
      picture += c;
    }
    picture += '\n';
  }
  return ::testing::AssertionFailure() << off << " pixels differ, first " << first << "; drawn:\n"
                                       << picture << "pictures at " << stem << ".*.png";
}

inline ::testing::AssertionResult map_is(const Map& map, const std::vector<std::string>& rows,
                                         const std::vector<Key>& keys, const std::string& label = {}) {
  if (static_cast<int>(rows.size()) != map.height || (map.height && static_cast<int>(rows[0].size()) != map.width))
    return ::testing::AssertionFailure() << "the rows are not the map's " << map.width << "x" << map.height;
  return map_is(map.bytes.data(), map.width, 0, 0, rows, keys, label);
}

}  // namespace pic_rows
