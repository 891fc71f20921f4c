// The measuring commands typed at the command prompt: what they show and
// what they leave in the macro's output variable.
#include "commands/modelling/measure_commands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/tests/model/curve_bodies.h"
#include "core/msg/tmpl_lookup.h"
#include "macro/array_builtins.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/outline/obj_outline.h"
#include "scene/undo/undo.h"

namespace {

using modelling_test::ModellingTest;

class MeasureCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    outline_install();
    ModellingTest::SetUp();
  }
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    ModellingTest::TearDown();
    omod_clear_cell_providers();
  }
  static double number(const char* expression) { return std::stod(macro_test::value_text(expression, "%.12g")); }
};

TEST_F(MeasureCommandsTest, DistanceBetweenPointsAndObjects) {
  line("l1", {0, 0, 0}, {2, 0, 0});
  line("l2", {1, -1, 3}, {1, 1, 3});
  named(curve_bodies::body(curve_bodies::box({10, 0, 0}, {12, 2, 2})), "b1");
  named(curve_bodies::body(curve_bodies::box({11, 1, 1}, {13, 3, 3})), "b2");
  shown();
  type({"defarrays r[4];", "#r distance 0,0,0 3,4,0 1,1,1 1,1,3 object l1 l2 b1 b2 done"});
  EXPECT_NEAR(number("r[1]"), 5, 1e-9);
  EXPECT_NEAR(number("r[2]"), 2, 1e-9);
  EXPECT_NEAR(number("r[3]"), 3, 1e-9);  // the common perpendicular
  EXPECT_EQ(number("r[4]"), -1);         // crossing bodies
  EXPECT_TRUE(has(shown(), 12587));
}

TEST_F(MeasureCommandsTest, DistanceMarksAreOneUndoStep) {
  const int objects = scene_count();
  type({"distance 0,0,0 0,0,7 mark done"});
  EXPECT_EQ(scene_of(OT_POINT).size(), 2u);
  EXPECT_EQ(undo_count(), 1);
  type({"undo 1"});
  EXPECT_EQ(scene_count(), objects);
}

TEST_F(MeasureCommandsTest, ObjectsWithoutDistanceSayWhy) {
  line("l1", {0, 0, 0}, {2, 0, 0});
  line("h1", {0, 5, 0}, {2, 5, 0})->flags |= ENT_HIDDEN;
  shown();
  type({"distance object l1 h1 done"});
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 5078));
  EXPECT_FALSE(has(lines, 12587));  // no distance given for the failure
}

TEST_F(MeasureCommandsTest, CoordinateCurveLengthAndVectorAngles) {
  type({"defarrays c[3];", "#c coordinate 1,2,3 done"});
  EXPECT_NEAR(number("c[1]"), 1, 1e-12);
  EXPECT_NEAR(number("c[3]"), 3, 1e-12);

  ENT_HEADER* circle = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(circle) = CIRCLE_DATA{2, {0, 0, 1}, {0, 0, 0}};
  named(circle, "k1");
  line("l1", {0, 0, 0}, {0, 0, 4});
  type({"defarrays n[2];", "#n clength k1 l1 done"});
  EXPECT_NEAR(number("n[1]"), 4 * GEO_PI, 1e-9);
  EXPECT_NEAR(number("n[2]"), 4, 1e-12);

  type({"defarrays a[12];", "#a vangle l1 done"});
  const double expected[12] = {90, 90, 0, 90, 0, 0, 0, 0, 90, 0, 0, 90};
  for (int i = 0; i < 12; ++i) {
    const std::string name = "a[" + std::to_string(i + 1) + "]";
    EXPECT_NEAR(number(name.c_str()), expected[i], 1e-9) << name;
  }
}

TEST_F(MeasureCommandsTest, AngleAtAVertexAndBetweenLines) {
  line("l1", {0, 0, 0}, {4, 0, 0});
  line("l2", {1, -1, 0}, {1, 5, 0});
  line("l3", {0, 0, 1}, {4, 0, 1});
  shown();
  type({"defarrays g[3];", "#g angle 0,0,0 1,0,0 0,1,0 0,0,0 1,0,0 -1,-1,0 2segment l1 l2 done"});
  EXPECT_NEAR(number("g[1]"), 90, 1e-9);
  EXPECT_NEAR(number("g[2]"), 135, 1e-9);  // turned clockwise: taken the other way round
  EXPECT_NEAR(number("g[3]"), 90, 1e-9);
  shown();
  type({"angle 2segment l1 l3 done"});
  EXPECT_TRUE(has(shown(), 12605));
}

TEST_F(MeasureCommandsTest, TheInformationDialogsRunOnceAResultExists) {
  tmpl_language_finder_install();
  static std::vector<std::string> journal;
  journal.clear();
  plat::headless_ui().set_journal_sink([](const std::string& line) { journal.push_back(line); });
  line("l1", {0, 0, 0}, {0, 0, 4});
  plat::headless_ui().load_answer_script("dialog\npress 1\ndialog\npress 1\ndialog\npress 2\ndialog\npress 1\n");
  type({"distance 0,0,0 3,4,0 info done", "coordinate 1,2,3 info done", "vangle l1 info done",
        "angle 0,0,0 1,0,0 0,1,0 info done"});
  plat::headless_ui().set_journal_sink(nullptr);
  plat::tmpl_set_finder(nullptr);
  const std::vector<std::string> expected = {"Info_Distance -> 1", "Info_Point -> 1", "Info_Vector -> 2",
                                             "Info_Angle -> 1"};
  for (const std::string& e : expected)
    EXPECT_NE(std::find(journal.begin(), journal.end(), e), journal.end()) << e;
}

TEST(VectorAngles, AlongZAndInThePlane) {
  double a[12];
  const D_POINT z{0, 0, 5};
  vector_axis_angles(&z, a);
  EXPECT_EQ(a[0], 90);
  EXPECT_EQ(a[1], 90);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(a[3], 90);
  EXPECT_EQ(a[6], 0);
  EXPECT_EQ(a[7], 0);
  const D_POINT d{1, 1, 0};
  vector_axis_angles(&d, a);
  EXPECT_NEAR(a[0], 45, 1e-12);
  EXPECT_NEAR(a[3], 0, 1e-12);
  EXPECT_NEAR(a[10], 90, 1e-12);  // the ZX projection of (1, 1, 0) lies along X
  EXPECT_NEAR(a[11], 0, 1e-12);
  const D_POINT x{1, 0, 0}, y{0, 1, 0}, up{0, 0, 1}, down{0, 0, -1};
  EXPECT_NEAR(angle_about_normal(&x, &y, &up), 90, 1e-12);
  EXPECT_NEAR(angle_about_normal(&x, &y, &down), 270, 1e-12);
}

}  // namespace
