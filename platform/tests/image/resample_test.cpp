// Resampling a decoded picture: sizes, colours kept, a ramp blended, and the
// pictures it refuses.
#include "platform/image/resample.h"

#include <gtest/gtest.h>

namespace {

// The pixel count is width * height, which image_resample demands. The depth is 8, so the 24
// expected of a result cannot simply be copied from the source.
plat::DecodedImage image_of(int width, int height, std::uint32_t colour) {
  plat::DecodedImage d;
  d.width = width;
  d.height = height;
  d.bits = 8;
  d.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
  return d;
}

// Blending equal pixels must not drift by rounding, so each pixel is compared exactly. The sizes
// enlarge, shrink, stretch one side only and go down to a single pixel.
TEST(ImageResample, KeepsAPlainColourAtAnySize) {
  for (const auto& [w, h] : {std::pair{256, 256}, {512, 64}, {1, 1}, {7, 300}}) {
    plat::DecodedImage out;
    ASSERT_TRUE(plat::image_resample(image_of(300, 200, 0x123456), w, h, out)) << w << "x" << h;
    EXPECT_EQ(out.width, w);
    EXPECT_EQ(out.height, h);
    EXPECT_EQ(out.bits, 24);
    ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::uint32_t p : out.pixels) ASSERT_EQ(p, 0x123456u) << w << "x" << h;
  }
}

TEST(ImageResample, BlendsNeighboursAndKeepsTheEnds) {
  // Black and white halves made four wide: the ends stay, the middle blends.
  plat::DecodedImage in = image_of(2, 1, 0);
  in.pixels[1] = 0xFFFFFF;
  plat::DecodedImage out;
  ASSERT_TRUE(plat::image_resample(in, 4, 1, out));
  EXPECT_EQ(out.pixels[0], 0u);
  EXPECT_EQ(out.pixels[3], 0xFFFFFFu);
  // Matching pixel centres puts output 1 at source position 0.25 and output 2 at 0.75: 63.75
  // rounds to 0x40 and 191.25 to 0xBF. The outer two fall beyond the source centres and keep the
  // end colours.
  EXPECT_EQ(out.pixels[1] & 0xFF, 0x40u);
  EXPECT_EQ(out.pixels[2] & 0xFF, 0xBFu);
}

TEST(ImageResample, RefusesEmptySizesAndPixelsThatDoNotMatch) {
  // The output starts with a pixel in it, so the check below shows that a refusal empties it.
  plat::DecodedImage out = image_of(1, 1, 5);
  EXPECT_FALSE(plat::image_resample(image_of(4, 4, 0), 0, 4, out));
  EXPECT_TRUE(out.pixels.empty());
  EXPECT_FALSE(plat::image_resample(image_of(4, 4, 0), 4, -1, out));
  plat::DecodedImage broken = image_of(4, 4, 0);
  // 15 pixels are left for a 4 by 4 picture.
  broken.pixels.pop_back();
  EXPECT_FALSE(plat::image_resample(broken, 2, 2, out));
  EXPECT_FALSE(plat::image_resample(plat::DecodedImage{}, 2, 2, out));
}

}  // namespace
