// The image kit's readers: a picture file's bytes decoded into pixels
// 0x00BBGGRR, row by row, top first. JPEG, PNG, GIF and TIFF go through
// their libraries, BMP through bmp_read, PCX, TGA and ICO through our own
// readers. Every reader takes only the bytes given; a file that points
// outside itself, or a picture above BMP_MAX_PIXELS, is refused (false and
// out emptied); nothing is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/bmp_read.h"

namespace plat {

// Image types, as the file kinds of pictures give them.
enum : int {
  IMAGE_BMP = 0,
  IMAGE_GIF = 1,
  IMAGE_JPEG = 2,
  IMAGE_ICO = 3,
  IMAGE_TGA = 4,
  IMAGE_PCX = 5,
  IMAGE_PNG = 6,
  IMAGE_TIFF = 7
};

// A decoded picture: width, height and pixels (bits the file's depth).
using DecodedImage = BmpPicture;

bool image_decode(int type, const void* data, std::size_t size, DecodedImage& out);

// The picture stored in `length` bytes at `offset` of a file (a picture kept
// inside a larger file). False, out emptied, when the range is not wholly in
// the file or its bytes do not decode.
bool image_decode_file(int type, const std::string& path, std::uint64_t offset, std::uint64_t length,
                       DecodedImage& out);

}  // namespace plat
