/*
 * Checks colour pair decoding, the points of rubber-band arcs, and the drawing of segments, boxes
 * and polylines into the views. The drawing tests share a fixture with two plan views, each 20 x
 * 12 pixels, in one set of screen maps. They draw with a colour of their own and then count its
 * pixels in the left and right view, so an expected pair such as {20, 20} gives both views at
 * once. The last test swaps in a recording function for styled segments and must take it out
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/aux/aux_draw.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/tests/aux/two_views.h"

namespace {

struct PairCase {
  int code;
  int first, second, answer;
};

// Codes up to 57599 are first + 240 x second: 1205 = 5 + 240 x 5. From 57601 the answer is a
// preset's index, 0 to 17, and 57619 starts again at 0. A negative code gives CLR_NONE twice and
// -2.
TEST(AuxColourPairs, PackedPresetAndNegativeCodes) {
  const PairCase cases[] = {
      {1205, 5, 5, -1},   {0, 0, 0, -1},       {239, 239, 0, -1},   {57599, 239, 239, -1}, {57600, 0, 240, -1},
      {57601, 16, 24, 0}, {57602, 28, 36, 1},  {57618, 220, 228, 17}, {57619, 16, 24, 0},   {-1, 242, 242, -2},
  };
  for (const PairCase& c : cases) {
    // Both start at 1, a value no case expects, so a result of 0 proves that it was written.
    std::uint8_t first = 1, second = 1;
    EXPECT_EQ(color_pair_decode(c.code, &first, &second), c.answer) << c.code;
    EXPECT_EQ((std::vector<int>{first, second}), (std::vector<int>{c.first, c.second})) << c.code;
  }
}

TEST(AuxArc, AFullCircleOfChordsClosesAndAnArcEndsAtItsEnd) {
  ARC_DATA arc{};
  arc.radius = 3;
  arc.normal = {0, 0, 1};
  arc.centre = {1, 2, 0};
  arc.start = {4, 2, 0};
  arc.end = {1, 5, 0};
  arc.sweep = GEO_PI / 2;
  D_POINT points[25];
  view_rubber_arc_points(nullptr, &arc, 1, points);
  // Compared exactly, not nearly: the last of the 24 chords must end on the very point where the
  // first began.
  EXPECT_EQ(points[24].x, points[0].x);
  EXPECT_EQ(points[24].y, points[0].y);
  EXPECT_NEAR(points[6].x, 1, 1e-12);  // a quarter turn after six steps of 15 degrees
  EXPECT_NEAR(points[6].y, 5, 1e-12);
  MAT4 shift;
  mat4_identity(&shift);
  const D_POINT by{10, 0, 0};
  mat4_translate(&shift, &by);
  // With the flag 0 only the quarter arc is divided, and the matrix moves it by 10. Point 12 is
  // then halfway, at 45 degrees, and point 24 is exactly the moved end.
  view_rubber_arc_points(&shift, &arc, 0, points);
  EXPECT_EQ(points[24].x, 11);
  EXPECT_EQ(points[24].y, 5);
  EXPECT_NEAR(points[12].x, 11 + 3 * std::cos(GEO_PI / 4), 1e-12);
}

// Two plan views side by side (two_views.h).
class AuxViews : public ::testing::Test {
 protected:
  void SetUp() override { two_views::make(0); }
  void TearDown() override { two_views::release(); }
  static std::vector<int> count(int colour) { return two_views::count(colour); }
};

TEST_F(AuxViews, SegmentColourAndWidthRules) {
  const D_POINT a{2, 6, 0}, b{15, 6, 0};
  EXPECT_EQ(view_draw_segment(&a, &b, -1, 3, 0, 0, RASTER_NONE, RASTER_NONE), 1);
  // With no colour for either line nothing is drawn, so both views keep their 20 x 12 = 240
  // background pixels.
  EXPECT_EQ(count(0), (std::vector<int>{240, 240}));
  // Width 2: no second line.
  EXPECT_EQ(view_draw_segment(&a, &b, 1, 2, 0, 0, 5, 6), 1);
  EXPECT_EQ(count(6), (std::vector<int>{0, 0}));
  EXPECT_EQ(count(5), (std::vector<int>{0, 15 * 2}));  // 14 centre pixels, brush x - 1 .. x
  // Width 3: the one-pixel second line over the first.
  EXPECT_EQ(view_draw_segment(&a, &b, 0, 3, 0, 0, 5, 6), 1);
  EXPECT_EQ(count(6), (std::vector<int>{14, 0}));
  // The brush covers 16 columns by 3 rows, 48 pixels, less the 14 under the second line. The 30 on
  // the right remain from the width 2 drawing.
  EXPECT_EQ(count(5), (std::vector<int>{16 * 3 - 14, 30}));
  // Dashes of 2 in colour 7 and gaps of 1.
  const D_POINT c{2, 1, 0}, d{10, 1, 0};
  EXPECT_EQ(view_draw_segment(&c, &d, 4, 1, 2, 1, 7, RASTER_NONE), 1);
  // Columns 2 to 10 are two on, one off: 2, 3, 5, 6, 8 and 9 are drawn.
  EXPECT_EQ(count(7), (std::vector<int>{6, 0}));
}

// In hover mode a mouse movement already seen makes the drawing calls answer 0, stop, before a
// pixel is written.
TEST_F(AuxViews, AMovedMouseStopsAHoverDrawing) {
  redraw_state.hover_mode = 1;
  redraw_state.mouse_move_seen = 1;
  const D_POINT a{2, 6, 0}, b{15, 6, 0};
  EXPECT_EQ(view_draw_segment(&a, &b, -1, 1, 0, 0, 5, RASTER_NONE), 0);
  EXPECT_EQ(view_mark_segment_all(-1, &a, &b, 5), 0);
  EXPECT_EQ(count(5), (std::vector<int>{0, 0}));
}

TEST_F(AuxViews, FlatBoxOutlinesItsRectangle) {
  const D_POINT p{2, 2, 0}, q{8, 6, 0};
  EXPECT_EQ(view_draw_box(-1, &p, &q, nullptr, 1, 0, 0, 5, RASTER_NONE), 1);
  // The outline is 7 wide and 5 high with its corners shared: 2 x 7 + 2 x 5 - 4 = 20 in each view.
  EXPECT_EQ(count(5), (std::vector<int>{20, 20}));
}

TEST_F(AuxViews, PolylineUsesAtMostTwoHundredPoints) {
  std::vector<int> xs(260, 0), ys(260, 0);
  for (int i = 200; i < 260; ++i) xs[i] = 9, ys[i] = 3;
  const D_POINT anchor{3, 6, 0}, second{10, 6, 0};
  EXPECT_EQ(view_draw_polyline_all(0, xs.data(), ys.data(), 260, &anchor, &second, RASTER_NONE, 5), 1);
  EXPECT_EQ(count(5), (std::vector<int>{1, 0}));  // 200 points in one place: one pixel, no jump to the later ones
  // Index 199 is the last point used. Moving it by 4 gives a line of 5 pixels, which shows that
  // the limit does not fall one short.
  xs[199] = 4;
  EXPECT_EQ(view_draw_polyline_all(0, xs.data(), ys.data(), 260, &anchor, &second, RASTER_NONE, 6), 1);
  EXPECT_EQ(count(6), (std::vector<int>{5, 0}));
}

// The box (min x, min y, max x, max y) of a colour's pixels in the left view.
std::vector<int> left_box(int colour) {
  // A colour that is not found leaves the minima at 1000 and the maxima at -1.
  std::vector<int> box{1000, 1000, -1, -1};
  for (int y = 0; y < screen_maps.height; ++y)
    for (int x = 0; x < 20; ++x)
      if (screen_maps.screen_map[y * screen_maps.stride + x] == colour)
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  return box;
}

TEST_F(AuxViews, ALineShapeTurnsAlongTheSegmentToItsSecondPoint) {
  const int xs[2] = {0, 5}, ys[2] = {0, 0};
  const D_POINT anchor{8, 6, 0};
  struct Case {
    D_POINT second;
    int colour, width, height;
  };
  // The shape is 5 long, so 6 pixels. The second points lie to the right, to the left, above in
  // world coordinates, and on the anchor itself.
  const Case cases[] = {{{12, 6, 0}, 5, 6, 1}, {{2, 6, 0}, 6, 6, 1}, {{8, 10, 0}, 7, 1, 6}, {{8, 6, 0}, 8, 6, 1}};
  std::vector<std::vector<int>> boxes;
  for (const Case& c : cases) {
    pic_clear(0);
    EXPECT_EQ(view_draw_polyline_all(0, xs, ys, 2, &anchor, &c.second, RASTER_NONE, c.colour), 1);
    boxes.push_back(left_box(c.colour));
    EXPECT_EQ(boxes.back()[2] - boxes.back()[0] + 1, c.width) << c.colour;
    EXPECT_EQ(boxes.back()[3] - boxes.back()[1] + 1, c.height) << c.colour;
  }
  // Both horizontal shapes start at the anchor: one runs right of it, the other left.
  EXPECT_EQ(boxes[0][0], boxes[1][2]);
  // A second point at the anchor leaves the shape unturned.
  EXPECT_EQ(boxes[3], boxes[0]);
}

// Missing maps count as nothing to do, not as a stop: the calls still answer 1. The maps can be
// made anew after the free.
TEST_F(AuxViews, NothingIsDrawnWithoutTheMaps) {
  pic_free();
  const D_POINT a{2, 6, 0}, b{15, 6, 0};
  EXPECT_EQ(view_draw_segment(&a, &b, -1, 1, 0, 0, 5, RASTER_NONE), 1);
  RECT16 r{0, 0, 5, 5};
  EXPECT_EQ(view_raster_rect(&r, nullptr, 0, 5, 6), 1);
  ASSERT_EQ(pic_alloc(40, 12), 1);
}

}  // namespace

namespace {

int styled_calls = 0, styled_last = -1;
// Draws nothing and answers 1 to go on, so only the count and the last style tell that it was
// called.
int record_styled(const std::int16_t*, int style, const int*, const RECT16*, RASTER_PLOT) {
  ++styled_calls, styled_last = style;
  return 1;
}

TEST_F(AuxViews, StyledSegmentLosesTheStyleOfACutEnd) {
  styled_calls = 0, styled_last = -1;  // as an earlier run left them
  aux_seams.styled_segment = record_styled;
  const int colours[2] = {5, 6};
  const D_POINT inside{2, 6, 0}, outside{-30, 6, 0}, end{10, 6, 0};
  EXPECT_EQ(view_draw_segment_styled(0, &inside, &end, 3, colours), 1);
  EXPECT_EQ(styled_last, 3);
  EXPECT_EQ(view_draw_segment_styled(0, &outside, &end, 3, colours), 1);
  // Style 3 has a bit for each end; cutting the first end takes away bit 0 and leaves 2.
  EXPECT_EQ(styled_last, 2);  // the first end was cut
  EXPECT_EQ(styled_calls, 2);
  // With the slot empty the segment is drawn plainly in the first colour, columns 2 to 10, 9
  // pixels. Emptying it also keeps the recorder out of later tests.
  aux_seams.styled_segment = nullptr;
  EXPECT_EQ(view_draw_segment_styled(0, &inside, &end, 3, colours), 1);
  EXPECT_EQ(count(5), (std::vector<int>{9, 0}));
}

}  // namespace
