// The image kit's readers: a picture file's bytes decoded into pixels
// 0x00BBGGRR, row by row, top first. JPEG, PNG, GIF and TIFF go through
// their libraries, BMP through bmp_read, PCX, TGA and ICO through our own
// readers. Every reader takes only the bytes given; a file that points
// outside itself, or a picture above BMP_MAX_PIXELS, is refused (false and
// out emptied); nothing is reported.
#pragma once

#include <cstddef>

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

}  // namespace plat
