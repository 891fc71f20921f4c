/*
 * Checks how text is placed and drawn on a small byte map, how a text is cut into lines, and how
 * the font table fills up and refuses. The RasterText fixture loads two block fonts into the
 * shared table and makes its own map the target of pic_rows::plot; its tests then call raster_text
 * or raster_text_lines and compare the result with rows of letters. The box comes from state left
 * by the last drawing call, so it has to be read before the next one. The line splitting and font
 * file tests run outside the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/ops/draw_ops.h"
#include "render/raster/raster.h"
#include "render/tests/pic_rows.h"

namespace {

// A font of `height` rows whose glyphs are 3 columns wide: a full first column,
// the bottom pixel in the second, an empty third; the blank is empty.
int add_block_font(int height) {
  int widths[224];
  std::vector<std::uint32_t> columns;
  for (int i = 0; i < 224; ++i) {
    widths[i] = 3;
    const bool blank = i == 0;
    // Bit 0 is a column's top row: for height 3 the columns are 7, 4 and 0, which draw as "a..",
    // "a..", "aa.". Index 0 is the space, as glyphs count from character 32.
    columns.push_back(blank ? 0 : (1u << height) - 1);
    columns.push_back(blank ? 0 : 1u << (height - 1));
    columns.push_back(0);
  }
  return font_add_bitmap(height, widths, columns.data());
}

// Takes a pixel and draws nothing, so tests that look only at the result or the box can place text
// at points outside the map, such as (20, 30).
int accept(int, int, int) { return 1; }

class RasterText : public ::testing::Test {
 protected:
  void SetUp() override {
    pal_init();
    font_table_alloc();
    // The plot function has no argument for its target, so the map has to be set here before a
    // test draws.
    pic_rows::current() = &map;
    // Into a fresh table the fonts go as numbers 1 and 2; the refusal test relies on 0 and 3 being
    // just outside.
    small = add_block_font(3);
    tall = add_block_font(5);
  }
  void TearDown() override { font_table_free(); }
  static std::vector<int> box() {
    const RECT16 b = raster_last_text_box();
    return {b.left, b.top, b.right, b.bottom};
  }
  pic_rows::Map map{16, 12, 0};
  // Pairs each letter of the expected rows with a colour index. The tests draw text in 5, fill in
  // 6 and frame in 7; 8 is the second text colour.
  const std::vector<pic_rows::Key> keys{{'.', 0}, {'a', 5}, {'b', 6}, {'c', 7}, {'d', 8}};
  // Both ends are inclusive: 0..15 by 0..11 covers the 16 × 12 map.
  const RECT16 whole{0, 0, 15, 11};
  int small = 0, tall = 0;
};

TEST_F(RasterText, AnchorsPlaceTheBoxAroundThePoint) {
  // "ab": w = 6, h = 3; margin 1.
  const std::vector<int> boxes[9] = {
      {19, 29, 27, 34}, {16, 29, 24, 34}, {13, 29, 21, 34}, {19, 28, 27, 33}, {16, 28, 24, 33},
      {13, 28, 21, 33}, {19, 26, 27, 31}, {16, 26, 24, 31}, {13, 26, 21, 31},
  };
  // Align % 3 picks left, centre or right, and align / 3 top, middle or bottom. For 4 the text
  // starts at (20 - 6 / 2, 30 - 3 / 2) = (17, 29); the margin of 1 then gives {16, 28, 24, 33}.
  for (int align = 0; align < 9; ++align) {
    EXPECT_EQ(raster_text(small, 20, 30, align, 1, nullptr, "ab", 5, 6, 7, accept), 1);
    EXPECT_EQ(box(), boxes[align]) << align;
  }
  // Values outside 0..8 (and 9) anchor at the left top; a negative margin is 0.
  EXPECT_EQ(raster_text(small, 20, 30, 9, -4, nullptr, "ab", 5, 6, 7, accept), 1);
  EXPECT_EQ(box(), (std::vector<int>{20, 30, 26, 33}));
}

TEST_F(RasterText, TextInItsFilledAndFramedBox) {
  EXPECT_EQ(raster_text(small, 1, 1, 0, 1, &whole, "a b", 5, 6, 7, pic_rows::plot), 1);
  // The glyphs are clipped pixel by pixel.
  const RECT16 clip{0, 0, 15, 8};
  // The character 1 draws nothing but advances 3 columns, so the z starts at x = 4 + 3 = 7. Its 5
  // rows would run from 7 to 11; the clip ends at 8 and keeps two. With RASTER_NONE for fill and
  // frame, the pixels around it stay as they were.
  EXPECT_EQ(raster_text(tall, 4, 7, 0, 0, &clip, "\x01z", 8, RASTER_NONE, RASTER_NONE, pic_rows::plot), 1);
  EXPECT_TRUE(pic_rows::map_is(map,
                               {
                                   "cccccccccccc....",
                                   "cabbbbbabbbc....",
                                   "cabbbbbabbbc....",
                                   "caabbbbaabbc....",
                                   "cbbbbbbbbbbc....",
                                   "cccccccccccc....",
                                   "................",
                                   ".......d........",
                                   ".......d........",
                                   "................",
                                   "................",
                                   "................",
                               },
                               keys));
}

TEST_F(RasterText, KeepInsideMovesTheBoxLeftNearTheRightBorder) {
  // 14: keep inside with anchor 4; the box would end at x = 18.
  EXPECT_EQ(raster_text(small, 14, 5, 14, 1, &whole, "ab", 5, 6, 7, pic_rows::plot), 1);
  // Centred on 14 the box would span 10..18; moving it left by 3 ends it on the clip's last
  // column, 15. The rows 3..8 already fit and stay.
  EXPECT_EQ(box(), (std::vector<int>{7, 3, 15, 8}));
  EXPECT_TRUE(pic_rows::map_is(map.bytes.data(), map.width, 7, 3,
                               {
                                   "ccccccccc",
                                   "cabbabbbc",
                                   "cabbabbbc",
                                   "caabaabbc",
                                   "cbbbbbbbc",
                                   "ccccccccc",
                               },
                               keys));
}

TEST_F(RasterText, RefusesBadFontsTextsAndPlots) {
  const RASTER_PLOT plot = accept;
  EXPECT_EQ(raster_text(0, 0, 0, 0, 0, nullptr, "a", 5, 6, 7, plot), 0);
  EXPECT_EQ(raster_text(3, 0, 0, 0, 0, nullptr, "a", 5, 6, 7, plot), 0);
  EXPECT_EQ(raster_text(small, 0, 0, 0, 0, nullptr, nullptr, 5, 6, 7, plot), 0);
  EXPECT_EQ(raster_text(small, 0, 0, 0, 0, nullptr, "a", 5, 6, 7, nullptr), 0);
  // Font 7 is not in the table. With a count of 2 the call is refused although "a" never switches
  // to the second font; with a count of 1 only the good font is passed, so the last two calls test
  // the text alone: null is refused, empty is accepted.
  const int bad[] = {small, 7};
  const std::uint8_t colours[] = {5, 6};
  EXPECT_EQ(raster_text_lines(0, 0, 0, 0, nullptr, bad, colours, 2, "a", 5, 6, plot), 0);
  EXPECT_EQ(raster_text_lines(0, 0, 0, 0, nullptr, bad, colours, 1, nullptr, 5, 6, plot), 0);
  EXPECT_EQ(raster_text_lines(0, 0, 0, 0, nullptr, bad, colours, 1, "", 5, 6, plot), 1);
}

TEST_F(RasterText, BlockSwitchesFontsAndAlignsTabs) {
  const int fonts[] = {small, tall};
  const std::uint8_t colours[] = {5, 8};
  // Line 1: "a", TAB, "a"; line 2: "aa", TAB, font 2 "a". The stop is at 6 (after "aa").
  EXPECT_EQ(raster_text_lines(0, 0, 0, 0, &whole, fonts, colours, 2, "a\ta\naa\t\x02" "a", RASTER_NONE,
                              RASTER_NONE, pic_rows::plot),
            1);
  // Lines at the pitch of the tallest font (5); the box holds 3 + 5 rows.
  EXPECT_EQ(box(), (std::vector<int>{0, 0, 8, 7}));
  EXPECT_TRUE(pic_rows::map_is(map.bytes.data(), map.width, 0, 0,
                               {
                                   "a.....a..",
                                   "a.....a..",
                                   "aa....aa.",
                                   ".........",
                                   ".........",
                                   "a..a..d..",
                                   "a..a..d..",
                                   "aa.aa.d..",
                                   "......d..",
                                   "......dd.",
                               },
                               keys));
}

struct SplitCase {
  std::string text;
  int max;
  std::vector<std::string> lines;
};

TEST(TextSplitLines, BreaksAtEachKindOfLineEnd) {
  // A CR LF or LF CR pair counts as one break, a repeated LF as two. A NUL ends the text, a final
  // break leaves an empty last line, and lines beyond max are dropped.
  const SplitCase cases[] = {
      {"a\r\nb", 10, {"a", "b"}},
      {"a\n\nb", 10, {"a", "", "b"}},
      {"a\n\rb\rc", 10, {"a", "b", "c"}},
      {std::string("a\0b", 3), 10, {"a"}},
      {"a\n", 10, {"a", ""}},
      {"", 10, {""}},
      {"a\nb\nc\nd", 2, {"a", "b"}},
  };
  for (const SplitCase& c : cases) {
    // Two slots more than the largest max, so that starts[c.max] can be read below; it must still
    // hold the null set here.
    const char* starts[12];
    int lengths[12];
    for (int i = 0; i < 12; ++i) starts[i] = nullptr;
    const int n = text_split_lines(c.text.data(), static_cast<int>(c.text.size()), starts, lengths, c.max);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.emplace_back(starts[i], static_cast<std::size_t>(lengths[i]));
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(starts[c.max], nullptr) << "a start written past max: " << c.text;
  }
}

TEST(RasterFonts, RasterisesAFontFileAndRefusesWhatTheTableCannotHold) {
  font_table_alloc();
  plat::LogFont font{};
  font.height = -13;
  font.weight = 400;
  std::strcpy(font.face_name, "Liberation Sans");
  ASSERT_EQ(font_add_from_handle(&font), 1);
  const RASTER_FONT* f = font_get(1);
  ASSERT_NE(f, nullptr);
  EXPECT_GE(f->height, 13);
  EXPECT_LE(f->height, 20);
  // Counts the set bits over a glyph's columns, which begin at its offset in the array all glyphs
  // share. The parameter is unsigned so that 0xC6 gives index 166 and not a negative one.
  const auto ink = [f](unsigned char c) {
    int bits = 0;
    for (int i = 0; i < f->widths[c - 32]; ++i) bits += __builtin_popcount(f->columns[f->offsets[c - 32] + i]);
    return bits;
  };
  EXPECT_GT(f->widths['W' - 32], f->widths['i' - 32]);
  EXPECT_EQ(ink(' '), 0);
  EXPECT_GT(ink('A'), 10);
  EXPECT_GT(ink(0xC6), 10);  // Cyrillic capital zhe in Windows-1251
  // Glyphs above 32 rows are refused.
  font.height = -40;
  EXPECT_EQ(font_add_from_handle(&font), 0);
  font.height = -13;
  // The numbers go on from 2, which shows that the refused font took no slot. Once RASTER_FONT_MAX
  // fonts are in, the next is refused and the count stays.
  for (int n = 2; n <= RASTER_FONT_MAX; ++n) EXPECT_EQ(font_add_from_handle(&font), n);
  EXPECT_EQ(font_add_from_handle(&font), 0);
  EXPECT_EQ(font_count(), RASTER_FONT_MAX);
  font_table_free();
  EXPECT_EQ(font_add_from_handle(&font), 0);  // no table
  EXPECT_EQ(font_count(), 0);
}

}  // namespace
