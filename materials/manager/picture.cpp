// Pictures of the material manager: reading them from picture files, library
// data files and clipboard bitmaps into a held block of 24-bit pixels, and
// what materials and pictures hand the renderer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/alloc/alloc.h"
#include "core/text/ftype.h"
#include "materials/manager/items.h"
#include "platform/image/image_read.h"
#include "platform/image/resample.h"
#include "platform/text/codepage.h"

namespace {

constexpr int kDibHeaderSize = 40;

// The picture kit's format of a file kind; -1 for kinds it does not read here.
int picture_format_of_kind(int kind) {
  switch (kind) {
    case 27:  // .bmp
    case 28:  // .dib
    case 29:  // .rle
      return plat::IMAGE_BMP;
    case 30: return plat::IMAGE_GIF;
    case 31: return plat::IMAGE_JPEG;
    case 32: return plat::IMAGE_ICO;
    case 33: return plat::IMAGE_TGA;
    case 34: return plat::IMAGE_PCX;
    default: return -1;
  }
}

void put_le32(std::uint8_t* b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[k] = static_cast<std::uint8_t>(v >> (8 * k));
}
void put_le16(std::uint8_t* b, std::uint16_t v) {
  b[0] = static_cast<std::uint8_t>(v);
  b[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t get_le32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

int dib_row_bytes(int width) { return (width * 3 + 3) & ~3; }

// The picture at [offset, offset + length) of a file (length 0: to its end).
bool decode_picture_file(int format, const char* path, std::int32_t offset, std::int32_t length,
                         plat::DecodedImage& out) {
  const std::string utf8 = plat::cp1251_to_utf8(path);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(utf8, ec);
  const std::uint64_t at = offset < 0 ? 0 : static_cast<std::uint64_t>(offset);
  if (ec || at > size) return false;
  const std::uint64_t bytes = length > 0 ? static_cast<std::uint64_t>(length) : size - at;
  return plat::image_decode_file(format, utf8, at, bytes, out);
}

}  // namespace

int MT_PIC::AdoptPixels(const plat::DecodedImage& decoded) {
  if (pixel_block) VFree(pixel_block);
  // Other pixels: the bytes a scene gave the old ones no longer show them.
  if (jpeg_block) VFree(jpeg_block);
  jpeg_block = nullptr;
  jpeg_length = 0;
  width = height = 0;
  pixels = nullptr;
  pixel_block = nullptr;
  const int w = mt_pic_held_side(decoded.width), h = mt_pic_held_side(decoded.height);
  if (w == 0 || h == 0) return 0;
  plat::DecodedImage resized;
  const plat::DecodedImage* source = &decoded;
  if (w != decoded.width || h != decoded.height) {
    if (!plat::image_resample(decoded, w, h, resized)) return 0;
    source = &resized;
  } else if (decoded.pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    return 0;
  }
  const int row = dib_row_bytes(w);
  auto* block = static_cast<std::uint8_t*>(VMalloc(kDibHeaderSize + row * h));
  put_le32(block, kDibHeaderSize);
  put_le32(block + 4, static_cast<std::uint32_t>(w));
  put_le32(block + 8, static_cast<std::uint32_t>(h));  // positive: rows from the bottom
  put_le16(block + 12, 1);
  put_le16(block + 14, 24);
  put_le32(block + 20, static_cast<std::uint32_t>(row * h));
  std::uint8_t* bits = block + kDibHeaderSize;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* dst = bits + static_cast<std::ptrdiff_t>(h - 1 - y) * row;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = source->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                             static_cast<std::size_t>(x)];
      dst[3 * x] = static_cast<std::uint8_t>(c >> 16);     // blue
      dst[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);  // green
      dst[3 * x + 2] = static_cast<std::uint8_t>(c);       // red
    }
  }
  width = w;
  height = h;
  pixel_block = block;
  pixels = bits;
  return 1;
}

int MT_PIC::LoadFile(int linked, const char* path, const char* item_name, const char* text) {
  Release();
  const int kind_format = path ? picture_format_of_kind(ftype_of_name(path)) : -1;
  if (kind_format < 0) return 0;
  plat::DecodedImage decoded;
  if (!decode_picture_file(kind_format, path, -1, 0, decoded)) return 0;
  format = kind_format;
  source_width = decoded.width;
  source_height = decoded.height;
  if (linked) {
    file_path = path;
  } else if (!AdoptPixels(decoded)) {
    return 0;
  }
  SetName(item_name);
  SetDisplayText(text);
  return 1;
}

int MT_PIC::FromDib(const void* block, std::size_t size, const char* item_name, const char* text) {
  Release();
  const auto* dib = static_cast<const std::uint8_t*>(block);
  if (!dib || size < kDibHeaderSize) return 0;
  // The bitmap reader takes files: the block gets the file header in front,
  // whose pixel offset counts the colour table and the bit-field masks.
  const std::uint32_t header = get_le32(dib);
  const int bits = dib[14] | dib[15] << 8;
  const std::uint32_t compression = get_le32(dib + 16);
  std::uint32_t colours = get_le32(dib + 32);
  if (colours == 0 && bits >= 1 && bits <= 8) colours = 1u << bits;
  std::uint64_t table = static_cast<std::uint64_t>(colours) * 4;
  if (header == kDibHeaderSize && compression == 3) table += 12;
  const std::uint64_t pixel_at = 14 + static_cast<std::uint64_t>(header) + table;
  if (header < kDibHeaderSize || pixel_at > 14 + size) return 0;
  std::string file(14 + size, '\0');
  auto* f = reinterpret_cast<std::uint8_t*>(file.data());
  f[0] = 'B';
  f[1] = 'M';
  put_le32(f + 2, static_cast<std::uint32_t>(file.size()));
  put_le32(f + 10, static_cast<std::uint32_t>(pixel_at));
  std::memcpy(f + 14, dib, size);
  plat::DecodedImage decoded;
  if (!plat::image_decode(plat::IMAGE_BMP, file.data(), file.size(), decoded)) return 0;
  format = plat::IMAGE_BMP;
  source_width = decoded.width;
  source_height = decoded.height;
  if (!AdoptPixels(decoded)) return 0;
  SetName(item_name);
  SetDisplayText(text);
  return 1;
}

void MT_PIC::LinkToLibrary(const char* data_path, std::int32_t at, std::int32_t bytes) {
  format = plat::IMAGE_JPEG;
  file_path = data_path;
  offset = at;
  length = bytes;
}

int MT_PIC::EnsurePixels() {
  // The renderer may have freed the block through its slot after uploading it.
  if (pixels && pixel_block) return 1;
  pixels = nullptr;
  if (!file_path) return 0;
  plat::DecodedImage decoded;
  if (!decode_picture_file(format, file_path, offset, length, decoded)) return 0;
  source_width = decoded.width;
  source_height = decoded.height;
  return AdoptPixels(decoded);
}

int MT_PIC::Draw(plat::Surface2D* surface, const plat::UiRect& rect, double angle, std::uint32_t background,
                 int* drawn_width, int* drawn_height) {
  if (!EnsurePixels() || width <= 0 || height <= 0) return 0;
  // The held rows: 24-bit BGR from the bottom, each padded to 4 bytes.
  const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = pixels + static_cast<std::size_t>(height - 1 - y) * row + static_cast<std::size_t>(x) * 3;
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  };
  angle = std::fmod(angle, 360.0);
  if (angle < 0) angle += 360.0;
  int w = width, h = height;
  std::vector<std::uint32_t> out;
  if (angle > 0.01 && angle < 359.99) {
    // Turned about the centre into its bounding box, each pixel taken from the nearest source pixel.
    const double a = angle * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    // The sine of a half or quarter turn is not exactly 0: without the margin
    // such a turn would gain a row and a column of background.
    w = static_cast<int>(std::ceil(std::fabs(width * c) + std::fabs(height * s) - 1e-6));
    h = static_cast<int>(std::ceil(std::fabs(width * s) + std::fabs(height * c) - 1e-6));
    out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), background);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
        const int sx = static_cast<int>(std::floor(dx * c + dy * s + width / 2.0));
        const int sy = static_cast<int>(std::floor(-dx * s + dy * c + height / 2.0));
        if (sx >= 0 && sx < width && sy >= 0 && sy < height)
          out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = at(sx, sy);
      }
  } else {
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = at(x, y);
  }
  if (drawn_width) *drawn_width = w;
  if (drawn_height) *drawn_height = h;
  if (!surface) return 1;
  const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  if (rw <= 0 || rh <= 0) return 1;
  const double scale = std::min(static_cast<double>(rw) / w, static_cast<double>(rh) / h);
  const int dw = std::max(1, static_cast<int>(w * scale)), dh = std::max(1, static_cast<int>(h * scale));
  const plat::UiRect dst{rect.left + (rw - dw) / 2, rect.top + (rh - dh) / 2, rect.left + (rw - dw) / 2 + dw,
                         rect.top + (rh - dh) / 2 + dh};
  surface->draw_image(out.data(), w, h, dst, -1);
  return 1;
}

int MT_PIC::FillLookInfo(LookInfo* info) {
  if (!info) return 0;
  if (texture) {
    info->picture_width = width;
    info->picture_height = height;
    info->pixels = nullptr;
    info->texture_slot = &texture;
    info->pixel_block_slot = nullptr;
    info->picture_valid = 1;
    return 1;
  }
  if (!EnsurePixels()) {
    info->picture_valid = 0;
    return 0;
  }
  info->picture_width = width;
  info->picture_height = height;
  info->pixels = pixels;
  // Only a picture that can be read again may lose its pixels to the renderer.
  info->texture_slot = file_path ? &texture : nullptr;
  info->pixel_block_slot = file_path ? &pixel_block : nullptr;
  info->picture_valid = 1;
  return 1;
}

int MT_MAT::FillLookInfo(LookInfo* info) {
  if (!info) return 0;
  info->colours = colours;
  std::memcpy(info->extras, extras, sizeof extras);
  info->texture_width = texture_width;
  info->texture_height = texture_height;
  info->shift_h = shift_h;
  info->shift_v = shift_v;
  info->material_valid = 1;
  return 1;
}
