// The image kit: pictures of 8 bits (with a palette) or 24 bits a pixel,
// their depth changes, and savers for BMP, TGA, JPEG (24 bits, the
// quality 0..100) and GIF (8 bits). Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class PictureFormat { Bmp, Tga, Jpeg, Gif };

class Picture {
 public:
  // 8 or 24 bits; false (and an empty picture) for anything else or a side
  // that is not positive or above 32767.
  bool create(int width, int height, int bits);
  bool empty() const { return width_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  int bits() const { return bits_; }

  // 8 bits: at most 256 entries; the rest black.
  void set_palette(const std::uint32_t* colours, int count);
  std::uint32_t palette_entry(int index) const;

  // 8 bits: the index; 24 bits: the colour. Outside the picture: nothing, 0.
  void set_pixel(int x, int y, std::uint32_t value);
  std::uint32_t pixel(int x, int y) const;
  // The pixel's colour at any depth; set_colour writes the nearest palette
  // entry into an 8-bit picture.
  std::uint32_t colour(int x, int y) const;
  void set_colour(int x, int y, std::uint32_t colour);
  void clear(std::uint32_t value);

  // 8 -> 24 keeps every colour; 24 -> 8 takes the palette given and writes
  // each pixel's nearest entry. False when the depth is not the other one.
  bool increase_to_24();
  bool decrease_to_8(const std::uint32_t* palette, int count);
  int nearest_index(std::uint32_t colour) const;

  void set_quality(int quality) { quality_ = quality; }
  int quality() const { return quality_; }

  // Written whole to a file beside the target and renamed over it, so a
  // failed save leaves the old file as it was. 0 done, else the errno.
  int save(const std::string& path, PictureFormat format) const;
  // The file's bytes; empty when they cannot be made (a JPEG of 8 bits, a GIF of 24).
  std::vector<std::uint8_t> encode(PictureFormat format) const;

 private:
  int width_ = 0, height_ = 0, bits_ = 0, quality_ = 75;
  std::vector<std::uint8_t> pixels_;  // rows from the top; 3 bytes (B, G, R) or 1 a pixel
  std::uint32_t palette_[256] = {};
};

}  // namespace plat
