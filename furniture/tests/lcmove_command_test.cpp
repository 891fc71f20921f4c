// "lcmove" over typed answers: the move kept to one user axis, the empty
// answer moving by nothing (committed by the command as one step), the group-frame move refused without a Group and
// run from the selection's centre while the room's reference points are
// missing; the niche measuring ended by an answer that is not a variable.
#include "furniture/panels/lcmove_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "furniture/elements/seams.h"
#include "furniture/tests/module_vocabulary.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/select/sel_req.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/value.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"

namespace lcmove_command_test {

class LcMoveTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    inp_point_state.coord_mode_default = 3;
    point_prompts_install();
    furn_elem_seams.lcmove = FURN_ELEM_LCMOVE_SEAMS{};
  }
  void TearDown() override {
    lcmove_state = LCMOVE_STATE{};
    furn_elem_seams.lcmove = FURN_ELEM_LCMOVE_SEAMS{};
    inp_point_state_reset();
    views_free();
    MacroSceneTest::TearDown();
  }
  static const LINE_DATA& data(ENT_HEADER* e) { return *ent_data_as<LINE_DATA>(e); }
};

TEST_F(LcMoveTest, TheMoveKeepsOneAxisAndTheEmptyAnswerMovesByNothing) {
  struct Case {
    std::string answer;
    int result;
    double dx, dy;
  } cases[] = {
      {"", 3, 0, 0},                // the empty answer: a zero move
      {"100,30,0", 3, 100, 0},      // the larger of the two plan components
      {"10,-40,500", 3, 0, -40},    // the view's own axis never counts
      {"<esc>", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ENT_HEADER* e = macro_test::scene_line(0);
    macro_test::select_object(e);
    {
      macro_test::Feed feed({c.answer});
      EXPECT_EQ(LcMoveByCentres({0, 0, 0}, {5, 5, 5}), c.result);
    }
    EXPECT_NEAR(data(e).start.x, c.dx, 1e-9);
    EXPECT_NEAR(data(e).start.y, c.dy, 1e-9);
    EXPECT_NEAR(data(e).start.z, 0, 1e-9);
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    e->flags2 &= ~ENT2_SELECTED;
  }
}

// A scene line held by the macro variable of that name.
ENT_HEADER* named_line(double x, const char* name) {
  ENT_HEADER* e = macro_test::scene_line(x);
  EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
  EXPECT_EQ(obj_store_output(e), 1);
  return e;
}

TEST_F(LcMoveTest, TheCommandCommitsTheEmptyAnswersZeroMoveAndCancelsABreak) {
  furn_test::register_module_keywords();
  ENT_HEADER* moved = named_line(0, "a");
  named_line(200, "b");
  // The first run's step stays the only one: the break's step is cancelled.
  struct Case {
    std::string answer;
    int result, steps;
  } cases[] = {{"", 3, 1}, {"<esc>", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    {
      macro_test::Feed feed{"center", "a", "", "b", "", c.answer};
      sel_reset_request();  // as the command loop does before a command
      EXPECT_EQ(CmdLcMove(), c.result);
    }
    ASSERT_EQ(undo_count(), c.steps);
    EXPECT_EQ(undo_history_record(0)->code, LCMOVE_COMMAND);
    EXPECT_NEAR(data(moved).start.x, 0, 1e-9);
  }
}

// The fed lines, noting whether the watched object was out of the views
// when the line was asked for.
ENT_HEADER* g_watched = nullptr;
int g_hidden_when_asked = -1;
int watching_line(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* shown,
                  ReqLineFn f, int mode) {
  g_hidden_when_asked = (g_watched->flags & ENT_ENTRIES_HIDDEN) ? 1 : 0;
  return macro_test::fed_line(prompt, options, ints, shown, f, mode);
}

TEST_F(LcMoveTest, TheSelectionIsOutOfTheViewsWhileTheMoveIsAsked) {
  ENT_HEADER* e = macro_test::scene_line(0);
  macro_test::select_object(e);
  g_watched = e;
  for (const char* answer : {"<esc>", "5,0,0"}) {
    SCOPED_TRACE(answer);
    g_hidden_when_asked = -1;
    macro_test::Feed feed({answer});
    macro_seams.read_line = &watching_line;
    LcMoveByCentres({0, 0, 0}, {5, 5, 5});
    EXPECT_EQ(g_hidden_when_asked, 1);
    EXPECT_EQ(e->flags & ENT_ENTRIES_HIDDEN, 0u);  // shown again, moved or not
  }
  g_watched = nullptr;
}

TEST_F(LcMoveTest, TheGroupFrameWantsAGroupFirst) {
  macro_test::select_object(macro_test::scene_line(0));
  macro_test::Feed feed({"1,1,1"});
  EXPECT_EQ(LcMoveInGroupFrame(), 0);
  EXPECT_EQ(macro_test::g_prompts.size(), 0u);  // nothing asked
}

TEST_F(LcMoveTest, WithoutReferencePointsTheGroupMovesFromItsCentre) {
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(g)->placement);
  ENT_HEADER* member = macro_test::line(0);  // (0,0,0)-(1,0,0): centre (0.5, 0, 0)
  lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(g)->members, member);
  member->owner = g;
  lst_append_in_slot(0, &scene_state.scene_objects, g);
  macro_test::select_object(g);
  const MAT4 ucs = view_coords_state.ucs_pair[1];
  macro_test::Feed feed({"10.5,0,0"});
  ASSERT_EQ(LcMoveInGroupFrame(), 3);
  const std::vector<std::string> told = shown();
  EXPECT_NE(std::find(told.begin(), told.end(), std::string(txt_load(5367))), told.end());
  D_POINT lo{}, hi{};
  ASSERT_TRUE(obj_extents(g, &lo, &hi));
  EXPECT_NEAR(lo.x, 10, 1e-9);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view_coords_state.ucs_pair[1][i], ucs[i]);
}

TEST_F(LcMoveTest, NicheMeasuringEndsAtAnAnswerThatIsNoVariable) {
  // A number is no variable: it is read as a number and the measuring ends
  // with that answer's status, wherever among the three it stands; a break
  // ends it as a break. No point is asked.
  struct Case {
    std::vector<std::string> answers;
    int status;
  } cases[] = {
      {{"5"}, REQ_REAL},
      {{"w", "2.5"}, REQ_REAL},
      {{"w", "h", "<esc>"}, REQ_BREAK},
  };
  for (const char* v : {"w=0", "h=0"}) macro_test::value_text(v);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.back());
    macro_test::Feed feed{};
    macro_test::g_feed = c.answers;
    EXPECT_EQ(NicheMeasure(), c.status);
    EXPECT_TRUE(macro_test::g_feed.empty());  // the number was taken, not left for the next question
    for (const std::string& p : macro_test::g_prompts) EXPECT_EQ(p.rfind(txt_load(16229), 0), 0u) << p;
  }
}

}  // namespace lcmove_command_test
