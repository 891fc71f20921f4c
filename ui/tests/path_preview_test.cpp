// The path editor's preview in a plan view whose world window is its own
// pixels: the direction arrows beside the segments and markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/containers/barr.h"
#include "geom/model/path_elems.h"
#include "input/drawq.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "input/anchors.h"
#include "render/aux/aux_draw.h"
#include "render/displist/dl_replay.h"
#include "render/draw/lightset.h"
#include "render/marks/marks.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "ui/prompts/ledit_markers.h"
#include "ui/prompts/path_vertex_prompt.h"

namespace {

constexpr int kWidth = 60, kHeight = 30;

class PathPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    pal_init();
    ASSERT_EQ(pic_alloc(kWidth, kHeight), 1);
    pic_clear(0);
    views_init();
    VIEW_REC& rec = views_state.view_array[0];
    rec.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
    views_state.view_screen_rects[0][2] = kWidth - 1;
    views_state.view_screen_rects[0][3] = kHeight - 1;
    ASSERT_EQ(view_init_plan(&rec.proj, 0, 0, kWidth, kHeight), 1);
    int bits = 0;
    ASSERT_EQ(view_set_window(&rec.proj, &bits, 0, 0, kWidth, kHeight), 1);
    view_set_current(0);
    redraw_state = REDRAW_STATE{};
    drawq_init();
    ASSERT_EQ(barr_init(&list_, sizeof(PATH_ELEM)), 1);
  }
  void TearDown() override {
    barr_free(&list_);
    drawq_shutdown();
    pic_free();
    views_free();
  }
  void add_line(const D_POINT& a, const D_POINT& b) {
    PATH_ELEM e{};
    e.p0 = a, e.p1 = b;
    e.kind = 2;
    e.data.line = LINE_DATA{a, b};
    ASSERT_EQ(barr_append(&list_, &e), 1);
  }
  // Drawn pixels off the line's row, in the left and the right half.
  static std::vector<int> off_row() {
    int row = 0, best = -1;
    for (int y = 0; y < kHeight; ++y) {
      int n = 0;
      for (int x = 0; x < kWidth; ++x) n += screen_maps.screen_map[y * screen_maps.stride + x] != 0;
      if (n > best) best = n, row = y;
    }
    std::vector<int> halves(2, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (y != row && screen_maps.screen_map[y * screen_maps.stride + x] != 0) ++halves[x * 2 / kWidth];
    return halves;
  }
  BARR list_{};
};

// One line across the view: the arrow sits at its start, or at its end when
// the path is shown reversed, and the plain preview has none.
TEST_F(PathPreview, TheArrowSitsAtTheStartOrTheReversedEnd) {
  add_line({5, 15, 0}, {55, 15, 0});
  pathed_preview(&list_, 1, 0, 0);
  const std::vector<int> plain = off_row();
  pic_clear(0);
  pathed_preview(&list_, 1, 1, 0);
  const std::vector<int> forward = off_row();
  EXPECT_GT(forward[0], plain[0] + 4);  // the head's barbs, not one more segment along the line
  EXPECT_EQ(forward[1], plain[1]);
  pic_clear(0);
  pathed_preview(&list_, 1, 1, 1);
  const std::vector<int> reversed = off_row();
  EXPECT_EQ(reversed[0], plain[0]);
  EXPECT_GT(reversed[1], plain[1] + 4);
  // The arrow is a figure of the slot: a redraw brings it back.
  pic_clear(0);
  drawq_redraw_all(-1);
  EXPECT_EQ(off_row(), reversed);
}

// Arrows every tenth of the length: each side of a square is longer than
// that, so every side, vertical ones too, gets an arrow turned along it.
TEST_F(PathPreview, EverySideOfASquareGetsAnArrow) {
  const D_POINT corners[5] = {{10, 5, 0}, {50, 5, 0}, {50, 25, 0}, {10, 25, 0}, {10, 5, 0}};
  for (int i = 0; i < 4; ++i) add_line(corners[i], corners[i + 1]);
  auto drawn = [] {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += screen_maps.screen_map[y * screen_maps.stride + x] != 0;
    return n;
  };
  pathed_preview(&list_, 4, 0, 0);
  const int plain = drawn();
  pic_clear(0);
  pathed_preview(&list_, 4, 1, 0);
  EXPECT_GT(drawn(), plain + 4 * 8);
}

// Drawn pixels in a square of the screen.
int pvt_lit_near(int cx, int cy, int r) {
  int n = 0;
  for (int y = std::max(0, cy - r); y <= std::min(kHeight - 1, cy + r); ++y)
    for (int x = std::max(0, cx - r); x <= std::min(kWidth - 1, cx + r); ++x)
      n += screen_maps.screen_map[y * screen_maps.stride + x] != 0;
  return n;
}

// A vertex being moved: a rubber line from each far end to the cursor.
TEST_F(PathPreview, TheCornerRubberRunsFromBothFarEndsToTheCursor) {
  req_reset();
  const D_POINT far_a{5, 5, 0}, far_b{55, 5, 0}, cursor{30, 25, 0};
  view_slot_set(0, &far_a);
  view_slot_set(1, &far_b);
  std::int16_t ax, ay, bx, by, cx, cy;
  view_project_point(&far_a, &ax, &ay);
  view_project_point(&far_b, &bx, &by);
  view_project_point(&cursor, &cx, &cy);
  redraw_state.pass_background = 15;  // the rubber colour of this pass
  EXPECT_NE(pathed_corner_rubber_cb(cx, cy), 0);
  EXPECT_GT(pvt_lit_near(ax, ay, 1), 0);
  EXPECT_GT(pvt_lit_near(bx, by, 1), 0);
  EXPECT_GT(pvt_lit_near((ax + cx) / 2, (ay + cy) / 2, 1), 0);
  EXPECT_GT(pvt_lit_near((bx + cx) / 2, (by + cy) / 2, 1), 0);
  EXPECT_EQ(pvt_lit_near((ax + bx) / 2, (ay + by) / 2, 1), 0);  // no line between the far ends
}

// ledit's markers: a click within the pick square about one gives its index,
// the first when squares overlap; a click beside all of them gives none.
TEST_F(PathPreview, AMarkerIsPickedWithinThePickSquare) {
  const auto pick_size = view_coords_state.pick_size;
  view_coords_state.pick_size = 4;
  const D_POINT pts[3] = {{10, 15, 0}, {30, 15, 0}, {31, 15, 0}};
  std::int16_t sx, sy;
  view_project_point(&pts[1], &sx, &sy);
  const struct {
    const char* what;
    int dx, dy;
    int found, index;
  } cases[] = {
      {"on the middle marker", 0, 0, 1, 1},
      {"a pixel off it, the next one nearer but later", 1, 1, 1, 1},
      {"beside every marker", 0, 12, 0, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    inp_answer.screen_x = static_cast<std::int16_t>(sx + k.dx);
    inp_answer.screen_y = static_cast<std::int16_t>(sy + k.dy);
    int index = -1;
    EXPECT_EQ(ledit_marker_at_pick(0, 3, pts, &index), k.found);
    EXPECT_EQ(index, k.index);
    EXPECT_EQ(views_state.view_current_index, 0);
  }
  int index = -1;
  EXPECT_EQ(ledit_marker_at_pick(99, 3, pts, &index), 0);  // no such view
  view_coords_state.pick_size = pick_size;
}

// The end marker: on an open list only, shape 3 where the last element ends
// a piece, else the plain one; a closed list shows its first start alone.
TEST_F(PathPreview, TheEndMarkerShowsWhereAPieceEnds) {
  // The raster markers, taken out again however the test ends.
  struct Marks {
    AUX_SEAMS aux = aux_seams;
    LIGHT_MARK_SEAMS lights = light_mark_seams;
    DL_REPLAY_SEAMS replay = dl_replay_seams;
    Marks() { ras_marks_install(); }
    ~Marks() {
      aux_seams = aux;
      light_mark_seams = lights;
      dl_replay_seams = replay;
    }
  } marks;
  auto around = [](const D_POINT& p) {
    std::int16_t x, y;
    view_project_point(&p, &x, &y);
    std::vector<std::uint8_t> px;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const int cx = x + dx, cy = y + dy;
        const bool in = cx >= 0 && cy >= 0 && cx < kWidth && cy < kHeight;
        px.push_back(in ? screen_maps.screen_map[cy * screen_maps.stride + cx] : 0);
      }
    return px;
  };
  auto drawn = [&](std::uint16_t last_flags, const D_POINT& at) {
    static_cast<PATH_ELEM*>(barr_at(&list_, list_.count - 1))->flags = last_flags;
    pic_clear(0);
    pathed_preview(&list_, list_.count, 0, 0);
    return around(at);
  };
  const D_POINT end{50, 15, 0};
  add_line({10, 15, 0}, end);
  const auto plain_end = drawn(0, end);
  EXPECT_NE(drawn(PATHED_ENDS, end), plain_end);
  EXPECT_NE(plain_end, std::vector<std::uint8_t>(81, 0));  // an open list marks its end
  barr_free(&list_);
  ASSERT_EQ(barr_init(&list_, sizeof(PATH_ELEM)), 1);
  const D_POINT corners[4] = {{10, 5, 0}, {50, 5, 0}, {50, 25, 0}, {10, 25, 0}};
  for (int i = 0; i < 4; ++i) add_line(corners[i], corners[(i + 1) % 4]);
  EXPECT_EQ(drawn(PATHED_ENDS, corners[0]), drawn(0, corners[0]));
}

}  // namespace
