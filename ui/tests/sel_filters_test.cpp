// The selection filter dialogs on the headless host, answered by answer
// scripts: several rows or none chosen in the list, the lock box, the buttons
// that choose all, none or the selection's types, and the expression dialog
// refusing a text that is no expression.
#include "ui/dialogs/sel_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/sys_attrs.h"
#include "scene/layers/layers.h"
#include "testing/headless_boxes.h"

namespace {

using macro_test::said;

std::vector<std::string> g_journal;

class SelFiltersTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    saved_ = sel_req;
    sel_req = SEL_REQ{};
    bitset_add(&sel_req.filter_types, omod_table.all);
    for (int t : {int(OT_LINE), int(OT_CIRCLE), int(OT_ARC)}) bitset_add(&sel_req.allowed_types, t);
    ASSERT_EQ(layer_table_reset(), 1);
    for (const char* name : {"A", "B", "C"}) ASSERT_GE(layer_add(name, 7, 0, 0, 0), 0);
    g_journal.clear();
    plat::headless_ui().set_journal_sink([](const std::string& line) { g_journal.push_back(line); });
  }
  void TearDown() override {
    sel_req = saved_;
    sel_filter_seams = {};
    layer_table_free();
    obj_kinds_free();
    plat::headless_ui().set_journal_sink(nullptr);
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  static std::vector<int> types_in(const OMOD_TYPESET& set) {
    std::vector<int> out;
    for (int t = 0; t < omod_table.type_count; ++t)
      if (bitset_test(&set, t)) out.push_back(t);
    return out;
  }
  SEL_REQ saved_{};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(SelFiltersTest, ObjectFilterTakesTheRowsChosenByScriptAndButtons) {
  // The rows are the allowed types in registry order: Line, Circle, Arc.
  struct Case {
    std::string steps;
    std::vector<int> types;
    int lock;
  };
  const std::vector<Case> cases = {
      {"select 401 0 2\ncheck 431 1\n", {OT_LINE, OT_ARC}, 1},
      {"select 401 none\n", {}, 0},
      {"press 203\nselect 401 1\n", {OT_CIRCLE}, 0},
      {"press 203\npress 201\nenter\n", {OT_LINE, OT_CIRCLE, OT_ARC}, 0},
      {"select 401 0\nclose\n", {OT_LINE}, 0},  // the close box keeps the choice
  };
  for (const Case& c : cases) {
    bitset_add(&sel_req.filter_types, omod_table.all);
    sel_req.lock_filter_types = 0;
    script("dialog\n" + c.steps);
    EXPECT_EQ(uses_ObjectFilter(), plat::IDOK) << c.steps;
    EXPECT_EQ(types_in(sel_req.filter_types), c.types) << c.steps;
    EXPECT_EQ(sel_req.lock_filter_types, c.lock) << c.steps;
  }
  // Cancel changes nothing.
  bitset_add(&sel_req.filter_types, omod_table.all);
  const std::vector<int> every = types_in(sel_req.filter_types);
  script("dialog\nselect 401 none\nesc\n");
  EXPECT_EQ(uses_ObjectFilter(), plat::IDCANCEL);
  EXPECT_EQ(types_in(sel_req.filter_types), every);

  // Button 202 chooses the types of the scene's selection.
  macro_test::select_object(macro_test::scene_line(0));
  script("dialog\nselect 401 none\npress 202\n");
  EXPECT_EQ(uses_ObjectFilter(), plat::IDOK);
  EXPECT_EQ(types_in(sel_req.filter_types), (std::vector<int>{OT_LINE}));
}

TEST_F(SelFiltersTest, EveryLayerChosenStoresNoLayerFilter) {
  const int count = layer_table.count;
  ASSERT_EQ(count, 4);  // "0", A, B, C
  script("dialog\nselect 401 1 3\ncheck 431 1\n");
  EXPECT_EQ(uses_LayersFilter(), plat::IDOK);
  ASSERT_EQ(sel_req.layer_count, 2);
  EXPECT_EQ(sel_req.layer_list[0], 1);
  EXPECT_EQ(sel_req.layer_list[1], 3);
  EXPECT_EQ(sel_req.lock_layers, 1);
  // The filter shows its layers chosen: adding the others leaves none filtered.
  script("dialog\nselect 401 0 1 2 3\n");
  EXPECT_EQ(uses_LayersFilter(), plat::IDOK);
  EXPECT_EQ(sel_req.layer_count, 0);
  // Without a filter every row starts chosen: taking one away filters the rest.
  script("dialog\nselect 401 0 1 2\n");
  EXPECT_EQ(uses_LayersFilter(), plat::IDOK);
  EXPECT_EQ(sel_req.layer_count, 3);
  script("dialog\npress 201\n");
  EXPECT_EQ(uses_LayersFilter(), plat::IDOK);
  EXPECT_EQ(sel_req.layer_count, 0);
}

TEST_F(SelFiltersTest, ClassFilterStoresTheChosenPositions) {
  ASSERT_EQ(obj_kinds_build(), 1);
  ASSERT_GE(sys_attrs_state.obj_kinds.count, 3);
  classset_fill_all(&sel_req.class_set);
  script("dialog\nselect 401 0 2\ncheck 431 1\n");
  EXPECT_EQ(uses_ParamsObjectFilter(), plat::IDOK);
  std::vector<int> positions;
  for (int i = 0; i < sys_attrs_state.obj_kinds.count; ++i)
    if (bitset_test(&sel_req.class_set, i)) positions.push_back(i);
  EXPECT_EQ(positions, (std::vector<int>{0, 2}));
  EXPECT_EQ(sel_req.lock_classes, 1);
}

TEST_F(SelFiltersTest, ScriptSelectStepsRefusedWhereTheyDoNotFit) {
  plat::HeadlessUi& ui = plat::headless_ui();
  // A malformed select line is not understood.
  EXPECT_EQ(ui.load_answer_script("dialog\nselect 401\nselect 401 1 x\nselect 401 -1\nselect 401 0 none\n"),
            (std::vector<int>{2, 3, 4, 5}));
  ui.clear_scripts();
  // A row beyond the list refuses the step and leaves the choice as it was.
  script("dialog\nselect 401 0 7\n");
  EXPECT_EQ(uses_ObjectFilter(), plat::IDOK);
  EXPECT_EQ(types_in(sel_req.filter_types), (std::vector<int>{OT_LINE, OT_CIRCLE, OT_ARC}));
  EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "ObjectFilter: step refused (control 401)"), g_journal.end());
}

TEST_F(SelFiltersTest, ExpressionDialogKeepsABadTextOpenAndCopiesAGoodOneBack) {
  char text[SEL_EXPR_MAX + 1] = "old";
  script("dialog\nset 1001 a--b\nenter\nset 1001 width>10\nenter\n");
  EXPECT_EQ(uses_AttrExpressionString(text), 3);
  EXPECT_STREQ(text, "width>10");
  EXPECT_EQ(shown().size(), 1u);  // the checker's complaint

  // Still bad when the script runs out: Enter does nothing, Esc cancels.
  script("dialog\nset 1001 x=1\n");
  EXPECT_EQ(uses_AttrExpressionString(text), 2);
  EXPECT_STREQ(text, "width>10");
  // A text longer than the limit is cut.
  script("dialog\nset 1001 " + std::string(300, '1') + "\n");
  EXPECT_EQ(uses_AttrExpressionString(text), 3);
  EXPECT_EQ(std::strlen(text), std::size_t(SEL_EXPR_MAX));
}

// Checking the text leaves the running statement's marks where they were.
TEST_F(SelFiltersTest, ExpressionDialogLeavesTheStatementMarksAlone) {
  static const char statement[] = "x = 1";
  const auto kept_pc = mac_interp.pc;
  const auto kept_end = mac_interp.expression_end;
  mac_interp.pc = statement + 2;
  mac_interp.expression_end = statement + 5;
  char text[SEL_EXPR_MAX + 1] = "";
  script("dialog\nset 1001 width>10\nenter\n");
  EXPECT_EQ(uses_AttrExpressionString(text), 3);
  EXPECT_EQ(mac_interp.pc, statement + 2);
  EXPECT_EQ(mac_interp.expression_end, statement + 5);
  mac_interp.pc = kept_pc;
  mac_interp.expression_end = kept_end;
}

TEST_F(SelFiltersTest, ColourFilterThroughItsSeam) {
  sel_req.colour_count = 2;
  EXPECT_EQ(dlg_sel_filter_run(17465), plat::IDCANCEL);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(5367)}));
  EXPECT_EQ(sel_req.colour_count, 2);
  sel_filter_seams.RunSelectByColorFilterDialog = [] { return int(plat::IDOK); };
  EXPECT_EQ(dlg_sel_filter_run(17465), plat::IDOK);
  EXPECT_EQ(dlg_sel_filter_run(17002), 0);
}

}  // namespace
