/*
 * Builds small bitmap files byte by byte, reads them back as in-memory DIB blocks and checks
 * header fields, raw bytes and drawn pixels. The helpers put and bitmap8 make the input, write
 * stores it in the fixture's temporary folder, and read_both sends it through the handle reader
 * and the stream reader so that the two results can be compared. A block is one run of memory
 * holding header, colour table and bits, and block copies it out for comparison. The tests release
 * the blocks they receive with VFree. The last test hands a written file to Pillow as an
 * independent reader.
 */
#include "render/pictures/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "core/text/helpers.h"
#include "platform/ui/raster.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace dib_cases {

using Bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, lowest first, so 0x4D42 with n = 2 gives 42 4D, the letters BM
// that open a bitmap file.
void put(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Reverses put by starting at the highest byte and shifting it up; the n bytes from at must lie
// inside b.
std::uint32_t get(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n; i-- > 0;) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

// An 8-bit bitmap of 3 x 2 pixels (rows of 4 bytes, bottom row first) with a
// colour table of `colours` entries (biClrUsed written as used).
Bytes bitmap8(bool file_header, std::uint32_t used, int colours, std::uint32_t offset_shift = 0) {
  Bytes b;
  // With 16 colours the bits start at 14 + 40 + 64 = 118, and the file size written below is 126.
  const std::uint32_t offset = 14 + 40 + 4u * static_cast<std::uint32_t>(colours) + offset_shift;
  if (file_header) {
    put(b, 0x4D42, 2);
    put(b, offset + 8, 4);
    put(b, 0, 4);
    put(b, offset, 4);
  }
  put(b, 40, 4), put(b, 3, 4), put(b, 2, 4), put(b, 1, 2), put(b, 8, 2);
  // The second zero is the image size, left for the reader to work out as two rows of 4 bytes.
  put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, used, 4), put(b, 0, 4);
  for (int i = 0; i < colours; ++i) put(b, 0x000010u * static_cast<std::uint32_t>(i) + 0x0F0000, 4);
  for (std::uint32_t i = 0; i < offset_shift; ++i) b.push_back(0xEE);
  // A row is three pixels and a padding byte: the bottom row is 0 1 2, the top row 3 2 1.
  const std::uint8_t rows[8] = {0, 1, 2, 0, 3, 2, 1, 0};
  b.insert(b.end(), rows, rows + 8);
  return b;
}

class Dib : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return dir_.str() + name; }
  void write(const char* name, const Bytes& b) {
    // A failed ASSERT returns from write alone; the calling test carries on.
    ASSERT_EQ(file_write_whole(path(name).c_str(), b.data(), static_cast<std::int32_t>(b.size())),
              static_cast<std::int32_t>(b.size()));
  }
  // Reads by the handle and by the stream; both must agree.
  DIB* read_both(const char* name, DIB** by_stream) {
    const int fd = file_open_raw(path(name).c_str(), 0, 0, FILE_SHARE_READ);
    DIB* dib = dib_read_handle(fd);
    file_close_raw(fd);
    BFS s{};
    // The caller's pointer is set only when the open succeeds, so callers start it at nullptr.
    if (bfs_open(&s, path(name).c_str(), 1)) {
      *by_stream = dib_read_file(&s);
      bfs_close(&s);
    }
    return dib;
  }
  static Bytes block(const DIB* dib) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(dib);
    // Relies on header, table and bits lying end to end: 40 + 64 + 8 = 112 bytes for a 3 x 2
    // bitmap of 16 colours.
    return Bytes(p, p + 40 + dib_colour_table_size(dib) + dib->biSizeImage);
  }
  ordel_test::TempFolder dir_{"dib"};
};

TEST_F(Dib, AFileHeaderIsOptionalAndTheBitsFollowTheColoursUsed) {
  write("with.bmp", bitmap8(true, 16, 16));
  write("packed.bmp", bitmap8(false, 16, 16));
  DIB *a_stream = nullptr, *b_stream = nullptr;
  DIB* a = read_both("with.bmp", &a_stream);
  DIB* b = read_both("packed.bmp", &b_stream);
  ASSERT_TRUE(a && b && a_stream && b_stream);
  EXPECT_EQ(block(a), block(b));
  EXPECT_EQ(block(a), block(a_stream));
  EXPECT_EQ(block(b), block(b_stream));
  EXPECT_EQ(dib_colour_count(a), 16);
  EXPECT_EQ(a->biSizeImage, 8u);  // filled in from the size
  EXPECT_EQ(dib_bits(a) - reinterpret_cast<std::uint8_t*>(a), 40 + 64);
  // Rows are four bytes apart, so byte 4 is the first pixel of the top row.
  EXPECT_EQ(dib_bits(a)[4], 3);
  ASSERT_EQ(dib_write_file(a, path("out.bmp").c_str()), 1);
  const Bytes out = [&] {
    void* data = nullptr;
    std::int32_t size = 0;
    file_read_whole(path("out.bmp").c_str(), &data, &size);
    Bytes r(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    VFree(data);
    return r;
  }();
  EXPECT_EQ(get(out, 10, 4), 14u + 40 + 64);
  EXPECT_EQ(get(out, 2, 4), out.size());
  // Past its 14-byte file header the file is the memory block, byte for byte.
  EXPECT_EQ(Bytes(out.begin() + 14, out.end()), block(a));
  for (DIB* d : {a, b, a_stream, b_stream}) VFree(d);
}

TEST_F(Dib, ACoreHeaderBecomesAFullOne) {
  Bytes b;
  // A core header takes 12 bytes with 16-bit sizes, and its table entries take three bytes, so the
  // bits start at 14 + 12 + 256 x 3 = 794.
  put(b, 0x4D42, 2), put(b, 14 + 12 + 768 + 8, 4), put(b, 0, 4), put(b, 14 + 12 + 768, 4);
  put(b, 12, 4), put(b, 3, 2), put(b, 2, 2), put(b, 1, 2), put(b, 8, 2);
  for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i)), b.push_back(7), b.push_back(9);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(i));
  write("core.bmp", b);
  DIB* by_stream = nullptr;
  DIB* dib = read_both("core.bmp", &by_stream);
  ASSERT_TRUE(dib && by_stream);
  EXPECT_EQ(block(dib), block(by_stream));
  EXPECT_EQ(dib->biSize, 40u);
  EXPECT_EQ(dib->biWidth, 3);
  EXPECT_EQ(dib->biHeight, 2);
  EXPECT_EQ(dib->biBitCount, 8);
  EXPECT_EQ(dib->biClrUsed, 256u);
  const std::uint8_t* table = dib_colour_table(dib);
  // Entries must grow from three bytes to four with a zero at the end; checking index 255 too
  // shows that no step of the widening drifts.
  for (int i : {0, 1, 200, 255}) {
    EXPECT_EQ(table[4 * i], i);
    EXPECT_EQ(table[4 * i + 1], 7);
    EXPECT_EQ(table[4 * i + 3], 0);
  }
  // The bits were written as 0 to 7, so a 5 here means the wider table neither shifted nor
  // overwrote them.
  EXPECT_EQ(dib_bits(dib)[5], 5);
  VFree(dib);
  VFree(by_stream);
}

TEST_F(Dib, FilesThatPointOutsideThemselvesAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool handle_takes;  // the handle form keeps a short image
  };
  Bytes header_20 = bitmap8(true, 0, 256);
  // Byte 14 is the low byte of the header size, the first field after the file header.
  header_20[14] = 20;
  // 2^30 entries of 4 bytes make 2^32, which is 0 in 32 bits, so a wrapped table size would look
  // harmless.
  Bytes huge_table = bitmap8(true, 0x40000000, 4);
  Bytes past_end = bitmap8(true, 4, 4);
  // The offset goes from 70 to 0x7FF0 = 32752 in a file of 78 bytes.
  past_end[10] = 0xF0, past_end[11] = 0x7F;  // bits offset far beyond the file
  Bytes short_image = bitmap8(true, 4, 4);
  // Five of the eight image bytes remain, so bytes 5 to 7 are the missing tail.
  short_image.resize(short_image.size() - 3);
  Bytes huge_image = bitmap8(false, 4, 4);
  // Without a file header the width is at byte 4 and the height at byte 8.
  huge_image[4] = 0xFF, huge_image[5] = 0x7F;  // 32767 x 32767 pixels from a few bytes
  huge_image[8] = 0xFF, huge_image[9] = 0x7F;
  const Case cases[] = {{"header size 20", header_20, false},    {"2^30 colours", huge_table, false},
                        {"bits offset past the end", past_end, false}, {"short image", short_image, true},
                        {"image of 1 GiB", huge_image, false},        {"nine bytes", Bytes(9, 'B'), false}};
  for (const Case& c : cases) {
    write("bad.bmp", c.bytes);
    DIB* by_stream = nullptr;
    DIB* dib = read_both("bad.bmp", &by_stream);
    EXPECT_EQ(by_stream, nullptr) << c.what;
    EXPECT_EQ(dib != nullptr, c.handle_takes) << c.what;
    if (dib) {
      // Byte 5 was 2 in the full image, so a 0 can't have come from the file.
      EXPECT_EQ(dib_bits(dib)[5], 0) << c.what;  // the missing tail is zero
    }
    VFree(dib);
    VFree(by_stream);
  }
}

TEST_F(Dib, CreatedBitmapsHoldTheStandardColoursRepeated) {
  DIB* dib = dib_create(8, 3, 2);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->biSizeImage, 8u);
  EXPECT_EQ(dib_colour_count(dib), 256);
  const std::uint8_t* table = dib_colour_table(dib);
  // Sixteen entries take 64 bytes; comparing 960 bytes with those 64 further on makes each group
  // equal the next, through all 1024.
  EXPECT_EQ(std::memcmp(table, table + 64, 64 * 15), 0);
  EXPECT_EQ(table[4 * 9 + 2], 0xFF);  // red in the third byte
  EXPECT_EQ(table[4 * 12 + 0], 0xFF);  // blue in the first
  EXPECT_EQ(dib_bits(dib) - reinterpret_cast<std::uint8_t*>(dib), 40 + 1024);
  VFree(dib);
  DIB* four = dib_create(4, 5, 1);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->biClrUsed, 16u);
  // Five pixels of 4 bits need 3 bytes, padded to 4.
  EXPECT_EQ(four->biSizeImage, 4u);
  VFree(four);
  for (auto [bits, w, h] : {std::tuple{7, 3, 2}, std::tuple{8, 0, 2}, std::tuple{8, 3, 40000}})
    EXPECT_EQ(dib_create(bits, w, h), nullptr) << bits << " " << w << " " << h;
}

TEST_F(Dib, PalettesAndIndexedColourTables) {
  DIB* dib = dib_create(8, 2, 1);
  DIB_PALETTE pal;
  dib_make_palette(dib, &pal);
  EXPECT_EQ(pal.count, 256);
  EXPECT_EQ(pal.colours[9], 0x0000FFu);  // red as 0x00BBGGRR
  // Blue is the high byte here but the first byte in the table, hence the 0x12 below.
  pal.colours[3] = 0x123456;
  ASSERT_EQ(dib_fill_colour_table(dib, &pal, 0), 1);
  EXPECT_EQ(dib_colour_table(dib)[3 * 4 + 0], 0x12);
  dib_bits(dib)[0] = 3;
  dib_bits(dib)[1] = 9;
  // For DIB_PAL_COLORS the table holds palette indices in place of colours, so pixels 3 and 9 take
  // their colours from pal.
  ASSERT_EQ(dib_fill_colour_table(dib, nullptr, 1), 1);
  PICTURE picture;
  ASSERT_TRUE(dib_create_bitmap(dib, &pal, DIB_PAL_COLORS, &picture));
  EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0x123456, 0x0000FF}));
  VFree(dib);
  DIB* rgb = dib_create(24, 1, 1);
  dib_make_palette(rgb, &pal);
  EXPECT_EQ(pal.count, 16 + 216);  // halftone
  EXPECT_EQ(dib_fill_colour_table(rgb, &pal, 0), 1);
  VFree(rgb);
}

TEST_F(Dib, DrawnBottomUpWithItsSourceCountedFromBelow) {
  DIB* dib = dib_create(8, 2, 2);
  std::uint8_t* bits = dib_bits(dib);
  bits[0] = 9, bits[1] = 10;  // bottom row: red, green
  bits[4] = 12, bits[5] = 15;  // top row: blue, white
  plat::RasterSurface surface(4, 4, 0x000000);
  // The -1 sizes stand for the whole picture, which covers 2 x 2 pixels of the surface.
  ASSERT_EQ(dib_draw(&surface, 0, 0, -1, -1, dib, 0, 0, -1, -1, DIB_SRCCOPY, DIB_RGB_COLORS), 1);
  std::vector<std::uint32_t> px;
  ASSERT_TRUE(surface.read_pixels(px));
  EXPECT_EQ(px[0], 0xFF0000u);
  EXPECT_EQ(px[1], 0xFFFFFFu);
  EXPECT_EQ(px[4], 0x0000FFu);
  EXPECT_EQ(px[5], 0x00FF00u);
  // the bottom row's right pixel alone, stretched to 2 x 2 at (2, 2)
  ASSERT_EQ(dib_draw(&surface, 2, 2, 2, 2, dib, 1, 0, 1, 1, DIB_SRCCOPY, DIB_RGB_COLORS), 1);
  ASSERT_TRUE(surface.read_pixels(px));
  EXPECT_EQ(px[2 * 4 + 2], 0x00FF00u);
  EXPECT_EQ(px[3 * 4 + 3], 0x00FF00u);
  // AND with what is shown: white keeps, red over green gives black
  ASSERT_EQ(dib_draw(&surface, 0, 0, 2, 1, dib, 0, 0, 2, 1, DIB_SRCAND, DIB_RGB_COLORS), 1);
  ASSERT_TRUE(surface.read_pixels(px));
  // The source's bottom row, red and green, lands on the blue and white drawn first: red AND blue
  // is 0, green AND white stays green.
  EXPECT_EQ(px[0], 0x0000FFu & 0xFF0000u);
  EXPECT_EQ(px[1], 0x00FF00u & 0xFFFFFFu);
  // Two pixels from column 1 would reach column 3 of a picture two wide.
  EXPECT_EQ(dib_draw(&surface, 0, 0, 1, 1, dib, 1, 1, 2, 2, DIB_SRCCOPY, DIB_RGB_COLORS), 0);  // outside
  VFree(dib);
}

TEST_F(Dib, LoadedFromTheFileElseNothing) {
  write("a.bmp", bitmap8(true, 4, 4));
  DIB* dib = dib_load(path("a.bmp").c_str());
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->biWidth, 3);
  VFree(dib);
  EXPECT_EQ(dib_load(path("missing.bmp").c_str()), nullptr);
}

TEST_F(Dib, PillowReadsWhatIsWrittenWithTheSamePixels) {
  const auto probe = ordel_test::run_program("/usr/bin/python3", {"-c", "import PIL"}, {});
  ORDEL_REQUIRE_ORACLE(probe.status == 0) << "no Pillow";
  DIB* dib = dib_create(8, 3, 2);
  std::uint8_t* bits = dib_bits(dib);
  // Stored bottom row first, while Pillow counts from the top, so 15 0 13 leads the expected
  // output and 9 10 12 follows.
  const std::uint8_t rows[8] = {9, 10, 12, 0, 15, 0, 13, 0};
  std::memcpy(bits, rows, 8);
  ASSERT_EQ(dib_write_file(dib, path("p.bmp").c_str()), 1);
  VFree(dib);
  const char* script =
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
      "print(im.size, [im.getpixel((x, y)) for y in range(2) for x in range(3)])\n";
  const auto run = ordel_test::run_program("/usr/bin/python3", {"-c", script, path("p.bmp")}, {});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "(3, 2) [(255, 255, 255), (0, 0, 0), (255, 0, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255)]\n");
}

}  // namespace dib_cases
