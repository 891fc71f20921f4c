// setucs through the command loop: frames from points, the world, a moved
// origin, the history of ten with its previous option, undo of a change, and
// the named systems found in any letter case.
#include "commands/construct/setucs_command.h"

#include <cmath>
#include <cstring>
#include <string>

#include "commands/tests/edit/edit_env.h"
#include "core/app/seams.h"
#include "macro/scanner.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/blocks/selection.h"
#include "render/views/local_frames.h"
#include "render/views/ucs_history.h"
#include "render/views/ucs_named.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/prompts/frame_preview.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/xform_preview.h"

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
    plat::headless_ui().clear_scripts();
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

// The name dialog over "Б" (newest) and "А": deleting there and cancelling
// keeps both; deleting and OK takes the name away and answers the one
// selected after it; mode 1 answers the field, which a list pick fills.
TEST_F(SetucsTest, TheNameDialogDeletesOnlyWhenConfirmed) {
  struct Case {
    const char* script;
    int mode;
    int result;
    const char* name;
    int left;
  };
  const Case cases[] = {
      {"dialog\nselect 601 0\npress 201\npress 2\n", 0, 2, "", 2},
      {"dialog\nselect 601 0\npress 201\npress 1\n", 0, 3, "А", 1},
      {"dialog\npress 201\npress 201\npress 1\n", 0, 3, "", 0},
      {"dialog\nselect 601 1\npress 1\n", 1, 3, "А", 2},
      {"dialog\nset 101 Новая\npress 1\n", 1, 3, "Новая", 2},
  };
  MAT4 m;
  mat4_identity(&m);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ucs_release_all();
    ASSERT_TRUE(ucs_named_add("А", &m));
    ASSERT_TRUE(ucs_named_add("Б", &m));
    plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(c.script));
    std::string name;
    EXPECT_EQ(ucs_name_dialog(c.mode, &name), c.result);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(ucs_named_count(), c.left);
    plat::headless_ui().clear_scripts();
  }
}

// An empty name answer opens the dialog: save takes the typed name, restore
// the chosen one.
TEST_F(SetucsTest, AnEmptyNameAnswerOpensTheDialog) {
  plat::headless_ui().load_answer_script(plat::cp1251_to_utf8("dialog\nset 101 Стол\npress 1\n"));
  type({"setucs move 4,0,0", "setucs save", "", "setucs gcs"});
  ASSERT_EQ(ucs_named_count(), 1);
  EXPECT_STREQ(ucs_named_at(0)->name, "Стол");
  plat::headless_ui().load_answer_script("dialog\npress 1\n");
  type({"setucs restore", ""});
  EXPECT_TRUE(at(origin(), 4, 0));
  // Cancelled: nothing changes and the command is done.
  plat::headless_ui().load_answer_script("dialog\npress 2\n");
  type({"setucs gcs", "setucs restore", ""});
  EXPECT_TRUE(at(origin(), 0, 0));
}

// By object: the pick filter refuses an object without a frame and passes
// any when several are under the cursor; tree chooses through the objects
// tree, which must leave exactly one object selected.
TEST_F(SetucsTest, ByObjectFilterAndTree) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  ENT_HEADER* none[1] = {nullptr};
  EXPECT_EQ(ucs_object_pick_filter(0, 0, none, 1), 0);
  ENT_HEADER* two[2] = {a, a};
  EXPECT_EQ(ucs_object_pick_filter(0, 0, two, 2), 1);
  shown();
  const auto kept = app_seams.objects_tree_run;
  app_seams.objects_tree_run = nullptr;
  type({"setucs lcs tree"});
  EXPECT_TRUE(has(shown(), 5367));
  EXPECT_EQ(undo_count(), 0);
  static ENT_HEADER* chosen = nullptr;
  chosen = a;
  app_seams.objects_tree_run = [](void*, const char*) {
    sel_list_put(chosen);
    return 1;
  };
  MAT4 expected;
  ASSERT_TRUE(obj_frame_get(a, &expected, 0, 0));
  type({"setucs lcs tree"});
  app_seams.objects_tree_run = kept;
  EXPECT_TRUE(at(origin(), expected.m[3], expected.m[7], expected.m[11]));
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(SetucsTest, APointAtTheOriginIsRefused) {
  shown();
  type({"setucs 1,1,0 1,1,0"});
  EXPECT_TRUE(has(shown(), 5162));
  EXPECT_TRUE(at(origin(), 0, 0));
  EXPECT_EQ(undo_count(), 0);
}

double g_uc_preview_angle = 0;
int uc_test_cursor(int, int, double* p) {
  p[0] = p[1] = p[2] = 0;
  return 1;
}

// While the angle is asked, the preview shows the UCS that angle gives: the
// origin at (3, 0, 0) turned a quarter about the z axis through (1, 0, 0)
// lands at (1, 2, 0) with x along y; without an axis frame nothing is shown.
TEST_F(SetucsTest, TheRotatePreviewShowsTheSystemTheAngleGives) {
  type({"setucs move 3,0,0"});
  req_set_preview_callbacks(&uc_test_cursor, &uc_test_cursor);
  xform_preview_seams.dyn_rotate_angle = [](int, int, double* a) {
    *a = g_uc_preview_angle;
    return 1;
  };
  MAT4 axis_frame;
  mat4_identity(&axis_frame);
  axis_frame.m[3] = 1;
  const MAT4 before = frame();
  g_uc_preview_angle = M_PI / 2;
  frame_preview_state.frame = before;
  ucs_rotate_preview(10, 10);
  EXPECT_EQ(std::memcmp(&frame_preview_state.frame, &before, sizeof before), 0);
  {
    const XformRotateFrameScope scope(&axis_frame);
    ucs_rotate_preview(10, 10);
  }
  const MAT4 shown = frame_preview_state.frame;
  xform_preview_seams.dyn_rotate_angle = nullptr;
  req_set_preview_callbacks(nullptr, nullptr);
  EXPECT_NEAR(shown.m[3], 1, 1e-9);
  EXPECT_NEAR(shown.m[7], 2, 1e-9);
  EXPECT_NEAR(shown.m[0], 0, 1e-9);
  EXPECT_NEAR(shown.m[4], 1, 1e-9);
  // The UCS itself is untouched until the angle is given.
  EXPECT_EQ(std::memcmp(&frame(), &before, sizeof before), 0);
}

}  // namespace
