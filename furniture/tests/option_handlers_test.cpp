// The element command's run handlers over typed answers: the mode the
// template remembers chooses the run, an option chosen inside a run runs in
// the same call and is remembered, a bent piece gets a radius, and a mode a
// handler does not know leaves the template alone.
#include "furniture/elements/option_handlers.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/lang_text.h"
#include "furniture/elements/profile_runs.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/templates.h"
#include "furniture/state/long_state.h"
#include "furniture/tests/module_vocabulary.h"
#include "macro/request.h"

namespace option_handlers_test {

using macro_test::Feed;
using macro_test::g_prompts;
using run_input::Prompt;

// The handlers work on globals: the templates, the current description, the run builder and the
// seams. Each test therefore starts from a reset builder, and its changes are undone before the
// next one.
class OptionHandlersTest : public modelling_test::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be asked for here before more is built on it.
    if (HasFatalFailure()) return;
    furn_test::register_module_keywords();
    if (HasFatalFailure()) return;
    elem_run_builder().Reset();
    // Each template's sub_kind equals its index, so an item made from template 4 can be told by
    // sub_kind 4.
    for (int k : {3, 4, 5}) {
      furn_long_state.templates[k].kind = ELEM_PROFILE;
      furn_long_state.templates[k].sub_kind = k;
    }
  }
  // The module's own globals are put back first, while the base environment still stands.
  void TearDown() override {
    elem_run_builder().Reset();
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    furn_long_state_reset();
    furn_elem_seams = FURN_ELEM_SEAMS{};
    ModellingTest::TearDown();
  }
  // An empty string with the position at 0 leaves no text of an earlier run, so the handler has to
  // take its input from the answers fed.
  static void clear_line() {
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
  }
  // The handler run over the answers.
  static int run(int (*handler)(), std::initializer_list<std::string> answers) {
    // The feed has to live until the handler returns. Prompts count from 0 again in each run,
    // which is why a second run's first prompt is looked for at index 0.
    Feed feed(answers);
    clear_line();
    return handler();
  }
  // Matches a part of the prompt, and an index past the last prompt is simply false, so a missing
  // prompt fails the check without reading outside the list.
  static bool asked(const std::string& prompt, std::size_t at) {
    return at < g_prompts.size() && g_prompts[at].find(prompt) != std::string::npos;
  }
  static const std::vector<ELEM_RUN_ITEM>& items() { return elem_run_builder().items; }
};

TEST_F(OptionHandlersTest, AFreshTemplateStartsWithFreePoints) {
  const struct {
    int (*handler)();
    int sub_kind;
  } cases[] = {{&ElemOptionSub3, 3}, {&ElemOptionSub4, 4}, {&ElemOptionSub5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub_kind);
    elem_run_builder().Reset();
    // Two points make one straight piece and "done" ends the run with 3. The template's mode is
    // still 0 afterwards, as no option was chosen.
    EXPECT_EQ(run(c.handler, {"0,0,0", "1000,0,0", "done"}), 3);
    EXPECT_TRUE(asked(Prompt(0), 0));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].desc.sub_kind, c.sub_kind);
    EXPECT_EQ(items()[0].desc.kind, ELEM_PROFILE);
    EXPECT_EQ(items()[0].bend, 0);
    EXPECT_EQ(furn_long_state.templates[c.sub_kind].editing, 0);
  }
}

TEST_F(OptionHandlersTest, EdgesChosenInARunAreWhereTheNextCallStarts) {
  // Free points first; "byobjects" turns the plinth run to picking edges
  // within the same call.
  EXPECT_EQ(run(&ElemOptionSub5, {"byobjects", "done"}), 3);
  ASSERT_EQ(g_prompts.size(), 2u);
  EXPECT_TRUE(asked(Prompt(0), 0));
  EXPECT_TRUE(asked(Prompt(3), 1));
  EXPECT_EQ(furn_long_state.templates[5].editing, LONG_OPT_BETWEEN_CABINETS);
  EXPECT_EQ(run(&ElemOptionSub5, {"done"}), 3);
  EXPECT_TRUE(asked(Prompt(3), 0));
  // Edgings switch inside their run: the template keeps the switch too.
  EXPECT_EQ(run(&ElemOptionSub3, {"byobjects", "<esc>"}), 0);
  // The run was cancelled and answered 0, yet the mode chosen before the cancel is kept.
  EXPECT_EQ(furn_long_state.templates[3].editing, LONG_OPT_BETWEEN_CABINETS);
}

TEST_F(OptionHandlersTest, AutoInAPlinthRunAsksForTheWallsInTheSameCall) {
  EXPECT_EQ(run(&ElemOptionSub5, {"auto", "execute"}), 3);
  ASSERT_EQ(g_prompts.size(), 2u);
  EXPECT_TRUE(asked(txt_load(28753), 1));
  EXPECT_EQ(furn_long_state.templates[5].editing, LONG_OPT_AUTO);
  // The walls prompt is the mode now.
  EXPECT_EQ(run(&ElemOptionSub5, {"execute"}), 3);
  EXPECT_TRUE(asked(txt_load(28753), 0));
}

TEST_F(OptionHandlersTest, ABentPieceWithoutARadiusGets250) {
  // Zero and a negative radius both count as no radius.
  for (double radius : {0.0, -5.0}) {
    SCOPED_TRACE(radius);
    elem_run_builder().Reset();
    ElemDesc& t = furn_long_state.templates[5];
    t.editing = LONG_OPT_BENT;
    t.profile.arc[2] = radius;
    EXPECT_EQ(run(&ElemOptionSub5, {"0,0,0", "1000,0,0"}), 3);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].bend, 1);
    EXPECT_EQ(items()[0].bend_radius, ELEM_DEFAULT_BEND_RADIUS);
    // The run writes back to the template: its kind turns into the bent one and the default radius
    // replaces the bad value, so the next call starts with both.
    EXPECT_EQ(t.kind, ELEM_BENT_PROFILE);
    EXPECT_EQ(t.profile.arc[2], ELEM_DEFAULT_BEND_RADIUS);
  }
  // A radius of its own stays.
  elem_run_builder().Reset();
  furn_long_state.templates[4].editing = LONG_OPT_BENT;
  furn_long_state.templates[4].profile.arc[2] = 120;
  EXPECT_EQ(run(&ElemOptionSub4, {"0,0,0", "1000,0,0"}), 3);
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].bend_radius, 120);
}

TEST_F(OptionHandlersTest, AnUnknownModeAnswers0AndLeavesTheTemplate) {
  int (*const handlers[])() = {&ElemOptionSub2, &ElemOptionSub3, &ElemOptionSub4, &ElemOptionSub5,
                               &ElemOptionSub9};
  const int kinds[] = {2, 3, 4, 5, 9};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kinds[i]);
    ElemDesc& t = furn_long_state.templates[kinds[i]];
    // A mode that none of these five handlers knows.
    t.editing = LONG_OPT_PICK_CABINETS;
    t.common_real = 77;
    // The current description holds 5 and the template 77. A handler that copied the one over the
    // other before refusing would fail the last check.
    CurElemDesc.common_real = 5;
    EXPECT_EQ(run(handlers[i], {"0,0,0"}), 0);
    // The refusal comes before any question, so the answer fed is never asked for.
    EXPECT_TRUE(g_prompts.empty());
    EXPECT_EQ(t.editing, LONG_OPT_PICK_CABINETS);
    EXPECT_EQ(t.common_real, 77);
  }
}

TEST_F(OptionHandlersTest, TheParametersModeOpensTheDialogOnTheCurrentDescription) {
  // Static, so that the lambda can count in it without a capture. It is set to 0 again because a
  // static keeps its value if the test is repeated in one process.
  static int dialogs = 0;
  dialogs = 0;
  furn_elem_seams.dialogs.params_dialog_run = [](ElemDesc* d, int) {
    d->common_real = 42;
    return ++dialogs, 1;
  };
  furn_long_state.templates[3].editing = LONG_OPT_PARAMETERS;
  // No answers are needed, since this mode goes straight to the dialog. The 42 that the dialog
  // puts into the description it is given must end up in the template.
  EXPECT_EQ(run(&ElemOptionSub3, {}), 3);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(furn_long_state.templates[3].common_real, 42);
}

TEST_F(OptionHandlersTest, ConfirmTakesOnlyTheParametersOption) {
  const struct {
    const char* answer;
    int result;
  } cases[] = {{"parameter", 3}, {"<esc>", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(run(&ElemOptionConfirm, {c.answer}), c.result) << c.answer;
    EXPECT_TRUE(asked(txt_load(28753), 0));
  }
  // Neither answer adds a piece to the run.
  EXPECT_TRUE(items().empty());
}

}  // namespace option_handlers_test
