/*
 * Reads, builds, writes and draws bitmaps kept as one memory block: a 40-byte header, the colour
 * table, then the image bits. Reading runs through Source, which hides whether a stream or a file
 * handle delivers the bytes: read_header checks the header and loads the table, and read_whole
 * enlarges that block and adds the bits. For drawing, as_file lays the block out as a BMP file,
 * the kit decodes it, and dib_draw cuts, scales and mixes the pixels. Colour tables store blue
 * first while palettes hold 0x00BBGGRR numbers, so red and blue change places at each crossing.
 */
#include "render/pictures/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "core/msg/txt.h"
#include "core/text/helpers.h"
#include "lang/lang_api.h"
#include "platform/ui/bmp_read.h"
#include "platform/ui/pens.h"
#include "platform/ui/ui.h"

namespace {

// The size of the BMP file header, which stands before the 40-byte header in a file but is not
// kept in memory.
constexpr int kFileHeader = 14;
// The largest image a header may ask for: a few bytes of header never make
// the reader allocate more.
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 28;

// Red in the third byte, blue in the first.
// The kit's 16 numbers, read as colour-table entries (blue in the first
// byte): entry 9 is red, entry 12 blue.
const auto& kStandardColours = plat::kit_colours;

// Exchanges the first and third bytes and clears the fourth: 0x0000FF becomes 0xFF0000.
std::uint32_t swap_red_blue(std::uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// The standard colours as a palette of 0x00BBGGRR colours.
DIB_PALETTE standard_palette() {
  DIB_PALETTE p;
  for (std::uint32_t c : kStandardColours) p.colours[p.count++] = swap_red_blue(c);
  return p;
}

// Built byte by byte, so neither the machine's byte order nor the alignment of p matters.
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Rows are padded to a multiple of 4 bytes. Three pixels of 24 bits are 72 bits: (72 + 31) / 32 =
// 3 words, or 12 bytes. The width is widened first so that the product cannot overflow an int.
std::int64_t row_bytes(const DIB* d) {
  return (std::int64_t{d->biBitCount} * std::abs(std::int64_t{d->biWidth}) + 31) / 32 * 4;
}

// Writes exactly 40 bytes, field by field, so the result does not depend on the layout of DIB in
// memory.
void header_to_bytes(const DIB* d, std::uint8_t* b) {
  put32(b, d->biSize);
  put32(b + 4, static_cast<std::uint32_t>(d->biWidth));
  put32(b + 8, static_cast<std::uint32_t>(d->biHeight));
  put16(b + 12, d->biPlanes);
  put16(b + 14, d->biBitCount);
  put32(b + 16, d->biCompression);
  put32(b + 20, d->biSizeImage);
  put32(b + 24, static_cast<std::uint32_t>(d->biXPelsPerMeter));
  put32(b + 28, static_cast<std::uint32_t>(d->biYPelsPerMeter));
  put32(b + 32, d->biClrUsed);
  put32(b + 36, d->biClrImportant);
}

// The source of the bytes: a stream or a file handle, both asked only for
// what they hold.
class Source {
 public:
  // A non-null stream selects the stream branch in the methods below. The source does not own the
  // stream or the handle, and closing stays with the caller.
  explicit Source(BFS* s) : stream_(s) {}
  explicit Source(int handle) : handle_(handle) {}

  std::int64_t tell() const {
    return stream_ ? std::int64_t{bfs_tell(stream_)} : file_seek_raw(handle_, 0, 1);
  }
  // If the position of a handle cannot be found, nothing counts as left, so the size checks in
  // read_header fail rather than pass.
  std::int64_t left() const {
    if (stream_) return bfs_bytes_left(stream_);
    const std::int64_t at = tell();
    return at < 0 ? 0 : static_cast<std::int64_t>(file_size64(handle_)) - at;
  }
  // Succeeds only if the position asked for was really reached.
  bool seek(std::int64_t to) {
    if (to < 0) return false;
    return stream_ ? bfs_seek(stream_, to) == 1 : file_seek_raw(handle_, to, 0) == to;
  }
  // Bytes delivered; a stream says nothing about reaching its end.
  std::int64_t read(void* out, std::int64_t n) {
    if (n <= 0) return 0;
    if (stream_) {
      // The caller's end-of-file setting is put back after the read, since the stream outlives
      // this object.
      const std::uint8_t quiet = stream_->quiet_eof;
      stream_->quiet_eof = 1;
      const std::uint32_t got = bfs_read(stream_, out, static_cast<std::uint32_t>(n));
      stream_->quiet_eof = quiet;
      return got;
    }
    // A read error is reported as 0 bytes. Callers therefore compare the count with what they
    // asked for and need no separate error test.
    const std::int32_t got = file_read_raw(handle_, out, static_cast<std::int32_t>(n));
    return got < 0 ? 0 : got;
  }
  bool is_stream() const { return stream_ != nullptr; }

 private:
  BFS* stream_ = nullptr;
  int handle_ = FILE_INVALID;
};

// Returns a VMalloc block with the header and colour table but no image bits, or null. On success
// the source stands at the first image byte, where read_whole goes on reading.
DIB* read_header(Source& src) {
  const std::int64_t start = src.tell();
  if (start < 0) return nullptr;
  std::uint8_t fh[kFileHeader];
  if (src.read(fh, kFileHeader) != kFileHeader) return nullptr;
  std::uint32_t bits_offset = 0;
  // The letters B and M read as a little-endian number. Without them the 14 bytes already belong
  // to the bitmap header, so the source goes back to the start.
  const bool has_file_header = le16(fh) == 0x4D42;
  if (has_file_header)
    bits_offset = le32(fh + 10);
  else if (!src.seek(start))
    return nullptr;
  const std::int64_t header_at = src.tell();
  std::uint8_t h[40] = {};
  // Fewer than 40 bytes are acceptable here, because the short header form needs just 12. Each
  // branch below tests the count it requires.
  const std::int64_t got = src.read(h, 40);
  DIB d{};
  d.biSize = le32(h);
  bool core = false;
  // The 12-byte header has 16-bit sizes and no further fields. It is turned into the 40-byte form,
  // so later code meets one layout, with the missing fields left 0.
  if (d.biSize == 12 && got >= 12) {
    core = true;
    d.biWidth = le16(h + 4);
    d.biHeight = le16(h + 6);
    d.biPlanes = le16(h + 8);
    d.biBitCount = le16(h + 10);
    d.biSize = 40;
    // Up to 40 bytes were read, so the source must return to the byte after the short header,
    // where the colour table begins.
    if (!src.seek(header_at + 12)) return nullptr;
  } else if (d.biSize == 40 && got == 40) {
    d.biWidth = static_cast<std::int32_t>(le32(h + 4));
    d.biHeight = static_cast<std::int32_t>(le32(h + 8));
    d.biPlanes = le16(h + 12);
    d.biBitCount = le16(h + 14);
    d.biCompression = le32(h + 16);
    d.biSizeImage = le32(h + 20);
    d.biXPelsPerMeter = static_cast<std::int32_t>(le32(h + 24));
    d.biYPelsPerMeter = static_cast<std::int32_t>(le32(h + 28));
    d.biClrUsed = le32(h + 32);
    d.biClrImportant = le32(h + 36);
  } else {
    return nullptr;
  }
  // INT32_MIN has no positive counterpart in 32 bits, so it could not be negated for a top-down
  // image.
  if (d.biWidth == INT32_MIN || d.biHeight == INT32_MIN || d.biBitCount == 0 || d.biBitCount > 32) return nullptr;
  // A header may leave the image size 0, and it is then worked out from the dimensions. A 24-bit
  // image of 3 by 2 pixels gives 12 * 2 = 24 bytes.
  if (d.biSizeImage == 0) {
    const std::int64_t size = row_bytes(&d) * std::abs(std::int64_t{d.biHeight});
    if (size > kMaxImageBytes) return nullptr;
    d.biSizeImage = static_cast<std::uint32_t>(size);
  }
  // A size stated by the header itself has to respect the same limit.
  if (d.biSizeImage > kMaxImageBytes) return nullptr;
  // Fills in the implied count, for example 256 for 8 bits, so that the table read here and the
  // size from dib_colour_table_size agree.
  if (d.biClrUsed == 0 && d.biBitCount <= 8) d.biClrUsed = 1u << d.biBitCount;
  // The colour table (and masks) must lie within the file.
  const std::int64_t entries = d.biClrUsed;
  const std::int64_t masks = d.biCompression == DIB_BI_BITFIELDS ? 12 : 0;
  // The short form stores 3 bytes for a colour, the long one 4. A 256-colour table thus takes 768
  // or 1024 bytes in the file.
  const std::int64_t stored = entries * (core ? 3 : 4) + masks;
  // Tested before the allocation, so a large colour count in a short file is refused without
  // asking for the memory.
  if (stored > src.left()) return nullptr;
  // The offset counts from the file header, not from the current position, and must not point
  // beyond the end.
  if (has_file_header && bits_offset != 0 && std::int64_t{start} + bits_offset > src.tell() + src.left())
    return nullptr;
  // In memory each entry takes 4 bytes whichever form the file used.
  const std::int64_t table = entries * 4 + masks;
  auto* dib = static_cast<DIB*>(VMalloc(static_cast<std::int32_t>(40 + table)));
  *dib = d;
  std::uint8_t* out = dib_colour_table(dib);
  bool ok = true;
  if (core) {
    for (std::int64_t i = 0; i < entries && ok; ++i) ok = src.read(out + 4 * i, 3) == 3;  // fourth byte stays 0
  } else {
    ok = src.read(out, table) == table;
  }
  // A file may leave a gap between table and image. With an offset of 0 the bits are taken to
  // follow the table directly.
  if (ok && has_file_header && bits_offset != 0) ok = src.seek(start + bits_offset);
  if (!ok) {
    VFree(dib);
    return nullptr;
  }
  return dib;
}

// Treats a short image differently by source: a stream must hold all of it, while a file handle
// gets the missing part filled with zeros.
DIB* read_whole(Source& src) {
  DIB* dib = read_header(src);
  if (!dib) return nullptr;
  const std::int64_t before = 40 + dib_colour_table_size(dib);
  const std::int64_t image = dib->biSizeImage;
  // Checked before the block grows, so a cut-off stream costs no large allocation.
  if (src.is_stream() && image > src.left()) {
    VFree(dib);
    return nullptr;
  }
  dib = static_cast<DIB*>(VRealloc(dib, static_cast<std::int32_t>(before + image)));
  // Worked out after VRealloc, because the block may have moved.
  std::uint8_t* bits = reinterpret_cast<std::uint8_t*>(dib) + before;
  const std::int64_t got = src.read(bits, image);
  if (got < image) {
    if (src.is_stream()) {
      VFree(dib);
      return nullptr;
    }
    std::memset(bits + got, 0, static_cast<std::size_t>(image - got));
  }
  return dib;
}

// The bitmap as a BMP file's bytes, the colour table turned into colours
// when it holds palette indices.
std::vector<std::uint8_t> as_file(const DIB* dib, const DIB_PALETTE* palette, int usage) {
  // The table size is taken from the header, as everywhere else in the code, so the offset written
  // below matches where the bits are copied.
  const std::size_t table = static_cast<std::size_t>(dib_colour_table_size(dib));
  std::vector<std::uint8_t> file(kFileHeader + 40 + table + dib->biSizeImage);
  file[0] = 'B';
  file[1] = 'M';
  put32(&file[2], static_cast<std::uint32_t>(file.size()));
  // With 256 colours the image starts at 14 + 40 + 1024 = 1078.
  put32(&file[10], static_cast<std::uint32_t>(kFileHeader + 40 + table));
  header_to_bytes(dib, &file[kFileHeader]);
  const auto* start = reinterpret_cast<const std::uint8_t*>(dib);
  std::memcpy(&file[kFileHeader + 40], start + 40, table + dib->biSizeImage);
  if (usage == DIB_PAL_COLORS) {
    const int count = dib_colour_count(dib);
    for (int i = 0; i < count; ++i) {
      // Indices are 2 bytes wide but the colours written are 4. They are read from the bitmap and
      // not from the copy, where writing entry 0 already covers index 1.
      const int index = le16(start + 40 + 2 * i);
      const DIB_PALETTE standard = standard_palette();
      const DIB_PALETTE& p = palette ? *palette : standard;
      // An index beyond the palette becomes black.
      const std::uint32_t c = index < p.count ? p.colours[index] : 0;
      const std::uint8_t entry[4] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c), 0};
      std::memcpy(&file[kFileHeader + 40 + 4 * static_cast<std::size_t>(i)], entry, 4);
    }
  }
  return file;
}

}  // namespace

// An explicit count wins over the one implied by the depth. Without it, 4 bits give 16 and 24 bits
// give 0, which means no table.
int dib_colour_count(const DIB* dib) {
  if (dib->biClrUsed) return static_cast<int>(dib->biClrUsed);
  return dib->biBitCount <= 8 ? 1 << dib->biBitCount : 0;
}

// The three colour masks of the bit-field form, 12 bytes, are counted with the table because they
// also lie between header and image.
int dib_colour_table_size(const DIB* dib) {
  return dib_colour_count(dib) * 4 + (dib->biCompression == DIB_BI_BITFIELDS ? 12 : 0);
}

std::uint8_t* dib_colour_table(DIB* dib) { return reinterpret_cast<std::uint8_t*>(dib) + 40; }
// The place of the bits is derived from the header at each call. Changing the colour count, depth
// or compression afterwards would make this point elsewhere in the block.
std::uint8_t* dib_bits(DIB* dib) { return reinterpret_cast<std::uint8_t*>(dib) + 40 + dib_colour_table_size(dib); }
const std::uint8_t* dib_bits(const DIB* dib) {
  return reinterpret_cast<const std::uint8_t*>(dib) + 40 + dib_colour_table_size(dib);
}

// Leaves the stream at the image bits, so the caller can read them in its own way.
DIB* dib_read_header_stream(BFS* stream) {
  Source src(stream);
  return read_header(src);
}
DIB* dib_read_file(BFS* stream) {
  Source src(stream);
  return read_whole(src);
}
DIB* dib_read_header_handle(int handle) {
  Source src(handle);
  return read_header(src);
}
DIB* dib_read_handle(int handle) {
  Source src(handle);
  return read_whole(src);
}

// Tries the path as a file first and as a picture of the language module second. A file that opens
// but holds no usable bitmap gives null without trying the module.
DIB* dib_load(const char* path) {
  const int fd = file_open_raw(path, 0, 0, FILE_SHARE_READ);
  if (fd != FILE_INVALID) {
    DIB* dib = dib_read_handle(fd);
    file_close_raw(fd);
    return dib;
  }
  auto fn = reinterpret_cast<LangResourceFn>(txt_lang_symbol(LANG_RESOURCE));
  const void* data = nullptr;
  int length = 0;
  if (!fn || !fn(path, LANG_RES_BITMAP, &data, &length) || length <= 0) return nullptr;
  PICTURE picture;
  if (!picture_from_png(data, static_cast<std::size_t>(length), &picture)) return nullptr;
  // At 24 bits there is no colour table, so the bits follow the header directly. Empty or
  // oversized pictures are refused by dib_create.
  DIB* dib = dib_create(24, picture.width, picture.height);
  if (!dib) return nullptr;
  // The stride includes the padding, so rows must not be placed by width * 3.
  const std::int64_t stride = row_bytes(dib);
  std::uint8_t* bits = dib_bits(dib);
  for (int y = 0; y < picture.height; ++y) {
    // A positive height means that the bottom row comes first. In a picture of 10 rows, row 0 is
    // written as row 9.
    std::uint8_t* row = bits + (picture.height - 1 - y) * stride;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      row[3 * x] = static_cast<std::uint8_t>(c >> 16);
      row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(c);
    }
  }
  return dib;
}

// Returns 1 only if the full length was written. The table goes out as it stands, so it must hold
// colours and not the indices that dib_fill_colour_table stores in mode 1.
int dib_write_file(const DIB* dib, const char* path) {
  const std::uint32_t offset = kFileHeader + 40 + static_cast<std::uint32_t>(dib_colour_table_size(dib));
  std::vector<std::uint8_t> out(offset + dib->biSizeImage);
  out[0] = 'B';
  out[1] = 'M';
  put32(&out[2], static_cast<std::uint32_t>(out.size()));
  put32(&out[10], offset);
  header_to_bytes(dib, &out[kFileHeader]);
  std::memcpy(&out[kFileHeader + 40], reinterpret_cast<const std::uint8_t*>(dib) + 40, out.size() - kFileHeader - 40);
  return file_write_whole(path, out.data(), static_cast<std::int32_t>(out.size())) ==
                 static_cast<std::int32_t>(out.size())
             ? 1
             : 0;
}

// Makes a bottom-up bitmap with a preset colour table. The image bits are not set here, so the
// caller has to write them.
DIB* dib_create(int bits, int width, int height) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  DIB d{};
  d.biSize = 40;
  d.biWidth = width;
  d.biHeight = height;
  d.biPlanes = 1;
  d.biBitCount = static_cast<std::uint16_t>(bits);
  const std::int64_t image = row_bytes(&d) * height;
  // The side limits alone are not enough: 32767 by 32767 pixels at 32 bits would need about 4 GB.
  if (image > kMaxImageBytes) return nullptr;
  d.biSizeImage = static_cast<std::uint32_t>(image);
  // One bit needs no explicit count, since dib_colour_count derives 2 from the depth.
  d.biClrUsed = bits == 4 ? 16 : bits == 8 ? 256 : 0;
  // The extra 1024 bytes hold the largest table, 256 entries of 4 bytes. Smaller tables leave the
  // rest unused at the end of the block.
  auto* dib = static_cast<DIB*>(VMalloc(static_cast<std::int32_t>(image + 40 + 1024)));
  *dib = d;
  std::uint8_t* table = dib_colour_table(dib);
  const int count = dib_colour_count(dib);
  // The 16 standard colours repeat through larger tables, so entry 17 gets colour 1.
  for (int i = 0; i < count; ++i) put32(table + 4 * i, kStandardColours[i % 16]);
  return dib;
}

// Gives a palette even for bitmaps without a table: the 16 standard colours followed by a 6 by 6
// by 6 colour cube, 232 entries together.
void dib_make_palette(const DIB* dib, DIB_PALETTE* out) {
  *out = DIB_PALETTE{};
  const int count = dib_colour_count(dib);
  // With bit fields, a count of 3 stands for the three masks, which must not be read as colours.
  if (count == 0 || (count == 3 && dib->biCompression == DIB_BI_BITFIELDS)) {
    *out = standard_palette();
    // Six levels in steps of 51 cover 0 to 255, with blue changing fastest. Levels r 1, g 2, b 3
    // land at 16 + 36 + 12 + 3 = 67 with the colour 0x996633.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          out->colours[out->count++] =
              static_cast<std::uint32_t>(b * 51) << 16 | static_cast<std::uint32_t>(g * 51) << 8 |
              static_cast<std::uint32_t>(r * 51);
    return;
  }
  const auto* table = reinterpret_cast<const std::uint8_t*>(dib) + 40;
  // The header may state more colours than a palette can use, so the count is capped.
  out->count = std::min(count, 256);
  for (int i = 0; i < out->count; ++i) {
    const std::uint8_t* e = table + 4 * i;  // blue, green, red
    out->colours[i] = std::uint32_t{e[0]} << 16 | std::uint32_t{e[1]} << 8 | e[2];
  }
}

// Mode 1 stores palette indices, any other mode the palette's colours. A bitmap without a colour
// table is left alone and still answers 1.
int dib_fill_colour_table(DIB* dib, const DIB_PALETTE* palette, int mode) {
  const int count = dib_colour_count(dib);
  if (count == 0 || (count == 3 && dib->biCompression == DIB_BI_BITFIELDS)) return 1;
  std::uint8_t* table = dib_colour_table(dib);
  if (mode == 1) {
    // Two bytes an entry in the same table: its first half holds them all.
    for (int i = 0; i < count; ++i) put16(table + 2 * i, static_cast<std::uint16_t>(i));
    return 1;
  }
  // Declared outside the test below because palette may point to it until the function returns.
  const DIB_PALETTE standard = standard_palette();
  if (!palette) palette = &standard;
  // When the palette is shorter than the table, the remaining entries keep their old colours.
  const int n = std::min(count, palette->count);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = palette->colours[i];
    const std::uint8_t entry[4] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c), 0};
    std::memcpy(table + 4 * i, entry, 4);
  }
  return 1;
}

// Decoding goes through the BMP form, so the kit's reader deals with depths and row order. On
// failure the output picture is not touched.
bool dib_create_bitmap(const DIB* dib, const DIB_PALETTE* palette, int usage, PICTURE* out) {
  const std::vector<std::uint8_t> file = as_file(dib, palette, usage);
  plat::BmpPicture bmp;
  if (!plat::bmp_read(file.data(), file.size(), bmp)) return false;
  out->width = bmp.width;
  out->height = bmp.height;
  out->pixels = std::move(bmp.pixels);
  return true;
}

// Draws a part of the bitmap scaled to the given rectangle and returns 1, or 0 if nothing was
// drawn. Tables of indices are resolved with the standard colours, since no palette is passed on.
int dib_draw(plat::Surface2D* surface, int x, int y, int width, int height, const DIB* dib, int src_x, int src_y,
             int src_width, int src_height, std::uint32_t rop, int usage) {
  PICTURE picture;
  if (!surface || !dib_create_bitmap(dib, nullptr, usage, &picture)) return 0;
  // A size of -1 means the whole picture for the source and the source's size for the destination,
  // so the source sizes must be settled first.
  if (src_width == -1) src_width = picture.width;
  if (src_height == -1) src_height = picture.height;
  if (width == -1) width = src_width;
  if (height == -1) height = src_height;
  // The source counts rows from the bottom of a bottom-up bitmap.
  const int top = dib->biHeight > 0 ? picture.height - src_y - src_height : src_y;
  // The source rectangle is not clipped: one that reaches outside the picture is refused as a
  // whole.
  if (src_width <= 0 || src_height <= 0 || width <= 0 || height <= 0 || src_x < 0 || top < 0 ||
      src_x + src_width > picture.width || top + src_height > picture.height)
    return 0;
  // The rows are copied close together, because draw_image is given just a width and a height and
  // no row stride.
  std::vector<std::uint32_t> part(static_cast<std::size_t>(src_width) * src_height);
  for (int r = 0; r < src_height; ++r)
    std::memcpy(&part[static_cast<std::size_t>(r) * src_width],
                &picture.pixels[static_cast<std::size_t>(top + r) * picture.width + src_x],
                static_cast<std::size_t>(src_width) * 4);
  const plat::UiRect dst{x, y, x + width, y + height};
  if (rop == DIB_SRCCOPY) {
    surface->draw_image(part.data(), src_width, src_height, dst, -1);
    return 1;
  }
  if (rop == DIB_NOTSRCCOPY) {
    // The mask keeps the unused top byte 0 after the inversion: 0x0000FF becomes 0xFFFF00.
    for (auto& p : part) p = ~p & 0xFFFFFF;
    surface->draw_image(part.data(), src_width, src_height, dst, -1);
    return 1;
  }
  // The other operations combine with what the surface shows: the source is
  // scaled to the destination's size and mixed pixel by pixel.
  std::vector<std::uint32_t> shown;
  // If the surface cannot be read back, the source is drawn as it is, without mixing.
  if (!surface->read_pixels(shown)) {
    surface->draw_image(part.data(), src_width, src_height, dst, -1);
    return 1;
  }
  const int sw = surface->width(), sh = surface->height();
  std::vector<std::uint32_t> mixed(static_cast<std::size_t>(width) * height);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      // Picks the source pixel by integer division. Two source columns drawn 4 wide are used as 0,
      // 0, 1, 1.
      const std::uint32_t s = part[static_cast<std::size_t>(r * src_height / height) * src_width +
                                   static_cast<std::size_t>(c * src_width / width)];
      const int px = x + c, py = y + r;
      // Destination pixels outside the surface have no stored colour and count as 0, which also
      // keeps the index within the array.
      const std::uint32_t d =
          px >= 0 && py >= 0 && px < sw && py < sh ? shown[static_cast<std::size_t>(py) * sw + px] : 0;
      // An operation not handled below falls back to a plain copy of the source.
      std::uint32_t v = s;
      if (rop == DIB_SRCPAINT) v = s | d;
      else if (rop == DIB_SRCAND) v = s & d;
      else if (rop == DIB_SRCINVERT) v = s ^ d;
      mixed[static_cast<std::size_t>(r) * width + c] = v & 0xFFFFFF;
    }
  // The mixed pixels already have the destination's size, so this call scales nothing.
  surface->draw_image(mixed.data(), width, height, dst, -1);
  return 1;
}
