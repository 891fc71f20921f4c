// Screen rectangles, the preview slots and the rubber bands recorded in them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "input/drawq.h"
#include "input/rect16.h"
#include "geom/model/body_check.h"
#include "geom/model/o_light.h"
#include "input/rubber.h"
#include "render/aux/aux_draw.h"
#include "render/displist/dl_replay.h"
#include "render/draw/lightset.h"
#include "render/marks/marks.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/tests/aux/two_views.h"
#include "render/views/view_rec.h"

namespace {

// rect16_clip cuts the second rectangle to the first in place and returns 1 for unchanged, -1 for
// cut and 0 for wholly outside. In the last case the rectangle's contents are not compared.
TEST(Rect16, ClipContainsAndCentre) {
  const RECT16 a{0, 0, 10, 10};
  struct ClipCase {
    RECT16 b, want;
    int result;
  };
  // Edges belong to the rectangle, so one starting at (10, 10) still shares the corner pixel with
  // a and counts as cut, not as outside.
  const ClipCase cases[] = {
      {{2, 2, 5, 5}, {2, 2, 5, 5}, 1},      // inside: unchanged
      {{0, 0, 10, 10}, {0, 0, 10, 10}, 1},  // the same rectangle
      {{20, 0, 30, 5}, {20, 0, 10, 5}, 0},  // wholly outside
      {{5, -3, 15, 4}, {5, 0, 10, 4}, -1},  // cut
      {{10, 10, 12, 12}, {10, 10, 10, 10}, -1},  // a corner pixel is left
  };
  for (const ClipCase& c : cases) {
    RECT16 b = c.b;
    EXPECT_EQ(rect16_clip(&a, &b), c.result) << c.b.left << "," << c.b.top;
    if (c.result) {
      EXPECT_EQ(std::memcmp(&b, &c.want, sizeof b), 0) << c.b.left;
    }
  }
  EXPECT_EQ(rect16_contains(0, 10, &a), 1);
  EXPECT_EQ(rect16_contains(10, 0, &a), 1);
  EXPECT_EQ(rect16_contains(11, 5, &a), 0);
  EXPECT_EQ(rect16_contains(5, -1, &a), 0);
  // Odd differences truncate towards zero, also when the inner one is larger.
  RECT16 inner{0, 0, 4, 3};
  // The offsets are (10 − 4) / 2 = 3 and (10 − 3) / 2 = 3.5, truncated to 3. The return value here
  // equals the sum of the two.
  EXPECT_EQ(rect16_center_in(&a, &inner), 3 + 3);
  EXPECT_EQ(inner.left, 3);
  // (10 − 13) / 2 = -1.5 truncates to -1, so the rectangle runs from -1 to 12 and keeps its width
  // of 13.
  RECT16 wide{0, 0, 13, 0};
  rect16_center_in(&a, &wide);
  EXPECT_EQ(wide.left, -1);
  EXPECT_EQ(wide.right, 12);
  // Centring left (-1, 5, 12, 5). Growing by 2 on every side gives (-3, 3, 14, 7), which is 17 by
  // 4, and moving the corner to (7, 8) gives (7, 8, 24, 12).
  rect16_inflate(&wide, 2);
  rect16_move_to(7, 8, &wide);
  EXPECT_EQ((std::vector<int>{wide.left, wide.top, wide.right, wide.bottom}), (std::vector<int>{7, 8, 24, 12}));
}

// Slots drawn by routines that plot one pixel each into row 0 at the column
// the recorded variable holds.
int g_column = 0;
std::vector<int> g_drawn;
// Logs the column before plotting, so g_drawn shows which value was in force at each call even if
// no plot routine can be selected.
int plot_column(int) {
  g_drawn.push_back(g_column);
  if (!redraw_select_plot()) return 0;
  return redraw_state.plot(g_column, 0, 9);
}
// Reports failure and leaves -1 in the log to mark its place in the order.
int fail_draw(int) {
  g_drawn.push_back(-1);
  return 0;
}

class PreviewSlots : public ::testing::Test {
 protected:
  // The small picture and a fresh redraw state come before drawq_init, so the slots start empty
  // over a picture of zeros.
  void SetUp() override {
    pal_init();
    ASSERT_EQ(pic_alloc(16, 4), 1);
    pic_clear(0);
    redraw_state = REDRAW_STATE{};
    drawq_init();
    g_drawn.clear();
  }
  void TearDown() override {
    drawq_shutdown();
    pic_free();
  }
  // The value is recorded before the draw command. On replay the data command puts g_column back
  // first, and plot_column then draws at the recorded column, whatever the variable holds by then.
  static int column(int slot, int x) {
    g_column = x;
    drawq_put_data(slot, &g_column, sizeof g_column);
    return drawq_put_draw(slot, plot_column, nullptr);
  }
  static std::vector<int> preview_row() {
    std::vector<int> row;
    for (int x = 0; x < 16; ++x)
      if (screen_maps.preview_map[x] != CLR_NONE) row.push_back(x);
    return row;
  }
};

TEST_F(PreviewSlots, AllocationAndMissingSlots) {
  // Slots are numbered from 1. Initialisation already takes 1 and 2 as the standard slots, which
  // leaves 3 to 10; when all ten are taken the allocation answers 0.
  EXPECT_EQ((std::vector<int>{drawq_state_value().standard[0], drawq_state_value().standard[1]}),
            (std::vector<int>{1, 2}));
  for (int i = 3; i <= 10; ++i) EXPECT_EQ(drawq_slot_alloc(), i);
  EXPECT_EQ(drawq_slot_alloc(), 0);
  drawq_free(4);
  EXPECT_EQ(drawq_slot_get(4), nullptr);
  // Commands for a freed slot, for number 0 or for one past the last are refused with 0 and not
  // stored.
  EXPECT_EQ(drawq_put_data(4, &g_column, 4), 0);
  EXPECT_EQ(drawq_put_draw(11, plot_column, nullptr), 0);
  EXPECT_EQ(drawq_put_data(0, &g_column, 4), 0);
  EXPECT_EQ(drawq_slot_alloc(), 4);
}

TEST_F(PreviewSlots, DataCommandsRestoreTheirBytesOnReplay) {
  int a = 5, b = 6;
  drawq_put_data(1, &a, sizeof a);
  drawq_put_data(1, &b, 0);        // no length: header only
  drawq_put_data(1, nullptr, 4);   // no address: header only
  // Each command takes a header of 13 bytes, and only the first has a payload, the 4 bytes of a.
  EXPECT_EQ(drawq_state_value().slots[0].stream.total, 3 * 13 + 4);
  a = 50;
  b = 60;
  // Replay writes the recorded bytes back to the address they came from, so a returns from 50 to
  // 5. Nothing was recorded for b, which keeps 60.
  EXPECT_EQ(drawq_replay_draw(1, -1, 1), 1);  // data only: nothing drawn
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 60);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(drawq_state_value().slots[0].shown, 0);
}

TEST_F(PreviewSlots, DrawCommandsShowAndClearingRedrawsTheOthers) {
  drawq_put_draw(1, nullptr, nullptr);  // recorded, not drawn
  EXPECT_EQ(drawq_state_value().slots[0].shown, 0);
  EXPECT_EQ(drawq_state_value().shown_count, 0);
  const int third = drawq_slot_alloc();
  column(1, 3);
  column(2, 7);
  column(third, 11);
  EXPECT_EQ(drawq_state_value().shown_count, 3);
  EXPECT_EQ(preview_row(), (std::vector<int>{3, 7, 11}));
  g_drawn.clear();
  // Clearing wipes slot 2's pixel and then replays the other shown slots. g_column still holds 11
  // at this point, so slot 1 lands on column 3 only because its data command runs first.
  drawq_clear(2);
  EXPECT_EQ(drawq_state_value().shown_count, 2);
  EXPECT_EQ(preview_row(), (std::vector<int>{3, 11}));
  EXPECT_EQ(g_drawn, (std::vector<int>{3, 11}));  // each slot's own value restored before it draws
  // The screen falls back to the picture underneath, which was cleared to 0.
  EXPECT_EQ(screen_maps.screen_map[7], 0);
  // Clearing an empty slot redraws nothing.
  g_drawn.clear();
  drawq_clear(2);
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(PreviewSlots, CheckedReplayStopsAtAFailingDraw) {
  // Slot 1 now holds a draw at 2, a failing draw and a draw at 4; slot 2 holds a draw at 5. The
  // checked redraw ends at the failure and also skips slot 2, while the plain one carries on
  // through both.
  column(1, 2);
  drawq_put_draw(1, fail_draw, nullptr);
  column(1, 4);
  column(2, 5);
  g_drawn.clear();
  EXPECT_EQ(drawq_redraw_all_checked(-1), 0);
  EXPECT_EQ(g_drawn, (std::vector<int>{2, -1}));
  g_drawn.clear();
  drawq_redraw_all(-1);
  EXPECT_EQ(g_drawn, (std::vector<int>{2, -1, 4, 5}));
}

TEST_F(PreviewSlots, PolylinesAndLabelsAreCutToTheirRegisters) {
  std::vector<std::int32_t> xs(250), ys(250);
  for (int i = 0; i < 250; ++i) xs[i] = i, ys[i] = -i;
  inp_rubber_polyline(1, xs.data(), ys.data(), 250);
  EXPECT_EQ(rubber_regs_value().poly_count, 200);
  // The registers are spoiled so that the replay must restore them. Entry 200 is just past the 200
  // stored points and has to keep its 77, which shows that the replay writes entries 0 to 199 and
  // no further.
  rubber_regs_value().poly_count = 0;
  rubber_regs_value().poly_x[199] = rubber_regs_value().poly_y[199] = 0;
  rubber_regs_value().poly_x[200] = 77;
  drawq_replay_draw(1, -1, 0);
  EXPECT_EQ(rubber_regs_value().poly_count, 200);
  EXPECT_EQ(rubber_regs_value().poly_x[199], 199);
  EXPECT_EQ(rubber_regs_value().poly_y[199], -199);
  EXPECT_EQ(rubber_regs_value().poly_x[200], 77);
  EXPECT_EQ(drawq_state_value().slots[0].shown, 0);  // no draw command
  // None: the count alone.
  drawq_clear(2);
  // Without points the recording is one header of 13 bytes and the 4-byte count, with no draw
  // command behind it.
  inp_rubber_polyline(2, nullptr, nullptr, 0);
  EXPECT_EQ(drawq_state_value().slots[1].stream.total, 13 + 4);
  EXPECT_EQ(drawq_state_value().shown_count, 0);

  const std::string long_label(600, 'a');
  const D_POINT at{1, 1, 0};
  const int slot = drawq_slot_alloc();
  inp_rubber_text(slot, &at, long_label.c_str());
  // The label register keeps 511 characters and a terminator. Overwriting it with 'b' before the
  // replay shows that the cut text comes from the recording.
  EXPECT_EQ(std::strlen(rubber_regs_value().label), 511u);
  std::memset(rubber_regs_value().label, 'b', sizeof rubber_regs_value().label - 1);
  drawq_replay_draw(slot, -1, 0);
  EXPECT_EQ(std::string(rubber_regs_value().label), std::string(511, 'a'));
}

TEST(RubberArc, SegmentCounts) {
  struct ArcCase {
    double degrees;
    int whole;
    int segments;
  };
  // The steps are 7.5 degrees, 24 to a half turn in either direction. 359 degrees gives 47.9, cut
  // to 47, while 10 degrees would give 1 and is raised to the minimum of 3. A whole circle takes
  // 48 whatever the sweep says.
  const ArcCase cases[] = {{10, 0, 3}, {180, 0, 24}, {-180, 0, 24}, {90, 1, 48}, {359, 0, 47}};
  for (const ArcCase& c : cases) {
    ARC_DATA arc{};
    arc.radius = 2;
    arc.centre = {1, 1, 0};
    arc.start = {3, 1, 0};
    const double sweep = c.degrees * M_PI / 180;
    arc.sweep = sweep;
    arc.end = {1 + 2 * std::cos(sweep), 1 + 2 * std::sin(sweep), 0};
    // The largest count, 48 segments, needs 49 points because both ends are stored.
    D_POINT points[49];
    const int n = rubber_arc_points(nullptr, &arc, c.whole, points);
    EXPECT_EQ(n, c.segments) << c.degrees;
    // The last point is compared exactly, without a tolerance: it has to be the arc's given end,
    // or its start for a whole circle, so that the figure closes without a gap.
    const D_POINT end = c.whole ? arc.start : arc.end;
    EXPECT_EQ(points[n].x, end.x) << c.degrees;
    EXPECT_EQ(points[n].y, end.y) << c.degrees;
    // Every point lies on the circle, the steps equal.
    for (int k = 0; k <= n; ++k) EXPECT_NEAR(std::hypot(points[k].x - 1, points[k].y - 1), 2, 1e-9) << k;
    if (n > 2) {
      EXPECT_NEAR(std::hypot(points[1].x - points[0].x, points[1].y - points[0].y),
                  std::hypot(points[2].x - points[1].x, points[2].y - points[1].y), 1e-9);
    }
  }
}

// Two plan views side by side (two_views.h), view 1 current.
class RubberViews : public PreviewSlots {
 protected:
  // Replaces the base set-up and does not call it: two_views::make provides the picture and both
  // views, and the slots are initialised on top. TearDown undoes this in reverse.
  void SetUp() override {
    two_views::make(1);
    drawq_init();
  }
  void TearDown() override {
    drawq_shutdown();
    two_views::release();
  }
  static std::vector<int> count(int colour) { return two_views::count(colour); }
};

TEST_F(RubberViews, TheAutomaticColourFollowsTheCurrentView) {
  rubber_set_color_a(1, 244);
  rubber_set_color_b(1, 242);
  rubber_set_param_a(1, 1);
  rubber_set_pair(1, 0, 0);
  const D_POINT a{2, 6, 0}, b{12, 6, 0};
  inp_rubber_segment(1, &a, &b);
  // The line covers columns 2 to 12, which is 11 pixels. The current view, number 1, shows it in
  // 245 and the other view in 246.
  EXPECT_EQ(count(245), (std::vector<int>{0, 11}));
  EXPECT_EQ(count(246), (std::vector<int>{11, 0}));
  // A replay after the registers changed draws the recorded figure again.
  rubber_regs_value().colour_a = 3;
  pic_clear(0);
  drawq_redraw_all(-1);
  EXPECT_EQ(count(245), (std::vector<int>{0, 11}));
  // The box starts inverted, low above high, so the first point found sets all its sides. It ends
  // as the segment's own bounds, (2, 6) to (12, 6).
  float low[2] = {100, 100}, high[2] = {-100, -100};
  drawq_extents_all(0, low, high);
  EXPECT_EQ((std::vector<float>{low[0], low[1], high[0], high[1]}), (std::vector<float>{2, 6, 12, 6}));
}

// An edited light's rubber bands go into the first standard slot and come
// back with every redraw: its symbol in 240 (the pass colour), its marker
// in 252 (on) and its colour, in every view.
TEST_F(RubberViews, AnEditedLightsSymbolAndMarkerAreRubberBands) {
  // The install calls change these shared seam tables. They are copied first and put back at the
  // end so that later tests see the earlier state.
  const AUX_SEAMS saved_aux = aux_seams;
  const LIGHT_MARK_SEAMS saved_marks = light_mark_seams;
  const DL_REPLAY_SEAMS saved_replay = dl_replay_seams;
  const BODY_CHECK_SEAMS saved_check = body_check_seams;
  ras_marks_install();
  rubber_light_install();
  redraw_state.pass_background = 14;  // what 240 draws in
  LIGHT_DATA spot;
  const D_POINT at{6, 6, 0}, along{1, 0, 0};
  light_init(&spot, LIGHT_SPOT, &at, nullptr);
  light_set_direction(&spot, &along, 0);
  // The fields are edited in a separate LIGHT_FIELDS value, and the changes reach the light
  // through light_put.
  LIGHT_FIELDS f = light_get(&spot);
  f.symbol_size = 8;
  f.flags |= LIGHT_FLAG_ON;
  light_put(&spot, f);
  light_rubber(&spot);
  const DRAWQ_SLOT* slot = drawq_slot_get(drawq_state_value().standard[0]);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->shown, 1);
  const std::vector<int> symbol = count(14), marker = count(252);
  // The exact shape is not fixed here; it is enough that the symbol has more than 8 pixels and
  // that both views show equally many.
  EXPECT_GT(symbol[0], 8);
  EXPECT_EQ(symbol[0], symbol[1]);
  EXPECT_GT(marker[0], 0);
  EXPECT_EQ(marker[0], marker[1]);
  // Wiping the picture first means that equal counts afterwards can only come from the recorded
  // slot.
  pic_clear(0);
  drawq_redraw_all(-1);
  EXPECT_EQ(count(14), symbol);
  EXPECT_EQ(count(252), marker);
  aux_seams = saved_aux;
  light_mark_seams = saved_marks;
  dl_replay_seams = saved_replay;
  body_check_seams = saved_check;
}

// The body check's overlaps are drawn as the light's segments are.
TEST_F(RubberViews, ABodyChecksOverlapIsARubberSegment) {
  const AUX_SEAMS saved_aux = aux_seams;
  const LIGHT_MARK_SEAMS saved_marks = light_mark_seams;
  const DL_REPLAY_SEAMS saved_replay = dl_replay_seams;
  const BODY_CHECK_SEAMS saved_check = body_check_seams;
  ras_marks_install();
  rubber_light_install();
  redraw_state.pass_background = 14;
  EXPECT_NE(body_check_seams.show_overlap, nullptr);
  const D_POINT a{2, 6, 0}, b{12, 6, 0};
  // EXPECT_NE reports a null hook but lets the test run on, so the call needs its own guard.
  if (body_check_seams.show_overlap) body_check_seams.show_overlap(&a, &b);
  const DRAWQ_SLOT* slot = drawq_slot_get(drawq_state_value().standard[0]);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->shown, 1);
  EXPECT_GT(count(14)[0], 0);
  aux_seams = saved_aux;
  light_mark_seams = saved_marks;
  dl_replay_seams = saved_replay;
  body_check_seams = saved_check;
}

}  // namespace
