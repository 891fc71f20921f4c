/*
 * Turns encoded picture bytes into an array of 0x00BBGGRR pixels. image_decode picks one reader by
 * the type its caller gives, not by looking at the bytes, and empties the result when that reader
 * fails; image_decode_file loads a byte range of a file and then takes the same path. Pixels made
 * here go through sized first, which checks the dimensions and allocates them. The GIF and TIFF
 * readers give their library callbacks over a small cursor struct, while the ICO reader passes its
 * chosen entry on to read_png or bmp_read.
 */
#include "platform/image/image_read.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace plat {
namespace {

using Bytes = const std::uint8_t*;

std::uint16_t img_le16(Bytes p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t img_le32(Bytes p) {
  return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint32_t img_rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

// The product is formed in long long, so two 16-bit fields of 65535 compare as 4294836225 instead
// of overflowing an int. On refusal out is left as it was; on success the pixels start at zero,
// which is black.
bool sized(DecodedImage& out, long long w, long long h, int bits) {
  if (w <= 0 || h <= 0 || w * h > static_cast<long long>(BMP_MAX_PIXELS)) return false;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.bits = bits;
  out.pixels.assign(static_cast<std::size_t>(w * h), 0);
  return true;
}

// ---- PNG
bool read_png(Bytes data, std::size_t size, DecodedImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  image.format = PNG_FORMAT_RGB;
  if (!sized(out, image.width, image.height, 24)) {
    png_image_free(&image);
    return false;
  }
  std::vector<std::uint8_t> rgb3(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows. No background is given, so libpng blends a
  // picture with alpha onto what the buffer holds, here zeros, and transparent parts come out
  // black.
  if (!png_image_finish_read(&image, nullptr, rgb3.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (std::size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = img_rgb(rgb3[3 * i], rgb3[3 * i + 1], rgb3[3 * i + 2]);
  return true;
}

// ---- JPEG
struct JpegReadError {
  // Has to stay the first member: libjpeg hands back only the pointer to it, and jpeg_read_fail
  // casts that to the whole struct to reach jump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
void jpeg_read_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegReadError*>(info->err)->jump, 1); }
// Warnings are dropped, so damage that libjpeg can carry on from, such as data that ends early,
// still gives a picture.
void jpeg_read_quiet(j_common_ptr, int) {}

bool read_jpeg(Bytes data, std::size_t size, DecodedImage& out) {
  jpeg_decompress_struct info{};
  JpegReadError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_read_fail;
  err.mgr.emit_message = jpeg_read_quiet;
  // Everything the jump may skip lives outside this frame's changing locals.
  std::vector<std::uint8_t> row;
  // Fatal errors in the libjpeg calls below land here. info was zeroed above, so destroying it
  // works even if jpeg_create_decompress itself failed.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Set after the header is read, because jpeg_read_header chooses default output settings. Grey
  // files are widened to three samples; a CMYK file cannot be converted this way and ends in the
  // error path.
  info.out_color_space = JCS_RGB;
  if (!sized(out, info.image_width, info.image_height, 24)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  row.resize(static_cast<std::size_t>(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const unsigned y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = img_rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// ---- GIF
struct GifSource {
  Bytes data;
  std::size_t size, at;
};
// The count is cut to what is left, so at the end giflib gets fewer bytes than it asked for and
// reports a read error. at cannot pass size, so the subtraction does not wrap.
int gif_input(GifFileType* gif, GifByteType* buf, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  const std::size_t take = std::min(static_cast<std::size_t>(n < 0 ? 0 : n), src->size - src->at);
  std::memcpy(buf, src->data + src->at, take);
  src->at += take;
  return static_cast<int>(take);
}

bool read_gif(Bytes data, std::size_t size, DecodedImage& out) {
  GifSource src{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, gif_input, &error);
  if (!gif) return false;
  // The picture takes the size of the logical screen, not of the first frame, which may cover only
  // part of it.
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 &&
            sized(out, gif->SWidth, gif->SHeight, 8);
  if (ok) {
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& d = frame.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    ok = map && d.Width > 0 && d.Height > 0 && frame.RasterBits;
    std::uint32_t background = 0;
    if (ok && gif->SBackGroundColor < map->ColorCount) {
      const GifColorType& c = map->Colors[gif->SBackGroundColor];
      background = img_rgb(c.Red, c.Green, c.Blue);
    }
    if (ok) out.pixels.assign(out.pixels.size(), background);
    // Interlaced rows come in four passes.
    std::vector<int> order;
    if (ok && d.Interlace) {
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < d.Height; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2) order.push_back(y);
    }
    for (int r = 0; ok && r < d.Height; ++r) {
      const int y = d.Top + (order.empty() ? r : order[static_cast<std::size_t>(r)]);
      for (int x = 0; x < d.Width; ++x) {
        const int px = d.Left + x;
        const int index = frame.RasterBits[static_cast<std::size_t>(r) * d.Width + x];
        // A frame may reach past the screen, and a pixel may carry an index its map lacks; both
        // are skipped, so the background shows there.
        if (px < 0 || y < 0 || px >= out.width || y >= out.height || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        out.pixels[static_cast<std::size_t>(y) * out.width + px] = img_rgb(c.Red, c.Green, c.Blue);
      }
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

// ---- TIFF over memory
struct TiffSource {
  Bytes data;
  toff_t size, at;
};
// A seek may leave at beyond the end, hence the inner min: the bytes left are then 0 instead of a
// huge unsigned number. With size 100, at 90 and n 20, ten bytes are copied.
tsize_t tiff_read(thandle_t h, tdata_t buf, tsize_t n) {
  auto* s = static_cast<TiffSource*>(h);
  const toff_t take = std::min<toff_t>(static_cast<toff_t>(n < 0 ? 0 : n), s->size - std::min(s->at, s->size));
  std::memcpy(buf, s->data + s->at, take);
  s->at += take;
  return static_cast<tsize_t>(take);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
// toff_t is unsigned, so a move backwards arrives as a huge offset and the addition wraps round to
// the right place. The position is not limited here; tiff_read handles one past the end.
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSource*>(h);
  const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->size : 0;
  s->at = base + off;
  return s->at;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

bool read_tiff(Bytes data, std::size_t size, DecodedImage& out) {
  // The handlers are global to libtiff, so this silences its other users in the process too.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TiffSource src{data, size, 0};
  TIFF* tif = TIFFClientOpen("memory", "rm", &src, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                             tiff_map, tiff_unmap);
  if (!tif) return false;
  // A missing tag leaves the zero in place, and sized then refuses the picture.
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  bool ok = sized(out, w, h, 24);
  std::vector<std::uint32_t> raster;
  if (ok) {
    raster.resize(out.pixels.size());
    ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
  }
  TIFFClose(tif);
  if (!ok) return false;
  for (std::size_t i = 0; i < raster.size(); ++i)
    out.pixels[i] = img_rgb(TIFFGetR(raster[i]), TIFFGetG(raster[i]), TIFFGetB(raster[i]));
  return true;
}

// ---- TGA: colour-mapped, true-colour and grey, plain or run-length.
bool read_tga(Bytes d, std::size_t size, DecodedImage& out) {
  if (size < 18) return false;
  const int id_length = d[0], map_type = d[1], type = d[2];
  const int map_first = img_le16(d + 3), map_length = img_le16(d + 5), map_bits = d[7];
  const int w = img_le16(d + 12), h = img_le16(d + 14), bits = d[16], desc = d[17];
  // The low three bits give the kind (1 colour-mapped, 2 true colour, 3 grey) and bit 3 marks
  // run-length packing, so type 10 is true colour in runs.
  const int base = type & 7;
  if (base < 1 || base > 3 || (type & ~0xF) || (base == 1 && (map_type != 1 || bits != 8))) return false;
  if (base == 3 && bits != 8) return false;
  if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  std::size_t at = 18 + static_cast<std::size_t>(id_length);
  auto colour_of = [](Bytes p, int b) -> std::uint32_t {
    if (b == 15 || b == 16) {
      const int v = img_le16(p);
      // Widens 5 bits to 8 by repeating the top bits at the bottom: 31 becomes 248 | 7 = 255,
      // where a plain shift would leave white at 248.
      const auto c5 = [](int x) { return static_cast<std::uint32_t>((x << 3) | (x >> 2)); };
      return img_rgb(c5(v >> 10 & 31), c5(v >> 5 & 31), c5(v & 31));
    }
    return img_rgb(p[2], p[1], p[0]);
  };
  std::vector<std::uint32_t> map;
  if (map_type == 1) {
    if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32) return false;
    const std::size_t entry = static_cast<std::size_t>((map_bits + 7) / 8);
    if (at + entry * map_length > size) return false;
    // Stored entries begin at index map_first. With map_first 16 and map_length 240 the table has
    // 256 entries, the lowest 16 zero, so pixel values index it directly.
    map.assign(static_cast<std::size_t>(map_first + map_length), 0);
    for (int i = 0; i < map_length; ++i) map[static_cast<std::size_t>(map_first + i)] = colour_of(d + at + entry * i, map_bits);
    at += entry * map_length;
  }
  if (!sized(out, w, h, bits)) return false;
  const std::size_t px = static_cast<std::size_t>((bits + 7) / 8);
  bool bad = false;
  // The caller makes sure px bytes are there. An index past the map sets bad, since any return
  // value could be a colour, and the picture is refused after the loop.
  auto decode = [&](Bytes p) -> std::uint32_t {
    if (base == 1) {
      if (p[0] >= map.size()) {
        bad = true;
        return 0;
      }
      return map[p[0]];
    }
    if (base == 3) return img_rgb(p[0], p[0], p[0]);
    return colour_of(p, bits);
  };
  const std::size_t total = out.pixels.size();
  std::vector<std::uint32_t> seq(total);
  std::size_t n = 0;
  while (n < total && !bad) {
    if (type & 8) {
      if (at >= size) return false;
      const int head = d[at++];
      // Bit 7 tells a run from literal pixels and the low seven bits hold the count less one: 0x83
      // repeats one pixel 4 times, 0x03 is followed by 4 separate pixels. Packets may cross row
      // ends, but not the end of the picture.
      const std::size_t count = static_cast<std::size_t>((head & 0x7F) + 1);
      if (n + count > total) return false;
      if (head & 0x80) {
        if (at + px > size) return false;
        const std::uint32_t c = decode(d + at);
        at += px;
        for (std::size_t i = 0; i < count; ++i) seq[n++] = c;
      } else {
        if (at + px * count > size) return false;
        for (std::size_t i = 0; i < count; ++i, at += px) seq[n++] = decode(d + at);
      }
    } else {
      if (at + px * total > size) return false;
      for (; n < total; ++n, at += px) seq[n] = decode(d + at);
    }
  }
  if (bad) return false;
  const bool top_first = desc & 0x20, right_first = desc & 0x10;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // seq is in file order. Without descriptor bit 5 the file starts with the bottom row, so in
      // a picture 10 high, output row 0 comes from stored row 9.
      const int sy = top_first ? y : h - 1 - y, sx = right_first ? w - 1 - x : x;
      out.pixels[static_cast<std::size_t>(y) * w + x] = seq[static_cast<std::size_t>(sy) * w + sx];
    }
  return true;
}

// ---- PCX: 1, 4 (planes), 8 bits with the palette at the end, 24 bits in three planes.
bool read_pcx(Bytes d, std::size_t size, DecodedImage& out) {
  if (size < 128 || d[0] != 0x0A || d[2] > 1) return false;
  const int bits = d[3], planes = d[65], line = img_le16(d + 66);
  // The header holds inclusive corners, hence the + 1: 0 to 639 is 640 wide. Reversed corners give
  // zero or less, which sized refuses.
  const int w = img_le16(d + 8) - img_le16(d + 4) + 1, h = img_le16(d + 10) - img_le16(d + 6) + 1;
  const bool known = (bits == 1 && (planes == 1 || planes == 4)) || (bits == 8 && (planes == 1 || planes == 3));
  // line counts the bytes of one plane in one row and may include padding. Requiring room for w
  // pixels keeps the loop below inside each plane's part of the row.
  if (!known || line <= 0 || line * 8 < w * bits || !sized(out, w, h, bits * planes)) return false;
  const std::size_t row_bytes = static_cast<std::size_t>(line) * planes;
  std::vector<std::uint8_t> rows(row_bytes * h);
  std::size_t at = 128, n = 0;
  while (n < rows.size()) {
    if (at >= size) return false;
    std::uint8_t b = d[at++];
    std::size_t count = 1;
    // A byte with both top bits set is a count for the next one: 0xC5 0x20 stands for five bytes
    // of 0x20. A count of 0 uses up both bytes and writes nothing.
    if (d[2] == 1 && (b & 0xC0) == 0xC0) {
      count = b & 0x3F;
      if (at >= size) return false;
      b = d[at++];
    }
    for (std::size_t i = 0; i < count && n < rows.size(); ++i) rows[n++] = b;
  }
  std::uint32_t pal[256] = {};
  if (bits == 8 && planes == 1) {
    // The palette is the last 768 bytes, after a 0x0C marker. The size test comes first so that
    // the subtractions cannot wrap; the last test refuses pixel data that ran into the palette.
    if (size < 769 || d[size - 769] != 0x0C || size - 769 < at) return false;
    for (int i = 0; i < 256; ++i) pal[i] = img_rgb(d[size - 768 + 3 * i], d[size - 767 + 3 * i], d[size - 766 + 3 * i]);
  } else {
    for (int i = 0; i < 16; ++i) pal[i] = img_rgb(d[16 + 3 * i], d[17 + 3 * i], d[18 + 3 * i]);
    if (planes == 1) pal[0] = 0, pal[1] = 0xFFFFFF;
  }
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* r = &rows[row_bytes * y];
    for (int x = 0; x < w; ++x) {
      std::uint32_t c;
      if (bits == 8 && planes == 3) {
        c = img_rgb(r[x], r[line + x], r[2 * line + x]);
      } else if (bits == 8) {
        c = pal[r[x]];
      } else {
        int index = 0;
        // Each plane gives one bit of the index, the leftmost pixel in the top bit: x = 10 reads
        // bit 5 of byte 1, and plane 2 adds 4 when it is set.
        for (int p = 0; p < planes; ++p) index |= (r[p * line + x / 8] >> (7 - x % 8) & 1) << p;
        c = pal[index];
      }
      out.pixels[static_cast<std::size_t>(y) * w + x] = c;
    }
  }
  return true;
}

// ---- ICO: the largest picture of the directory, a PNG or a bitmap whose
// height counts its mask too.
bool read_ico(Bytes d, std::size_t size, DecodedImage& out) {
  if (size < 6 || img_le16(d) != 0 || img_le16(d + 2) != 1) return false;
  const int count = img_le16(d + 4);
  if (count == 0 || 6 + 16 * static_cast<std::size_t>(count) > size) return false;
  int best = -1, best_area = -1;
  for (int i = 0; i < count; ++i) {
    Bytes e = d + 6 + 16 * i;
    // A size byte of 0 means 256. Only the area counts, and on a tie the earlier entry stays.
    const int area = (e[0] ? e[0] : 256) * (e[1] ? e[1] : 256);
    if (area > best_area) best = i, best_area = area;
  }
  Bytes e = d + 6 + 16 * best;
  const std::uint32_t length = img_le32(e + 8), offset = img_le32(e + 12);
  if (offset > size || length > size - offset || length < 40) return false;
  Bytes img = d + offset;
  if (std::memcmp(img, "\x89PNG", 4) == 0) return read_png(img, length, out);
  if (img_le32(img) != 40) return false;
  // The bitmap's colours first, its AND mask after: the picture is half as high.
  std::vector<std::uint8_t> file(14 + length);
  file[0] = 'B', file[1] = 'M';
  std::memcpy(&file[14], img, length);
  const std::int32_t h2 = static_cast<std::int32_t>(img_le32(img + 8)) / 2;
  for (int i = 0; i < 4; ++i) file[14 + 8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h2) >> (8 * i));
  const int bits = img_le16(img + 14);
  std::uint32_t colours = img_le32(img + 32);
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  // Pixels follow both headers and the colour table: a 4-bit icon that states no colour count gets
  // 16 colours, so they start at 14 + 40 + 64 = 118.
  const std::uint32_t at = 14 + 40 + colours * 4;
  for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<std::uint8_t>(at >> (8 * i));
  for (int i = 0; i < 4; ++i) file[34 + i] = 0;  // image size: computed again for the halved height
  for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<std::uint8_t>(file.size() >> (8 * i));
  return bmp_read(file.data(), file.size(), out);
}

}  // namespace

bool image_decode(int type, const void* data, std::size_t size, DecodedImage& out) {
  out = DecodedImage{};
  if (!data) return false;
  const auto* d = static_cast<Bytes>(data);
  bool ok = false;
  switch (type) {
    case IMAGE_BMP: ok = bmp_read(d, size, out); break;
    case IMAGE_GIF: ok = read_gif(d, size, out); break;
    case IMAGE_JPEG: ok = read_jpeg(d, size, out); break;
    case IMAGE_ICO: ok = read_ico(d, size, out); break;
    case IMAGE_TGA: ok = read_tga(d, size, out); break;
    case IMAGE_PCX: ok = read_pcx(d, size, out); break;
    case IMAGE_PNG: ok = read_png(d, size, out); break;
    case IMAGE_TIFF: ok = read_tiff(d, size, out); break;
    default: break;
  }
  // A reader can fail after sized has already filled in out, for instance on truncated data, so
  // the half-made picture is dropped here.
  if (!ok) out = DecodedImage{};
  return ok;
}

bool image_decode_file(int type, const std::string& path, std::uint64_t offset, std::uint64_t length,
                       DecodedImage& out) {
  out = DecodedImage{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The last test subtracts because offset + length could wrap. The buffer is sized only from a
  // range that passed, so it is no larger than the file.
  const bool inside = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && offset <= static_cast<std::uint64_t>(st.st_size) &&
                      length <= static_cast<std::uint64_t>(st.st_size) - offset;
  std::vector<std::uint8_t> bytes(inside ? static_cast<std::size_t>(length) : 0);
  std::size_t got = 0;
  while (inside && got < bytes.size()) {
    // pread may return less than asked, so the loop goes on from got. A return of 0, as when the
    // file has shrunk since fstat, ends it, and the count test below fails.
    const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return inside && got == bytes.size() && image_decode(type, bytes.data(), bytes.size(), out);
}

}  // namespace plat
