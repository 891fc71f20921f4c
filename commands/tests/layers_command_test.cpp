// The command word layers over the scene's layer table: the all variants that
// spare the current layer, making an off layer current, refusals, the undo of
// a create, the settings of a layer and the listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/layers_command.h"
#include "core/msg/txt.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/layers/layers.h"

namespace {

class LayersCommandTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    layers_seams = {};  // an earlier test's start-up may have installed the dialog
    ASSERT_TRUE(layer_table_reset());
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    app_state.scene_changed = 0;
    cmd_state.modified_mark = -1;
  }
  void TearDown() override {
    layers_seams = {};
    undo_kinds_clear();
    layer_table_free();
    MacroSceneTest::TearDown();
  }
  // The rest of the command's line, then lines typed when it asks again.
  static int run(const std::string& line, std::initializer_list<std::string> typed = {}) {
    macro_test::Feed feed(typed);
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", line.c_str());
    cmd_line.pc = 0;
    return cmd_layers();
  }
  static LAYER_RECORD& layer(const char* name) {
    LAYER_RECORD* r = layer_at(&layer_table, layer_find(name));
    EXPECT_NE(r, nullptr) << name;
    static LAYER_RECORD none{};
    return r ? *r : none;
  }
  static void make(std::initializer_list<const char*> names) {
    for (const char* n : names) ASSERT_GE(layer_add(n, 7, 0, 1.0, 0), 0);
  }
};

TEST_F(LayersCommandTest, AllVariantsSpareTheCurrentLayer) {
  make({"A", "B"});
  ASSERT_EQ(run("set \"A\""), 3);
  EXPECT_EQ(layer_current(), layer_find("A"));
  shown();

  EXPECT_EQ(run("off all"), 3);
  EXPECT_EQ(layer("0").state, 1);
  EXPECT_EQ(layer("A").state, 0);
  EXPECT_EQ(layer("B").state, 1);
  EXPECT_EQ(run("lock all"), 3);
  EXPECT_EQ(layer("A").lock, 0);
  EXPECT_EQ(layer("B").lock, 1);
  EXPECT_EQ(run("unlock all"), 3);
  EXPECT_EQ(layer("B").lock, 0);
  EXPECT_EQ(run("on all"), 3);
  for (const char* n : {"0", "A", "B"}) EXPECT_EQ(layer(n).state, 0) << n;
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(app_state.scene_changed, 1);

  // Each changed layer is one entry of one step: undoing the step switches
  // all of them back off.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(layer("0").state, 1);
  EXPECT_EQ(layer("B").state, 1);
}

TEST_F(LayersCommandTest, AnOffOrDeletedLayerMadeCurrentIsSwitchedOnAndTakesTheDefaults) {
  make({"A"});
  LAYER_RECORD& a = layer("A");
  a.state = 1;
  a.skip = 1;
  a.colour = 5;
  a.weight = 13;
  a.width = 2.5;
  ASSERT_EQ(run("set \"A\""), 3);
  EXPECT_EQ(a.state, 0);
  EXPECT_EQ(a.skip, 0);
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  EXPECT_EQ(d.layer, layer_find("A"));
  EXPECT_EQ(d.colour, 5);
  EXPECT_EQ(d.line_width, 13);
  EXPECT_DOUBLE_EQ(d.line_scale, 2.5);
  // The defaults come back with undo; the switched-on record has no entry.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(layer_current(), 0);
  EXPECT_EQ(a.state, 0);

  // make creates a missing layer and makes it current; undo takes both back.
  ASSERT_EQ(run("make \"Fresh\""), 3);
  EXPECT_EQ(layer_current(), layer_find("Fresh"));
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(layer_find("Fresh"), -1);
  EXPECT_EQ(layer_current(), 0);
}

TEST_F(LayersCommandTest, RefusalsShowTheirMessageAndAnswerTwoWithoutMarkingTheScene) {
  make({"A", "Used"});
  ENT_HEADER* e = macro_test::scene_line(0);
  e->layer = std::uint8_t(layer_find("Used"));
  const struct {
    const char* line;
    int message;
    const char* name;
  } cases[] = {
      {"on \"Nope\"", 12670, "Nope"},   // unknown name
      {"off \"0\"", 12671, "0"},        // the current layer
      {"lock \"0\"", 12672, "0"},
      {"delete \"0\"", 12673, "0"},     // layer 0 even when empty
      {"delete \"Used\"", 12674, "Used"},
  };
  const int steps = undo_count();
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.line), 2) << c.name;
    EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(c.message, c.name)}) << c.message;
  }
  EXPECT_EQ(app_state.scene_changed, 0);
  EXPECT_EQ(undo_count(), steps);
  EXPECT_EQ(layer("0").state, 0);
  EXPECT_EQ(layer("Used").skip, 0);

  // A layer nobody uses goes, and comes back with undo.
  ASSERT_EQ(run("delete \"A\""), 3);
  EXPECT_EQ(layer("A").skip, 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(layer("A").skip, 0);
  // Switching on a layer that is on changes nothing but still counts as done.
  EXPECT_EQ(run("on \"A\""), 3);
  EXPECT_EQ(undo_count(), steps + 0);
}

TEST_F(LayersCommandTest, UndoOfACreateRemovesTheLayer) {
  ASSERT_EQ(run("new \"Walls\""), 3);
  EXPECT_EQ(layer_table.count, 2);
  EXPECT_EQ(layer_current(), 0);  // new does not make it current
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(layer_table.count, 1);
  EXPECT_EQ(layer_find("Walls"), -1);
  ASSERT_EQ(undo_steps_forward(1), 1);
  EXPECT_EQ(layer_find("Walls"), 1);
  // An existing name makes nothing new and saves nothing.
  const int steps = undo_count();
  EXPECT_EQ(run("new \"walls\""), 3);
  EXPECT_EQ(layer_table.count, 2);
  EXPECT_EQ(undo_count(), steps);
}

TEST_F(LayersCommandTest, SettingsOfALayer) {
  make({"A"});
  ASSERT_EQ(run("color \"A\" 12"), 3);
  ASSERT_EQ(run("ltype \"A\" 4"), 3);
  ASSERT_EQ(run("grfcoeff \"A\" -3.5"), 3);
  ASSERT_EQ(run("lwidth \"A\" 0.76"), 3);  // tenths: 7.6 rounds to 8
  const LAYER_RECORD& a = layer("A");
  EXPECT_EQ(a.colour, 12);
  EXPECT_EQ(a.line_type, 4);
  EXPECT_DOUBLE_EQ(a.width, 3.5);
  EXPECT_EQ(a.weight, 8);
  // A colour the check refuses is asked again.
  EXPECT_EQ(run("color \"A\" 250", {"3"}), 3);
  EXPECT_EQ(a.colour, 3);
  EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(12517)});
}

TEST_F(LayersCommandTest, TheListingHoldsEveryLayerWithItsStates) {
  make({"A"});
  layer("A").state = 1;
  layer("A").lock = 1;
  layer("A").colour = 3;
  ASSERT_EQ(run("list"), 3);
  const std::vector<std::string> lines = shown();
  ASSERT_EQ(lines.size(), 2u);
  std::string a = "1";
  for (const auto& [label, value] : std::vector<std::pair<int, std::string>>{
           {13735, "A"}, {13736, "3"}, {13737, "0"}, {13738, "1"}, {13739, "0"}, {13740, ""}, {13742, ""}})
    a += txt_load(label), a += value;
  EXPECT_EQ(lines[1], a);
  EXPECT_EQ(lines[0].rfind("0" + std::string(txt_load(13735)) + "0", 0), 0u) << lines[0];
  // A listing changes nothing in the scene.
  EXPECT_EQ(app_state.scene_changed, 0);

}

TEST_F(LayersCommandTest, EnterRunsTheLayersDialogThroughItsSeam) {
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(5367)});
  static int calls;
  calls = 0;
  layers_seams.layers_dialog = [] { return ++calls, 1; };
  EXPECT_EQ(run(""), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(app_state.scene_changed, 1);
}

}  // namespace
