// The figure editor's snap lists: axes and their crossings in the figure
// plane, the refresh from the base lists, and the snap of a point; the
// preview and what the cursor callbacks take from the cursor.
#include <gtest/gtest.h>

#include "furniture/panels/pdomain.h"
#include "geom/kernel/viewdef.h"
#include "geom/kernel/vp2.h"
#include "input/drawq.h"
#include "macro/scanner.h"
#include "geom/tests/model/model_fixture.h"
#include "macro/macro_state.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

bool snap_near(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, 1e-9); }

class PDomainSnapTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    d.plane_normal = {0, 0, 1};
    d.plane_offset = 0;
  }
  PDomain d{nullptr};
};

TEST_F(PDomainSnapTest, ACrossingFoundTwiceIsOneVertex) {
  EXPECT_EQ(d.AddAxis({{0, 0, 3}, {1, 0, 0}}, -1, 0), 1);
  EXPECT_EQ(d.AddAxis({{0, 5, 0}, {0, 1, 0}}, -1, 0), 1);
  EXPECT_EQ(d.AddAxis({{2, 2, 0}, {1, 1, 0}}, -1, 0), 1);
  // The same line again, from another point and the other way.
  EXPECT_EQ(d.AddAxis({{7, 0, 0}, {-1, 0, 0}}, -1, 0), 0);
  ASSERT_EQ(d.axes.size(), 3u);
  // Axes carried onto the plane in normal form.
  EXPECT_TRUE(snap_near(d.axes[0].point, {0, 0, 0}));
  ASSERT_EQ(d.vertices.size(), 1u);
  EXPECT_TRUE(snap_near(d.vertices[0].point, {0, 0, 0}));
  EXPECT_EQ(d.AddVertex({0, 0, 9}, -1, -1), 0);
  int cursor = 0, n = 0;
  while (d.NextAxis(&cursor)) ++n;
  EXPECT_EQ(n, 3);
}

TEST_F(PDomainSnapTest, AVertexCatchesOnlyStrictlyWithinThePickDistance) {
  ASSERT_EQ(d.AddVertex({10, 0, 0}, -1, -1), 1);
  d.pick_distance = 2;
  struct Case {
    D_POINT at;
    int kind;
    D_POINT result;
  };
  const Case cases[] = {{{12, 0, 0}, 1, {12, 0, 0}}, {{11.5, 0, 0}, 0, {10, 0, 0}}};
  for (const Case& c : cases) {
    D_POINT p = c.at;
    int kind = -1;
    EXPECT_EQ(d.SnapPoint(&p, 0, &kind, 0), 1);
    EXPECT_EQ(kind, c.kind) << c.at.x;
    EXPECT_TRUE(snap_near(p, c.result)) << c.at.x;
  }
  // Off the vertex, an axis takes the foot of the perpendicular.
  ASSERT_EQ(d.AddAxis({{0, 0, 0}, {0, 1, 0}}, -1, 1), 1);
  D_POINT p{1, 30, 0};
  int kind = -1;
  d.SnapPoint(&p, 0, &kind, 0);
  EXPECT_EQ(kind, 1);
  EXPECT_TRUE(snap_near(p, {0, 30, 0}));
  p = {1, 30, 0};
  d.SnapPoint(&p, 0, &kind, 1);
  EXPECT_TRUE(snap_near(p, {1, 30, 0}));
}

TEST_F(PDomainSnapTest, WithEmptyBaseListsOnlyTheLengthPromptHasAnAxis) {
  _PDOMAIN_CONTOUR c;
  c.segments.push_back(_PDOMAIN_ITEM::Line({0, 0, 0}, {10, 0, 0}));
  d.contours.push_back(std::move(c));
  d.RefreshSnap();
  EXPECT_TRUE(d.axes.empty());
  EXPECT_TRUE(d.vertices.empty());
  d.SnapToSegmentAxis(d.contours[0].segments[0]);
  ASSERT_EQ(d.axes.size(), 1u);
  EXPECT_TRUE(d.vertices.empty());
}

TEST_F(PDomainSnapTest, ABasePointGivesTwoAxesAndTheirCrossingsWithTheFigure) {
  _PDOMAIN_CONTOUR c;
  c.segments.push_back(_PDOMAIN_ITEM::Line({0, 0, 0}, {10, 0, 0}));
  c.segments.push_back(_PDOMAIN_ITEM::Line({10, 0, 0}, {10, 10, 0}));
  d.contours.push_back(std::move(c));
  d.base_points.push_back({4, 6, 0});
  d.RefreshSnap();
  ASSERT_EQ(d.axes.size(), 2u);
  // The base point, the crossing of its axes (the same point), the feet on both lines.
  ASSERT_EQ(d.vertices.size(), 3u);
  EXPECT_TRUE(snap_near(d.vertices[0].point, {4, 6, 0}));
  EXPECT_EQ(d.vertices[0].axis[0], 0);
  EXPECT_EQ(d.vertices[0].axis[1], 1);
  bool on_bottom = false, on_side = false;
  for (const _PDOMAIN_VERTEX& v : d.vertices) {
    on_bottom |= snap_near(v.point, {4, 0, 0});
    on_side |= snap_near(v.point, {10, 6, 0});
  }
  EXPECT_TRUE(on_bottom);
  EXPECT_TRUE(on_side);
}

TEST_F(PDomainSnapTest, ProjectedLengthIsSignedFromTheReferenceEnd) {
  const D_POINT fixed{0, 0, 0}, moving{10, 0, 0};
  const MAT4 to_view = model_test::identity();
  struct Case {
    int total;
    D_POINT cursor;
    double length;
  };
  // Off the line and in depth the cursor counts by its foot as the view shows it.
  const Case cases[] = {{1, {13, 4, 7}, 13}, {0, {13, 4, 0}, 3}, {0, {7, -2, 0}, -3}, {1, {-2, 1, 0}, -2}};
  for (const Case& c : cases) {
    D_POINT out;
    int kind = -1;
    EXPECT_NEAR(d.ProjectedLengthAt(to_view, fixed, moving, c.total, c.cursor, &out, 0, &kind), c.length, 1e-9)
        << c.cursor.x;
    EXPECT_TRUE(snap_near(out, {c.length + (c.total ? 0 : 10), 0, 0})) << c.cursor.x;
    EXPECT_EQ(kind, 1);
  }
  // Rounded to the linear snap step unless a vertex caught the foot.
  const SNAP_GRID saved = macro_state.snap_grid;
  macro_state.snap_grid.snap_on = 1;
  D_POINT out;
  int kind = -1;
  EXPECT_NEAR(d.ProjectedLengthAt(to_view, fixed, moving, 1, {13.4, 1, 0}, &out, 1, &kind), 10, 1e-9);
  ASSERT_EQ(d.AddVertex({13, 0, 0}, -1, -1), 1);
  d.pick_distance = 1;
  EXPECT_NEAR(d.ProjectedLengthAt(to_view, fixed, moving, 1, {13.4, 1, 0}, &out, 1, &kind), 13, 1e-9);
  EXPECT_EQ(kind, 0);
  macro_state.snap_grid = saved;
}

TEST_F(PDomainSnapTest, PickDistanceIsThePickSquareInWorldLength) {
  VIEW_REC view{};
  vp2_init(&view.proj.window);
  vp2_set_device_rect(&view.proj.window, 0, 0, 100, 100);
  vp2_set_world_window(&view.proj.window, 0, 0, 50, 50);
  view.proj.kind = 0;
  view.proj.to_view = model_test::identity();
  view.proj.to_world = model_test::identity();
  d.pick_distance = 7;
  VIEW_REC* saved = views_state.view_current;
  views_state.view_current = nullptr;
  d.RefreshPickDistance();
  EXPECT_EQ(d.pick_distance, 7);  // no view: kept
  views_state.view_current = &view;
  const std::int16_t size = view_coords_state.pick_size;
  view_coords_state.pick_size = 10;
  d.RefreshPickDistance();
  EXPECT_NEAR(d.pick_distance, 5, 1e-9);
  view_coords_state.pick_size = size;
  views_state.view_current = saved;
}

D_POINT g_pdomain_cursor;
int pdomain_cursor_point(int, int, double* p) {
  p[0] = g_pdomain_cursor.x, p[1] = g_pdomain_cursor.y, p[2] = g_pdomain_cursor.z;
  return 1;
}

// In a plan view: the preview covers the figure, the length callback takes
// the cursor's length along the segment, the picks' callbacks find what the
// cursor is over and the segment pick notes its nearer end.
TEST_F(PDomainSnapTest, ThePreviewAndTheCallbacksFollowTheCursor) {
  views_init();
  view_coords_reset();
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  view_set_current(0);
  req_set_preview_callbacks(&pdomain_cursor_point, &pdomain_cursor_point);
  drawq_init();
  _PDOMAIN_CONTOUR c;
  c.segments.push_back(_PDOMAIN_ITEM::Line({0, 0, 0}, {10, 0, 0}));
  c.segments.push_back(_PDOMAIN_ITEM::Line({10, 0, 0}, {10, 10, 0}));
  c.segments.push_back(_PDOMAIN_ITEM::Line({10, 10, 0}, {0, 0, 0}));
  d.contours.push_back(std::move(c));
  d.flags = PDOMAIN_CLOSED;
  d.DrawPDomain(1);
  float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
  drawq_replay_extents(1, 0, low, high);
  EXPECT_NEAR(low[0], 0, 0.2);
  EXPECT_NEAR(low[1], 0, 0.2);
  EXPECT_NEAR(high[0], 10, 0.2);
  EXPECT_NEAR(high[1], 10, 0.2);

  PDomain* const saved = pdomain_running;
  EXPECT_EQ(pdomain_snap_draw_cb(0, 0), 1);  // no running editor: nothing drawn
  pdomain_running = &d;
  d.context.fixed = {0, 0, 0};
  d.context.moving = {10, 0, 0};
  struct Case {
    int total;
    D_POINT cursor;
    double number;
  };
  const Case cases[] = {{1, {13, 4, 0}, 13}, {0, {13, 4, 0}, 3}, {1, {-2, 1, 0}, -2}};
  for (const Case& k : cases) {
    d.context.total = k.total;
    g_pdomain_cursor = k.cursor;
    EXPECT_EQ(pdomain_snap_draw_cb(0, 0), 1);
    EXPECT_NEAR(d.context.number, k.number, 1e-9) << k.cursor.x;
  }
  g_pdomain_cursor = {10, 0.1, 0};
  d.context.mode = 1;
  EXPECT_EQ(pdomain_node_pick_cb(0, 0), 1);
  g_pdomain_cursor = {8, 0.1, 0};
  EXPECT_EQ(pdomain_segment_pick_cb(0, 0), 1);
  EXPECT_EQ(d.context.end_nearer, 1);
  g_pdomain_cursor = {1, 0.1, 0};
  EXPECT_EQ(pdomain_segment_pick_cb(0, 0), 1);
  EXPECT_EQ(d.context.end_nearer, 0);
  d.context.mode = 0;
  d.context.current = {0, 0, 0};
  g_pdomain_cursor = {5, 5, 0};
  EXPECT_EQ(pdomain_draw_snap_cb(0, 0), 1);
  EXPECT_EQ(pdomain_plane_snap_cb(0, 0), 1);

  pdomain_running = saved;
  drawq_shutdown();
  req_set_preview_callbacks(nullptr, nullptr);
  views_free();
}

}  // namespace
