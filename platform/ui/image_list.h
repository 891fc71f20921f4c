// A list of pictures of one size, read by whoever draws them (the report forms
// library's numbering form draws the program's picture store through it). The
// owner keeps it alive while it is used; the reader never frees it.
#pragma once

#include <cstdint>

namespace plat {

class UiImageList {
 public:
  virtual int Count() = 0;
  virtual void ImageSize(int* width, int* height) = 0;
  // Picture `index`: width x height pixels 0xAARRGGBB, row by row from the
  // top, valid until the list changes; null for an index outside the list.
  virtual const std::uint32_t* Pixels(int index) = 0;

 protected:
  ~UiImageList() = default;
};

}  // namespace plat
