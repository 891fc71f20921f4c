// The preview picture as an uncompressed bottom-up BMP file: 8 bits a pixel
// with a palette for kinds 1 and 2, 24 bits for kind 3.
#include <string>

#include "libs/preview/preview.h"
#include "platform/files/paths.h"

namespace snapix {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kPaletteColours = 256;
constexpr std::size_t kPixels = std::size_t{kPreviewWidth} * kPreviewHeight;
constexpr std::size_t kMonoRowBytes = kPreviewWidth / 8;
constexpr std::size_t kStoredPaletteBytes = kPaletteColours * 4;
constexpr std::size_t kMaskBytes = kMonoBytes;  // kind 3 starts with a mask the bitmap does not need
constexpr std::size_t kTrueColourPixelBytes = kPixels * 3;

// Rows of 104 one-byte indexes and of 312 bytes are both multiples of four,
// so the pixel data needs no row padding.
static_assert(kPreviewWidth % 4 == 0);

void put_u16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void put_bgr0(std::string& out, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  out += static_cast<char>(blue);
  out += static_cast<char>(green);
  out += static_cast<char>(red);
  out += '\0';
}

bool has_palette(std::uint8_t kind) { return kind == kMono || kind == kPalette; }

// The 40-byte information header and, for kinds 1 and 2, the palette in the
// bitmap's (blue, green, red, 0) order. False for a record without a picture.
bool BuildBmpInfoHeader(const ScenePreviewInfo& info, std::string& out) {
  if (info.kind != kMono && info.kind != kPalette && info.kind != kTrueColour) return false;
  const bool palette = has_palette(info.kind);
  put_u32(out, kInfoHeaderBytes);
  put_u32(out, kPreviewWidth);
  put_u32(out, kPreviewHeight);  // positive: rows from the bottom up
  put_u16(out, 1);               // planes
  put_u16(out, palette ? 8 : 24);
  put_u32(out, 0);  // no compression
  put_u32(out, 0);  // image size, not needed without compression
  put_u32(out, 0);  // horizontal resolution
  put_u32(out, 0);  // vertical resolution
  put_u32(out, palette ? kPaletteColours : 0);
  put_u32(out, 0);  // important colours
  if (info.kind == kMono) {
    for (std::uint32_t i = 0; i < kPaletteColours; ++i) {
      const std::uint8_t level = i == 1 ? 255 : 0;  // a set bit is white
      put_bgr0(out, level, level, level);
    }
  } else if (info.kind == kPalette) {
    // Stored as (red, green, blue, unused).
    for (std::size_t i = 0; i < kStoredPaletteBytes; i += 4)
      put_bgr0(out, info.data[i + 2], info.data[i + 1], info.data[i]);
  }
  return true;
}

// Pixel data from the bottom row up; the stored pictures of kinds 1 and 2 run
// from the top down, kind 3 is stored the bitmap's way already.
void append_pixels(const ScenePreviewInfo& info, std::string& out) {
  const auto* data = info.data.data();
  if (info.kind == kTrueColour) {
    out.append(reinterpret_cast<const char*>(data + kMaskBytes), kTrueColourPixelBytes);
    return;
  }
  for (int y = kPreviewHeight - 1; y >= 0; --y) {
    if (info.kind == kMono) {
      const std::uint8_t* row = data + y * kMonoRowBytes;
      for (int x = 0; x < kPreviewWidth; ++x) out += static_cast<char>((row[x / 8] >> (7 - x % 8)) & 1);
    } else {
      out.append(reinterpret_cast<const char*>(data + kStoredPaletteBytes + y * kPreviewWidth), kPreviewWidth);
    }
  }
}

}  // namespace

bool WritePreviewBmp(const ScenePreviewInfo& info, const std::string& path) {
  std::string info_header;
  if (!BuildBmpInfoHeader(info, info_header)) return false;
  const std::uint32_t pixel_offset = kFileHeaderBytes + static_cast<std::uint32_t>(info_header.size());
  const std::uint32_t pixel_bytes = has_palette(info.kind) ? kPixels : kTrueColourPixelBytes;

  std::string file;
  file.reserve(pixel_offset + pixel_bytes);
  file += "BM";
  put_u32(file, pixel_offset + pixel_bytes);
  put_u16(file, 0);  // reserved
  put_u16(file, 0);  // reserved
  put_u32(file, pixel_offset);
  file += info_header;
  append_pixels(info, file);
  return plat::write_file_atomic(path, file);
}

}  // namespace snapix
