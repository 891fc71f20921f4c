// The change-properties command over a small scene: the value changes of its
// options, the common default, the undo step, and the hover text.
#include "commands/edit/chprop_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "input/select/sel_list.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/ui_headless.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"
#include "ui/prompts/value_prompts.h"

namespace {

using macro_test::Feed;

class ChpropTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(layer_table_reset());
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    for (double x : {0.0, 5.0, 10.0}) lines_.push_back(macro_test::scene_line(x));
  }
  void TearDown() override {
    chprop_seams = {};
    value_prompt_seams = {};
    sel_unhighlight_all();
    lst_init(&scene_state.scene_selection);
    undo_kinds_clear();
    layer_table_free();
    MacroSceneTest::TearDown();
  }
  static int run(std::initializer_list<std::string> typed) {
    Feed feed(typed);
    return cmd_chprop();
  }
  std::vector<ENT_HEADER*> lines_;
};

TEST_F(ChpropTest, ColourSetsOnlyWhatDiffersInOneStep) {
  lines_[0]->colour = 5;
  lines_[1]->colour = 3;
  lines_[2]->colour = 1;
  ASSERT_EQ(run({"color", "all done", "5"}), 3);
  for (ENT_HEADER* e : lines_) EXPECT_EQ(e->colour, 5);
  // Differing colours: no common default, so Enter alone asks again or ends.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(lines_[1]->colour, 3);
  EXPECT_EQ(lines_[2]->colour, 1);
  EXPECT_EQ(lines_[0]->colour, 5);
}

TEST_F(ChpropTest, WidthFactorsAndWeightRounding) {
  struct Case {
    const char* keyword;
    const char* value;
    float width;
    int weight;
  };
  for (ENT_HEADER* e : lines_) e->line_scale = 1.5f;
  const std::vector<Case> cases = {
      {"grfcoeff", "-2", 3.0f, 0},   // a factor of 2
      {"grfcoeff", "0", 0.0f, 0},    // factor 0
      {"grfcoeff", "2.5", 2.5f, 0},  // a plain width
      {"lwidth", "1.26", 2.5f, 13},  // tenths, rounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.value);
    ASSERT_EQ(run({c.keyword, "all done", c.value}), 3);
    for (ENT_HEADER* e : lines_) {
      EXPECT_FLOAT_EQ(e->line_scale, c.width);
      EXPECT_EQ(e->line_width, c.weight);
    }
  }
  char text[600];
  chprop_hover_string(17690, lines_[0], text, sizeof text);
  EXPECT_NE(std::string(text).find("1.3"), std::string::npos) << text;
}

TEST_F(ChpropTest, FlagsSetAndNormalOnUnflaggedObjectsChangesNothing) {
  const int before = undo_count();
  // Objects with none of the four flags are not offered: nothing is picked,
  // nothing changes and no step is left.
  EXPECT_EQ(run({"normal", "all done"}), 2);
  EXPECT_EQ(undo_count(), before);
  // A colour already held by every object: the step opens and is cancelled.
  ASSERT_EQ(run({"color", "all done", "3"}), 3);
  for (ENT_HEADER* e : lines_) ASSERT_EQ(e->colour, 3);
  ASSERT_EQ(run({"color", "all done", "3"}), 3);
  EXPECT_EQ(undo_count(), before + 1);
  ASSERT_EQ(run({"frame", "all done"}), 3);
  for (ENT_HEADER* e : lines_) EXPECT_TRUE(e->flags & 0x200);
  ASSERT_EQ(run({"normal", "all done"}), 3);
  for (ENT_HEADER* e : lines_) EXPECT_FALSE(e->flags & 0x200);
  EXPECT_EQ(undo_count(), before + 3);
}

TEST_F(ChpropTest, LayerByNameIsMadeWhenMissing) {
  ASSERT_EQ(run({"layer", "all done", "\"Fronts\""}), 3);
  const int l = layer_find("Fronts");
  ASSERT_GT(l, 0);
  for (ENT_HEADER* e : lines_) EXPECT_EQ(e->layer, l);
}

// Differing line types offer no default: an empty answer opens the line types' picture
// picker, whose choice every object takes; a cancelled picker changes nothing.
TEST_F(ChpropTest, AnEmptyLineTypeAnswerTakesThePickersChoice) {
  chprop_command_set_handler();
  const struct {
    int (*picker)(int, int*);
    int result, line_type;
  } cases[] = {{[](int, int* chosen) { return *chosen = 4, 1; }, 3, 4}, {[](int, int*) { return 0; }, 2, -1}};
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i]->line_type = static_cast<std::uint8_t>(i);
    value_prompt_seams.line_type_pick = c.picker;
    EXPECT_EQ(run({"ltype", "all done", ","}), c.result);
    for (std::size_t i = 0; i < lines_.size(); ++i)
      EXPECT_EQ(lines_[i]->line_type, c.line_type < 0 ? i : static_cast<std::size_t>(c.line_type)) << c.result;
  }
}

// Differing layers: an empty answer opens the layer list, and the layer
// picked there is every object's; closing the list changes nothing.
TEST_F(ChpropTest, AnEmptyLayerAnswerTakesTheLayerPickedInTheList) {
  chprop_command_set_handler();
  tmpl_language_finder_install();
  ASSERT_GE(layer_add("A", 7, 0, 1.0, 0), 0);
  const int a = layer_find("A");
  const struct {
    const char* script;
    int result, layer;
  } cases[] = {{"gridclick 1032 2 3\n", 3, a}, {"esc\n", 2, -1}};
  for (const auto& c : cases) {
    lines_[0]->layer = static_cast<std::int16_t>(a);
    lines_[1]->layer = lines_[2]->layer = 0;
    plat::headless_ui().clear_scripts();
    ASSERT_TRUE(plat::headless_ui().load_answer_script(std::string("dialog\n") + c.script).empty());
    EXPECT_EQ(run({"layer", "all done", ","}), c.result) << c.script;
    for (std::size_t i = 0; i < lines_.size(); ++i)
      EXPECT_EQ(lines_[i]->layer, c.layer < 0 ? (i == 0 ? a : 0) : c.layer) << c.script << i;
  }
  plat::headless_ui().clear_scripts();
  plat::tmpl_set_finder(nullptr);
  plat::tmpl_set_picture_finder(nullptr);
}

TEST_F(ChpropTest, ExtendedKeywordWithoutItsServiceIsRefused) {
  EXPECT_EQ(run({"Mapping"}), 0);
  chprop_seams.chprop_extra_option = [](std::int32_t keyword) { return keyword == 17721 ? 3 : 0; };
  EXPECT_EQ(run({"Mapping"}), 3);
}

}  // namespace
