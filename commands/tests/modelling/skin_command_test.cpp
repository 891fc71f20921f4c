// skin through the command loop: one section does nothing, counts out of
// range are refused, taking every section back asks for the first again,
// open sections give a sheet and closed ones closed a capped body.
#include "commands/modelling/skin_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/tests/surface/surf_fixture.h"
#include "platform/ui/ui_headless.h"

namespace {

using modelling_test::ModellingTest;

int surf_free_edges(ENT_HEADER* e) { return surf_test::measure_object(e).free_edges; }

class SkinCommandTest : public ModellingTest {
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
};

TEST_F(SkinCommandTest, OneSectionNothingTakenBackAndCountsRefused) {
  line("l1", {0, 0, 0}, {10, 0, 0});
  line("l2", {0, 10, 5}, {10, 10, 5});
  const int before = scene_count();
  type({"skin l1 done"});
  EXPECT_EQ(scene_count(), before);
  // Every section taken back: the first section is asked again.
  {
    macro_test::Feed feed{"skin l1 undo", "<esc>"};
    mac_cmd_loop();
    const std::string first = std::string(txt_load(5243)) + "1";
    ASSERT_GE(macro_test::g_prompts.size(), 2u);
    EXPECT_EQ(macro_test::g_prompts[1].rfind(first, 0), 0u) << macro_test::g_prompts[1];
  }
  EXPECT_EQ(scene_count(), before);
  // 1 and 10 are refused for the first count (2..9); two open sections make a sheet.
  shown();
  type({"skin l1 l2 done", "1", "10", "2", "1"});
  const std::vector<std::string> lines = shown();
  char range[256];
  std::snprintf(range, sizeof range, txt_load(5147), 2, 9);
  int refusals = 0;
  for (const std::string& l : lines) refusals += l.find(range) != std::string::npos;
  EXPECT_EQ(refusals, 2);
  ASSERT_EQ(scene_count(), before + 1);
  EXPECT_GT(surf_free_edges(scene_state.scene_objects.last), 0);
}

TEST_F(SkinCommandTest, ClosedSectionsClosedMakeABodyWithTwoCaps) {
  circle("c1", {0, 0, 0}, 10);
  circle("c2", {0, 0, 10}, 12);
  circle("c3", {0, 0, 20}, 10);
  type({"skin c1 c2 c3 done", "2", "2", "yes"});
  ASSERT_EQ(scene_count(), 4);
  ENT_HEADER* made = scene_state.scene_objects.last;
  EXPECT_EQ(surf_free_edges(made), 0);
  EXPECT_GT(std::fabs(volume(made)), M_PI * 100 * 20);
  // The dialog when the first count is left empty: closing there too.
  plat::headless_ui().load_answer_script("dialog\nselect 10001 1\ncheck 10002 1\npress 10003\n");
  type({"skin c1 c2 c3 done", ""});
  ASSERT_EQ(scene_count(), 5);
  EXPECT_EQ(surf_free_edges(scene_state.scene_objects.last), 0);
}

}  // namespace
