// Materials and pictures written into a stream and read back as a scene's
// looks table holds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "materials/manager/items.h"
#include "platform/image/picture.h"

namespace {

class ItemStreamTest : public ::testing::Test {
 protected:
  void TearDown() override { matlib_looks_reset(); }
  // What a writer puts into a memory stream.
  template <typename Item>
  static std::string written(Item& item) {
    BFS s{};
    EXPECT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
    EXPECT_EQ(item.WriteStream(&s), 1);
    void* block = nullptr;
    std::int32_t length = 0;
    bfs_close_mem(&s, &block, &length);
    std::string bytes(static_cast<const char*>(block), static_cast<std::size_t>(length));
    VFree(block);
    return bytes;
  }
  template <typename Item>
  static int read_back(Item& item, const std::string& bytes) {
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size()) + 1);
    std::memcpy(block, bytes.data(), bytes.size());
    BFS s{};
    EXPECT_EQ(bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size())), 1);
    const int ok = item.ReadStream(&s);
    read_at_ = bfs_tell(&s);
    bfs_close_mem(&s, nullptr, nullptr);
    return ok;
  }
  static inline std::uint32_t read_at_ = 0;
};

TEST_F(ItemStreamTest, AMaterialComesBackWithItsTextureThroughTheMap) {
  bool duplicate = false;
  const std::int32_t picture = MatLibRegisterLook("Rt.Tx.a", nullptr, nullptr, &duplicate);
  MatLibValidEntry(picture)->save_number = 3;
  MT_MAT m;
  m.colours.diffuse[0] = 0.25f;
  m.colours.shininess = 77;
  m.extras[10] = 0xABCD;
  m.texture_width = 600;
  m.texture_height = 300;
  m.shift_h = 5;
  m.texture_look = picture;
  const std::string bytes = written(m);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 18);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 68);
  EXPECT_EQ(bytes.back(), '\0');

  // The scene being read numbers its looks anew: stored 3 is now look 9.
  matlib_map_set(3, 9);
  MT_MAT back;
  ASSERT_EQ(read_back(back, bytes), 1);
  EXPECT_EQ(read_at_, bytes.size());
  EXPECT_FLOAT_EQ(back.colours.diffuse[0], 0.25f);
  EXPECT_FLOAT_EQ(back.colours.shininess, 77);
  EXPECT_EQ(back.extras[10], 0xABCDu);
  EXPECT_FLOAT_EQ(back.texture_width, 600);
  EXPECT_FLOAT_EQ(back.shift_h, 5);
  EXPECT_EQ(back.texture_look, 9);

  // A texture not written (save number 0) gives none; a field of another
  // size and an unknown tag are passed over.
  MatLibValidEntry(picture)->save_number = 0;
  std::string other = written(m);
  other.pop_back();
  other += std::string("\x02\x02\x01\x01\x63\x01\x07", 7) + '\0';
  MT_MAT plain;
  ASSERT_EQ(read_back(plain, other), 1);
  EXPECT_EQ(plain.texture_look, 0);
  EXPECT_FLOAT_EQ(plain.texture_width, 600);
  EXPECT_EQ(read_back(plain, other.substr(0, 10)), 0);  // cut short
}

TEST_F(ItemStreamTest, APictureTravelsAsJpegWithItsLengthInFront) {
  plat::Picture p;
  ASSERT_TRUE(p.create(20, 10, 24));
  p.clear(0x3060C0);
  const std::vector<std::uint8_t> bmp_bytes = p.encode(plat::PictureFormat::Bmp);
  const std::string dib(bmp_bytes.begin() + 14, bmp_bytes.end());
  MT_PIC pic;
  ASSERT_EQ(pic.FromDib(dib.data(), dib.size(), nullptr, nullptr), 1);
  const std::string bytes = written(pic);
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data(), 4);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[4]), 0xFF);  // the JPEG starts right after
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[4 + length]), 21);  // then the source size
  MT_PIC back;
  ASSERT_EQ(read_back(back, bytes), 1);
  EXPECT_EQ(back.width, 16);
  EXPECT_EQ(back.height, 8);
  EXPECT_EQ(back.source_width, 20);
  EXPECT_EQ(back.source_height, 10);
  ASSERT_NE(back.pixels, nullptr);
  EXPECT_NEAR(back.pixels[0], 0x30, 6);  // blue of 0x00BBGGRR 0x3060C0
  EXPECT_NEAR(back.pixels[2], 0xC0, 6);  // red

  // JPEG data shorter than the stored length: reading goes on after the length.
  std::string padded = bytes;
  const std::uint32_t longer = length + 7;
  std::memcpy(padded.data(), &longer, 4);
  padded.insert(4 + length, std::string(7, '\x55'));
  MT_PIC again;
  ASSERT_EQ(read_back(again, padded), 1);
  EXPECT_EQ(again.source_width, 20);
  EXPECT_EQ(read_at_, padded.size());
  back.Release();
  again.Release();
  pic.Release();

  // Without pixels: length 0 and no data.
  MT_PIC empty;
  const std::string none = written(empty);
  EXPECT_EQ(none.substr(0, 4), std::string(4, '\0'));
  MT_PIC read_none;
  ASSERT_EQ(read_back(read_none, none), 1);
  EXPECT_EQ(read_none.pixels, nullptr);
  // A length past the stream's end is refused.
  std::string lying = none;
  lying[1] = 0x10;
  EXPECT_EQ(read_back(read_none, lying), 0);
}

}  // namespace
