// Materials and pictures in a scene's looks table: tagged fields, and a
// picture's pixels as JPEG whose length is written in front of them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "materials/manager/items.h"
#include "platform/image/image_read.h"
#include "platform/image/picture.h"

namespace {

// These numbers are stored in scenes: changing one makes the reader pass over that field in scenes
// already saved.
enum : std::uint8_t {
  kTagEnd = 0,
  kTagWidth = 2,
  kTagHeight = 3,
  kTagShiftH = 4,
  kTagShiftV = 5,
  kTagColours = 18,
  kTagExtras = 19,
  kTagTexture = 20,
  kTagSourceSize = 21,
};

// The size byte limits a field to 255 bytes; the colours take 68 and the extras 44. A tile width
// takes six bytes: 2, 4 and the float.
int put_field(BFS* s, std::uint8_t tag, const void* data, std::uint8_t size) {
  const std::uint8_t head[2] = {tag, size};
  return bfs_write(s, 2, head) && bfs_write(s, size, data);
}

// The end tag has no size byte, and read_fields returns before looking for one.
int put_end(BFS* s) {
  const std::uint8_t end = kTagEnd;
  return bfs_write(s, 1, &end);
}

// Reads fields up to the end tag; a field goes into place only when its size
// is the one expected (take answers the place, or null to pass it over).
template <typename Take>
int read_fields(BFS* s, Take take) {
  for (;;) {
    std::uint8_t tag = 0, size = 0;
    if (!bfs_read_exact(s, 1, &tag)) return 0;
    if (tag == kTagEnd) return 1;
    if (!bfs_read_exact(s, 1, &size)) return 0;
    // Large enough for whatever a size byte can say. The bytes are read even when the field is
    // passed over, so that the stream stands at the next tag.
    std::uint8_t bytes[255];
    if (size && !bfs_read_exact(s, size, bytes)) return 0;
    if (void* place = take(tag, size)) std::memcpy(place, bytes, size);
  }
}

// Put together byte by byte, whatever the machine's order: 10 02 00 00 (hex) gives 528.
std::uint32_t le32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

int MT_MAT::WriteStream(BFS* s) {
  if (!put_field(s, kTagColours, &colours, sizeof colours) || !put_field(s, kTagExtras, extras, sizeof extras) ||
      !put_field(s, kTagWidth, &texture_width, 4) || !put_field(s, kTagHeight, &texture_height, 4) ||
      !put_field(s, kTagShiftH, &shift_h, 4) || !put_field(s, kTagShiftV, &shift_v, 4))
    return 0;
  // A look number means nothing outside this session, so the entry's save number is written
  // instead. Looks need their save numbers before materials are written; a texture without one is
  // left out and the material reads back untextured.
  const LOOK_ENTRY* texture = MatLibValidEntry(texture_look);
  if (texture && texture->save_number > 0 && !put_field(s, kTagTexture, &texture->save_number, 4)) return 0;
  return put_end(s);
}

int MT_MAT::ReadStream(BFS* s) {
  // A field that is missing or has another size keeps its default from here.
  Reset();
  std::int32_t stored_texture = 0;
  const int ok = read_fields(s, [&](std::uint8_t tag, std::uint8_t size) -> void* {
    switch (tag) {
      case kTagColours: return size == sizeof colours ? &colours : nullptr;
      case kTagExtras: return size == sizeof extras ? extras : nullptr;
      case kTagWidth: return size == 4 ? &texture_width : nullptr;
      case kTagHeight: return size == 4 ? &texture_height : nullptr;
      case kTagShiftH: return size == 4 ? &shift_h : nullptr;
      case kTagShiftV: return size == 4 ? &shift_v : nullptr;
      case kTagTexture: return size == 4 ? &stored_texture : nullptr;
      default: return nullptr;
    }
  });
  // The renderer divides by the tile size.
  if (!(texture_width > 0)) texture_width = 1;
  // The negated test catches NaN as well as 0 and negative sizes.
  if (!(texture_height > 0)) texture_height = 1;
  // Turns the file's number into this session's look, so the map must hold the picture's entry
  // before its material is read.
  texture_look = stored_texture > 0 ? matlib_map_get(stored_texture) : 0;
  return ok;
}

int MT_PIC::WriteStream(BFS* s) {
  std::vector<std::uint8_t> jpeg;
  // The kept bytes go out unchanged; encoding happens only for pixels that came from elsewhere.
  if (jpeg_block) {
    const auto* kept = static_cast<const std::uint8_t*>(jpeg_block);
    jpeg.assign(kept, kept + jpeg_length);
  } else if (EnsurePixels()) {
    plat::Picture p;
    if (p.create(width, height, 24)) {
      // Rows are padded to 4 bytes: a width of 2 needs 6 and takes 8.
      const int row = (width * 3 + 3) & ~3;
      for (int y = 0; y < height; ++y) {
        // The held rows run from the bottom, the encoder's from the top, so y = 0 takes the last
        // row.
        const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(height - 1 - y) * row;
        for (int x = 0; x < width; ++x)
          p.set_pixel(x, y,
                      static_cast<std::uint32_t>(src[3 * x]) << 16 | static_cast<std::uint32_t>(src[3 * x + 1]) << 8 |
                          src[3 * x + 2]);
      }
      p.set_quality(75);
      jpeg = p.encode(plat::PictureFormat::Jpeg);
    }
  }
  // The length is reserved first and filled in once the data are written.
  const std::uint32_t at = bfs_tell(s);
  // Without JPEG data these zeros stay the length, and the reader goes straight on to the fields.
  const std::uint8_t reserved[4] = {};
  if (!bfs_write(s, 4, reserved)) return 0;
  if (!jpeg.empty() && !bfs_write(s, static_cast<std::uint32_t>(jpeg.size()), jpeg.data())) return 0;
  const std::uint32_t end = bfs_tell(s);
  // With at = 100 and 500 bytes of data, end is 604 and the length 500.
  const std::uint32_t length = end - at - 4;
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                 static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
  // The second seek returns behind the data; without it the fields would overwrite the JPEG.
  if (!bfs_seek(s, at) || !bfs_write(s, 4, bytes) || !bfs_seek(s, end)) return 0;
  const std::int32_t size[2] = {source_width, source_height};
  return put_field(s, kTagSourceSize, size, sizeof size) && put_end(s);
}

int MT_PIC::ReadStream(BFS* s) {
  Release();
  std::uint8_t head[4];
  if (!bfs_read_exact(s, 4, head)) return 0;
  const std::uint32_t length = le32(head);
  if (length > 0) {
    // Checked before the buffer is made, so a damaged length cannot ask for far more memory than
    // the stream has bytes.
    if (length > bfs_bytes_left(s)) return 0;
    std::vector<std::uint8_t> data(length);
    if (!bfs_read_exact(s, length, data.data())) return 0;
    plat::DecodedImage decoded;
    // The JPEG is kept only once it has been decoded and taken over, so a failure leaves no kept
    // bytes.
    if (!plat::image_decode(plat::IMAGE_JPEG, data.data(), data.size(), decoded) || !AdoptPixels(decoded)) return 0;
    format = plat::IMAGE_JPEG;
    // Encoding the decoded pixels again would give other bytes at every save.
    jpeg_block = VMalloc(static_cast<std::int32_t>(length));
    std::memcpy(jpeg_block, data.data(), length);
    jpeg_length = length;
  }
  // The held size stands in when the source size field is missing.
  std::int32_t size[2] = {width, height};
  const int ok = read_fields(s, [&](std::uint8_t tag, std::uint8_t bytes) -> void* {
    return tag == kTagSourceSize && bytes == sizeof size ? size : nullptr;
  });
  source_width = size[0];
  source_height = size[1];
  return ok;
}
