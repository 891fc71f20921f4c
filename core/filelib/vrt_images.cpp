/*
 * Cuts strips of pixels into pictures of one size and stores them back to back in one vector, so
 * that an index alone gives a picture's place.
 */
#include "core/filelib/vrt_images.h"

#include <algorithm>

// A growth step of at least 1 lets the loop that raises the capacity in Add come to an end.
VrtImageList::VrtImageList(int width, int height, unsigned flags, int initial, int grow)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      flags_(flags),
      grow_(std::max(1, grow)),
      capacity_(std::max(0, initial)) {}

int VrtImageList::Add(const std::uint32_t* pixels, int bitmap_width, int bitmap_height) {
  if (!pixels || width_ <= 0 || height_ <= 0 || bitmap_width < width_ || bitmap_height <= 0) return -1;
  // A strip 50 wide with pictures 16 wide gives 3; the last 2 columns are dropped.
  const int added = bitmap_width / width_;
  const int first = count_;
  while (capacity_ < count_ + added) capacity_ += grow_;
  const std::size_t image = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  // Growing the vector may move it, so pointers obtained earlier from Pixels must not be kept
  // across an Add.
  pixels_.resize(static_cast<std::size_t>(count_ + added) * image, 0);
  const int rows = std::min(height_, bitmap_height);
  for (int i = 0; i < added; ++i) {
    std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(count_ + i) * image;
    for (int y = 0; y < rows; ++y) {
      const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap_width) +
                                 static_cast<std::size_t>(i) * static_cast<std::size_t>(width_);
      std::copy(row, row + width_, out + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_));
    }
  }
  count_ += added;
  return first;
}

const std::uint32_t* VrtImageList::Pixels(int index) {
  if (index < 0 || index >= count_) return nullptr;
  return pixels_.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
}
