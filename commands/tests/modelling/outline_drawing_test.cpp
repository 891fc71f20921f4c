// Outline drawings: the visible outlines of objects seen along a direction
// as Lines or PolyLines on the selection list.
#include "commands/modelling/outline_drawing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_list.h"
#include "geom/surface/prim_make.h"
#include "scene/objops/objops.h"
#include "scene/outline/obj_outline.h"

namespace {

// Builds outlines from bodies and contours held in a private list and checks the results by type,
// height, colour and total length. The input is chained through link slot 2, the same number the
// tests pass to obj_build_from_outline. Results arrive on the scene selection through slot 1, and
// take_made moves them to made_ through slot 0. The teardown destroys both lists, so a test does
// not free these entities itself.
class OutlineDrawingTest : public modelling_test::ModellingTest {
 protected:
  void SetUp() override {
    outline_install();  // the outline row, as the program's start fills it
    ModellingTest::SetUp();
    lst_init(&in_);
  }
  void TearDown() override {
    while (ENT_HEADER* e = in_.first) {
      lst_remove_in_slot(2, &in_, e);
      // The slot's links are cleared after the removal, so the entity reaches obj_destroy with no
      // trace of this list.
      e->links[2] = ENT_LINKS{};
      obj_destroy(e, nullptr);
    }
    obj_destroy_list(&made_);
    // The drawing state is global: an elevation set by one test would otherwise carry over into
    // the next.
    outline_drawing_state = OUTLINE_DRAWING_STATE{};
    ModellingTest::TearDown();
    omod_clear_cell_providers();
  }
  void add(ENT_HEADER* e) { lst_append_in_slot(2, &in_, e); }
  // Makes a cube of side 10 shifted by x along the x axis. It goes straight into in_, which owns
  // it from then on.
  ENT_HEADER* cube(double x) {
    const double dims[3] = {10, 10, 10};
    ENT_HEADER* e = prim_create_body(1, dims, nullptr);
    EXPECT_NE(e, nullptr);
    MAT4 m;
    mat4_identity(&m);
    const D_POINT by{x, 0, 0};
    mat4_translate(&m, &by);
    obj_transform_tree(e, &m);
    add(e);
    return e;
  }
  // What the drawing put on the selection list, taken off it to be freed.
  std::vector<ENT_HEADER*> take_made() {
    std::vector<ENT_HEADER*> out;
    while (ENT_HEADER* e = scene_state.scene_selection.first) {
      lst_remove_in_slot(1, &scene_state.scene_selection, e);
      e->links[1] = ENT_LINKS{};
      lst_append_in_slot(0, &made_, e);
      out.push_back(e);
    }
    return out;
  }
  ENT_LIST in_{};
  ENT_LIST made_{};
};

TEST_F(OutlineDrawingTest, ACubeSeenFromAboveGivesItsSquareAsLinesAtTheDrawingHeight) {
  ENT_HEADER* b = cube(0);
  b->colour = 5;
  outline_drawing_state.elevation = 3;
  const D_POINT down{0, 0, 1};
  ASSERT_EQ(obj_build_from_outline(&in_, 2, &down, 0, nullptr, 0), 1);
  const auto made = take_made();
  ASSERT_FALSE(made.empty());
  double length = 0;
  for (ENT_HEADER* e : made) {
    ASSERT_EQ(e->type, OT_LINE);
    EXPECT_EQ(e->colour, 5);
    const LINE_DATA* l = ent_data_as<LINE_DATA>(e);
    EXPECT_NEAR(l->start.z, 3, 1e-9);
    EXPECT_NEAR(l->end.z, 3, 1e-9);
    // The vertical edges seen end-on are points: none of them is drawn.
    EXPECT_GT(std::hypot(l->end.x - l->start.x, l->end.y - l->start.y), 1e-6);
    length += vec3_distance(&l->start, &l->end);
  }
  // Four sides of 10 make 40; drawing the lower square as well would double the sum.
  EXPECT_NEAR(length, 40, 1e-6);
}

// A global, because the callback below captures nothing and has no other place to count.
int g_asked = 0;

TEST_F(OutlineDrawingTest, PolyLinesJoinTheSegmentsOfARunAndAskAtAChangeOfSource) {
  cube(0);
  cube(20);
  const D_POINT down{0, 0, 1};
  for (const bool goes_on : {false, true}) {
    g_asked = 0;
    const OutlineContinueFn test = [](ENT_HEADER* previous, ENT_HEADER* object, int, int, std::intptr_t v) {
      // Counts a call only when the two source objects differ and the caller's value 7 has come
      // through unchanged.
      g_asked += previous != object && v == 7;
      return 1;
    };
    ASSERT_EQ(obj_build_from_outline(&in_, 2, &down, 1, goes_on ? test : nullptr, 7), 1);
    // This also empties the selection, so the second round counts only its own chains.
    const auto made = take_made();
    // Each square one closed chain: the cubes stand apart, so even a run that
    // goes on across them gives two.
    ASSERT_EQ(made.size(), 2u) << goes_on;
    for (ENT_HEADER* e : made) {
      ASSERT_EQ(e->type, OT_POLYLINE);
      const CONTOUR* c = ent_data_as<CONTOUR>(e);
      EXPECT_EQ(c->contour_count, 1);
      EXPECT_NE(c->flags & CNT_CLOSED, 0);
    }
    // Two cubes mean one change of source, hence one question; without a callback the counter
    // stays at 0.
    EXPECT_EQ(g_asked, goes_on ? 1 : 0);
  }
}

TEST_F(OutlineDrawingTest, EveryTypeTakesPartByItsOutline) {
  // A PolyLine rectangle 4 x 3, lifted to z = 7, seen from above: its sides.
  CNT_BUILDER b;
  MAT4 m;
  mat4_identity(&m);
  const D_POINT up{0, 0, 7};
  mat4_translate(&m, &up);
  // The points below lie at z = 0; the matrix given to the builder carries the lift to 7.
  cntb_init(&b, 0, &m, 0);
  const D_POINT c[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  for (int i = 0; i < 4; ++i) {
    CNT_PRIM l{};
    l.kind = CNTP_LINE;
    // The index wraps, so the fourth side runs from (0, 3) back to (0, 0) and the chain can be
    // closed.
    l.g.line = {c[i], c[(i + 1) % 4]};
    ASSERT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
  }
  ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
  ENT_HEADER* e = obj_alloc(OT_POLYLINE);
  ASSERT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
  add(e);
  const D_POINT down{0, 0, 1};
  ASSERT_EQ(obj_build_from_outline(&in_, 2, &down, 0, nullptr, 0), 1);
  const auto made = take_made();
  double length = 0;
  for (ENT_HEADER* l : made) {
    ASSERT_EQ(l->type, OT_LINE);
    length += vec3_distance(&ent_data_as<LINE_DATA>(l)->start, &ent_data_as<LINE_DATA>(l)->end);
  }
  // The sides add up to 2 * (4 + 3) = 14.
  EXPECT_NEAR(length, 14, 1e-6);
}

TEST_F(OutlineDrawingTest, ABreakTakesBackWhatWasMade) {
  cube(0);
  const D_POINT down{0, 0, 1};
  // Reports a break every time it is asked. The hook is global and has to be reset before the
  // calls below, which would otherwise run under the same break.
  geo_progress.user_break = [] { return 1; };
  const int r = obj_build_from_outline(&in_, 2, &down, 0, nullptr, 0);
  geo_progress.user_break = nullptr;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(scene_state.scene_selection.first, nullptr);
  const D_POINT none{0, 0, 0};
  // A direction of zero length gives 0, while an empty input list counts as success and gives 1.
  EXPECT_EQ(obj_build_from_outline(&in_, 2, &none, 0, nullptr, 0), 0);
  ENT_LIST empty;
  lst_init(&empty);
  EXPECT_EQ(obj_build_from_outline(&empty, 2, &down, 0, nullptr, 0), 1);
}

}  // namespace
