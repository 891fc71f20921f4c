// ruled through the command loop: the start of an open curve by the pick,
// the pick taken back, the default number of two lines, the options dialog
// of two closed curves and a number out of range.
#include "commands/modelling/ruled_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "platform/ui/ui_headless.h"

namespace {

using modelling_test::ModellingTest;

class RuledCommandTest : public ModellingTest {
 protected:
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    ModellingTest::TearDown();
  }
  static ENT_HEADER* circle(const char* name, D_POINT centre, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, centre};
    return named(e, name);
  }
  static int surfaces() { return scene_count() - 2; }
};

TEST_F(RuledCommandTest, AnOpenCurveStartsAtTheEndNearerThePick) {
  ENT_HEADER* l = line("l1", {0, 0, 0}, {10, 0, 0});
  struct Case {
    const char* name;
    bool picked;
    D_POINT at;
    D_POINT start;
    double param;
    int reversed;
  };
  const Case cases[] = {{"near the end", true, {9, 1, 0}, {10, 0, 0}, 1.0, 1},
                        {"near the start", true, {1, 1, 0}, {0, 0, 0}, 0.0, 0},
                        {"equally far", true, {5, 3, 0}, {10, 0, 0}, 1.0, 1},
                        {"typed", false, {9, 0, 0}, {0, 0, 0}, 0.0, 0}};
  for (const Case& c : cases) {
    RULED_PICK p{};
    ASSERT_EQ(ruled_open_start(l, c.picked ? &c.at : nullptr, &p), 1) << c.name;
    EXPECT_NEAR(vec3_distance(&p.start, &c.start), 0, 1e-9) << c.name;
    EXPECT_EQ(p.param, c.param) << c.name;
    EXPECT_EQ(p.reversed, c.reversed) << c.name;
  }
}

TEST_F(RuledCommandTest, PicksTakenBackNumbersAndTheOptionsDialog) {
  line("l1", {0, 0, 0}, {10, 0, 0});
  line("l2", {0, 10, 5}, {10, 12, 8});
  // Taken back after the first pick: nothing picked, nothing made.
  type({"ruled l1 undo", ""});
  EXPECT_EQ(ruled_state.count, 0);
  EXPECT_EQ(surfaces(), 0);
  // Two lines: the default 2, no closed question; Enter opens the dialog with the box disabled.
  plat::headless_ui().load_answer_script("dialog\ncheck 10001 1\nenter\n");
  shown();
  type({"ruled l1 l2", ""});
  EXPECT_EQ(ruled_state.number, 2);
  EXPECT_EQ(ruled_state.closed_option, 0);
  EXPECT_EQ(surfaces(), 1);
  // 11 is refused with the range and asked again.
  shown();
  type({"ruled l1 l2 11", "3"});
  const std::vector<std::string> lines = shown();
  char range[256];
  std::snprintf(range, sizeof range, txt_load(5147), 1, 10);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find(range), std::string::npos) << lines.front();
  EXPECT_EQ(ruled_state.number, 3);
  EXPECT_EQ(surfaces(), 2);
}

TEST_F(RuledCommandTest, TwoClosedCurvesAndEnterCloseTheSurfaceFromTheDialog) {
  circle("c1", {0, 0, 0}, 10);
  circle("c2", {0, 0, 20}, 10);
  plat::headless_ui().load_answer_script("dialog\ncheck 10001 1\npress 10002\n");
  type({"ruled c1 0,10,0 c2 0,10,20", ""});
  EXPECT_EQ(ruled_state.closed_option, 1);
  EXPECT_NEAR(ruled_state.picks[0].start.y, 10, 1e-6);
  ASSERT_EQ(surfaces(), 1);
  ENT_HEADER* made = scene_state.scene_objects.last;
  EXPECT_NEAR(std::fabs(volume(made)), M_PI * 100 * 20, M_PI * 100 * 20 * 0.03);
}

}  // namespace
