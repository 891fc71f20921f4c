/*
 * Checks the line walkers pixel by pixel: which pixels they visit, in what order, and what they
 * answer. The first tests hand in record, a writer that logs each point in a shared list and can
 * be told to answer 0 at a set number. The picture tests draw into a small map and compare it with
 * rows of letters, and the last test draws into the screen and base maps. The list and the stop
 * count are globals, so a test that calls a walker directly has to set them up first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "render/raster/raster.h"
#include "render/screen/screen_maps.h"
#include "render/tests/pic_rows.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

Pixels recorded;
int stop_after = -1;  // answers 0 at this many pixels; -1 never
int record(int x, int y, int) {
  recorded.emplace_back(x, y);
  // The pixel is stored before the answer is worked out, so with stop_after at 3 the third call
  // answers 0 and the list holds exactly 3.
  return stop_after < 0 || static_cast<int>(recorded.size()) < stop_after;
}
int record_point(int x, int y) { return record(x, y, 0); }

Pixels line_pixels(int x0, int y0, int x1, int y1, const RECT16* clip = nullptr) {
  recorded.clear();
  stop_after = -1;
  raster_line(x0, y0, x1, y1, clip, 1, record);
  return recorded;
}

struct LineCase {
  int x0, y0, x1, y1;
  Pixels pixels;
};

TEST(RasterLine, PlotsTheStepsOfTheTieRule) {
  // On a tie the smaller y wins in either direction: from (0, 0) to (4, -2) the line is at y -0.5
  // for x 1 and takes -1, while to (4, 2) it is at 0.5 and takes 0. A rule that followed the
  // direction would make a line and its reverse differ.
  const LineCase cases[] = {
      {0, 0, 4, -2, {{0, 0}, {1, -1}, {2, -1}, {3, -2}, {4, -2}}},
      {4, -2, 0, 0, {{4, -2}, {3, -2}, {2, -1}, {1, -1}, {0, 0}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {3, 3, 3, 3, {{3, 3}}},
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {0, 0, 0, -3, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
  };
  for (const LineCase& c : cases)
    EXPECT_EQ(line_pixels(c.x0, c.y0, c.x1, c.y1), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
}

TEST(RasterLine, ALineAndItsReverseCoverTheSamePixels) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(-40, 40);
  for (int i = 0; i < 2000; ++i) {
    const int x0 = coord(random), y0 = coord(random), x1 = coord(random), y1 = coord(random);
    Pixels forward = line_pixels(x0, y0, x1, y1);
    Pixels back = line_pixels(x1, y1, x0, y0);
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(forward, back) << x0 << "," << y0 << " " << x1 << "," << y1;
  }
}

TEST(RasterLine, ClipKeepsTheInsideAndEndsWhenTheLineLeavesIt) {
  const RECT16 clip{2, 0, 5, 10};
  EXPECT_EQ(line_pixels(0, 0, 9, 0, &clip), (Pixels{{2, 0}, {3, 0}, {4, 0}, {5, 0}}));
  // The whole line outside the clip draws nothing, and so does colour 242.
  EXPECT_EQ(line_pixels(0, 20, 9, 20, &clip), Pixels{});
  recorded.clear();
  EXPECT_EQ(raster_line(0, 0, 9, 0, nullptr, RASTER_NONE, record), 1);
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(raster_line_solid(0, 0, 9, 0, 1, nullptr), 1);
}

TEST(RasterLine, APlotAnswerOfZeroStopsEveryLineKind) {
  const RECT16 clip{-100, -100, 100, 100};
  const std::uint8_t lengths[] = {2, 1}, colours[] = {1, 2};
  struct Kind {
    const char* name;
    int (*draw)(const RECT16*, const std::uint8_t*, const std::uint8_t*);
  };
  const Kind kinds[] = {
      {"solid", [](const RECT16*, const std::uint8_t*, const std::uint8_t*) { return raster_line_solid(0, 0, 9, 3, 1, record); }},
      {"clipped", [](const RECT16* c, const std::uint8_t*, const std::uint8_t*) { return raster_line(0, 0, 9, 3, c, 1, record); }},
      {"dashed", [](const RECT16* c, const std::uint8_t* l, const std::uint8_t* k) { return raster_line_dashed(0, 0, 9, 3, c, l, k, 2, record); }},
      {"thick", [](const RECT16* c, const std::uint8_t*, const std::uint8_t*) { return raster_line_thick(0, 0, 9, 3, c, 3, 1, record); }},
  };
  for (const Kind& k : kinds) {
    recorded.clear();
    stop_after = 3;
    // Three pixels are fewer than the nine that a brush of width 3 covers, so the thick line has
    // to stop partway through a brush and still pass the 0 up.
    EXPECT_EQ(k.draw(&clip, lengths, colours), 0) << k.name;
    EXPECT_EQ(recorded.size(), 3u) << k.name;
  }
  raster_set_point_plot(record_point);
  recorded.clear();
  EXPECT_EQ(raster_line_plot(0, 0, 9, 0), 0);
  EXPECT_EQ(recorded.size(), 3u);
  stop_after = -1;
  EXPECT_EQ(raster_line_plot(0, 0, 1, 0), 1);
  raster_set_point_plot(nullptr);
  // Without a point writer this kind answers 0, unlike raster_line_solid, which answers 1 for a
  // null writer.
  EXPECT_EQ(raster_line_plot(0, 0, 9, 0), 0);
}

class RasterPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    pal_init();
    pic_rows::current() = &map;
  }
  pic_rows::Map map{12, 7, 0};
  const std::vector<pic_rows::Key> keys{{'.', 0}, {'a', 5}, {'b', 6}, {'c', 7}};
};

TEST_F(RasterPicture, DashesRestartWithEachLine) {
  const std::uint8_t lengths[] = {3, 2}, colours[] = {5, RASTER_NONE};
  const RECT16 clip{0, 0, 11, 6};
  EXPECT_EQ(raster_line_dashed(0, 1, 11, 1, &clip, lengths, colours, 2, pic_rows::plot), 1);
  // The pattern starts at the line's own first pixel. The line before took 12 steps, which would
  // leave a pattern of 5 at step 2, inside a dash; instead this one begins with a full dash of 3
  // at x 1.
  EXPECT_EQ(raster_line_dashed(1, 3, 11, 3, &clip, lengths, colours, 2, pic_rows::plot), 1);
  // Entries of length 0 are skipped; a null clip draws unclipped.
  const std::uint8_t with_empty[] = {2, 0, 1}, empty_colours[] = {6, 5, RASTER_NONE};
  EXPECT_EQ(raster_line_dashed(0, 5, 11, 5, nullptr, with_empty, empty_colours, 3, pic_rows::plot), 1);
  EXPECT_TRUE(pic_rows::map_is(map,
                               {
                                   "............",
                                   "aaa..aaa..aa",
                                   "............",
                                   ".aaa..aaa..a",
                                   "............",
                                   "bb.bb.bb.bb.",
                                   "............",
                               },
                               keys));
}

TEST_F(RasterPicture, AnAllZeroPatternDrawsNothingAndAnswersOne) {
  const std::uint8_t lengths[] = {0, 0}, colours[] = {5, 6};
  const RECT16 clip{0, 0, 11, 6};
  // Zero lengths are skipped, so a pattern of nothing else offers no entry to settle on; it must
  // be turned away, or the search for one would never end.
  EXPECT_EQ(raster_line_dashed(0, 1, 11, 1, &clip, lengths, colours, 2, pic_rows::plot), 1);
  EXPECT_EQ(raster_line_dashed(0, 1, 11, 1, &clip, lengths, colours, 0, pic_rows::plot), 1);
  EXPECT_TRUE(std::all_of(map.bytes.begin(), map.bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(RasterPicture, ThickLinesOfWidthTwoAndThree) {
  // With width 2 the line from x 1 to 4 covers columns 0..4 and rows 0 and 1. With width 3 the
  // line from 7 to 11 would cover columns 6..12, and the clip keeps 6..11.
  const RECT16 clip{0, 0, 11, 6};
  // Width 2: the brush covers x - 1 .. x and y - 1 .. y.
  EXPECT_EQ(raster_line_thick(1, 1, 4, 1, &clip, 2, 5, pic_rows::plot), 1);
  // Width 3 is centred; the clip cuts its right end.
  EXPECT_EQ(raster_line_thick(7, 4, 11, 4, &clip, 3, 6, pic_rows::plot), 1);
  EXPECT_TRUE(pic_rows::map_is(map,
                               {
                                   "aaaaa.......",
                                   "aaaaa.......",
                                   "............",
                                   "......bbbbbb",
                                   "......bbbbbb",
                                   "......bbbbbb",
                                   "............",
                               },
                               keys));
}

TEST_F(RasterPicture, ALineLeavingTheClipEndsEvenWhereItWouldComeBackThick) {
  const RECT16 clip{0, 0, 3, 6};
  // The walk begins five pixels left of the clip. Being outside at first must not end the line;
  // leaving after it has been inside may.
  EXPECT_EQ(raster_line_thick(-5, 3, 9, 3, &clip, 1, 5, pic_rows::plot), 1);
  EXPECT_TRUE(pic_rows::map_is(map,
                               {
                                   "............",
                                   "............",
                                   "............",
                                   "aaaa........",
                                   "............",
                                   "............",
                                   "............",
                               },
                               keys));
}

}  // namespace

namespace {

TEST(RasterLineXy, WritesBothMapsAndOnlyInsideThem) {
  pal_init();
  ASSERT_EQ(pic_alloc(6, 4), 1);
  pic_clear(0);
  raster_line_xy(-3, 1, 9, 1, 5);   // through both sides
  raster_line_xy(2, -2, 2, 10, 6);  // through top and bottom
  // x 7 is beyond the width of 6 but still within the stored row, so a bound taken from the stride
  // would let these pixels through.
  raster_line_xy(7, 0, 7, 3, 7);    // in the row padding only: nothing
  const std::vector<pic_rows::Key> keys{{'.', 0}, {'a', 5}, {'b', 6}};
  const std::vector<std::string> rows{"..b...", "aabaaa", "..b...", "..b..."};
  EXPECT_TRUE(pic_rows::map_is(screen_maps.screen_map, screen_maps.stride, 0, 0, rows, keys, "screen"));
  EXPECT_TRUE(pic_rows::map_is(screen_maps.base_map, screen_maps.stride, 0, 0, rows, keys, "base"));
  EXPECT_EQ(screen_maps.screen_map[7], 0);
  pic_free();
  // The maps are gone after pic_free, so the call has to notice that before it works out where to
  // write.
  raster_line_xy(0, 0, 5, 0, 5);  // no maps: nothing
}

}  // namespace
