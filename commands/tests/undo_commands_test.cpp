// The undo and redo commands typed at the prompt, the journal's keywords and
// its limit, MacroMode's undo branch, and the change kinds registered at
// start-up.
#include "commands/undo_commands.h"

#include "commands/service.h"
#include "frame/menus/menuid_tables.h"
#include "geom/model/o_seams.h"
#include "input/cursor_filter.h"
#include "input/point_state.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "render/views/view_rec.h"
#include "scene/blocks/selection.h"
#include "ui/prompts/point_prompt.h"
#include "macro/tests/macro_scene_env.h"

namespace {

using macro_test::Feed;
using macro_test::said;
using macro_test::scene_line;
using macro_test::select_object;
using macro_test::step_adding_line;

constexpr std::int32_t kLine = 9;

class UndoCommandsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    commands_set_handlers();
    undo_commands_layer_init();
  }
  void TearDown() override {
    undo_neighbours = {};
    frame_seams.undo = {};
    frame_seams.menuid.redo_available = nullptr;
    MacroSceneTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
};

TEST_F(UndoCommandsTest, UndoAndRedoTakeBackAndRepeatStepsAndUndoEmptiesTheSelection) {
  undo_set_limit(10);
  ENT_HEADER* a = step_adding_line(kLine, 0);
  for (double x : {1.0, 2.0}) step_adding_line(kLine, x);
  select_object(a);
  type({"undo 3"});
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(a->flags2 & ENT2_SELECTED, 0);
  const std::string line_step = said(13127, "line");
  EXPECT_EQ(shown(), (std::vector<std::string>{line_step, line_step, line_step}));

  type({"redo", ""});  // Enter: one step
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_EQ(scene_state.scene_objects.first, a);
  type({"redo 5"});
  EXPECT_EQ(scene_state.scene_objects.count, 3);
  const std::string redone = said(13129, "line");
  EXPECT_EQ(shown(), (std::vector<std::string>{redone, redone, redone, said(13128)}));
  type({"undo 4"});
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(shown().back(), said(13126));
}

// The point prompts' last point is the one a step keeps: undo puts back the
// point from before the step, redo the one the undo found.
TEST_F(UndoCommandsTest, UndoAndRedoPutBackTheInputsLastPoint) {
  const MACRO_SEAMS saved_macro = macro_seams;
  const POINT_PROMPT_SEAMS saved_prompt = point_prompt_seams;
  const CURSOR_DISPLAY saved_cursor = cursor_display;
  const INP_POINT_STATE saved_points = inp_point_state;
  VIEW_REC view{};
  VIEW_REC* const saved_view = views_state.view_current;
  views_state.view_current = &view;
  point_prompts_install();
  undo_set_limit(10);
  const D_POINT before{1, 2, 3}, after{7, 8, 9}, elsewhere{4, 5, 6};
  inp_set_last_point(&before);
  step_adding_line(kLine, 0);
  inp_set_last_point(&after);
  type({"undo 1"});
  EXPECT_EQ(inp_point_state.last_point.x, before.x);
  EXPECT_EQ(inp_point_state.last_point.z, before.z);
  inp_set_last_point(&elsewhere);
  type({"redo 1"});
  EXPECT_EQ(inp_point_state.last_point.x, after.x);
  shown();
  views_state.view_current = saved_view;
  inp_point_state = saved_points;
  cursor_display = saved_cursor;
  point_prompt_seams = saved_prompt;
  macro_seams = saved_macro;
}

// The menu's undo and redo items (2037, 2038) follow the journal.
TEST_F(UndoCommandsTest, TheRedoMenuItemIsEnabledOnlyWhileAStepCanBeRepeated) {
  auto disabled = [](std::int32_t id) {
    std::uint16_t state = 0;
    EXPECT_EQ(menuid_view_hook(0, id, &state, 0, 0), 1);
    return (state & MENU_STATE_DISABLED) != 0;
  };
  undo_set_limit(10);
  EXPECT_TRUE(disabled(2038));
  step_adding_line(kLine, 0);
  step_adding_line(kLine, 1);
  EXPECT_FALSE(disabled(2037));
  EXPECT_TRUE(disabled(2038));
  type({"undo 2"});
  EXPECT_FALSE(disabled(2038));
  type({"redo 1"});
  EXPECT_FALSE(disabled(2038));
  type({"redo 1"});
  EXPECT_TRUE(disabled(2038));
  shown();
}

TEST_F(UndoCommandsTest, TheKeywordsSwitchClearAndLimitTheJournal) {
  step_adding_line(kLine, 0);
  type({"undo on", "undo clear"});
  EXPECT_TRUE(undo_history_empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13136), said(13138)}));

  // Above 1000 the limit set is named twice: what was set, and that it is in force.
  type({"undo bufsize 5000", "undo bufsize 2"});
  EXPECT_EQ(undo_capacity(), 2);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13139, "1000"), said(13140, "1000"), said(13140, "2")}));

  step_adding_line(kLine, 1);
  type({"undo off"});
  EXPECT_FALSE(undo_journal_on());
  EXPECT_TRUE(undo_history_empty());
  EXPECT_EQ(shown(), std::vector<std::string>{said(13137)});
  // With the journal off a number or another keyword is refused and asked again.
  type({"undo 1", "clear", "on"});
  EXPECT_TRUE(undo_journal_on());
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13134), said(13134), said(13135)}));
}

TEST_F(UndoCommandsTest, MacroModeStopsTheJournalKeepingOrDroppingTheHistory) {
  step_adding_line(kLine, 0);
  run("global a b c;\n"
      "setname a\n"
      "MacroMode undo off;\n"
      "setname b\n"
      "MacroMode undo off;\n");
  EXPECT_EQ(number("a"), 1);
  EXPECT_EQ(number("b"), 0);
  EXPECT_FALSE(undo_journal_on());
  EXPECT_EQ(undo_count(), 1);
  run("global c;\n"
      "MacroMode undo on\n"
      "setname c\n"
      "MacroMode undo off clear\n");
  EXPECT_EQ(number("c"), 1);
  EXPECT_FALSE(undo_journal_on());
  EXPECT_TRUE(undo_history_empty());
  EXPECT_TRUE(shown().empty());
}

// A macro that changed the scene with the journal stopped hands the change
// to it as one named step: what it made and what it took out.
TEST_F(UndoCommandsTest, MacroModeUndoOnMakesANamedStepOfTheObjectsGiven) {
  const auto handoff = model_seams.sel_undo_handoff;
  model_seams.sel_undo_handoff = &sel_drop_object;
  undo_set_limit(10);
  ENT_HEADER* old_line = step_adding_line(kLine, 0);
  undo_stop_journal();
  ENT_HEADER* made = scene_line(5);
  auto refer = [](const char* name, ENT_HEADER* e) {
    const std::int32_t reference = mac_ref_number(e);
    ASSERT_TRUE(mac_store_value(mac_lookup_var(name, 0, 0), MAC_OBJECT, &reference));
    e->flags2 |= ENT2_REFERENCED;
  };
  refer("made", made);
  refer("old", old_line);
  type({"MacroMode undo on \"swap\" made old"});
  EXPECT_TRUE(undo_journal_on());
  EXPECT_EQ(undo_count(), 2);
  EXPECT_STREQ(undo_history_record(undo_count() - 1)->name, "swap");
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_EQ(scene_state.scene_objects.first, made);
  type({"undo 1"});
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_EQ(scene_state.scene_objects.first, old_line) << "the step taken back whole";
  type({"redo 1"});
  EXPECT_EQ(scene_state.scene_objects.first, made);

  // `all`: every selected object is the step's; no name: the journal only starts.
  undo_stop_journal();
  ENT_HEADER* more = scene_line(7);
  select_object(more);
  select_object(made);
  type({"MacroMode undo on \"two\" all", "MacroMode undo on"});
  EXPECT_EQ(undo_count(), 3);
  type({"undo 1"});
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  shown();
  model_seams.sel_undo_handoff = handoff;
}

// The kinds reach the journal through the interface registration, and a
// kind the store keeps is one the journal replays.
TEST_F(UndoCommandsTest, StartUpRegistersTheJournalsKinds) {
  ui_registration_open = 1;
  ui_undo_kind_max_size_reset();
  undo_kinds_clear();
  ASSERT_NE(frame_seams.undo.kinds_register, nullptr);
  frame_seams.undo.kinds_register();
  ui_registration_open = 0;
  EXPECT_EQ(ui_undo_kind_max_size_value(), 419);  // a Dim's type data
  EXPECT_EQ(panel_list(PANEL_LIST_UNDO_KINDS)->count, 26);  // the block attribute set kind 28 the last

  ENT_HEADER* e = macro_test::scene_line(0);
  e->colour = 3;
  undo_begin_step(kLine);
  undo_save_object_data(1, e);
  e->colour = 5;
  undo_commit_step();
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(e->colour, 3);
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(e->colour, 5);
  shown();
}

}  // namespace
