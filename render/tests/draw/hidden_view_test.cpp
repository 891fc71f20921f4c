// The hidden-line drawing of a view: what goes into the view's list for
// boxes, lines and hidden objects, seen from above.
#include "render/draw/hidden_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "geom/kernel/elem_data.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "render/displist/displist.h"
#include "render/displist/dl_walk.h"
#include "render/draw/draw.h"
#include "render/draw/view_redraws.h"
#include "render/views/camera_store.h"
#include "render/views/view_rec.h"

namespace hidden_view_test {

// What one object got in the list: whether its header is there, its segments.
struct Drawn {
  int headers = 0;
  std::vector<DlSegItem> segments;
  double length() const {
    double sum = 0;
    for (const DlSegItem& s : segments) sum += std::hypot(s.p[2] - s.p[0], s.p[3] - s.p[1]);
    return sum;
  }
};

std::map<ENT_HEADER*, Drawn> read_list(const BSTREAM& list) {
  std::map<ENT_HEADER*, Drawn> out;
  ENT_HEADER* current = nullptr;
  dl_walk(list.chunks.first, [&](DlCode code, const std::uint8_t* payload) {
    if (code == DL_OBJECT) {
      current = dl_decode_object(payload).object;
      ++out[current].headers;
    } else if (code == DL_SEGGROUP) {
      const DlSegGroup g = dl_decode_seggroup(payload);
      for (int i = 0; i < g.count; ++i) {
        std::uint8_t item[DL_SEGITEM_SIZE];
        bstream_read(DL_SEGITEM_SIZE, item);
        out[current].segments.push_back(dl_decode_segitem(item));
      }
    }
    return true;
  });
  bstream_reader_reset();
  return out;
}

class HiddenViewTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    views_init();
    view_ = &views_state.view_array[0];
    view_->flags = VIEW_DRAWN;
    view_->render_flags = VIEW_RENDER_HIDDEN_LINES;
    mat4_identity(&view_->proj.to_view);  // from above: view x, y are world x, y; z towards the viewer
    mat4_identity(&view_->proj.to_world);
    lst_init(&scene_state.scene_objects);
  }
  void TearDown() override {
    views_free();
    ModelTest::TearDown();
  }
  ENT_HEADER* add_box(D_POINT lo, D_POINT hi) {
    MAT4 m;
    mat4_identity(&m);
    ENT_HEADER* e = facet_body::body(facet_body::box(lo, hi), m);
    EXPECT_NE(e, nullptr);
    if (e) lst_append(&scene_state.scene_objects, e);
    return e;
  }
  ENT_HEADER* add_line(D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = {a, b};
    lst_append(&scene_state.scene_objects, e);
    return e;
  }
  int draw() { return view_draw_hidden_lines_scene(&scene_state.scene_objects, view_hidden_line_mode(), view_); }

  VIEW_REC* view_ = nullptr;
};

TEST_F(HiddenViewTest, EmptyListAnswersOneAndLeavesTheList) {
  const float a[2] = {0, 0}, b[2] = {1, 1};
  ASSERT_TRUE(displist_segments_begin(&view_->display_list));
  ASSERT_TRUE(displist_segments_add(&view_->display_list, 1, a, b));
  ASSERT_TRUE(displist_segments_end(&view_->display_list));
  const auto total = view_->display_list.total;
  EXPECT_EQ(draw(), 1);
  EXPECT_EQ(view_->display_list.total, total);
  EXPECT_EQ(view_draw_hidden_lines(nullptr, 0, nullptr, 1, view_), 1);
  EXPECT_EQ(view_->display_list.total, total);
}

// A view set aside while a camera is edited is not shown: the rebuild's
// hidden-line pass draws the hidden-line view and leaves the set-aside one.
TEST_F(HiddenViewTest, ASetAsideViewGetsNoHiddenLineDrawing) {
  add_line({0, 0, 0}, {10, 0, 0});
  VIEW_REC& aside = views_state.view_array[1];
  aside.flags = VIEW_DRAWN | VIEW_OPEN;
  aside.proj = view_->proj;
  const std::int32_t layout = views_state.view_layout_current;
  views_state.view_layout_current = 2;
  view_hide_temporary(1);
  ASSERT_EQ(camera_store.set_aside, 1);
  ASSERT_EQ(draw_hidden_views(), 1);
  EXPECT_EQ(aside.display_list.total, 0);
  EXPECT_EQ(read_list(view_->display_list).size(), 1u);
  view_unhide_temporary();
  views_state.view_layout_current = layout;
}

TEST_F(HiddenViewTest, BoxesLinesAndWhatTheyHide) {
  // A large box on top, a small one wholly under it, a line passing under
  // the large box's middle and out on both sides.
  ENT_HEADER* top = add_box({0, 0, 10}, {10, 10, 20});
  ENT_HEADER* under = add_box({2, 2, 0}, {8, 8, 5});
  ENT_HEADER* line = add_line({-5, 5, 8}, {15, 5, 8});
  ASSERT_EQ(draw(), 1);
  const auto drawn = read_list(view_->display_list);
  // The top box shows its outline (the vertical edges are points from above).
  ASSERT_TRUE(drawn.count(top));
  EXPECT_NEAR(drawn.at(top).length(), 40, 1e-4);
  // The box under it: its header and nothing else.
  ASSERT_TRUE(drawn.count(under));
  EXPECT_EQ(drawn.at(under).headers, 1);
  EXPECT_TRUE(drawn.at(under).segments.empty());
  // The line shows 5 on each side of the box.
  ASSERT_TRUE(drawn.count(line));
  EXPECT_NEAR(drawn.at(line).length(), 10, 1e-4);
  // The drawing's box covers what was drawn; every object knows where its records start.
  EXPECT_NEAR(view_->box_2d[0], -5, 1e-4);
  EXPECT_NEAR(view_->box_2d[2], 15, 1e-4);
  for (ENT_HEADER* e : {top, under, line}) EXPECT_NE(e->view_pos[0].chunk, nullptr);

  // Raised above the box, the line is whole again.
  ent_data_as<LINE_DATA>(line)->start.z = ent_data_as<LINE_DATA>(line)->end.z = 30;
  ASSERT_EQ(draw(), 1);
  EXPECT_NEAR(read_list(view_->display_list).at(line).length(), 20, 1e-4);
}

TEST_F(HiddenViewTest, CircleBehindABoxIsCut) {
  ENT_HEADER* box = add_box({-1, -20, 10}, {1, 20, 20});
  ENT_HEADER* circle = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(circle) = {5, {0, 0, 1}, {0, 0, 0}};
  lst_append(&scene_state.scene_objects, circle);
  ASSERT_EQ(draw(), 1);
  const auto drawn = read_list(view_->display_list);
  // The strip x in -1..1 hides two short arcs of the circle.
  const double whole = 64 * 2 * 5 * std::sin(GEO_PI / 64);
  const double len = drawn.at(circle).length();
  EXPECT_LT(len, whole - 3.9);
  EXPECT_GT(len, whole - 4.2);
  EXPECT_NEAR(drawn.at(box).length(), 2 * 2 + 2 * 40, 1e-4);
}

TEST(HlPointInVisibleSpan, StrictlyInsideTheWidenedRange) {
  HL_EDGES e{};
  D_POINT verts[3] = {{}, {0, 0, 0}, {10, 5, 0}};
  HL_EDGE edges[2] = {{}, {1, 2, 0, 0}};
  e.verts = verts;
  e.edges = edges;
  e.nv = 2;
  e.ne = 1;
  GeoToleranceScope tolerance(0.01);
  struct Case {
    float x;
    int in;
  } cases[] = {{5, 1}, {0, 1}, {10, 1}, {-0.005f, 1}, {10.005f, 1}, {-0.02f, 0}, {10.02f, 0}, {11, 0}};
  for (const Case& c : cases) {
    const float p[2] = {c.x, 100};  // y plays no part
    EXPECT_EQ(hl_point_in_visible_span(&e, p), c.in) << c.x;
  }
  e.ne = 0;
  const float p[2] = {5, 0};
  EXPECT_EQ(hl_point_in_visible_span(&e, p), 0);
  EXPECT_EQ(hl_point_in_visible_span(nullptr, p), 0);
}

// The projected redraw of a view: the hidden-line drawing of the scene goes
// into that view's list alone (the other layout member draws nothing and
// the render list is off meanwhile, both as they were after), and the
// waiting objects are drawn and let go.
TEST_F(HiddenViewTest, AProjectedRedrawDrawsTheSceneIntoTheViewAlone) {
  view_->flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  VIEW_REC& other = views_state.view_array[1];
  other.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  const int render_mode = displist_state.displist5_mode;
  ENT_HEADER* box = add_box({0, 0, 10}, {10, 10, 20});
  ENT_HEADER* line = add_line({-5, 5, 8}, {15, 5, 8});
  ENT_HEADER* waiting = add_line({0, 0, 30}, {1, 1, 30});
  redraw_pending_add(waiting);
  redraw_pending_add(waiting);
  ASSERT_EQ(redraw_pending_count(), 1);
  // Object drawing is suppressed here: the waiting object counts as drawn at once.
  draw_state.suppressed = 1;
  EXPECT_EQ(view_redraw(0, 1, 0), 1);
  draw_state.suppressed = 0;
  const auto drawn = read_list(view_->display_list);
  EXPECT_TRUE(drawn.count(box));
  ASSERT_TRUE(drawn.count(line));
  EXPECT_NEAR(drawn.at(line).length(), 10, 1e-4);
  EXPECT_EQ(other.display_list.total, 0);
  EXPECT_EQ(other.flags, VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER);
  EXPECT_EQ(displist_state.displist5_mode, render_mode);
  EXPECT_EQ(redraw_pending_count(), 0);
  // A freed object leaves the waiting list.
  redraw_pending_add(waiting);
  redraw_pending_drop(waiting);
  EXPECT_EQ(redraw_pending_count(), 0);
  EXPECT_EQ(view_redraw(4, 1, 0), 0);
}

}  // namespace hidden_view_test
