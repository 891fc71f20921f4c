// The mirrored tile read back pixel by pixel, the texture size limit and the
// name a picture file proposes.
#include "libs/texvault/tiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/image/image_read.h"
#include "platform/image/picture.h"
#include "testing/temp_folder.h"

namespace {

using namespace texvault;

// Compares the low three bytes one channel at a time, since JPEG is lossy and a saved colour does
// not come back exactly. A channel may be off by 12: 0xC0 against 0xB5 differs by 11 and passes.
bool near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 12) return false;
  return true;
}

TEST(MirroredTile, DoublesBothSidesAndMirrorsTheQuarters) {
  ordel_test::TempFolder dir("texvault_tile");
  plat::Picture p;
  ASSERT_TRUE(p.create(256, 128, 24));
  // Four blocks of their own colour, so that each mirror lands somewhere else.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      p.set_colour(x, y, x < 128 ? (y < 64 ? 0x0000C0u : 0x00C000u) : (y < 64 ? 0xC00000u : 0x808080u));
  const std::string source = dir.str() + "blocks.jpg";
  ASSERT_EQ(p.save(source, plat::PictureFormat::Jpeg), 0);

  const auto tile = MakeMirroredTile(source);
  ASSERT_TRUE(tile);
  // The bytes are read before the tile is deleted; removing that temporary file is the caller's
  // job.
  const std::string bytes = ordel_test::file_bytes(*tile);
  std::filesystem::remove(*tile);
  plat::DecodedImage image;
  ASSERT_TRUE(plat::image_decode(plat::IMAGE_JPEG, bytes.data(), bytes.size(), image));
  ASSERT_EQ(image.width, 512);
  ASSERT_EQ(image.height, 256);
  const auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y * 512 + x)]; };
  // Sampling every fifth pixel covers both axes, and each sample is held against its left-right
  // and its top-bottom mirror.
  for (int y = 0; y < 256; y += 5)
    for (int x = 0; x < 256; x += 5) {
      ASSERT_TRUE(near(at(x, y), at(511 - x, y))) << x << "," << y;
      ASSERT_TRUE(near(at(x, y), at(x, 255 - y))) << x << "," << y;
    }
  // Symmetry alone would also hold for a wrongly placed picture, so three points pin the colours:
  // x = 500 mirrors x = 11 in the first block, and x = 300 mirrors x = 211 in the second.
  EXPECT_TRUE(near(at(10, 10), 0x0000C0u));
  EXPECT_TRUE(near(at(500, 10), 0x0000C0u));
  EXPECT_TRUE(near(at(300, 10), 0xC00000u));
}

TEST(MirroredTile, RefusesWhatIsNoJpeg) {
  ordel_test::TempFolder dir("texvault_tile");
  std::ofstream(dir.str() + "x.jpg") << "text";
  EXPECT_FALSE(MakeMirroredTile(dir.str() + "x.jpg"));
  EXPECT_FALSE(MakeMirroredTile(dir.str() + "missing.jpg"));
}

TEST(PictureChoice, SizeLimitAndProposedName) {
  EXPECT_TRUE(texture_size_ok(1024, 1024));
  // One pixel too many on either side is enough to refuse, however small the other side is.
  EXPECT_FALSE(texture_size_ok(1025, 16));
  EXPECT_FALSE(texture_size_ok(16, 1025));
  EXPECT_EQ(picture_name_of("wood.dark.jpg"), "wood");
  EXPECT_EQ(picture_name_of("plain"), "plain");
}

}  // namespace
