/*
 * Encodes a raster row by row with libpng into a string in memory, then hands the finished bytes
 * to the file writer, so a failed encoding never reaches the file.
 */
#include "platform/ui/png_write.h"

#include <png.h>

#include <cerrno>
#include <vector>

#include "platform/files/paths.h"

namespace plat {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

}  // namespace

std::optional<std::string> png_bytes(const RasterSurface& surface) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::string out;
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value, which skips the block and
  // leaves ok false. A width or height of 0 ends this way, as libpng rejects it in the header.
  if (info && !setjmp(png_jmpbuf(png))) {
    const int w = surface.width(), h = surface.height();
    png_set_write_fn(png, &out, &append_bytes, &no_flush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = surface.pixel(x, y);  // 0x00BBGGRR
        // Red is the low byte: 0x00112233 is stored as 33, 22, 11 in hex.
        row[std::size_t(x) * 3] = png_byte(p & 0xFF);
        row[std::size_t(x) * 3 + 1] = png_byte((p >> 8) & 0xFF);
        row[std::size_t(x) * 3 + 2] = png_byte((p >> 16) & 0xFF);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  if (!ok) return std::nullopt;
  return out;
}

bool write_png(const std::string& utf8_path, const RasterSurface& surface) {
  const std::optional<std::string> bytes = png_bytes(surface);
  if (!bytes) {
    errno = EINVAL;
    return false;
  }
  return write_file_atomic(utf8_path, *bytes);
}

}  // namespace plat
