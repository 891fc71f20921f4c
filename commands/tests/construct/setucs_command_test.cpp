// setucs through the command loop: frames from points, the world, a moved
// origin, the history of ten with its previous option, undo of a change, and
// the named systems found in any letter case.
#include "commands/construct/setucs_command.h"

#include <cmath>
#include <string>

#include "commands/tests/edit/edit_env.h"
#include "render/views/ucs_history.h"
#include "render/views/ucs_named.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"

namespace {

class SetucsTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    undo_kind_add(UCS_UNDO_KIND, sizeof(MAT4), 0, &ucs_undo_kind);
    world();
    ucs_release_all();
  }
  void TearDown() override {
    world();
    ucs_release_all();
    EditTest::TearDown();
  }
  static void world() {
    MAT4 m;
    mat4_identity(&m);
    ucs_set_current(&m);
  }
  static const MAT4& frame() { return view_coords_state.ucs_pair[1]; }
  static D_POINT origin() { return {frame().m[3], frame().m[7], frame().m[11]}; }
  // Column c of the frame: its axis c in the world.
  static D_POINT axis(int c) { return {frame().m[c], frame().m[4 + c], frame().m[8 + c]}; }
};

TEST_F(SetucsTest, ThreePointsMakeTheFrameAndUndoTakesItBack) {
  type({"setucs 10,0,0 10,5,0 0,0,0"});
  EXPECT_TRUE(at(origin(), 10, 0));
  EXPECT_TRUE(at(axis(0), 0, 1));
  EXPECT_TRUE(at(axis(1), -1, 0));
  EXPECT_TRUE(at(axis(2), 0, 0, 1));
  // The inverse half is kept in step.
  const D_POINT p = {10, 1, 0};
  D_POINT local;
  mat4_xform_point(&view_coords_state.ucs_pair[0], &p, &local);
  EXPECT_TRUE(at(local, 1, 0));
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 1029);
  EXPECT_EQ(ucs_history_count(), 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_TRUE(at(origin(), 0, 0));
  EXPECT_TRUE(at(axis(0), 1, 0));
}

TEST_F(SetucsTest, TwoPointsWithTheZAxisRunItToTheSecondPoint) {
  type({"setucs 1,2,3 oz 1,2,8 done"});
  EXPECT_TRUE(at(origin(), 1, 2, 3));
  EXPECT_TRUE(at(axis(2), 0, 0, 1));
  type({"setucs 0,0,0 oz 5,0,0 done"});
  EXPECT_TRUE(at(axis(2), 1, 0, 0));
  const D_POINT x = axis(0), z = axis(2);
  EXPECT_NEAR(vec3_dot(&x, &z), 0, 1e-12);
}

TEST_F(SetucsTest, TheOriginMovesByTheDisplacementAndTheWorldComesBack) {
  type({"setucs move 5,6,7"});
  EXPECT_TRUE(at(origin(), 5, 6, 7));
  EXPECT_TRUE(at(axis(0), 1, 0));
  type({"setucs gcs"});
  EXPECT_TRUE(at(origin(), 0, 0));
  EXPECT_EQ(ucs_history_count(), 2);
}

TEST_F(SetucsTest, TheEleventhChangeDropsTheOldestAndPreviousEmptiesTheHistory) {
  for (int k = 1; k <= 11; ++k) type({"setucs move " + std::to_string(1) + ",0,0"});
  EXPECT_TRUE(at(origin(), 11, 0));
  EXPECT_EQ(ucs_history_count(), 10);
  for (int k = 1; k <= 10; ++k) {
    type({"setucs previous"});
    EXPECT_TRUE(at(origin(), 11 - k, 0)) << k;
  }
  EXPECT_EQ(ucs_history_count(), 0);
  // The frame at 0 was the oldest and is gone: previous is no longer offered.
  EXPECT_TRUE(at(origin(), 1, 0));
  shown();
  type({"setucs previous"});
  EXPECT_TRUE(at(origin(), 1, 0));
}

TEST_F(SetucsTest, NamedSystemsAreFoundInAnyLetterCase) {
  type({"setucs move 3,0,0", "setucs save \"Угол\"", "setucs gcs"});
  ASSERT_EQ(ucs_named_count(), 1);
  type({"setucs restore \"уГОЛ\""});
  EXPECT_TRUE(at(origin(), 3, 0));
  shown();
  type({"setucs restore \"нет\""});
  EXPECT_TRUE(has(shown(), 12707));
  type({"setucs delete \"УГОЛ\""});
  EXPECT_EQ(ucs_named_count(), 0);
}

TEST_F(SetucsTest, APointAtTheOriginIsRefused) {
  shown();
  type({"setucs 1,1,0 1,1,0"});
  EXPECT_TRUE(has(shown(), 5162));
  EXPECT_TRUE(at(origin(), 0, 0));
  EXPECT_EQ(undo_count(), 0);
}

}  // namespace
