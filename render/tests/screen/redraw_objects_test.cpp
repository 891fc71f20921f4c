// Objects and lists drawn in the selected views through a drawer of the
// test's own that records each element it is handed.
#include <gtest/gtest.h>

#include <vector>

#include "geom/tests/model/model_fixture.h"
#include "render/displist/draw_xform.h"
#include "render/draw/draw_setup.h"
#include "render/redraw/redraw.h"
#include "render/tests/draw/draw_seams_kept.h"
#include "render/views/view_rec.h"

namespace {

struct Drawn {
  int view;
  int colour;
  bool operator==(const Drawn&) const = default;
};
std::vector<Drawn> g_drawn;
int g_fail_after = -1;      // the drawer fails from this call on
int g_latch_at = -1;        // the drawer latches the break at this call
std::vector<const void*> g_transforms;

int record(ENT_HEADER*, OMOD_WALK*, int view, std::uint8_t colour, int) {
  g_drawn.push_back({view, colour});
  const int call = static_cast<int>(g_drawn.size());
  if (call == g_latch_at) redraw_state.break_latched = 1;
  return g_fail_after < 0 || call < g_fail_after;
}

class RedrawObjects : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    views_init();
    for (int v = 0; v < 2; ++v) views_state.view_array[v].flags = VIEW_DRAWN | VIEW_OPEN;
    view_set_current(1);
    redraw_state = REDRAW_STATE{};
    redraw_seams = {};
    redraw_seams.draw_element = &record;
    redraw_seams.set_transform = [](const void* t, const void*) { g_transforms.push_back(t); };
    g_drawn.clear();
    g_transforms.clear();
    g_fail_after = g_latch_at = -1;
  }
  void TearDown() override {
    redraw_seams = {};
    redraw_state = REDRAW_STATE{};
    views_free();
    ModelTest::TearDown();
  }
};

TEST_F(RedrawObjects, WalkDrawsEachElementInTheSelectedViewsWithItsColourResolved) {
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0}, 9);
  struct Case {
    int selector;
    std::uint8_t colour;
    std::vector<Drawn> drawn;
  } cases[] = {
      {-1, 5, {{1, 5}, {0, 5}}},
      {4, 241, {{1, 9}}},               // the object's own colour
      {-1, 244, {{1, 245}, {0, 246}}},  // the marker colour of each view
      {0, 252, {{0, 252}}},
  };
  for (const Case& c : cases) {
    g_drawn.clear();
    EXPECT_EQ(view_draw_object_walk(a, c.selector, c.colour), 1);
    EXPECT_EQ(g_drawn, c.drawn) << c.selector << " " << int(c.colour);
  }
  EXPECT_EQ(redraw_state.blink_used, 1);
  // A break latched while drawing ends the walk, and the latch with it.
  g_drawn.clear();
  g_latch_at = 1;
  EXPECT_EQ(view_draw_object_walk(a, -1, 5), 0);
  EXPECT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(redraw_state.break_latched, 0);
  obj_destroy(a, nullptr);
}

TEST_F(RedrawObjects, ListsDrawEveryObjectAndStopAllViewsAtAFailedWalk) {
  ENT_LIST list;
  lst_init(&list);
  for (std::uint8_t c : {3, 4, 5}) lst_append_links(1, &list, line({0, 0, 0}, {1, 1, 0}, c));
  const int transform = 0;
  EXPECT_EQ(view_draw_list_sel(-1, &list, 1, &transform, nullptr, 241), 1);
  EXPECT_EQ(g_drawn, (std::vector<Drawn>{{1, 3}, {1, 4}, {1, 5}, {0, 3}, {0, 4}, {0, 5}}));
  EXPECT_EQ(g_transforms, (std::vector<const void*>{&transform, nullptr}));
  g_drawn.clear();
  g_fail_after = 2;
  EXPECT_EQ(view_draw_list_sel(-1, &list, 1, nullptr, nullptr, 6), 0);
  EXPECT_EQ(g_drawn, (std::vector<Drawn>{{1, 6}, {1, 6}}));
  g_drawn.clear();
  g_fail_after = -1;
  EXPECT_EQ(view_draw_list_all(4, list.first, nullptr, nullptr, 7), 1);
  EXPECT_EQ(g_drawn, (std::vector<Drawn>{{1, 7}}));
  // Without the selection shown nothing is drawn, and that counts as done.
  g_drawn.clear();
  EXPECT_EQ(sel_draw_list(-1, nullptr, nullptr), 1);
  EXPECT_TRUE(g_drawn.empty());
  for (ENT_HEADER* e = list.first; e;) {
    ENT_HEADER* next = e->links[1].next;
    obj_destroy(e, nullptr);
    e = next;
  }
}

// The list drawings move what they draw by the drawing transform: on for the
// whole call (a matrix, an offset after it), off after it.
TEST_F(RedrawObjects, ListDrawingsSwitchTheDrawingTransformOnAndOff) {
  const DrawSeamsKept kept;
  draw_fill_seams();
  static std::vector<std::vector<double>> seen;
  seen.clear();
  redraw_seams.draw_element = [](ENT_HEADER*, OMOD_WALK*, int, std::uint8_t, int) {
    seen.push_back({static_cast<double>(draw_xform.mode), draw_xform.m[3], draw_xform.m[7]});
    return 1;
  };
  ENT_HEADER* a = line({0, 0, 0}, {1, 0, 0}, 9);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift{5, 6, 0};
  EXPECT_EQ(view_draw_list_all(4, a, &m, &shift, 3), 1);
  EXPECT_EQ(view_draw_list_all(4, a, nullptr, &shift, 3), 1);
  EXPECT_EQ(seen, (std::vector<std::vector<double>>{{2, 5, 6}, {1, 5, 6}}));
  EXPECT_EQ(draw_xform.mode, 0);
  obj_destroy(a, nullptr);
}

}  // namespace
