/*
 * Keeps an editable picture in memory, with either 8-bit palette indices or 24-bit colours, and
 * writes it out as JPEG, GIF, BMP or TGA. Pixels lie top row first without row padding, three
 * bytes in the order blue, green, red at 24 bits, while colours passed in and out are 0x00BBGGRR.
 * create resets the whole object, so the palette has to be set after it. The two depth conversions
 * build a second Picture and move it over this one; save stores what encode returns.
 */
#include "platform/image/picture.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <gif_lib.h>
#include <jpeglib.h>

namespace plat {

namespace {

std::uint8_t red(std::uint32_t c) { return static_cast<std::uint8_t>(c); }
std::uint8_t green(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 8); }
std::uint8_t blue(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 16); }
std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct JpegError {
  // First member on purpose, because jpeg_fail gets only a pointer to it and casts that to
  // JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Rows from the top, each pixel R, G, B.
std::vector<std::uint8_t> jpeg_encode(const std::vector<std::uint8_t>& bgr, int width, int height, int quality) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &jpeg_fail;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> out;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Reads in_color_space, so that must be set by now, and it resets the quality, so
  // jpeg_set_quality has to follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality < 0 ? 0 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* p = bgr.data() + static_cast<std::size_t>(info.next_scanline) * row.size();
    // The picture stores blue first and libjpeg is told RGB, so each row is swapped into a scratch
    // buffer and bgr stays untouched.
    for (std::size_t i = 0; i < row.size(); i += 3) row[i] = p[i + 2], row[i + 1] = p[i + 1], row[i + 2] = p[i];
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // buffer and size are final only after jpeg_finish_compress. libjpeg allocated the buffer with
  // malloc and destroying info does not release it, so it is copied and then freed here.
  out.assign(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

int gif_write(GifFileType* file, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(file->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

std::vector<std::uint8_t> gif_encode(const std::vector<std::uint8_t>& indices, int width, int height,
                                     const std::uint32_t* palette) {
  std::vector<std::uint8_t> out;
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {red(palette[i]), green(palette[i]), blue(palette[i])};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  int error = 0;
  GifFileType* file = map ? EGifOpen(&out, &gif_write, &error) : nullptr;
  bool ok = file != nullptr;
  ok = ok && EGifPutScreenDesc(file, width, height, 8, 0, map) == GIF_OK;
  ok = ok && EGifPutImageDesc(file, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<std::size_t>(width));
  for (int y = 0; ok && y < height; ++y) {
    const std::uint8_t* p = indices.data() + static_cast<std::size_t>(y) * row.size();
    // EGifPutLine takes a line it may write to, so it gets a copy of the const indices.
    row.assign(p, p + row.size());
    ok = EGifPutLine(file, row.data(), width) == GIF_OK;
  }
  // The file is closed even after a failed step, to release it. Closing also writes the trailing
  // byte through gif_write, so a failure here spoils the result and out must still exist.
  if (file && EGifCloseFile(file, &error) != GIF_OK) ok = false;
  GifFreeMapObject(map);
  if (!ok) out.clear();
  return out;
}

}  // namespace

// A refused size or depth leaves the picture empty, as the reset comes first. The 32767 limit also
// keeps the 32-bit sizes of the BMP writer in range: 98304 bytes a row times 32767 rows is
// 3221127168.
bool Picture::create(int width, int height, int bits) {
  *this = Picture{};
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || (bits != 8 && bits != 24)) return false;
  width_ = width, height_ = height, bits_ = bits;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (bits / 8), 0);
  return true;
}

// Entries from count up become 0 and those past 256 are ignored. Pixels are not touched, so an
// 8-bit picture changes colour with its palette.
void Picture::set_palette(const std::uint32_t* colours, int count) {
  for (int i = 0; i < 256; ++i) palette_[i] = i < count ? colours[i] & 0xFFFFFF : 0;
}

std::uint32_t Picture::palette_entry(int index) const { return index >= 0 && index < 256 ? palette_[index] : 0; }

// value is a palette index at 8 bits, cut to its low byte, and a colour at 24. In a picture 10
// wide, point (2, 1) is pixel 12, so at 24 bits it fills bytes 36 to 38. Points outside are
// ignored.
void Picture::set_pixel(int x, int y, std::uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  if (bits_ == 8) {
    pixels_[at] = static_cast<std::uint8_t>(value);
  } else {
    pixels_[3 * at] = blue(value), pixels_[3 * at + 1] = green(value), pixels_[3 * at + 2] = red(value);
  }
}

std::uint32_t Picture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  if (bits_ == 8) return pixels_[at];
  return rgb(pixels_[3 * at + 2], pixels_[3 * at + 1], pixels_[3 * at]);
}

// Outside an 8-bit picture pixel gives 0, so the result is palette entry 0 and not necessarily
// black.
std::uint32_t Picture::colour(int x, int y) const { return bits_ == 8 ? palette_[pixel(x, y)] : pixel(x, y); }

void Picture::set_colour(int x, int y, std::uint32_t colour) {
  set_pixel(x, y, bits_ == 8 ? static_cast<std::uint32_t>(nearest_index(colour)) : colour);
}

void Picture::clear(std::uint32_t value) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) set_pixel(x, y, value);
}

// Picks the smallest squared distance over red, green and blue; on a tie the lowest index wins,
// and an exact match ends the search. All 256 entries take part, including those set_palette
// zeroed, so a dark colour may get an index past the count given there.
int Picture::nearest_index(std::uint32_t colour) const {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = red(colour) - red(palette_[i]), dg = green(colour) - green(palette_[i]),
               db = blue(colour) - blue(palette_[i]);
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) best = i, best_d = d;
    if (d == 0) break;
  }
  return best;
}

bool Picture::increase_to_24() {
  if (bits_ != 8) return false;
  Picture out;
  out.create(width_, height_, 24);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.set_pixel(x, y, colour(x, y));
  // create reset the quality in out, so it is carried over before the move.
  out.quality_ = quality_;
  *this = std::move(out);
  return true;
}

bool Picture::decrease_to_8(const std::uint32_t* palette, int count) {
  if (bits_ != 24) return false;
  Picture out;
  out.create(width_, height_, 8);
  out.set_palette(palette, count);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.set_colour(x, y, pixel(x, y));
  out.quality_ = quality_;
  *this = std::move(out);
  return true;
}

std::vector<std::uint8_t> Picture::encode(PictureFormat format) const {
  std::vector<std::uint8_t> out;
  if (empty()) return out;
  // JPEG takes only 24 bits and GIF only 8; a depth that does not fit gives an empty result, which
  // save turns into EINVAL. BMP and TGA take both.
  if (format == PictureFormat::Jpeg) return bits_ == 24 ? jpeg_encode(pixels_, width_, height_, quality_) : out;
  if (format == PictureFormat::Gif) return bits_ == 8 ? gif_encode(pixels_, width_, height_, palette_) : out;
  const int bpp = bits_ / 8;
  const unsigned w = static_cast<unsigned>(width_), h = static_cast<unsigned>(height_);
  if (format == PictureFormat::Bmp) {
    // Rounds the row up to a multiple of 4: 5 pixels at 24 bits are 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const std::uint32_t row = (w * static_cast<unsigned>(bpp) + 3) & ~3u;
    const std::uint32_t colours = bits_ == 8 ? 256 : 0;
    const std::uint32_t offset = 14 + 40 + colours * 4;
    out.reserve(offset + row * h);
    out.push_back('B'), out.push_back('M');
    put32(out, offset + row * h), put32(out, 0), put32(out, offset);
    put32(out, 40), put32(out, w), put32(out, h), put16(out, 1), put16(out, static_cast<unsigned>(bits_));
    put32(out, 0), put32(out, row * h), put32(out, 2835), put32(out, 2835), put32(out, colours), put32(out, 0);
    for (std::uint32_t i = 0; i < colours; ++i) {
      out.push_back(blue(palette_[i])), out.push_back(green(palette_[i])), out.push_back(red(palette_[i]));
      out.push_back(0);
    }
    // Rows from the bottom, each padded to 4 bytes.
    for (unsigned y = h; y-- > 0;) {
      const std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(y) * w * static_cast<unsigned>(bpp);
      out.insert(out.end(), p, p + w * static_cast<unsigned>(bpp));
      out.insert(out.end(), row - w * static_cast<unsigned>(bpp), 0);
    }
    return out;
  }
  // TGA: uncompressed, colour-mapped (type 1) or true colour (type 2), rows
  // from the top (descriptor bit 5).
  const bool mapped = bits_ == 8;
  out.push_back(0);
  out.push_back(mapped ? 1 : 0);
  out.push_back(mapped ? 1 : 2);
  put16(out, 0), put16(out, mapped ? 256 : 0), out.push_back(mapped ? 24 : 0);
  put16(out, 0), put16(out, 0), put16(out, w), put16(out, h);
  out.push_back(static_cast<std::uint8_t>(bits_));
  out.push_back(0x20);
  if (mapped)
    for (int i = 0; i < 256; ++i)
      out.push_back(blue(palette_[i])), out.push_back(green(palette_[i])), out.push_back(red(palette_[i]));
  // The stored order, top row first with blue leading, is already what this header announces, so
  // the pixels go out unchanged.
  out.insert(out.end(), pixels_.begin(), pixels_.end());
  return out;
}

// Returns 0 or an errno value. The bytes go to a .part file beside the target that is renamed over
// it only after a full write and a good close, so a failed save leaves an existing file at path as
// it was.
int Picture::save(const std::string& path, PictureFormat format) const {
  if (empty()) return EINVAL;
  const std::vector<std::uint8_t> bytes = encode(format);
  if (bytes.empty()) return EINVAL;
  const std::string temp = path + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return errno ? errno : EIO;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int error = written ? 0 : (errno ? errno : EIO);
  // Buffered bytes may reach the disk only at fclose, so its failure counts too, but it does not
  // replace an earlier error.
  if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
  if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno ? errno : EIO;
  if (error) ::unlink(temp.c_str());
  return error;
}

}  // namespace plat
