/*
 * Decodes a Windows bitmap held in memory into 0x00BBGGRR pixels. bmp_read wraps the bytes in a
 * bounds-checking view and gives it to a Reader, whose read() checks headers, masks and palette,
 * sizes the picture and ends in read_rows for plain or bit-field data or in read_rle for
 * run-length data. Both decoders rely on the dimensions and palette that read() has stored, so
 * they cannot run before it. A failing step records its reason and returns false; pixels may be
 * half written by then, so bmp_read empties the picture. bmp_read_file puts loading from disk in
 * front of the same path.
 */
#include "platform/ui/bmp_read.h"

#include <optional>

#include "platform/files/paths.h"

namespace plat {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;  // the OS/2 header: 16-bit sizes, 3-byte palette entries
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct Bytes {
  const std::uint8_t* p;
  std::size_t size;
  // Testing at first and then subtracting means at + n is never formed, so a huge n from the file
  // cannot wrap: with size 10 and at 8, n = 2 passes and n = 3 fails.
  bool has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
  // Little-endian reads without a check of their own; the caller must have covered the bytes with
  // has().
  std::uint32_t u16(std::size_t at) const { return p[at] | (std::uint32_t{p[at + 1]} << 8); }
  std::uint32_t u32(std::size_t at) const { return u16(at) | (u16(at + 2) << 16); }
};

// A channel of a bit-field mask: its shift and width, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0, width = 0;
  // The early return matters: in a zero mask the first loop would find no set bit to stop at. Mask
  // 0x03E0 gives shift 5 and width 5.
  explicit Channel(std::uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + width < 32 && ((m >> (shift + width)) & 1)) ++width;
  }
  std::uint32_t of(std::uint32_t v) const {
    if (!width) return 0;
    const std::uint32_t raw = (v & mask) >> shift;
    // Wide channels keep their top eight bits; narrow ones are scaled with rounding so that the
    // largest value becomes 255. In 5 bits, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
    if (width >= 8) return raw >> (width - 8);
    const std::uint32_t max = (1u << width) - 1;
    return (raw * 255 + max / 2) / max;
  }
};

// Channel measures just the first run of ones, so a mask with gaps must be refused beforehand.
// With trailing zeros gone, a single run shares no bit with its successor: 0x1F & 0x20 is 0, while
// 0x5 & 0x6 is 4. A zero mask passes and yields a channel that is 0 throughout.
bool contiguous(std::uint32_t m) {
  if (!m) return true;
  while (!(m & 1)) m >>= 1;
  return (m & (m + 1)) == 0;
}

struct Reader {
  Reader(Bytes bytes, BmpPicture& picture) : b(bytes), out(picture) {}
  Bytes b;
  BmpPicture& out;
  BmpError error = BmpError::None;
  std::vector<std::uint32_t> palette;
  // Returns false so that a check can record its reason and leave in one statement.
  bool fail(BmpError e) {
    error = e;
    return false;
  }
  // Row y of the file (bottom first unless top_down) as a row of the picture.
  std::uint32_t* row(int file_row, bool top_down) {
    // In a bottom-up picture of height 3, file row 0 is picture row 2. The caller keeps file_row
    // within 0..height-1.
    const int y = top_down ? file_row : out.height - 1 - file_row;
    return out.pixels.data() + static_cast<std::size_t>(y) * out.width;
  }
  bool read();
  bool read_rows(std::size_t at, bool top_down, std::uint32_t compression, std::uint32_t masks[3]);
  // RLE8, or with four set RLE4.
  bool read_rle(std::size_t at, std::size_t end, bool four);
};

bool Reader::read() {
  if (!b.has(0, kFileHeader + 4) || b.p[0] != 'B' || b.p[1] != 'M') return fail(BmpError::NotBitmap);
  const std::uint32_t pixel_offset = b.u32(10);
  const std::uint32_t header = b.u32(kFileHeader);
  // With the whole declared header inside the file, the fixed offsets below need no checks: the
  // last field read, at 46, ends before 54, the end of a 40-byte header.
  if (header < kCoreHeader || !b.has(kFileHeader, header)) return fail(BmpError::OutOfBounds);
  if (header != kCoreHeader && header < kInfoHeader) return fail(BmpError::BadHeader);

  // 64 bits wide so that a height of -2^31 can be negated without overflow.
  std::int64_t width, height;
  std::uint32_t planes, bits, compression = kRgb, colours = 0;
  if (header == kCoreHeader) {
    width = b.u16(18);
    height = b.u16(20);
    planes = b.u16(22);
    bits = b.u16(24);
  } else {
    width = static_cast<std::int32_t>(b.u32(18));
    height = static_cast<std::int32_t>(b.u32(22));
    planes = b.u16(26);
    bits = b.u16(28);
    compression = b.u32(30);
    colours = b.u32(46);
  }
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (planes != 1 || width <= 0 || height <= 0) return fail(BmpError::BadHeader);
  // Both factors are positive and below 2^32, so the product fits 64 bits. Passing this also keeps
  // each dimension within 2^26, so the later casts to int lose nothing.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > BMP_MAX_PIXELS)
    return fail(BmpError::BadHeader);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail(BmpError::Unsupported);
  if (compression == kRle8 || compression == kRle4) {
    // Refusing top-down here is what lets read_rle ask row() for bottom-up rows without looking at
    // the direction.
    if (bits != (compression == kRle8 ? 8u : 4u) || top_down) return fail(BmpError::Unsupported);
  } else if (compression == kBitFields) {
    if (bits != 16 && bits != 32) return fail(BmpError::Unsupported);
  } else if (compression != kRgb) {
    return fail(BmpError::Unsupported);
  }

  // Bit-field masks follow a 40-byte header; the larger headers hold them.
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t palette_at = kFileHeader + header;
  if (compression == kBitFields) {
    // Offset 54 in both cases: straight after a 40-byte header, or inside a larger one.
    const std::size_t at = kFileHeader + kInfoHeader;
    if (!b.has(at, 12)) return fail(BmpError::OutOfBounds);
    for (int i = 0; i < 3; ++i) masks[i] = b.u32(at + 4 * i);
    for (std::uint32_t m : masks)
      if (!contiguous(m)) return fail(BmpError::BadHeader);
    // Bit fields imply 16 or 32 bits, where no palette is read; palette_at then just sets the
    // lowest pixel offset, here 14 + 40 + 12 = 66.
    if (header == kInfoHeader) palette_at += 12;
  } else if (bits == 16) {
    // Plain 16-bit pixels are 5-5-5 with the top bit ignored.
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }

  if (bits <= 8) {
    const std::uint32_t max = 1u << bits;
    // A count of 0 means the full table, 16 entries at 4 bits. A smaller count gives a short
    // palette, which is why the decoders check indices against its size.
    const std::uint32_t count = colours == 0 ? max : colours;
    if (count > max) return fail(BmpError::BadHeader);
    const std::size_t entry = header == kCoreHeader ? 3 : 4;
    if (!b.has(palette_at, count * entry)) return fail(BmpError::OutOfBounds);
    palette.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = b.p + palette_at + i * entry;
      palette[i] = e[0] << 16 | e[1] << 8 | e[2];  // blue, green, red in the file
    }
  }
  // A gap before the pixels is allowed, an overlap with the palette is not. The upper bound keeps
  // b.size - at in read_rows from wrapping.
  if (pixel_offset < palette_at || pixel_offset > b.size) return fail(BmpError::OutOfBounds);

  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bits = static_cast<int>(bits);
  out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (compression == kRle8 || compression == kRle4) return read_rle(pixel_offset, b.size, compression == kRle4);
  return read_rows(pixel_offset, top_down, compression, masks);
}

bool Reader::read_rows(std::size_t at, bool top_down, std::uint32_t compression, std::uint32_t masks[3]) {
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
  // bytes.
  const std::size_t stride = ((static_cast<std::size_t>(out.width) * out.bits + 31) / 32) * 4;
  // One check for the whole block, padding of the last row included; the loops then read
  // unchecked.
  if (stride * static_cast<std::size_t>(out.height) > b.size - at) return fail(BmpError::OutOfBounds);
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  // Plain 32-bit data has zero masks and would come out black through the channels, so it takes
  // the byte swap below instead.
  const bool fields = out.bits == 16 || (out.bits == 32 && compression == kBitFields);
  for (int r = 0; r < out.height; ++r) {
    const std::uint8_t* src = b.p + at + stride * static_cast<std::size_t>(r);
    std::uint32_t* dst = row(r, top_down);
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t v;
      switch (out.bits) {
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
        case 1: v = (src[x >> 3] >> (7 - (x & 7))) & 1; break;
        case 4: v = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
        case 8: v = src[x]; break;
        case 16: v = src[2 * x] | (src[2 * x + 1] << 8); break;
        // Stores the colour directly; continue skips the palette and mask steps, for which v is
        // not set.
        case 24: dst[x] = src[3 * x + 2] | (src[3 * x + 1] << 8) | (src[3 * x] << 16); continue;
        default:
          v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) | (std::uint32_t{src[4 * x + 3]} << 24);
      }
      if (out.bits <= 8) {
        if (v >= palette.size()) return fail(BmpError::BadPixels);
        dst[x] = palette[v];
      } else if (fields) {
        dst[x] = red.of(v) | (green.of(v) << 8) | (blue.of(v) << 16);
      } else {
        // Swaps red and blue and drops the fourth byte: 0x00112233 becomes 0x00332211.
        dst[x] = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
      }
    }
  }
  return true;
}

// Runs of one index (RLE4: two indices taken in turn), escapes for end of
// line, end of picture, a move, and literal runs padded to 16 bits. Pixels
// the runs leave out keep index 0.
bool Reader::read_rle(std::size_t at, std::size_t end, bool four) {
  if (palette.empty()) return fail(BmpError::BadPixels);
  const std::uint32_t fill = palette[0];
  for (auto& px : out.pixels) px = fill;
  const auto colour = [&](std::uint8_t index, std::uint32_t& c) {
    if (index >= palette.size()) return false;
    c = palette[index];
    return true;
  };
  // The index of pixel i of a run whose byte (or bytes) start at p.
  const auto index_of = [&](const std::uint8_t* p, int i, bool literal) -> std::uint8_t {
    // In RLE4 a run of 5 with byte 0x12 gives 1, 2, 1, 2, 1; a literal run takes two pixels from
    // each byte, high half first.
    if (!four) return literal ? p[i] : p[0];
    const std::uint8_t byte = literal ? p[i / 2] : p[0];
    return i % 2 == 0 ? byte >> 4 : byte & 0x0F;
  };
  int x = 0, y = 0;  // y counts file rows, bottom first
  while (true) {
    // Each pass consumes at least two bytes, so the loop ends. Data that stops without the
    // end-of-picture escape is refused.
    if (!b.has(at, 2) || at + 2 > end) return fail(BmpError::OutOfBounds);
    const std::uint8_t n = b.p[at], v = b.p[at + 1];
    at += 2;
    if (n > 0) {
      // x never exceeds the width, so the subtraction is not negative. At width 10 and x = 8, a
      // run of 2 fits and one of 3 is refused.
      if (y >= out.height || n > out.width - x) return fail(BmpError::BadPixels);
      std::uint32_t* dst = row(y, false);
      for (int i = 0; i < n; ++i) {
        std::uint32_t c;
        // at has already moved past the pair, so at - 1 is the run's value byte.
        if (!colour(index_of(&b.p[at - 1], i, false), c)) return fail(BmpError::BadPixels);
        dst[x++] = c;
      }
    } else if (v == 0) {
      // y may step past the last row here; that fails once a run tries to draw there.
      x = 0;
      ++y;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (!b.has(at, 2)) return fail(BmpError::OutOfBounds);
      x += b.p[at];
      y += b.p[at + 1];
      at += 2;
      // Resting exactly on the right or top edge is allowed, since nothing is drawn yet.
      if (x > out.width || y > out.height) return fail(BmpError::BadPixels);
    } else {
      // Five RLE4 pixels take 3 bytes, padded to 4; the padding must be in the file too.
      const std::size_t bytes = four ? (v + 1u) / 2 : v;
      const std::size_t padded = (bytes + 1u) & ~std::size_t{1};
      if (!b.has(at, padded)) return fail(BmpError::OutOfBounds);
      if (y >= out.height || v > out.width - x) return fail(BmpError::BadPixels);
      std::uint32_t* dst = row(y, false);
      for (int i = 0; i < v; ++i) {
        std::uint32_t c;
        if (!colour(index_of(&b.p[at], i, true), c)) return fail(BmpError::BadPixels);
        dst[x++] = c;
      }
      at += padded;
    }
  }
}

}  // namespace

// Null data counts as size 0 and so fails as NotBitmap. The Reader decodes straight into out, so
// data must not point into out's own pixels.
bool bmp_read(const void* data, std::size_t size, BmpPicture& out, BmpError* error) {
  out = BmpPicture{};
  Reader r(Bytes{static_cast<const std::uint8_t*>(data), data ? size : 0}, out);
  const bool ok = r.read();
  if (!ok) out = BmpPicture{};
  if (error) *error = ok ? BmpError::None : r.error;
  return ok;
}

bool bmp_read_file(const std::string& utf8_path, BmpPicture& out, BmpError* error) {
  // Larger than any picture the reader takes, with its palette and headers.
  const std::optional<std::string> bytes = read_file(utf8_path, BMP_MAX_PIXELS * 4 + 4096);
  // When read_file returns nothing the caller sees NotBitmap, the same code as for a missing
  // signature.
  if (!bytes) {
    out = BmpPicture{};
    if (error) *error = BmpError::NotBitmap;
    return false;
  }
  return bmp_read(bytes->data(), bytes->size(), out, error);
}

}  // namespace plat
