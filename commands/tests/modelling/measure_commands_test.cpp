// The measuring commands typed at the command prompt: what they show and
// what they leave in the macro's output variable.
#include "commands/modelling/measure_commands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/tests/model/curve_bodies.h"
#include "core/msg/tmpl_lookup.h"
#include "macro/array_builtins.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/outline/obj_outline.h"
#include "scene/undo/undo.h"
#include "input/drawq.h"
#include "render/palette/palette.h"
#include "render/aux/aux_draw.h"
#include "render/raster/raster.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"

// The drawing layer's font table (render/ops/draw_ops.h, whose font record
// clashes with the core's in this program's unity build).
void font_table_alloc();
void font_table_free();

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

const D_POINT kFar{5, 4, 0}, kAbove{1, 0, 7};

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
  // An object and a Point, either way round, and two Points.
  // named() puts the object into the scene: it is made outside it.
  for (const auto& [name, at] : {std::pair{"p1", kFar}, std::pair{"p2", kAbove}}) {
    ENT_HEADER* p = obj_alloc(OT_POINT);
    *ent_data_as<D_POINT>(p) = at;
    named(p, name);
  }
  type({"defarrays q[3];", "#q distance object l1 p1 p2 l1 p1 p2 done"});
  EXPECT_NEAR(number("q[1]"), 5, 1e-9);  // to the line's end 2,0,0
  EXPECT_NEAR(number("q[2]"), 7, 1e-9);  // above its middle
  EXPECT_NEAR(number("q[3]"), 9, 1e-9);
  // A point typed as the second operand.
  type({"defarrays t[2];", "#t distance object l1 5,4,0 l1 1,0,7 done"});
  EXPECT_NEAR(number("t[1]"), 5, 1e-9);
  EXPECT_NEAR(number("t[2]"), 7, 1e-9);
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

// The measured points stay marked while the next measurement is asked: two
// markers and the line between them in the preview slot, gone when the
// command ends; a single point is a marker alone.
TEST_F(MeasureCommandsTest, MeasuredPointsAreMarkedUntilTheCommandEnds) {
  const auto marked = [](D_POINT* lo, D_POINT* hi) {
    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    drawq_replay_extents(MEAS_MARK_SLOT, 0, low, high);
    *lo = {low[0], low[1], 0};
    *hi = {high[0], high[1], 0};
    return low[0] <= high[0];
  };
  drawq_init();
  const D_POINT a{0, 0, 0}, b{40, 30, 0};
  meas_marks_show(&a, &b);
  D_POINT lo, hi, only_lo, only_hi;
  ASSERT_TRUE(marked(&lo, &hi));
  meas_marks_show(&a, nullptr);
  ASSERT_TRUE(marked(&only_lo, &only_hi));
  // The pair spans more of the view than the single marker.
  EXPECT_GT(hi.x - lo.x, only_hi.x - only_lo.x + 20);
  type({"distance 0,0,0 40,30,0", "coordinate 1,2,3"});
  EXPECT_FALSE(marked(&lo, &hi));
  drawq_shutdown();
}

// While clength's pick hovers one curve its length is drawn beside the
// cursor (half the pick size plus 3 pixels right and down); hovering nothing
// or several draws nothing.
TEST_F(MeasureCommandsTest, TheHoveredCurveShowsItsLength) {
  ENT_HEADER* l = line("l", {0, 0, 0}, {3, 4, 0});
  const auto drawn = [] {
    int n = 0;
    for (int y = 0; y < screen_maps.height; ++y)
      for (int x = 0; x < screen_maps.width; ++x) n += screen_maps.screen_map[y * screen_maps.stride + x] != 0;
    return n;
  };
  pal_init();
  ASSERT_EQ(pic_alloc(400, 300), 1);
  pic_clear(0);
  font_table_alloc();
  // A font of 5 rows whose glyphs are full blocks 2 columns wide.
  int widths[224];
  std::vector<std::uint32_t> columns;
  for (int i = 0; i < 224; ++i) {
    widths[i] = 2;
    columns.push_back(i ? 31u : 0u);
    columns.push_back(0);
  }
  const AUX_TEXT saved = aux_text;
  aux_text.font = aux_text.large_font = font_add_bitmap(5, widths, columns.data());
  aux_text.text_colour = 7;
  ENT_HEADER* two[2] = {l, l};
  EXPECT_EQ(meas_clength_hover(50, 50, two, 2), 1);
  EXPECT_EQ(meas_clength_hover(50, 50, nullptr, 1), 1);
  EXPECT_EQ(drawn(), 0);
  EXPECT_EQ(meas_clength_hover(50, 50, two, 1), 1);
  EXPECT_GT(drawn(), 0);
  const RECT16 box = raster_last_text_box();
  const int h = view_coords_state.pick_size / 2 + 3;
  EXPECT_NEAR(box.left, 50 + h, 2);
  EXPECT_NEAR(box.top, 50 + h, 2);
  aux_text = saved;
  font_table_free();
  pic_free();
}

}  // namespace
