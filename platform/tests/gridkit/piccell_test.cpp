// The picture cell: colour pair codes, the text it writes and its colour.
#include "platform/gridkit/piccell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/raster.h"

namespace {

using gridkit::CGridCellPic;

// The seams as a test palette: index i is grey i, pairs named "pN".
class PicCell : public ::testing::Test {
 protected:
  // pic_cell_seams is shared by the whole program, so the hooks in place are saved here and
  // TearDown puts them back; otherwise later tests would run with the grey palette.
  void SetUp() override {
    saved_ = gridkit::pic_cell_seams;
    gridkit::pic_cell_seams.index_rgb = [](int i) { return std::uint32_t(i) * 0x010101u; };
    gridkit::pic_cell_seams.pair_name = [](int pair) { return "p" + std::to_string(pair); };
  }
  void TearDown() override { gridkit::pic_cell_seams = saved_; }
  gridkit::PicCellSeams saved_{};
};

// Codes below 57600 (240 * 240) split as inner = code % 240 and outer = code / 240, so 57599 gives
// 239 and 239. 57600 itself shows nothing. From 57601 on the fixed pairs count from 0, which makes
// 57618 pair 17; 57619 and -5 fall back to pair 0.
TEST_F(PicCell, PairCodesShowTheirColoursOrTheFixedPairsName) {
  struct Case {
    std::int32_t code;
    int inner, outer, fixed;
    const char* text;
  };
  const Case cases[] = {
      {240, 0, 1, -1, "0,1"},    {241, 1, 1, -1, "1,1"},     {57599, 239, 239, -1, "239,239"},
      {57601, 24, 16, 0, "p0"},  {57619, 24, 16, 0, "p0"},   {57618, 228, 220, 17, "p17"},
      {-5, 24, 16, 0, "p0"},     {57600, -1, -1, -1, ""},
  };
  CGridCellPic cell;
  cell.SetMode(CGridCellPic::ModePair, 0);
  for (const Case& c : cases) {
    const gridkit::ColourPair p = gridkit::colour_pair_of_code(c.code);
    EXPECT_EQ(p.inner, c.inner) << c.code;
    EXPECT_EQ(p.outer, c.outer) << c.code;
    EXPECT_EQ(p.fixed, c.fixed) << c.code;
    cell.m_nColor = static_cast<std::uint32_t>(c.code);
    EXPECT_EQ(cell.ShownText(), c.text) << c.code;
  }
}

TEST_F(PicCell, IndexAndRgbTextsAndTheirInk) {
  CGridCellPic cell;
  cell.m_nColorIndex = 7;
  EXPECT_EQ(cell.ShownText(), "7");
  // State bit 0 blanks the text while the index stays 7.
  cell.SetStateBit(0);
  EXPECT_TRUE(cell.TestStateBit(0));
  EXPECT_EQ(cell.ShownText(), "");
  cell.ClearStateBit(0);
  cell.SetMode(CGridCellPic::ModeRgb, 0);
  cell.m_nColor = 0x00FF8001;  // red 1, green 128, blue 255
  EXPECT_EQ(cell.ShownText(), "1,128,255");

  // Red is the low byte, so 0x00FFFF is yellow and takes black ink, while 0xFF0000 is blue and
  // does not. Grey 0xAA is still too dark for black.
  const std::pair<std::uint32_t, bool> inks[] = {{0xFFFFFF, true}, {0x000000, false}, {0x00FFFF, true},
                                                 {0xFF0000, false}, {0xAAAAAA, false}};
  for (const auto& [rgb, black] : inks) EXPECT_EQ(gridkit::text_black_on(rgb), black) << std::hex << rgb;

  // A white cell writes its number in black; a black one in white.
  for (const int index : {255, 0}) {
    CGridCellPic shown;
    shown.m_nColorIndex = static_cast<std::uint8_t>(index);
    // The start colour is neither rim, fill nor ink, so a pixel that Draw leaves untouched cannot
    // pass for a painted one.
    plat::RasterSurface surface(40, 20, 0x00123456);
    shown.Draw(surface, 0, 0, {0, 0, 40, 20});
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(surface.read_pixels(px));
    const std::uint32_t fill = index ? 0xFFFFFFu : 0u, ink = index ? 0u : 0xFFFFFFu;
    EXPECT_EQ(px[0], 0xFFFFFFu);  // the white rim
    // Pixel (1, 1) is the first one inside the rim.
    EXPECT_EQ(px[1 * 40 + 1], fill);
    EXPECT_NE(std::count(px.begin(), px.end(), ink), 0) << index;
  }
}

}  // namespace
