// cylinder and switch typed at the command prompt: a negative radius, the
// dialog of the table option, a switch set off and on, and the empty answers.
#include "commands/modelling/switch_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "core/app/seams.h"
#include "core/settings/switches.h"
#include "geom/surface/prim_make.h"
#include "platform/ui/ui_headless.h"

namespace {

using modelling_test::ModellingTest;

// Runs cylinder and switch as typed commands and compares what they leave behind: the parameters
// stored in each body, and the global switch table. Dialog answers come from scripts and the
// options dialog is replaced by a counter. Both the scripts and the table outlive a test, so the
// teardown resets them.
class CylinderSwitchTest : public ModellingTest {
 protected:
  void TearDown() override {
    switch_table_reset();
    plat::headless_ui().clear_scripts();
    ModellingTest::TearDown();
  }
  // The cylinder's radius, height and segments.
  static void cylinder_params(ENT_HEADER* body, double out[3]) {
    // The doubles start two bytes into the blob, an offset where they need not be aligned, so they
    // are copied out with memcpy and not read through a pointer.
    const std::uint8_t* blob = prim_body_blob(body);
    ASSERT_NE(blob, nullptr);
    std::memcpy(out, blob + 2, 3 * sizeof(double));
  }
};

TEST_F(CylinderSwitchTest, ACylinderOfANegativeRadiusIsThatOfItsMagnitude) {
  type({"cylinder 0,0,0 0,0,10 -5", "cylinder 0,0,0 0,0,10 5"});
  const auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 2u);
  double a[3], b[3];
  cylinder_params(bodies[0], a);
  cylinder_params(bodies[1], b);
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(a[1], 10);
  EXPECT_EQ(a[2], 24);
  // Compared bit by bit: the radius must be stored as 5 and not as -5.
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  EXPECT_NEAR(volume(bodies[0]), volume(bodies[1]), 1e-9);
  // The table: height, radius and segments.
  plat::headless_ui().load_answer_script("dialog\nset 10000 20\nset 10001 3\nset 10002 12\npress 10004\n");
  type({"cylinder 0,0,0 0,0,1 table"});
  const auto all = scene_of(OT_BREP);
  ASSERT_EQ(all.size(), 3u);
  cylinder_params(all[2], a);
  // The fields arrive as height, radius, segments but are stored as radius, height, segments, so
  // 10001 is found at index 0. The typed axis has length 1, so the height of 20 can only come from
  // the dialog.
  EXPECT_EQ(a[0], 3);
  EXPECT_EQ(a[1], 20);
  EXPECT_EQ(a[2], 12);
}

// Global because the replacement dialog is a plain function pointer, and its lambda can't capture.
int g_options_runs = 0;

TEST_F(CylinderSwitchTest, SwitchSetsAFlagAndEmptyAnswersChangeNothing) {
  int n = 0;
  const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
  // The undo commands below need handlers for the recorded kinds, so each core row that has one is
  // registered first.
  for (int i = 0; i < n; ++i)
    if (rows[i].handler) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
  type({"switch gtransp off", "switch inhlayer on"});
  EXPECT_EQ(switch_table.flags[0], 0);
  EXPECT_EQ(switch_table.inherit[1], 1);
  // Undone step by step.
  type({"undo 1"});
  // The last command is undone first: inhlayer goes back while gtransp is still off.
  EXPECT_EQ(switch_table.inherit[1], 0);
  EXPECT_EQ(switch_table.flags[0], 0);
  type({"undo 1"});
  EXPECT_EQ(switch_table.flags[0], 1);
  g_options_runs = 0;
  const auto saved = app_seams.options_dialog_run;
  app_seams.options_dialog_run = [](int page) {
    g_options_runs += page == 16;
    return 0;
  };
  const SWITCH_TABLE before = switch_table;
  type({"switch", ""});
  EXPECT_EQ(g_options_runs, 1);
  // A named switch with an empty answer must leave the table as it was, byte for byte.
  type({"switch autobox", ""});
  EXPECT_EQ(std::memcmp(&before, &switch_table, sizeof before), 0);
  app_seams.options_dialog_run = saved;
}

}  // namespace
