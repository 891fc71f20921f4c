// Metafile previews: the bytes refused unless the headers and the size word
// agree with what was given, and the picture placed with its aspect kept.
#include "ui/dialogs/metafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/raster.h"

namespace {

// Low byte first, as the metafile format stores its words. Bits above the sixteenth are dropped.
void put16(std::vector<std::uint8_t>& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Low word first, so 0x9AC6CDD7 goes out as the bytes D7 CD C6 9A.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, static_cast<int>(v & 0xFFFF));
  put16(b, static_cast<int>(v >> 16));
}
// The length that opens a record counts 16-bit words and includes itself: two words of length, one
// of function number, then the parameters. Four parameters, as for Rectangle, give 7.
void record(std::vector<std::uint8_t>& b, int function, std::initializer_list<int> params) {
  put32(b, static_cast<std::uint32_t>(3 + params.size()));
  put16(b, function);
  for (int p : params) put16(b, p);
}

// A black rectangle over a window of w x h units; placeable with that box
// (1440 units per inch) when asked. size_words overrides the header's size.
std::vector<std::uint8_t> mf_rectangle(int w, int h, bool placeable, long size_words = -1) {
  // The records are built before the headers because the size word depends on their length.
  std::vector<std::uint8_t> body;
  record(body, 524, {h, w});                // SetWindowExt
  record(body, 764, {0, 0, 0, 0});          // CreateBrushIndirect: solid black
  record(body, 301, {0});                   // SelectObject
  // Objects are numbered in the order they are created: the brush is 0 and the pen 1, which is
  // what the two SelectObject records pass. Reordering the creations would swap them.
  record(body, 762, {0, 1, 0, 0, 0});       // CreatePenIndirect: solid black
  record(body, 301, {1});
  record(body, 1051, {h, w, 0, 0});         // Rectangle: bottom, right, top, left
  record(body, 0, {});                      // end
  std::vector<std::uint8_t> out;
  if (placeable) {
    // The placeable header takes 22 bytes: key, handle, box, units per inch, a reserved double
    // word and the checksum. The checksum is left 0, and the placeable cases are still expected to
    // load.
    put32(out, 0x9AC6CDD7);
    put16(out, 0);
    for (int v : {0, 0, w, h, 1440}) put16(out, v);
    put32(out, 0);
    put16(out, 0);
  }
  // The size word counts the 18-byte header and the records, but not the placeable header. Here
  // that is 9 + 38 = 47 words. A negative size_words, the default, asks for this true value.
  const std::uint32_t words = size_words >= 0 ? static_cast<std::uint32_t>(size_words)
                                              : static_cast<std::uint32_t>((18 + body.size()) / 2);
  put16(out, 1);
  put16(out, 9);
  put16(out, 0x300);
  put32(out, words);
  // Two objects, the brush and the pen. The 8 after it is the longest record in words, the pen's 3
  // + 5, and must follow if a longer record is added.
  put16(out, 2);
  put32(out, 8);
  put16(out, 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(MetaFile, LoadRefusesShortOrInconsistentBytes) {
  const std::vector<std::uint8_t> good = mf_rectangle(200, 100, true);
  // 22 bytes of placeable header are taken off, leaving the 47 words the size word declares; one
  // more than this already runs past the end.
  const std::size_t whole_words = (good.size() - 22) / 2;
  std::vector<std::uint8_t> trailing = good;
  trailing.insert(trailing.end(), 64, 0xEE);
  std::vector<std::uint8_t> bad_type = mf_rectangle(200, 100, false);
  // Made without the placeable header, so byte 0 is the low byte of the metafile's type word.
  bad_type[0] = 7;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool loads;
  } cases[] = {
      {"plain", mf_rectangle(200, 100, false), true},
      {"placeable", good, true},
      {"bytes after the metafile", trailing, true},
      {"nothing", {}, false},
      {"placeable key alone", std::vector<std::uint8_t>(good.begin(), good.begin() + 10), false},
      {"placeable header without the metafile header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), false},
      {"size word beyond the bytes", mf_rectangle(200, 100, true, static_cast<long>(whole_words) + 1), false},
      {"size word of four gigabytes", mf_rectangle(200, 100, true, 0x7FFFFFFF), false},
      {"size word shorter than the header", mf_rectangle(200, 100, false, 4), false},
      {"not a metafile type", bad_type, false},
  };
  for (const auto& c : cases) {
    CMetaFile picture;
    EXPECT_EQ(picture.LoadWmfBits(c.bytes.data(), c.bytes.size()), c.loads) << c.what;
    EXPECT_EQ(picture.loaded(), c.loads) << c.what;
  }
}

// The rows and columns of the square that the picture blackened.
struct Covered {
  // Inclusive bounds; -1 in all four means no black pixel was found.
  int top = -1, bottom = -1, left = -1, right = -1;
};
// Rows are scanned downwards, so the first hit fixes the top and the latest the bottom, while left
// and right need comparing on each row. The mask ignores the top byte of the pixel.
Covered covered(plat::RasterSurface& s) {
  Covered c;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if ((s.pixel(x, y) & 0xFFFFFF) == 0) {
        if (c.top < 0) c.top = y;
        c.bottom = y;
        if (c.left < 0 || x < c.left) c.left = x;
        if (x > c.right) c.right = x;
      }
  return c;
}

TEST(MetaFile, APlaceablePictureKeepsItsAspectAndAPlainOneFillsTheRectangle) {
  // In the 100 x 100 square a 200 x 100 picture shrinks to 100 x 50, leaving 25 rows above and
  // below. Without the placeable box there is no aspect to keep, so the same records fill the
  // square.
  const struct {
    bool placeable;
    int w, h;
    Covered expected;
  } cases[] = {
      {false, 200, 100, {0, 99, 0, 99}},
      // The frame's far side falls on the placed rectangle's bottom (right) and is drawn.
      {true, 200, 100, {25, 75, 0, 99}},
      {true, 100, 200, {0, 99, 25, 75}},
      {true, 100, 100, {0, 99, 0, 99}},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = mf_rectangle(c.w, c.h, c.placeable);
    CMetaFile picture;
    ASSERT_TRUE(picture.LoadWmfBits(bytes.data(), bytes.size()));
    // White to start with, so that each black pixel counted comes from the picture.
    plat::RasterSurface square(100, 100, 0x00FFFFFF);
    picture.Draw(&square, {0, 0, 100, 100});
    const Covered got = covered(square);
    EXPECT_EQ(got.top, c.expected.top) << c.w << "x" << c.h;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.w << "x" << c.h;
    EXPECT_EQ(got.left, c.expected.left) << c.w << "x" << c.h;
    EXPECT_EQ(got.right, c.expected.right) << c.w << "x" << c.h;
  }
}

// Draw is called on an object that never loaded anything and must leave the white surface as it
// was.
TEST(MetaFile, NothingIsDrawnWithoutAPicture) {
  CMetaFile picture;
  plat::RasterSurface square(20, 20, 0x00FFFFFF);
  picture.Draw(&square, {0, 0, 20, 20});
  EXPECT_EQ(covered(square).top, -1);
}

}  // namespace
