// The cursor shapes a waiting point prompt draws, counted in the screen map.
#include "ui/prompts/rubber_draw.h"

#include <gtest/gtest.h>

#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/select/hover_pick.h"

namespace {

class CursorShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    pal_init();
    ASSERT_EQ(pic_alloc(40, 30), 1);
    pic_clear(0);
    views_init();
    view_set_current(0);
    views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
    views_state.view_screen_rects[0][2] = 19;
    views_state.view_screen_rects[0][3] = 29;
    view_coords_state.pick_size = 10;
    redraw_state = REDRAW_STATE{};
  }
  void TearDown() override {
    pic_free();
    views_free();
  }
  static int drawn(int colour = 240) {
    int n = 0;
    for (int y = 0; y < screen_maps.height; ++y)
      for (int x = 0; x < screen_maps.width; ++x) n += screen_maps.screen_map[y * screen_maps.stride + x] == colour;
    return n;
  }
};

TEST_F(CursorShapes, LinesStayInTheCurrentView) {
  struct Case {
    int (*shape)(int, int);
    int pixels;
  };
  const Case cases[] = {
      {cursor_shape_crosshair, 20 + 30 - 1},          // the whole row and column of the view
      {cursor_shape_small_cross, 11 + 11 - 1},        // strokes of the pick box size
      {cursor_shape_pick_box, 8 * 4 + 1},             // sides inset by one, and the centre
      {cursor_shape_crosshair_box, 20 + 30 - 2 * 9},  // the box left open
  };
  for (const Case& c : cases) {
    pic_clear(0);
    EXPECT_EQ(c.shape(10, 15), 1);
    EXPECT_EQ(drawn(), c.pixels);
    for (int y = 0; y < 30; ++y) EXPECT_NE(screen_maps.screen_map[y * screen_maps.stride + 25], 240);
  }
}

// The hover picking's box is the cursor's pick box in a colour of its own.
TEST_F(CursorShapes, TheHoverBoxIsThePickBoxInItsOwnColour) {
  EXPECT_EQ(cursor_pick_box(10, 15, HOVER_FILTER_COLOUR), 1);
  EXPECT_EQ(drawn(HOVER_FILTER_COLOUR), 8 * 4 + 1);
  pic_clear(0);
  EXPECT_EQ(hover_point_filter(10, 15), 1);
  EXPECT_EQ(drawn(HOVER_FILTER_COLOUR), 8 * 4 + 1);
  EXPECT_EQ(drawn(), 0);
}

}  // namespace
