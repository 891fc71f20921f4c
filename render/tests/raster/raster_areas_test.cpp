/*
 * Checks the area routines of the rasterizer by drawing small shapes and comparing the result with
 * rows of letters. The fixture owns a byte map of 10 by 7 and makes it the current one, which the
 * pic_rows::plot writer fills; map_is then matches it against the expected rows through the key
 * table. Where the picture does not matter, a test passes a counting writer or none at all. Each
 * test has a new map, so shapes mix only when one test draws several.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "render/raster/raster.h"
#include "render/tests/pic_rows.h"

namespace {

class RasterAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    pal_init();
    pic_rows::current() = &map;
  }
  bool blank() const {
    return std::all_of(map.bytes.begin(), map.bytes.end(), [](std::uint8_t b) { return b == 0; });
  }
  pic_rows::Map map{10, 7, 0};
  // The capitals stand for 248 to 251, the colours the bevel box takes for its edges; the small
  // letters are colours the tests pass in.
  const std::vector<pic_rows::Key> keys{{'.', 0}, {'a', 5}, {'b', 6}, {'c', 7},
                                        {'D', 248}, {'S', 249}, {'F', 250}, {'H', 251}};
  const RECT16 whole{0, 0, 9, 6};
};

TEST_F(RasterAreas, FillAndFrameColourRules) {
  RECT16 framed{0, 0, 4, 3}, unframed{5, 0, 9, 3}, frame_only{0, 4, 4, 6}, none{5, 4, 9, 6};
  EXPECT_EQ(raster_fill_rect(&framed, &whole, 0, 5, 6, pic_rows::plot), 1);
  // A frame of 242 leaves the border row out: the fill covers the inside only.
  EXPECT_EQ(raster_fill_rect(&unframed, &whole, 0, 7, RASTER_NONE, pic_rows::plot), 1);
  EXPECT_EQ(raster_fill_rect(&frame_only, &whole, 0, RASTER_NONE, 6, pic_rows::plot), 1);
  EXPECT_EQ(raster_fill_rect(&none, &whole, 0, RASTER_NONE, RASTER_NONE, pic_rows::plot), 1);
  EXPECT_TRUE(pic_rows::map_is(map,
                               {
                                   "bbbbb.....",
                                   "baaab.ccc.",
                                   "baaab.ccc.",
                                   "bbbbb.....",
                                   "bbbbb.....",
                                   "b...b.....",
                                   "bbbbb.....",
                               },
                               keys));
}

TEST_F(RasterAreas, KeepInsideMovesTheRectangleIntoTheClipAndWritesItBack) {
  const RECT16 clip{1, 1, 8, 5};
  struct Case {
    RECT16 in, out;
  };
  // A move keeps the size: -2..1 starts 3 pixels left of the clip and becomes 1..4. The third case
  // is 6 rows high in a clip of 5, so moving its bottom from 9 to 5 puts its top at 0, above the
  // clip, and it is written back uncut.
  const Case cases[] = {
      {{-2, 2, 1, 3}, {1, 2, 4, 3}},   // out on the left
      {{6, -1, 10, 0}, {4, 1, 8, 2}},  // out right and top
      {{2, 4, 3, 9}, {2, 0, 3, 5}},    // out at the bottom (then the top is out)
      {{2, 2, 3, 3}, {2, 2, 3, 3}},    // inside
  };
  for (const Case& c : cases) {
    RECT16 r = c.in;
    // No writer is passed: the rectangle is still moved and written back, and the answer is still
    // 1.
    EXPECT_EQ(raster_fill_rect(&r, &clip, 1, 5, 6, nullptr), 1);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{c.out.left, c.out.top, c.out.right, c.out.bottom}));
  }
}

TEST_F(RasterAreas, BevelBoxRaisedAndPressed) {
  RECT16 raised{0, 0, 5, 6};
  EXPECT_EQ(raster_bevel_box(&raised, &whole, 0, 5, pic_rows::plot), 1);
  // The pressed box reaches to column 11 and this clip to 9, so its right edges are cut off and
  // the box is not moved. Going inwards from the top, a raised box shows 251 then 250; a pressed
  // one shows 249 then 248, and 250 and 251 go to its bottom.
  const RECT16 clip{6, 0, 9, 6};
  RECT16 pressed{6, 0, 11, 6};
  EXPECT_EQ(raster_bevel_box(&pressed, &clip, 1, 7, pic_rows::plot), 1);
  EXPECT_TRUE(pic_rows::map_is(map,
                               {
                                   "HHHHHDSSSS",
                                   "HFFFSDSDDD",
                                   "HFaaSDSDcc",
                                   "HFaaSDSDcc",
                                   "HFaaSDSDcc",
                                   "HSSSSDSFFF",
                                   "DDDDDDHHHH",
                               },
                               keys));
}

TEST_F(RasterAreas, PolygonColourRules) {
  const int xs[] = {1, 8, 8, 1}, ys[] = {1, 1, 5, 5};
  EXPECT_EQ(raster_fill_polygons_rec(xs, ys, 4, &whole, RASTER_NONE, RASTER_NONE, pic_rows::plot), 1);
  EXPECT_TRUE(blank());
  // An edge colour of 242 outlines in the fill colour; a fill of 242 only outlines.
  EXPECT_EQ(raster_fill_polygons_rec(xs, ys, 4, &whole, 5, RASTER_NONE, pic_rows::plot), 1);
  const int inner_x[] = {3, 6, 6, 3}, inner_y[] = {2, 2, 4, 4};
  EXPECT_EQ(raster_fill_polygons_rec(inner_x, inner_y, 4, &whole, RASTER_NONE, 6, pic_rows::plot), 1);
  EXPECT_TRUE(pic_rows::map_is(map,
                               {
                                   "..........",
                                   ".aaaaaaaa.",
                                   ".aabbbbaa.",
                                   ".aabaabaa.",
                                   ".aabbbbaa.",
                                   ".aaaaaaaa.",
                                   "..........",
                               },
                               keys));
}

TEST_F(RasterAreas, EvenOddFillOfTwoPolygonsWithAHole) {
  // Row 3 crosses the edges at x 0, 3, 6 and 9. Filling between the pairs 0..3 and 6..9 leaves 4
  // and 5 empty, and the outlines in colour 6 show at the crossings themselves.
  const int ox[] = {0, 9, 9, 0}, oy[] = {0, 0, 6, 6}, ix[] = {3, 6, 6, 3}, iy[] = {2, 2, 4, 4};
  const int* xs[] = {ox, ix};
  const int* ys[] = {oy, iy};
  const int counts[] = {4, 4};
  EXPECT_EQ(raster_fill_polygons(xs, ys, counts, 2, &whole, 5, 6, pic_rows::plot), 1);
  EXPECT_TRUE(pic_rows::map_is(map,
                               {
                                   "bbbbbbbbbb",
                                   "baaaaaaaab",
                                   "baabbbbaab",
                                   "baab..baab",
                                   "baabbbbaab",
                                   "baaaaaaaab",
                                   "bbbbbbbbbb",
                               },
                               keys));
}

int fill_pixels = 0;
int count_fill(int, int, int) { return ++fill_pixels, 1; }
// Keeps the fill (colour 5) and leaves the outline out.
int fill_only(int x, int y, int colour) { return colour == 5 ? pic_rows::plot(x, y, colour) : 1; }

TEST_F(RasterAreas, ApexRulesOfTheScanLineFill) {
  // A top apex fills its single pixel; a bottom apex gets no crossing (its row
  // stays empty); a vertex between a rising and a falling edge gives one.
  struct Case {
    const char* name;
    std::vector<int> xs, ys;
    std::vector<std::string> rows;
  };
  // The side vertex case has uneven rows: its slanted edges cross rows 2 and 4 both at x 3.5, yet
  // the fill ends at 3 on the first and at 4 on the second.
  const Case cases[] = {
      {"top apex", {4, 8, 0}, {1, 5, 5},
       {"..........", "....a.....", "...aaa....", "..aaaaa...", ".aaaaaaa..", "..........", ".........."}},
      {"bottom apex", {0, 8, 4}, {1, 1, 5},
       {"..........", "aaaaaaaaa.", ".aaaaaaa..", "..aaaaa...", "...aaa....", "..........", ".........."}},
      {"side vertex", {1, 6, 1}, {1, 3, 5},
       {"..........", ".a........", ".aaa......", ".aaaaaa...", ".aaaa.....", "..........", ".........."}},
  };
  for (const Case& c : cases) {
    std::fill(map.bytes.begin(), map.bytes.end(), 0);
    // The outline has to be dropped, since it would cover the very apex pixels and bottom rows
    // these cases check.
    EXPECT_EQ(raster_fill_polygons_rec(c.xs.data(), c.ys.data(), 3, &whole, 5, 6, fill_only), 1);
    EXPECT_TRUE(pic_rows::map_is(map, c.rows, keys, c.name)) << c.name;
  }
}

TEST_F(RasterAreas, AFillOutsideTheClipDrawsNothing) {
  const int xs[] = {20, 30, 25}, ys[] = {1, 1, 5};
  fill_pixels = 0;
  EXPECT_EQ(raster_fill_polygons_rec(xs, ys, 3, &whole, 5, 6, count_fill), 1);
  // The writer counts calls in either colour, so 0 means that neither the fill nor the outline
  // reached it.
  EXPECT_EQ(fill_pixels, 0);
  // With a count of 0 the null arrays must not be read.
  EXPECT_EQ(raster_fill_polygons(nullptr, nullptr, nullptr, 0, &whole, 5, 6, count_fill), 1);
}

}  // namespace
