// A picture kept inside a larger file, decoded from its range of bytes.
#include "platform/image/image_read.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/image/picture.h"
#include "testing/temp_folder.h"

namespace {

TEST(ImageDecodeFile, DecodesTheRangeAndRefusesOneOutsideTheFile) {
  ordel_test::TempFolder dir("image_range");
  plat::Picture p;
  ASSERT_TRUE(p.create(24, 16, 24));
  p.clear(0x00FF00);
  const std::vector<std::uint8_t> jpeg = p.encode(plat::PictureFormat::Jpeg);
  ASSERT_FALSE(jpeg.empty());
  const std::string path = dir.str() + "pack.bin";
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the decoder opens it. The JPEG starts at offset 4, after "head".
  std::ofstream(path, std::ios::binary) << "head" << std::string(jpeg.begin(), jpeg.end()) << "tail";

  plat::DecodedImage out;
  ASSERT_TRUE(plat::image_decode_file(plat::IMAGE_JPEG, path, 4, jpeg.size(), out));
  EXPECT_EQ(out.width, 24);
  EXPECT_EQ(out.height, 16);
  struct Range {
    std::uint64_t offset, length;
  };
  // The first range fits the file but starts at "head", which is no JPEG. The second ends one byte
  // past "tail". In the last two offset + length wraps around, to 1 and to 4, so a bare check of
  // the sum would accept them.
  for (const Range r : {Range{0, jpeg.size()}, Range{4, jpeg.size() + 5}, Range{UINT64_MAX, 2}, Range{5, UINT64_MAX}}) {
    EXPECT_FALSE(plat::image_decode_file(plat::IMAGE_JPEG, path, r.offset, r.length, out)) << r.offset << " " << r.length;
    // A refusal also clears the 24 left by the earlier decode.
    EXPECT_EQ(out.width, 0);
  }
  EXPECT_FALSE(plat::image_decode_file(plat::IMAGE_JPEG, dir.str() + "none", 0, 1, out));
}

}  // namespace
