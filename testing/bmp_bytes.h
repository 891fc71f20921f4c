// Bitmap files built in tests: the headers the reader sees, with every field a
// case may want to break.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_bmp {

struct BmpSpec {
  int width = 1, height = 1;  // height < 0: rows top first
  int bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t header = 40;  // 12: the 16-bit core header
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::uint32_t colours_used = 0;
  std::vector<std::uint32_t> masks;    // bit fields after a 40-byte header
  std::string pixels;                  // the pixel bytes as stored
  long pixel_offset = -1;              // -1: right after the palette
};

inline void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline std::string bmp_file(const BmpSpec& b) {
  std::string h;
  put32(h, b.header);
  if (b.header == 12) {
    put16(h, static_cast<std::uint32_t>(b.width));
    put16(h, static_cast<std::uint32_t>(b.height));
    put16(h, 1);
    put16(h, static_cast<std::uint32_t>(b.bits));
  } else {
    put32(h, static_cast<std::uint32_t>(b.width));
    put32(h, static_cast<std::uint32_t>(b.height));
    put16(h, 1);
    put16(h, static_cast<std::uint32_t>(b.bits));
    put32(h, b.compression);
    put32(h, static_cast<std::uint32_t>(b.pixels.size()));
    put32(h, 0);
    put32(h, 0);
    put32(h, b.colours_used);
    put32(h, 0);
    h.resize(b.header, '\0');
  }
  for (std::uint32_t m : b.masks) put32(h, m);
  for (std::uint32_t c : b.palette) {
    h += static_cast<char>(c & 0xFF);
    h += static_cast<char>((c >> 8) & 0xFF);
    h += static_cast<char>((c >> 16) & 0xFF);
    if (b.header != 12) h += '\0';
  }
  const std::uint32_t offset =
      b.pixel_offset >= 0 ? static_cast<std::uint32_t>(b.pixel_offset) : static_cast<std::uint32_t>(14 + h.size());
  std::string f = "BM";
  put32(f, static_cast<std::uint32_t>(14 + h.size() + b.pixels.size()));
  put32(f, 0);
  put32(f, offset);
  return f + h + b.pixels;
}

// A 24-bit picture whose pixel (x, y) (top first) is colour(x, y), 0x00RRGGBB.
template <class Colour>
std::string bmp_24(int width, int height, Colour colour) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  const int stride = (width * 3 + 3) & ~3;
  for (int r = height - 1; r >= 0; --r) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, r);
      row += static_cast<char>(c & 0xFF);
      row += static_cast<char>((c >> 8) & 0xFF);
      row += static_cast<char>((c >> 16) & 0xFF);
    }
    row.resize(static_cast<std::size_t>(stride), '\0');
    s.pixels += row;
  }
  return bmp_file(s);
}

}  // namespace testing_bmp
