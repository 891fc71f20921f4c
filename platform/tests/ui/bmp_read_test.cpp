/*
 * Builds small bitmap files in memory and checks what bmp_read makes of them. A BmpSpec describes
 * the picture, bmp_file turns it into file bytes, and some cases then damage those bytes before
 * reading. Good files in several depths, headers and row orders are compared with pixel lists
 * written top row first. Run-length files are traced code by code, and broken files must give a
 * particular error and no pixels.
 */
#include "platform/ui/bmp_read.h"

#include <gtest/gtest.h>

#include "testing/bmp_bytes.h"

namespace {

using namespace plat;
using testing_bmp::bmp_file;
using testing_bmp::BmpSpec;

// Colours as the file's palette holds them (0x00RRGGBB) and as the picture does.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
// The picture keeps red in the low byte and blue in the high one, the reverse of the palette: red
// 0xFF0000 is read as 0x0000FF. Green and white look the same either way, so only red and blue
// reveal a missing swap.
constexpr std::uint32_t kRedPx = 0x0000FF, kGreenPx = 0x00FF00, kBluePx = 0xFF0000, kWhitePx = 0xFFFFFF;

// Going through a list of ints keeps zero bytes, which would end a plain C string, and lets values
// above 127 be written without a cast at each use.
std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

// Overwrites the info header's size field, which follows the 14-byte file header, low byte first:
// 20 becomes 14 00 00 00 in hex. Only the field changes, not the header itself, and the file must
// hold at least 18 bytes.
std::string header_size(std::string file, std::uint32_t size) {
  for (int i = 0; i < 4; ++i) file[14 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return file;
}

// The colour count follows the palette given, so a test that wants the two to disagree sets
// colours_used afterwards. The pixel bytes are taken as they are: the caller writes the row
// padding and the row order.
BmpSpec spec(int w, int h, int bits, std::string pixels, std::vector<std::uint32_t> palette = {}) {
  BmpSpec s;
  s.width = w;
  s.height = h;
  s.bits = bits;
  s.pixels = std::move(pixels);
  s.palette = std::move(palette);
  s.colours_used = static_cast<std::uint32_t>(s.palette.size());
  return s;
}

TEST(BmpRead, EveryDepthAndLayoutGivesTheSamePixels) {
  // Each bitmap is 3 x 2: top row red, green, blue; bottom row white, red, green.
  const std::vector<std::uint32_t> want = {kRedPx, kGreenPx, kBluePx, kWhitePx, kRedPx, kGreenPx};
  const std::vector<std::uint32_t> pal = {kRed, kGreen, kBlue, kWhite};
  // Words are stored low byte first: FF 7F is 0x7FFF, white, and 00 7C is 0x7C00, red. Three
  // pixels take 6 bytes, so two zeros pad each row to a multiple of four.
  BmpSpec bits16 = spec(3, 2, 16, bytes({0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0, 0,  // 5-5-5, bottom row
                                         0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}));
  BmpSpec fields565 = spec(3, 2, 16, bytes({0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0, 0,
                                            0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}));
  // Compression 3 means that the masks say where each colour lies; with them 0xF800 is pure red
  // and green has six bits instead of five.
  fields565.compression = 3;
  fields565.masks = {0xF800, 0x07E0, 0x001F};
  // A negative height stores the top row first, so the indices 0, 1, 2 lead here, while the
  // picture must still report a height of 2.
  BmpSpec top_down = spec(3, -2, 8, bytes({0, 1, 2, 0, 3, 0, 1, 0}), pal);
  BmpSpec core = spec(3, 2, 8, bytes({3, 0, 1, 0, 0, 1, 2, 0}), pal);
  core.header = 12;
  core.colours_used = 0;
  core.palette.resize(256);  // the core header's palette is always full
  // Each pixel is blue, green, red and an unused byte; 12 bytes a row need no padding.
  BmpSpec v5 = spec(3, 2, 32, bytes({0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0,
                                     0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}));
  v5.header = 124;
  const struct {
    const char* name;
    BmpSpec spec;
  } cases[] = {
      {"1 bit", spec(3, 2, 1, bytes({0b10000000, 0, 0, 0, 0b01000000, 0, 0, 0}), {kRed, kWhite})},
      {"4 bits", spec(3, 2, 4, bytes({0x30, 0x10, 0, 0, 0x01, 0x20, 0, 0}), pal)},
      {"8 bits", spec(3, 2, 8, bytes({3, 0, 1, 0, 0, 1, 2, 0}), pal)},
      {"16 bits 5-5-5", bits16},
      {"16 bits 5-6-5 fields", fields565},
      {"24 bits", spec(3, 2, 24, bytes({0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0,
                                        0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}))},
      {"32 bits, 124-byte header", v5},
      {"top-down", top_down},
      {"core header", core},
  };
  for (const auto& c : cases) {
    BmpPicture pic;
    BmpError error;
    std::string file = bmp_file(c.spec);
    ASSERT_TRUE(bmp_read(file.data(), file.size(), pic, &error)) << c.name << " " << int(error);
    EXPECT_EQ(pic.width, 3) << c.name;
    EXPECT_EQ(pic.height, 2) << c.name;
    // One bit can choose between two colours only, so this case has its own picture: the top bits
    // 0, 1, 0 give red, white, red and the bottom bits 1, 0, 0 give white, red, red.
    if (c.spec.bits == 1) {
      EXPECT_EQ(pic.pixels, (std::vector<std::uint32_t>{kRedPx, kWhitePx, kRedPx, kWhitePx, kRedPx, kRedPx})) << c.name;
    } else {
      EXPECT_EQ(pic.pixels, want) << c.name;
    }
  }
}

TEST(BmpRead, Rle8RunsLiteralsMovesAndLineEnds) {
  const std::vector<std::uint32_t> pal = {kWhite, kRed, kGreen, kBlue};
  // 4 x 3, bottom row first: a run of one red, a literal green, blue, red
  // (padded); line end; a move by (1, 1) onto the top row; one blue; the end.
  BmpSpec s = spec(4, 3, 8, bytes({1, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 1, 3, 0, 1}), pal);
  s.compression = 1;
  std::string file = bmp_file(s);
  BmpPicture pic;
  ASSERT_TRUE(bmp_read(file.data(), file.size(), pic));
  const std::vector<std::uint32_t> want = {kWhitePx, kBluePx,  kWhitePx, kWhitePx,   // top row
                                           kWhitePx, kWhitePx, kWhitePx, kWhitePx,
                                           kRedPx,   kGreenPx, kBluePx,  kRedPx};
  EXPECT_EQ(pic.pixels, want);
}

TEST(BmpRead, Rle4RunsTakeTheirTwoIndicesInTurn) {
  const std::vector<std::uint32_t> pal = {kWhite, kRed, kGreen, kBlue};
  // 5 x 2, bottom row first: a literal of three (blue, red, green: two
  // bytes), a run of two of red and blue taken in turn; line end; a run of
  // five alternating green and blue; the end.
  BmpSpec s = spec(5, 2, 4, bytes({0, 3, 0x31, 0x20, 2, 0x13, 0, 0, 5, 0x23, 0, 1}), pal);
  s.compression = 2;
  std::string file = bmp_file(s);
  BmpPicture pic;
  BmpError error;
  ASSERT_TRUE(bmp_read(file.data(), file.size(), pic, &error)) << int(error);
  const std::vector<std::uint32_t> want = {kGreenPx, kBluePx, kGreenPx, kBluePx, kGreenPx,  // top row
                                           kBluePx,  kRedPx,  kGreenPx, kRedPx,  kBluePx};
  EXPECT_EQ(pic.pixels, want);
  // A literal whose bytes run past the file is refused.
  BmpSpec cut = spec(5, 2, 4, bytes({0, 5, 0x12}), pal);
  cut.compression = 2;
  file = bmp_file(cut);
  EXPECT_FALSE(bmp_read(file.data(), file.size(), pic, &error));
  EXPECT_EQ(error, BmpError::OutOfBounds);
}

TEST(BmpRead, RefusesWhatPointsOutsideItsBytes) {
  const std::vector<std::uint32_t> pal = {kRed, kGreen};
  // Two pixels a row are padded to four bytes. The last byte of the file is therefore padding, and
  // the case that cuts it off shows that padding has to be present too.
  BmpSpec good = spec(2, 2, 8, bytes({0, 1, 0, 0, 1, 0, 0, 0}), pal);
  // Run-length cases share a picture of 4 x 2 and a palette of two colours, so a run of 5 leaves
  // its row and index 9 has no colour.
  auto rle = [&](std::string runs) {
    BmpSpec s = spec(4, 2, 8, std::move(runs), pal);
    s.compression = 1;
    return s;
  };
  // The change is made to a copy, so no case inherits the damage of another.
  auto with = [&](auto change) {
    BmpSpec s = good;
    change(s);
    return s;
  };
  // The error tells the kinds of fault apart. Sixteen bytes end inside the header size field, so
  // that file is not a bitmap at all; 3 colours at 1 bit contradict the header; compression 2 is
  // refused here because the depth is 8, though it is read at 4 bits. Two line ends in a picture
  // of two rows leave no row for the run after them.
  const struct {
    const char* name;
    std::string file;
    BmpError error;
  } cases[] = {
      {"no signature", "XM" + bmp_file(good).substr(2), BmpError::NotBitmap},
      {"too short", bmp_file(good).substr(0, 16), BmpError::NotBitmap},
      {"pixel rows cut", bmp_file(good).substr(0, bmp_file(good).size() - 1), BmpError::OutOfBounds},
      {"pixel offset past the end", bmp_file(with([](BmpSpec& s) { s.pixel_offset = 100000; })), BmpError::OutOfBounds},
      {"pixel offset inside the palette", bmp_file(with([](BmpSpec& s) { s.pixel_offset = 20; })), BmpError::OutOfBounds},
      {"header past the end", header_size(bmp_file(good), 0xFFFFFFF0), BmpError::OutOfBounds},
      {"header of 20 bytes", header_size(bmp_file(good), 20), BmpError::BadHeader},
      {"palette past the end", bmp_file(with([](BmpSpec& s) { s.colours_used = 200; s.pixels.clear(); })),
       BmpError::OutOfBounds},
      {"index past the palette", bmp_file(with([](BmpSpec& s) { s.pixels[1] = 7; })), BmpError::BadPixels},
      {"more colours than the depth", bmp_file(with([](BmpSpec& s) { s.bits = 1; s.colours_used = 3; })),
       BmpError::BadHeader},
      {"zero width", bmp_file(with([](BmpSpec& s) { s.width = 0; })), BmpError::BadHeader},
      {"huge", bmp_file(with([](BmpSpec& s) { s.width = 1 << 20; s.height = 1 << 20; })), BmpError::BadHeader},
      {"2 bits", bmp_file(with([](BmpSpec& s) { s.bits = 2; })), BmpError::Unsupported},
      {"RLE4", bmp_file(with([](BmpSpec& s) { s.compression = 2; })), BmpError::Unsupported},
      {"run past its row", bmp_file(rle(bytes({5, 1, 0, 1}))), BmpError::BadPixels},
      {"runs past the last row", bmp_file(rle(bytes({0, 0, 0, 0, 1, 1, 0, 1}))), BmpError::BadPixels},
      {"literal past the end", bmp_file(rle(bytes({0, 4, 1, 1}))), BmpError::OutOfBounds},
      {"no end of picture", bmp_file(rle(bytes({2, 1}))), BmpError::OutOfBounds},
      {"move past the picture", bmp_file(rle(bytes({0, 2, 9, 0, 0, 1}))), BmpError::BadPixels},
      {"run index past the palette", bmp_file(rle(bytes({1, 9, 0, 1}))), BmpError::BadPixels},
  };
  for (const auto& c : cases) {
    BmpPicture pic;
    // Starting from None makes a refusal that forgets to set its error fail the comparison below.
    BmpError error = BmpError::None;
    EXPECT_FALSE(bmp_read(c.file.data(), c.file.size(), pic, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    // A refusal found halfway through decoding must not hand out the pixels read so far.
    EXPECT_TRUE(pic.pixels.empty()) << c.name;
  }
  BmpPicture pic;
  // The undamaged file must be read, or the refusals above would prove nothing. Both temporaries
  // live until the call is over.
  EXPECT_TRUE(bmp_read(bmp_file(good).data(), bmp_file(good).size(), pic));
}

}  // namespace
