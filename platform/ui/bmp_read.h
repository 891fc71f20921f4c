// The one reader of Windows bitmap files: 1, 4, 8, 16, 24 and 32 bits a pixel,
// uncompressed, RLE8 and RLE4, and bit fields for 16 and 32 bits. Every offset and
// length of the file is checked against its bytes before it is used; a file
// that points outside itself, or whose pixels do not fit, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A picture read from a bitmap: pixels 0x00BBGGRR, row by row, top first.
struct BmpPicture {
  int width = 0;
  int height = 0;
  int bits = 0;  // bits a pixel of the file
  std::vector<std::uint32_t> pixels;
};

// Why a bitmap was refused.
enum class BmpError {
  None,
  NotBitmap,    // no "BM" signature, or too short for the headers
  BadHeader,    // header sizes, planes or dimensions that make no sense
  Unsupported,  // a depth or compression this reader does not take
  OutOfBounds,  // an offset, palette, row or run outside the file's bytes
  BadPixels,    // a palette index past the palette, a run past its row
};

// The largest picture read, in pixels: a bitmap of a few bytes cannot make the
// reader allocate more than this.
constexpr std::size_t BMP_MAX_PIXELS = std::size_t{1} << 26;

// Reads the bitmap file in bytes [data, data + size); only those bytes are read.
// False and out emptied on failure, with the reason in *error when given.
bool bmp_read(const void* data, std::size_t size, BmpPicture& out, BmpError* error = nullptr);
// Reads a bitmap file from disk (a UTF-8 path).
bool bmp_read_file(const std::string& utf8_path, BmpPicture& out, BmpError* error = nullptr);

}  // namespace plat
