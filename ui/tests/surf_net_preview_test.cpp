// The surface editor's previews drawn into two headless plan views: the
// sampled grid of a piece of the surface, the drag of a control point and the
// preview box, rendered in a shaded view.
#include <gtest/gtest.h>

#include <vector>

#include "geom/surface/surf_builder.h"
#include "geom/surface/surf_revolve.h"
#include "render/ops/draw_ops.h"
#include "render/ops/mesh_batch.h"
#include "render/ops/render_hooks.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/tests/aux/two_views.h"
#include "ui/editors/surf_edit.h"

namespace {

constexpr int kPatchShown = 7;  // colour 241 is the current colour, 7 without one

class SurfNetPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    two_views::make(0);
    redraw_state.pass_background = 12;
    // A flat 4 x 3 net of degree 2 x 2 over x 2..16, y 2..10.
    ASSERT_TRUE(surf_builder_init(SURF_NET, 2, 2, 0, &b_));
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) {
        const D_POINT p = {2.0 + i * 14.0 / 3, 2.0 + j * 4, 0};
        HPOINT h;
        hpoint_from_point(&h, &p, 1);
        ASSERT_TRUE(barr_append(&b_.ctrl, &h));
      }
    b_.nu = 4;
    b_.nv = 3;
    ASSERT_TRUE(surf_builder_uniform_params(&b_, 1));
    surf_edit_state = SURF_EDIT_STATE{};
    surf_edit_state.builder = &b_;
  }
  void TearDown() override {
    surf_edit_state = SURF_EDIT_STATE{};
    surf_builder_free(&b_);
    redraw_state = REDRAW_STATE{};
    two_views::release();
  }
  SURF_BUILDER b_{};
};

TEST_F(SurfNetPreviewTest, APatchGridIsDrawnInEveryViewAndAPieceLess) {
  EXPECT_EQ(surf_net_preview_patch(0, 3, 0, 2), 1);
  const std::vector<int> whole = two_views::count(kPatchShown);
  EXPECT_GT(whole[0], 40);
  EXPECT_EQ(whole[0], whole[1]);
  pic_clear(0);
  EXPECT_EQ(surf_net_preview_patch(0, 1, 0, 1), 1);
  const std::vector<int> piece = two_views::count(kPatchShown);
  EXPECT_GT(piece[0], 0);
  EXPECT_LT(piece[0], whole[0]);
  // An empty range draws nothing.
  pic_clear(0);
  EXPECT_EQ(surf_net_preview_patch(2, 2, 0, 2), 1);
  EXPECT_EQ(two_views::count(kPatchShown), (std::vector<int>{0, 0}));
}

TEST_F(SurfNetPreviewTest, DraggingAPointMovesItAndRedrawsItsPiece) {
  surf_edit_state.sel[0] = 1;
  surf_edit_state.sel[7] = 1;
  surf_edit_state.sel[1] = 1;
  const D_POINT to = {7, 7, 0};
  std::int16_t sx = 0, sy = 0;
  view_project_point(&to, &sx, &sy);
  EXPECT_EQ(surf_net_drag_preview(sx, sy), 1);
  D_POINT moved;
  hpoint_to_point(static_cast<const HPOINT*>(barr_at(&b_.ctrl, 1 + 1 * 4)), &moved, nullptr);
  EXPECT_NEAR(moved.x, 7, 1);
  EXPECT_NEAR(moved.y, 7, 1);
  EXPECT_GT(two_views::count(kPatchShown)[0], 0);
}

// What the back end was asked to draw: the segment batches with their colour.
struct SegmentBatch {
  int count;
  int colour;
};
std::vector<SegmentBatch> g_preview_batches;
int g_preview_ctx = 0;

class SurfPreviewViewsTest : public SurfNetPreviewTest {
 protected:
  void SetUp() override {
    SurfNetPreviewTest::SetUp();
    g_preview_batches.clear();
    draw_ops.make_current = [](GL_CTX*) { return 1; };
    draw_ops.draw_segments = [] { g_preview_batches.push_back({mesh_batch.seg_count, mesh_batch.current_colour}); };
  }
  void TearDown() override {
    draw_ops_reset();
    render_hooks.buffer_mode = 1;
    SurfNetPreviewTest::TearDown();
  }
  // View 1 shows the render list (every shaded view counts as rendered in
  // buffer mode 2); view 0 stays plain.
  static void shade_right_view() {
    VIEW_REC& v = views_state.view_array[1];
    v.flags |= VIEW_GL;
    v.render_ctx = reinterpret_cast<GL_CTX*>(&g_preview_ctx);
    render_hooks.buffer_mode = 2;
  }
};

TEST_F(SurfPreviewViewsTest, ASolidBoxIsRenderedInAShadedViewAndDrawnInThePlainOne) {
  shade_right_view();
  const D_POINT low = {3, 2, 0}, high = {15, 9, 5};
  EXPECT_EQ(surf_preview_views(&low, &high, 4, 4), 1);
  const std::vector<int> lines = two_views::count(4);
  EXPECT_GT(lines[0], 20);  // the plan of the box: its outline
  EXPECT_EQ(lines[1], 0);
  ASSERT_EQ(g_preview_batches.size(), 1u);
  EXPECT_EQ(g_preview_batches[0].count, 12);
  EXPECT_EQ(g_preview_batches[0].colour, 4);
}

TEST_F(SurfPreviewViewsTest, AFlatBoxIsLinesInEveryViewShadedOrNot) {
  shade_right_view();
  // Flat in z, then in x: no faces to render.
  const D_POINT boxes[2][2] = {{{3, 2, 1}, {15, 9, 1}}, {{6, 2, 0}, {6, 9, 5}}};
  for (const auto& box : boxes) {
    pic_clear(0);
    EXPECT_EQ(surf_preview_views(&box[0], &box[1], 4, 4), 1);
    const std::vector<int> lines = two_views::count(4);
    EXPECT_GT(lines[0], 6);
    EXPECT_EQ(lines[0], lines[1]);
  }
  EXPECT_TRUE(g_preview_batches.empty());
}

TEST_F(SurfPreviewViewsTest, AWaitingMouseMoveStopsBeforeTheNextView) {
  shade_right_view();
  redraw_state.hover_mode = 1;
  redraw_state.mouse_move_seen = 1;
  const D_POINT low = {3, 2, 0}, high = {15, 9, 5};
  EXPECT_EQ(surf_preview_views(&low, &high, 4, 4), 0);
  EXPECT_TRUE(g_preview_batches.empty());
  EXPECT_EQ(two_views::count(4)[1], 0);
}

}  // namespace
