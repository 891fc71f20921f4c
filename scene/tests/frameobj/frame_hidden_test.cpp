// The hidden-line projection's walk callbacks: the break check and the
// contour callback that puts an object's outline into the pass.
#include <gtest/gtest.h>

#include "geom/kernel/geo_progress.h"
#include "geom/solid/hidden_lines.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/frameobj/frame_hidden.h"
#include "scene/outline/obj_outline.h"

namespace {

// Runs the hidden-line callbacks by hand on single objects, without a real walk: walk_element
// prepares an OMOD_WALK of the object's type and passes it to frame_hl_element. The callbacks find
// their state through the global frame_hl_user, which the first two tests point at records on
// their own stack, so TearDown has to clear it, along with the user_break hook. The last test
// stands apart and checks the view matrix alone.
class FrameHiddenTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    outline_install();
    ModelTest::SetUp();
  }
  void TearDown() override {
    frame_hl_user = nullptr;
    geo_progress.user_break = nullptr;
    omod_clear_cell_providers();
    ModelTest::TearDown();
  }
  static int walk_element(ENT_HEADER* e) {
    OMOD_WALK w;
    omod_walk_init(&w);
    w.type = e->type;
    return frame_hl_element(e, &w);
  }
};

TEST_F(FrameHiddenTest, TheBreakCheckTakesBothCallbacksOutOfTheWalk) {
  FRAME_HL_USER u;
  u.flag_word = 12;
  frame_hl_user = &u;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = &frame_hl_break_check;
  w.element = &frame_hl_element;
  ENT_HEADER* e = line({0, 0, 0}, {1, 0, 0});
  // With no user_break hook set, the check just clears flag_word and leaves the callbacks in
  // place.
  EXPECT_EQ(frame_hl_break_check(e, &w), 1);
  EXPECT_EQ(u.flag_word, 0);
  EXPECT_NE(w.element, nullptr);
  geo_progress.user_break = [] { return 1; };
  // The return value stays 1 on a break too; the stop shows in the two nulled callbacks and in
  // stopped.
  EXPECT_EQ(frame_hl_break_check(e, &w), 1);
  EXPECT_EQ(w.pre, nullptr);
  EXPECT_EQ(w.element, nullptr);
  EXPECT_EQ(u.stopped, 1);
  obj_destroy(e, nullptr);
}

TEST_F(FrameHiddenTest, AnOutlineGoesIntoThePassAndTheRecordIsEmptiedAfter) {
  HlRun run;
  ASSERT_TRUE(run.active());
  FRAME_HL_USER u;
  u.run = &run;
  u.direction = {0, 0, 1};
  u.flag_word = 4;
  frame_hl_user = &u;
  ENT_HEADER* across = line({0, 0, 0}, {10, 0, 0});
  EXPECT_EQ(walk_element(across), 1);
  EXPECT_EQ(run.set()->sums.count, 1);
  EXPECT_EQ(u.flag_word, 0);  // cleared once a contour went in
  EXPECT_EQ(cntr_current()->nv, 0);
  // Seen end-on, a line leaves nothing to show and adds nothing.
  ENT_HEADER* along = line({0, 0, 0}, {0, 0, 10});
  EXPECT_EQ(walk_element(along), 1);
  EXPECT_EQ(u.failed, 0);
  // A projection without a pass fails the walk.
  FRAME_HL_USER none;
  frame_hl_user = &none;
  EXPECT_EQ(walk_element(across), 0);
  EXPECT_EQ(none.failed, 1);
  obj_destroy(across, nullptr);
  obj_destroy(along, nullptr);
}

TEST_F(FrameHiddenTest, AViewAlongADirectionTurnsItOntoZ) {
  VIEW_PROJ v;
  const D_POINT x{2, 0, 0};
  ASSERT_EQ(frame_hl_view_along(&x, &v), 1);
  D_POINT p;
  mat4_xform_point(&v.to_view, &x, &p);
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 0, 1e-12);
  // The turn keeps lengths: (2, 0, 0) lands on (0, 0, 2).
  EXPECT_NEAR(p.z, 2, 1e-12);
  const D_POINT zero{0, 0, 0};
  // A zero vector gives no direction to turn, so the call fails.
  EXPECT_EQ(frame_hl_view_along(&zero, &v), 0);
}

}  // namespace
