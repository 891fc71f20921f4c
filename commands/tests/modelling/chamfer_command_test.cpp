// chamfer typed at the command prompt: the new line by two distances or by a
// distance and an angle (lines named so that no keyword takes the name), the refusals, trimming, and the options dialog
// played headless.
#include "commands/modelling/chamfer_command.h"

#include <cmath>
#include <string>

#include "commands/tests/edit/edit_env.h"
#include "platform/ui/ui_headless.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"

namespace {

// Types chamfer at the command prompt over two named lines and checks the line it adds, the
// trimming, the refusals and the options dialog. The command reads its distances and angle from
// the global chamfer_settings, which the dialog writes, so the tests reset it before and after
// use. Cases run in a loop on one scene, and clear_scene between them lets each start with no
// objects and no undo steps.
class ChamferTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // An ASSERT that fails in the base SetUp leaves just that function, so the failure has to be
    // asked for here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(layer_table_reset());
    chamfer_settings = CHAMFER_SETTINGS{};
  }
  void TearDown() override {
    chamfer_settings = CHAMFER_SETTINGS{};
    plat::headless_ui().clear_scripts();
    layer_table_free();
    EditTest::TearDown();
  }
  static void clear_scene() {
    // The history goes first, so that no undo step outlives the lines it was recorded for.
    undo_clear_history();
    while (ENT_HEADER* e = scene_state.scene_objects.first) obj_destroy(e, &scene_state.scene_objects);
  }
};

TEST_F(ChamferTest, TheNewLineAndTheTrimmedCorner) {
  struct Case {
    const char* name;
    const char* typed;
    D_POINT p1, p2;         // the new line
    // One number serves both lines, as the first line's x and the second line's y, because the
    // trimmed case cuts 2 off each.
    double a_start_x;       // the first line's start after the command
  };
  const Case cases[] = {
      {"two distances", "chamfer first second", {2, 0, 0}, {0, 2, 0}, 0},
      {"angle 30 with distance 3", "chamfer angle first second", {3, 0, 0}, {0, std::sqrt(3.0), 0}, 0},
      {"angle 45", "chamfer angle first second", {2, 0, 0}, {0, 2, 0}, 0},
      {"trimmed", "chamfer trim first second", {2, 0, 0}, {0, 2, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chamfer_settings = CHAMFER_SETTINGS{};
    // Picks out the 30 degree case by its expected point. Distance 3 along the first line gives 3
    // * tan 30 = 1.732 along the second, the square root of 3 in the table; the 45 degree case
    // keeps the defaults, 2 * tan 45 = 2.
    if (c.p1.x == 3) {
      chamfer_settings.angle_distance = 3;
      chamfer_settings.angle = M_PI / 6;
    }
    ENT_HEADER* a = line("first", {0, 0, 0}, {10, 0, 0});
    ENT_HEADER* b = line("second", {0, 0, 0}, {0, 10, 0});
    type({c.typed});
    // Three with trimming as well: the two lines are shortened in place, so a and b stay valid.
    ASSERT_EQ(scene_count(), 3);
    const LINE_DATA& made = *ent_data_as<LINE_DATA>(scene_state.scene_objects.last);
    EXPECT_TRUE(at(made.start, c.p1.x, c.p1.y)) << made.start.x << "," << made.start.y;
    EXPECT_TRUE(at(made.end, c.p2.x, c.p2.y)) << made.end.x << "," << made.end.y;
    EXPECT_NEAR(ent_data_as<LINE_DATA>(a)->start.x, c.a_start_x, 1e-9);
    EXPECT_NEAR(ent_data_as<LINE_DATA>(b)->start.y, c.a_start_x, 1e-9);
    ASSERT_EQ(undo_count(), 1);
    EXPECT_EQ(undo_history_record(0)->code, 1019);
    // One step back must remove the new line and also return a trimmed start from 2 to 0.
    ASSERT_EQ(undo_steps_back(1), 1);
    EXPECT_EQ(scene_count(), 2);
    EXPECT_NEAR(ent_data_as<LINE_DATA>(a)->start.x, 0, 1e-9);
    clear_scene();
  }
}

TEST_F(ChamferTest, LinesThatGiveNoCornerAreRefused) {
  struct Case {
    const char* name;
    LINE_DATA a, b;
    int message;
  };
  // The skew lines pass 1 apart in z. The short lines are 1 long, less than the default distance
  // of 2.
  const Case cases[] = {
      {"parallel", {{0, 0, 0}, {10, 0, 0}}, {{0, 1, 0}, {10, 1, 0}}, 12711},
      {"skew", {{0, 0, 0}, {10, 0, 0}}, {{5, 1, 1}, {5, 10, 1}}, 12712},
      {"short first line", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}, 12713},
      {"short second line", {{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, 12714},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line("first", c.a.start, c.a.end);
    line("second", c.b.start, c.b.end);
    shown();
    type({"chamfer first second"});
    EXPECT_TRUE(has(shown(), c.message));
    EXPECT_EQ(scene_count(), 2);
    EXPECT_EQ(undo_count(), 0);
    clear_scene();
  }
}

TEST_F(ChamferTest, TheDialogStoresOnlyWhenEveryValuePasses) {
  struct Case {
    const char* script;
    int result;
    double first, angle_degrees;
  };
  // Field 101 is the first distance and 104 the angle in degrees. A refused value keeps the dialog
  // open after press 1, so those scripts need press 2 to leave. Nothing is stored then, not even
  // the valid 5 beside an angle of 90. Closing the window stores like press 1, with result 3.
  const Case cases[] = {
      {"dialog\nset 101 5\nset 104 30\npress 1\n", 3, 5, 30},
      {"dialog\nset 101 5\nset 104 90\npress 1\npress 2\n", 0, 2, 45},
      {"dialog\nset 101 5\nset 104 0\npress 1\npress 2\n", 0, 2, 45},
      {"dialog\nset 101 0\npress 1\npress 2\n", 0, 2, 45},
      {"dialog\nset 101 3\nclose\n", 3, 3, 45},
      {"dialog\nset 101 3\npress 2\n", 0, 2, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    chamfer_settings = CHAMFER_SETTINGS{};
    plat::headless_ui().load_answer_script(c.script);
    EXPECT_EQ(chamfer_options_dialog(), c.result);
    EXPECT_NEAR(chamfer_settings.first, c.first, 1e-9);
    // The setting is in radians while the dialog takes degrees: 30 is stored as pi / 6.
    EXPECT_NEAR(chamfer_settings.angle / M_PI * 180, c.angle_degrees, 1e-9);
    plat::headless_ui().clear_scripts();
  }
}

}  // namespace
