// The image list a virtual file library keeps for its tree's icons: pictures
// of one size cut from one strip picture, with room to grow.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/image_list.h"

class VrtImageList final : public plat::UiImageList {
 public:
  // Pictures of width x height; flags, the initial count and the growth step
  // are kept as given (the growth step at least 1).
  VrtImageList(int width, int height, unsigned flags, int initial, int grow);
  // Adds the pictures of a strip (bitmap_width x bitmap_height pixels
  // 0x00BBGGRR, row by row from the top), one for each whole width of it,
  // rows below the picture height left out and missing rows left black. The
  // index of the first one added, or -1 when the strip holds none.
  int Add(const std::uint32_t* pixels, int bitmap_width, int bitmap_height);

  int Count() override { return count_; }
  void ImageSize(int* width, int* height) override {
    *width = width_;
    *height = height_;
  }
  const std::uint32_t* Pixels(int index) override;
  unsigned flags() const { return flags_; }
  int capacity() const { return capacity_; }

 private:
  int width_, height_;
  unsigned flags_;
  int grow_;
  int capacity_;
  int count_ = 0;
  std::vector<std::uint32_t> pixels_;
};
