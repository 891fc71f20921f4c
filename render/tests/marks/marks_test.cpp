#include "render/marks/marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/aux/aux_draw.h"
#include "render/displist/displist.h"
#include "render/displist/dl_format.h"
#include "render/displist/dl_replay.h"
#include "render/draw/lightset.h"
#include "render/ops/draw_ops.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/tests/aux/two_views.h"
#include "render/tests/pic_rows.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace {
namespace marks_cases {

// The expected pictures are PNG files beside this file (pictures/), one a
// case, each colour index drawn as the palette shows it; they were made once
// by these cases and looked over before they were kept.
std::string picture_path(const std::string& name) {
  std::string file = name;
  for (char& c : file)
    if (c == ' ') c = '_';
  return ordel_test::build_path(ORDEL_MARKS_PICTURES) + "/" + file + ".png";
}

::testing::AssertionResult picture_is(const std::string& name, const std::uint8_t* map, int stride, int w, int h) {
  ordel_test::Picture got{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pic_rows::detail::put(got, x, y, pal_rgb_of_index(map[static_cast<std::size_t>(y) * stride + x]));
  const std::string drawn = ordel_test::png_bytes_of(got);
  const std::string wrong = ordel_test::picture_mismatch(ordel_test::file_bytes(picture_path(name)), drawn, 0.0, 0);
  if (wrong.empty()) return ::testing::AssertionSuccess();
  const std::string stem = ::testing::TempDir() + pic_rows::detail::case_name() + "." + name;
  pic_rows::detail::save(got, stem + ".actual.png");
  return ::testing::AssertionFailure() << name << ": " << wrong << "; drawn at " << stem << ".actual.png";
}

::testing::AssertionResult picture_is(const std::string& name, const pic_rows::Map& m) {
  return picture_is(name, m.bytes.data(), m.width, m.width, m.height);
}

int painted(const pic_rows::Map& m) {
  int n = 0;
  for (std::uint8_t b : m.bytes) n += b != 0;
  return n;
}

// Two plan views side by side, each's world window its own pixels (world
// (x, y) is device (x, 11 - y) in view 0); figures draw into a map of the
// left view's size through the test plot.
class MarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_tolerance_ = geo_tolerance;
    two_views::make(0);
    redraw_state.pass_background = 14;
    pic_rows::current() = &map_;
  }
  void TearDown() override {
    pic_rows::current() = nullptr;
    two_views::release();
    ras_marker_size_reset();
    dl_replay_seams = DL_REPLAY_SEAMS{};  // filled by ras_marks_install
    geo_tolerance = saved_tolerance_;
  }
  const std::uint8_t* screen() const { return screen_maps.screen_map; }
  int stride() const { return screen_maps.stride; }

  pic_rows::Map map_{20, 12, 0};
  double saved_tolerance_ = 0;
};

struct ClipCase {
  std::int32_t x1, y1, x2, y2;
  int inside;
  std::int32_t cx1, cy1, cx2, cy2;
};

TEST_F(MarksTest, SegmentsAreClippedInThirtyTwoBits) {
  const RECT16 r{0, 0, 19, 11};
  EXPECT_EQ(ras_clip_outcode(-1, -1, &r), 5);
  EXPECT_EQ(ras_clip_outcode(20, 12, &r), 10);
  EXPECT_EQ(ras_clip_outcode(19, 0, &r), 0);
  const ClipCase cases[] = {
      {-9, 2, -1, 8, 0, 0, 0, 0, 0},                // wholly left
      {3, 12, 15, 40, 0, 0, 0, 0, 0},               // wholly below
      {2, 3, 9, 4, 1, 2, 3, 9, 4},                  // inside
      {-4, -8, 12, 8, 1, 4, 0, 12, 8},              // past the corner: clipped at x, then at y
      {-100000, 5, 100000, 5, 1, 0, 5, 19, 5},      // ends past 16 bits
      {-70000, -70000, 70000, 70000, 1, 0, 0, 11, 11},
      {40000, 6, 5, 6, 1, 19, 6, 5, 6},
      {-2000000000, -2000000000, 2000000000, 2000000000, 1, 0, 0, 11, 11},  // differences past 32 bits
      {-2000000000, -1000000000, 2000000000, 1000000000, 1, 0, 0, 19, 9},
  };
  for (const ClipCase& c : cases) {
    std::int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(ras_clip_segment(&x1, &y1, &x2, &y2, &r), c.inside) << c.x1 << "," << c.y1;
    if (c.inside) {
      EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.cx1, c.cy1, c.cx2, c.cy2})) << c.x1;
    }
  }
}

TEST_F(MarksTest, SegmentsDrawOnlyWhatLiesInTheirRectangle) {
  const RECT16 r{2, 1, 17, 10};
  EXPECT_EQ(ras_segment_rect(-9, 2, -1, 8, &r, 7), 1);  // rejected: nothing drawn
  EXPECT_EQ(two_views::count(7)[0], 0);
  EXPECT_EQ(ras_segment_rect(-4, -8, 12, 8, &r, 7), 1);  // the corner crossing
  // An end past 32,767 would have wrapped round to the left.
  EXPECT_EQ(ras_segment_rect(40000, 9, 5, 9, &r, 12), 1);
  EXPECT_EQ(ras_line_plain(-70000, 70000, 70000, -70000, 9), 1);
  EXPECT_TRUE(picture_is("segments", screen(), stride(), 40, 12));
}

TEST_F(MarksTest, ViewSegmentsKeepToTheirViewAndItsPattern) {
  EXPECT_EQ(ras_segment_view(1, -5, 3, 100, 3, 3, 7), 1);
  const std::uint8_t lengths[2] = {2, 1}, colours[2] = {12, 242};
  EXPECT_EQ(ras_segment_view_pattern(0, 0, 8, 39, 8, lengths, colours, 2), 1);
  const std::uint8_t many[3] = {7, 12, 9};
  EXPECT_EQ(ras_segment_view_colours(0, 0, 10, 39, 10, many, 3), 1);
  EXPECT_EQ(ras_segment_current(5, 0, 5, 11), 1);
  // A slot that cannot draw draws nothing.
  views_state.view_array[2].flags = 0;
  EXPECT_EQ(ras_segment_view(2, 0, 0, 39, 11, 1, 7), 1);
  EXPECT_TRUE(picture_is("view segments", screen(), stride(), 40, 12));
}

TEST_F(MarksTest, HorizontalAndVerticalArrowsArePlacedExactly) {
  const D_POINT a{2, 6, 0}, b{17, 6, 0}, c{10, 1, 0}, d{10, 10, 0};
  ASSERT_EQ(ras_arrow(0, 4, 2, 1, 2, &a, &b, 7, 7, pic_rows::plot), 1);
  EXPECT_EQ(map_.at(17, 6), 7);  // the tip at the end point exactly
  EXPECT_EQ(map_.at(13, 4), 7);
  EXPECT_EQ(map_.at(13, 8), 7);
  EXPECT_EQ(map_.at(18, 6), 0);
  ASSERT_EQ(ras_arrow(0, 3, 2, 1, 3, &c, &d, 12, 12, pic_rows::plot), 1);
  EXPECT_EQ(map_.at(10, 2), 12);
  EXPECT_EQ(map_.at(10, 11), 12);
  EXPECT_EQ(map_.at(10, 1), 0);
  EXPECT_TRUE(picture_is("axis arrows", map_));
}

TEST_F(MarksTest, ADiagonalArrowRoundsItsCornersAndASolidOneHasAShaft) {
  const D_POINT a{1, 1, 0}, b{9, 9, 0}, c{11, 2, 0}, d{18, 9, 0};
  ASSERT_EQ(ras_arrow(0, 4, 2, 1, 2, &a, &b, 7, 12, pic_rows::plot), 1);
  ASSERT_EQ(ras_arrow(0, 3, 2, 1, 6, &c, &d, 9, 9, pic_rows::plot), 1);
  EXPECT_TRUE(picture_is("diagonal arrows", map_));
  // Integer part of each coordinate plus 0.5: (x0 + C x + B y) for the head
  // corner (4, 2) at (9, 9) pointing to (1, 1): C = B = -1/sqrt(2).
  const double k = std::sqrt(0.5);
  std::int16_t x0, y0;
  vp2_world_to_device(&views_state.view_array[0].proj.window, 9, 9, &x0, &y0);
  EXPECT_EQ(map_.at(static_cast<int>(x0 - k * 4 - k * 2 + 0.5), static_cast<int>(y0 - k * 2 + k * 4 + 0.5)), 12);
}

TEST_F(MarksTest, ASolidArrowWithTwoHeadsHalvesOnlyWhatItLacks) {
  // 15 pixels long: room for two heads of 4, each keeps its full length.
  const D_POINT a{2, 6, 0}, b{17, 6, 0};
  ASSERT_EQ(ras_arrow(0, 4, 3, 1, 7, &a, &b, 7, 7, pic_rows::plot), 1);
  for (int x : {6, 13}) {
    EXPECT_EQ(map_.at(x, 3), 7) << x;
    EXPECT_EQ(map_.at(x, 9), 7) << x;
  }
  EXPECT_EQ(map_.at(9, 3), 0);
  // 6 pixels long: each head takes half of it.
  pic_rows::Map short_one(20, 12, 0);
  pic_rows::current() = &short_one;
  const D_POINT c{2, 6, 0}, d{8, 6, 0};
  ASSERT_EQ(ras_arrow(0, 4, 3, 1, 7, &c, &d, 7, 7, pic_rows::plot), 1);
  EXPECT_EQ(short_one.at(5, 3), 7);
  EXPECT_EQ(short_one.at(5, 9), 7);
  pic_rows::current() = &map_;
}

TEST_F(MarksTest, AnArrowShorterThanTheToleranceDrawsNothingAndSucceeds) {
  const D_POINT a{5, 5, 0}, b{5 + 1e-9, 5, 0};
  for (int style : {1, 2, 3, 6, 7}) EXPECT_EQ(ras_arrow(0, 4, 2, 1, style, &a, &b, 7, 7, pic_rows::plot), 1);
  EXPECT_EQ(ras_polygon_along(0, std::vector<int>{0, 4, 4}.data(), std::vector<int>{0, 2, -2}.data(), 3, &a, &b, 7, 7,
                              pic_rows::plot),
            1);
  EXPECT_EQ(painted(map_), 0);
}

TEST_F(MarksTest, AnArrowLeavingTheViewKeepsItsHeadOutside) {
  // From inside to far outside on the right: the far end moves out by more
  // than three head lengths, so its head lies beyond the view; the near one stays.
  const D_POINT a{3, 6, 0}, b{500, 6, 0};
  ASSERT_EQ(ras_arrow(0, 4, 3, 1, 3, &a, &b, 7, 7, pic_rows::plot), 1);
  EXPECT_EQ(map_.at(3, 6), 7);
  for (int x = 8; x < 20; ++x)
    for (int y = 0; y < 12; ++y) EXPECT_EQ(map_.at(x, y), 0) << x << "," << y;
  // Wholly outside: nothing.
  const D_POINT c{-50, 40, 0}, d{-10, 60, 0};
  pic_rows::Map before = map_;
  ASSERT_EQ(ras_arrow(0, 4, 3, 1, 3, &c, &d, 12, 12, pic_rows::plot), 1);
  EXPECT_EQ(map_.bytes, before.bytes);
}

TEST_F(MarksTest, ArrowShapesAndMarkers) {
  const D_POINT p{4, 8, 0}, q{15, 8, 0}, t{4, 0, 0};
  EXPECT_EQ(ras_arrow_shape(0, 1, 2, 2, 3, 1, &p, nullptr, 7, 7, pic_rows::plot), 1);
  EXPECT_EQ(ras_arrow_shape(0, 2, 2, 2, 2, 1, &q, nullptr, 12, 12, pic_rows::plot), 1);
  EXPECT_EQ(ras_arrow_shape(0, 1, 2, 2, 3, 1, &p, &t, 9, 9, pic_rows::plot), 1);  // turned to point down
  EXPECT_EQ(ras_arrow_shape(0, 0, 2, 2, 3, 1, &p, nullptr, 7, 7, pic_rows::plot), 1);  // kind 0: nothing
  EXPECT_TRUE(picture_is("arrow shapes", map_));

  pic_rows::Map markers(60, 12, 0);
  pic_rows::current() = &markers;
  const RECT16 clip{0, 0, 59, 11};
  int x = 4;
  for (int type : {0, 1, 3, 4, 5, 6, 2}) {
    EXPECT_EQ(ras_marker_outline(x, 3, type, &clip, 7, pic_rows::plot), 1);
    EXPECT_EQ(ras_marker_filled(x, 8, type, &clip, 12, 7, pic_rows::plot), 1);
    x += 9;
  }
  EXPECT_EQ(ras_marker_filled(58, 10, 100, &clip, 242, 240, pic_rows::plot), 1);
  EXPECT_TRUE(picture_is("markers", markers));
}

TEST_F(MarksTest, TheMarkerSeamsDrawTheLampMarker) {
  ras_marks_install();
  const D_POINT p{5, 3, 0};
  light_mark_seams.marker(1, &p, 100, 242, 240);
  EXPECT_TRUE(picture_is("lamp marker", screen(), stride(), 40, 12));
  aux_seams = AUX_SEAMS{};
  light_mark_seams = LIGHT_MARK_SEAMS{};
}

// A replayed list draws its points' standard markers, outlined in their
// object's colour; style 2 and the symbol markers draw nothing.
TEST_F(MarksTest, AReplayedListDrawsItsPointsMarkers) {
  ras_marks_install();
  VIEW_REC& view = views_state.view_array[0];
  vp2_set_device_rect(&view.proj.window, 0, 0, 63, 15);
  vp2_set_world_window(&view.proj.window, 0, 0, 64, 16);
  BSTREAM list;
  bstream_init(&list);
  auto header = [&](std::uint8_t colour) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_object({nullptr, 0, colour, 0, 0}, p);
    ASSERT_TRUE(dl_put_record(&list, DL_OBJECT, p));
  };
  auto point = [&](std::uint32_t style, float x, float y) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_point({style, x, y}, p);
    ASSERT_TRUE(dl_put_record(&list, DL_POINT, p));
  };
  header(7);
  float x = 4.5f;
  for (std::uint32_t style : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) {
    point(style, x, 11.5f);
    x += 9;
  }
  header(12);
  point(1005, 40.5f, 4.5f);  // a symbol marker
  point(4, 58.5f, 4.5f);
  header(10);
  point(3, 22.5f, 4.5f);
  ASSERT_TRUE(displist_put_end(&list));
  std::vector<std::uint8_t> bytes(64 * 16, 0);
  DL_BITMAP bitmap{bytes.data(), 64, 16, 0};
  EXPECT_EQ(displist_draw_to_bitmap(&bitmap, &view, &list), 1);
  EXPECT_TRUE(picture_is("replayed markers", bytes.data(), 64, 64, 16));
  bstream_free(&list);
  aux_seams = AUX_SEAMS{};
  light_mark_seams = LIGHT_MARK_SEAMS{};
}

// A spot light marked in the left view: its symbol (a stroke and the cone)
// in colour 240 and its lamp marker at the position.
TEST_F(MarksTest, TheLightMarkingDrawsTheSymbolAndTheMarker) {
  ras_marks_install();
  LIGHT_DATA spot;
  const D_POINT at{6, 6, 0}, along{1, 0, 0};
  light_init(&spot, LIGHT_SPOT, &at, nullptr);
  light_set_direction(&spot, &along, 0);
  LIGHT_FIELDS f = light_get(&spot);
  f.symbol_size = 8;
  light_put(&spot, f);
  light_mark_in_views(&spot, 1);
  EXPECT_TRUE(picture_is("light marking", screen(), stride(), 40, 12));
  aux_seams = AUX_SEAMS{};
  light_mark_seams = LIGHT_MARK_SEAMS{};
}

// A view turned 30 degrees about x: world y leans towards the viewer,
// world z keeps most of its depth.
void turn_view(int view, double angle) {
  VIEW_PROJ& proj = views_state.view_array[view].proj;
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift{-10, -6, 0}, back{10, 6, 0};
  mat4_translate(&m, &shift);
  mat4_rotate_axis(&m, -1, angle);
  mat4_translate(&m, &back);
  proj.to_view = m;
}

TEST_F(MarksTest, TheAxisIconLeavesOutAnAxisSeenEndOn) {
  const D_POINT o{6, 4, 0};
  const D_POINT ends[3] = {{7, 4, 0}, {6, 5, 0}, {6, 4, 1}};
  RAS_AXIS_STYLE style{7, 12, 9, 0, 1, {nullptr, nullptr, nullptr}};
  ASSERT_EQ(view_axis_icon(0, &o, ends, 8, &style, pic_rows::plot), 1);
  EXPECT_TRUE(picture_is("axis icon plan", map_));
  // Nothing at all of the z axis: the origin's pixel is the arrows' only meeting.
  map_ = pic_rows::Map(20, 12, 0);
  const D_POINT only_z[3] = {o, o, {6, 4, 1}};
  ASSERT_EQ(view_axis_icon(0, &o, only_z, 8, &style, pic_rows::plot), 1);
  EXPECT_EQ(painted(map_), 0);
  // Turned: the z axis pointing down and away takes the back colour.
  map_ = pic_rows::Map(20, 12, 0);
  turn_view(0, 0.5);
  const D_POINT away[3] = {{7, 4, 0}, {6, 5, 0}, {6, 4, -1}};
  ASSERT_EQ(view_axis_icon(0, &o, away, 8, &style, pic_rows::plot), 1);
  int back = 0;
  for (std::uint8_t b : map_.bytes) back += b == 12;
  EXPECT_GT(back, 4);
  EXPECT_TRUE(picture_is("axis icon turned", map_));
}

// Labels at the tips: to the right of an axis that runs right, above one
// that runs up; the highlighted one in its own colour, the others in their
// arrow's.
TEST_F(MarksTest, TheAxisIconLabelsItsTips) {
  font_table_alloc();
  int widths[224];
  std::vector<std::uint32_t> columns;
  for (int i = 0; i < 224; ++i) {
    widths[i] = 2;
    columns.push_back(7);  // a full column of 3 rows
    columns.push_back(0);
  }
  const int font = font_add_bitmap(3, widths, columns.data());
  ASSERT_GT(font, 0);
  const D_POINT o{3, 2, 0};
  const D_POINT ends[3] = {{4, 2, 0}, {3, 3, 0}, {3, 2, 1}};
  RAS_AXIS_STYLE style{7, 12, 9, 0, font, {"X", "Y", "Z"}};
  ASSERT_EQ(view_axis_icon(0, &o, ends, 6, &style, pic_rows::plot), 1);
  EXPECT_TRUE(picture_is("axis icon labels", map_));
  font_table_free();
}

TEST_F(MarksTest, BoxEdgeMasksAndTheEdgesOfBoxes) {
  const D_POINT a{1, 1, 1}, b{1, 1, 1}, c{4, 1, 1}, d{4, 5, 1};
  EXPECT_EQ(vec3_diff_mask(&a, &b), 0);
  EXPECT_EQ(vec3_diff_mask(&a, &c), 1);
  EXPECT_EQ(vec3_diff_mask(&a, &d), 3);
  int needed[8] = {};
  for (int mask = 0; mask < 8; ++mask)
    for (int e = 0; e < 12; ++e) {
      int from = -1, to = -1;
      if (!box_edge_of(mask, e, &from, &to)) continue;
      ++needed[mask];
      EXPECT_EQ(__builtin_popcount(from ^ to), 1);
      EXPECT_EQ((from | to) & ~mask, 0) << mask << " " << e;
    }
  EXPECT_EQ((std::vector<int>(needed, needed + 8)), (std::vector<int>{0, 1, 1, 4, 1, 4, 4, 12}));

  // A flat box draws its four outline edges, in plan and turned alike.
  const D_POINT flat[2] = {{2, 2, 0}, {9, 8, 0}};
  EXPECT_EQ(view_box_edges(0, flat, nullptr, 0, 1, 7), 1);
  turn_view(1, 0.5);
  const D_POINT flat_right[2] = {{2, 2, 0}, {9, 8, 0}};
  EXPECT_EQ(view_box_edges(1, flat_right, nullptr, 0, 1, 12), 1);
  EXPECT_TRUE(picture_is("flat boxes", screen(), stride(), 40, 12));
}

TEST_F(MarksTest, AFrameBoxComesFromItsFrameOrItsStoredView) {
  static int stored_calls = 0;
  stored_calls = 0;
  ras_frame_seams.frame_box = [](int frame, D_POINT box[2], MAT4* m) {
    if (frame != 3) return 0;
    box[0] = {0, 0, 0}, box[1] = {4, 3, 0};
    mat4_identity(m);
    const D_POINT by{2, 2, 0};
    mat4_translate(m, &by);
    return 1;
  };
  ras_frame_seams.stored_view = [](int, int) { return ++stored_calls; };
  ras_frame_seams.frame_colour = [] { return 12; };
  EXPECT_EQ(view_frame_box(0, 4, 0), 1);  // no such frame: nothing
  EXPECT_EQ(two_views::count(12)[0], 0);
  EXPECT_EQ(view_frame_box(0, 3, 0), 1);
  // The flat box (2, 2)-(6, 5) outlined: rows of 5 pixels, columns of 4.
  EXPECT_EQ(two_views::count(12)[0], 2 * 5 + 2 * 4 - 4);
  EXPECT_EQ(view_frame_box(0, 3, 1), 1);
  EXPECT_EQ(stored_calls, 1);
  ras_frame_seams = RAS_FRAME_SEAMS{};
  // A marker shape turned along a direction, and nothing for an unknown kind.
  const D_POINT p{10, 6, 0}, q{15, 6, 0};
  EXPECT_EQ(ras_shape_at(0, 4, 2, &p, &q, 9, 9, pic_rows::plot), 1);
  EXPECT_EQ(painted(map_), 13);
  EXPECT_EQ(ras_shape_at(0, 2, 2, &p, nullptr, 9, 9, pic_rows::plot), 1);
  EXPECT_EQ(painted(map_), 13);
}

TEST_F(MarksTest, ASolidBoxInATurnedParallelViewLeavesOutItsBackEdges) {
  const D_POINT box[2] = {{4, 3, -2}, {14, 7, 2}};
  turn_view(0, 0.6);
  turn_view(1, 0.6);
  EXPECT_EQ(view_box_edges(0, box, nullptr, 0, 1, 7), 1);
  // The whole box in the right view for comparison.
  EXPECT_EQ(view_box_edges(1, box, nullptr, 1, 1, 7), 1);
  EXPECT_TRUE(picture_is("solid box", screen(), stride(), 40, 12));
  EXPECT_LT(two_views::count(7)[0], two_views::count(7)[1]);
}

}  // namespace marks_cases
}  // namespace
