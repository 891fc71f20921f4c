// Software drawing reaches the Scene window: the views' layer makes the
// screen maps for the Scene client, aux graphics draw into one view, and a
// flush shows the maps through the frame host.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <vector>

#include "commands/views/views_setup.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "geom/model/scene_state.h"
#include "render/aux/aux_draw.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"

namespace {

// Palette indices that differ from each other and from the bevel's 248 to 251, so a colour found
// in the picture tells which drawing put it there.
constexpr int kBackground = 7, kSegment = 3, kText = 4;

// Sets up the views' layer on the headless host with a small Scene window, a block font and two
// views, then reads back the picture the host was given. Tests compare sets of colour indices per
// column range, not exact pixels.
class ScenePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be set before the layer makes its screen maps; the first test checks that they come
    // out at 160 by 120.
    setenv("ORDEL_SCENE_SIZE", "160x120", 1);
    headless_frame_host().reset();
    views_layer_init();
    ASSERT_TRUE(frame_seams.views.screen_buffers_init);
    ASSERT_EQ(frame_seams.views.screen_buffers_init(), 1);
    ASSERT_TRUE(subsystems[SUB_INTERACTIVE_INPUT].init);
    subsystems[SUB_INTERACTIVE_INPUT].init();
    // A font of blocks: each character three columns of five rows, one blank.
    std::vector<int> widths(224, 4);
    std::vector<std::uint32_t> columns;
    for (int c = 0; c < 224; ++c) columns.insert(columns.end(), {0x1F, 0x1F, 0x1F, 0});
    ASSERT_EQ(font_add_bitmap(5, widths.data(), columns.data()), 1);
    aux_text = AUX_TEXT{};
    // Two views side by side, the first current.
    views_start_layout(160, 120);
    // Rectangles include their last column: view 0 covers 0 to 79 and view 1 covers 80 to 159, so
    // together they fill the 160 columns without overlap.
    for (int v = 0; v < 2; ++v) {
      const auto left = static_cast<std::int16_t>(80 * v), right = static_cast<std::int16_t>(80 * v + 79);
      views_state.view_screen_rects[v][0] = left, views_state.view_screen_rects[v][1] = 0;
      views_state.view_screen_rects[v][2] = right, views_state.view_screen_rects[v][3] = 119;
      ASSERT_EQ(view_init_plan(&views_state.view_array[v].proj, left, 0, right, 119), 1);
      views_state.view_array[v].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    }
  }
  void TearDown() override {
    subsystems[SUB_INTERACTIVE_INPUT].free();
    views_free();
    headless_frame_host().reset();
    unsetenv("ORDEL_SCENE_SIZE");
  }
  // The colour indices whose RGB the Scene picture shows in a column range.
  static std::set<int> shown(int x0, int x1) {
    const plat::RasterSurface* p = headless_frame_host().scene_picture();
    std::set<int> indices;
    for (int y = 0; y < p->height(); ++y)
      for (int x = x0; x <= x1; ++x) {
        // Stays -1 for a colour outside the list, so a single unexpected pixel adds -1 to the set
        // and fails the comparison. If two listed indices shared an RGB, the later one would be
        // reported.
        int index = -1;
        for (int i : {kBackground, kSegment, kText, 248, 249, 250, 251})
          if (pal_rgb_of_index(i) == p->pixel(x, y)) index = i;
        indices.insert(index);
      }
    return indices;
  }
};

TEST_F(ScenePicture, AuxDrawingInTheSecondViewShowsThereOnly) {
  EXPECT_EQ(screen_maps.width, 160);
  EXPECT_EQ(screen_maps.height, 120);
  pic_clear(kBackground);
  redraw_full_flush();
  // shown() uses the picture without a null check, so the test must stop here if the flush
  // delivered none.
  ASSERT_NE(headless_frame_host().scene_picture(), nullptr);
  EXPECT_EQ(shown(0, 159), std::set<int>{kBackground});

  draw_batch_begin();
  const D_POINT a{10, 10, 0}, b{90, 80, 0}, c{90, 10, 0};
  EXPECT_EQ(view_draw_segment(&a, &b, 1, 1, 0, 0, kSegment, 242), 1);
  EXPECT_EQ(view_draw_segment(&b, &c, 1, 3, 0, 0, kSegment, 242), 1);
  const std::uint8_t colours[3] = {kText, 242, 242};
  EXPECT_EQ(view_draw_text_all(1, &c, "ab", 0, colours, 0), 1);
  // The bevel lies wholly inside the clip, which is the second view's rectangle. It accounts for
  // 248 to 251 in the expected set, as segments and text are given other colours.
  const RECT16 bevel{100, 90, 130, 110}, clip{80, 0, 159, 119};
  EXPECT_EQ(view_raster_bevel(&bevel, &clip, 0, 250), 1);
  const std::int16_t* r = views_state.view_screen_rects[1];
  // The drawn area is marked before the batch ends, since the end of the batch is what brings it
  // to the host; no separate flush follows.
  redraw_add_dirty(r[0], r[1], r[2], r[3]);
  EXPECT_EQ(draw_batch_end(), -1);

  // Column 79 is the last of the first view: one pixel spilling over the border would add a second
  // index here.
  EXPECT_EQ(shown(0, 79), std::set<int>{kBackground});
  EXPECT_EQ(shown(80, 159), (std::set<int>{kBackground, kSegment, kText, 248, 249, 250, 251}));
}

// Code 241 draws in the scene's current drawing colour.
TEST_F(ScenePicture, TheCurrentColourCodeDrawsInTheScenesDrawingColour) {
  const std::uint8_t saved = scene_state.ent_defaults.colour;
  // The text colour is borrowed because the segment is never given it: index 4 can reach the
  // picture only by way of the scene's drawing colour.
  scene_state.ent_defaults.colour = kText;
  pic_clear(kBackground);
  draw_batch_begin();
  const D_POINT a{10, 10, 0}, b{70, 80, 0};
  EXPECT_EQ(view_draw_segment(&a, &b, 0, 1, 0, 0, CLR_HIGHLIGHT, 242), 1);
  const std::int16_t* r = views_state.view_screen_rects[0];
  redraw_add_dirty(r[0], r[1], r[2], r[3]);
  EXPECT_EQ(draw_batch_end(), -1);
  EXPECT_EQ(shown(0, 79), (std::set<int>{kBackground, kText}));
  // The scene state is global, so the colour is put back for the tests that follow.
  scene_state.ent_defaults.colour = saved;
}

}  // namespace
