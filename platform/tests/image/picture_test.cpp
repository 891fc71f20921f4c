/*
 * Encodes a 3 by 2 picture as BMP, TGA, JPEG and GIF and checks sizes and single bytes at the
 * offsets the formats fix. The tests start from the same 8-bit picture or a blank one and change
 * its depth on the way, since JPEG wants 24 bits and GIF wants 8. Saving is checked against
 * encode, which must give the same bytes as the file.
 */
#include "platform/image/picture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Reads a little-endian number by starting at its highest byte: the bytes 03 00 at the offset give
// 3.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Colours hold red in the low byte, so entry 1, 0x0000FF, is red. One red corner on white shows in
// the encoded bytes which row came first and in which order the channels lie.
plat::Picture two_colours() {
  plat::Picture p;
  EXPECT_TRUE(p.create(3, 2, 8));
  const std::uint32_t palette[2] = {0xFFFFFF, 0x0000FF};
  p.set_palette(palette, 2);
  p.set_pixel(0, 0, 1);  // top left red
  return p;
}

TEST(Picture, BmpRowsFromTheBottomPaddedWithItsPalette) {
  const plat::Picture p = two_colours();
  const std::vector<std::uint8_t> b = p.encode(plat::PictureFormat::Bmp);
  // File header, info header, 256 palette entries of 4 bytes, then two rows of 3 pixels, each
  // padded to 4 bytes.
  ASSERT_EQ(b.size(), 14u + 40 + 1024 + 2 * 4);
  EXPECT_EQ(le(b, 10, 4), 14u + 40 + 1024);
  EXPECT_EQ(le(b, 18, 4), 3u);
  EXPECT_EQ(le(b, 22, 4), 2u);
  EXPECT_EQ(le(b, 28, 2), 8u);
  // The palette starts at 54 and entry 1 at 58. Its bytes run blue, green, red, so the red is at
  // 60.
  EXPECT_EQ(b[58], 0x00);
  EXPECT_EQ(b[60], 0xFF);
  EXPECT_EQ(b[1078 + 4], 1);  // the second row written is the top one
  EXPECT_EQ(b[1078], 0);

  plat::Picture deep = p;
  ASSERT_TRUE(deep.increase_to_24());
  const std::vector<std::uint8_t> d = deep.encode(plat::PictureFormat::Bmp);
  ASSERT_EQ(d.size(), 54u + 2 * 12);  // 9 bytes a row padded to 12
  EXPECT_EQ(le(d, 28, 2), 24u);
  EXPECT_EQ(d[54 + 12 + 2], 0xFF);  // top row, first pixel, red
  EXPECT_EQ(d[54 + 12 + 0], 0x00);
}

TEST(Picture, TgaMappedAndTrueColourFromTheTop) {
  plat::Picture p = two_colours();
  const std::vector<std::uint8_t> b = p.encode(plat::PictureFormat::Tga);
  // The palette takes 3 bytes an entry here, and the rows of 3 pixels are not padded.
  ASSERT_EQ(b.size(), 18u + 768 + 6);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(le(b, 5, 2), 256u);
  EXPECT_EQ(b[7], 24);
  EXPECT_EQ(le(b, 12, 2), 3u);
  // Bit 0x20 of the descriptor says that the rows start at the top, so the red corner is the first
  // pixel after the palette.
  EXPECT_EQ(b[17], 0x20);
  EXPECT_EQ(b[18 + 768], 1);
  ASSERT_TRUE(p.increase_to_24());
  const std::vector<std::uint8_t> t = p.encode(plat::PictureFormat::Tga);
  ASSERT_EQ(t.size(), 18u + 18);
  EXPECT_EQ(t[2], 2);
  EXPECT_EQ(t[16], 24);
  // Pixels are stored blue, green, red, so the third byte is the red.
  EXPECT_EQ(t[18 + 2], 0xFF);
}

TEST(Picture, JpegQualityIsCutTo100AndWantsTwentyFourBits) {
  plat::Picture p = two_colours();
  EXPECT_TRUE(p.encode(plat::PictureFormat::Jpeg).empty());
  ASSERT_TRUE(p.increase_to_24());
  p.set_quality(100);
  const std::vector<std::uint8_t> best = p.encode(plat::PictureFormat::Jpeg);
  p.set_quality(150);
  EXPECT_EQ(p.encode(plat::PictureFormat::Jpeg), best);
  p.set_quality(0);
  EXPECT_NE(p.encode(plat::PictureFormat::Jpeg), best);
  ASSERT_GT(best.size(), 2u);
  // FF D8 is the marker that opens a JPEG stream.
  EXPECT_EQ(best[0], 0xFF);
  EXPECT_EQ(best[1], 0xD8);
}

TEST(Picture, GifWantsEightBits) {
  plat::Picture p = two_colours();
  const std::vector<std::uint8_t> b = p.encode(plat::PictureFormat::Gif);
  // 13 bytes of signature and screen descriptor come before the 768 bytes of palette, which is in
  // red, green, blue order.
  ASSERT_GT(b.size(), 13u + 768);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "GIF");
  EXPECT_EQ(le(b, 6, 2), 3u);
  EXPECT_EQ(b[13 + 3], 0xFF);  // entry 1 red
  EXPECT_EQ(b.back(), 0x3B);
  ASSERT_TRUE(p.increase_to_24());
  EXPECT_TRUE(p.encode(plat::PictureFormat::Gif).empty());
}

TEST(Picture, DecreaseTakesTheNearestEntry) {
  plat::Picture p;
  ASSERT_TRUE(p.create(2, 1, 24));
  p.set_pixel(0, 0, 0x0000F0);
  p.set_pixel(1, 0, 0x101010);
  const std::uint32_t palette[3] = {0x000000, 0xFFFFFF, 0x0000FF};
  ASSERT_TRUE(p.decrease_to_8(palette, 3));
  EXPECT_EQ(p.bits(), 8);
  // Red 240 lies 15 from entry 2 and 240 from black; the dark grey in the next check is nearest to
  // black.
  EXPECT_EQ(p.pixel(0, 0), 2u);
  EXPECT_EQ(p.pixel(1, 0), 0u);
  // The picture has 8 bits by now, so a second decrease is refused.
  EXPECT_FALSE(p.decrease_to_8(palette, 3));
  EXPECT_FALSE(plat::Picture{}.create(0, 5, 8));
  EXPECT_FALSE(plat::Picture{}.create(5, 5, 16));
}

TEST(Picture, SaveReplacesTheFileWholeOrLeavesItAndSaysWhy) {
  const plat::Picture p = two_colours();
  const std::string path = ::testing::TempDir() + "picture_save.bmp";
  { std::ofstream(path) << "old"; }
  ASSERT_EQ(p.save(path, plat::PictureFormat::Bmp), 0);
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(bytes, p.encode(plat::PictureFormat::Bmp));
  // No ".part" file may stay beside the saved one.
  EXPECT_EQ(std::fopen((path + ".part").c_str(), "rb"), nullptr);
  std::remove(path.c_str());
  // A failed save returns the errno value, and 0 stands for success.
  EXPECT_EQ(p.save(::testing::TempDir() + "no_such_folder/x.bmp", plat::PictureFormat::Bmp), ENOENT);
}

}  // namespace
