// The command word select: the selection prompt on the command line, its own
// prompt-text option, an empty scene and nothing chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/select_command.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/tests/macro_scene_env.h"
#include "ui/select/sel_prompt.h"

namespace {

using macro_test::Feed;
using macro_test::said;

class SelectCommandTest : public macro_test::MacroSceneTest {
 protected:
  void TearDown() override {
    sel_unhighlight_all();
    lst_init(&scene_state.scene_selection);
    MacroSceneTest::TearDown();
  }
  static std::vector<ENT_HEADER*> selection() {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
    return out;
  }
};

TEST_F(SelectCommandTest, AnEmptySceneFailsTheCommand) {
  Feed feed{"all done"};
  cmd_state.state = 0;
  EXPECT_EQ(cmd_select(), 0);
  EXPECT_EQ(cmd_state.state, 2);
  EXPECT_EQ(shown(), std::vector<std::string>{said(MSG_SEL_NO_OBJECTS)});
}

TEST_F(SelectCommandTest, TheSelectionStaysForTheNextCommandAndNothingChosenEmptiesIt) {
  ENT_HEADER* a = macro_test::scene_line(0);
  ENT_HEADER* b = macro_test::scene_line(5);
  {
    Feed feed{"prompt \"Pick them\"", "all done"};
    EXPECT_EQ(cmd_select(), 3);
    // The new prompt text is the one asked with next.
    ASSERT_GE(macro_test::g_prompts.size(), 2u);
    EXPECT_EQ(macro_test::g_prompts[1], "Pick them:");  // the request ends prompts with a colon
  }
  EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{a, b}));
  EXPECT_TRUE(a->flags2 & ENT2_SELECTED);
  {
    // The previous selection is cleared first; finishing at once chooses nothing.
    Feed feed{"done"};
    EXPECT_EQ(cmd_select(), 3);
  }
  EXPECT_TRUE(selection().empty());
  for (ENT_HEADER* e : {a, b}) {
    EXPECT_FALSE(e->flags2 & ENT2_SELECTED);
    // Out of the list for good: no link into it is left behind.
    EXPECT_EQ(e->links[1].next, nullptr);
    EXPECT_EQ(e->links[1].prev, nullptr);
  }
  {
    Feed feed{"cancel"};
    cmd_state.state = 0;
    EXPECT_EQ(cmd_select(), 0);
    EXPECT_EQ(cmd_state.state, 2);
  }
}

TEST_F(SelectCommandTest, ANextPromptTakesTheSelectionLeftByTheCommandAsPrevious) {
  ENT_HEADER* a = macro_test::scene_line(0);
  ENT_HEADER* b = macro_test::scene_line(5);
  ENT_HEADER* c = macro_test::scene_line(10);
  {
    Feed feed{"all done"};
    EXPECT_EQ(cmd_select(), 3);
  }
  shown();
  {
    Feed feed{"previous", ""};
    sel_reset_request();
    EXPECT_EQ(sel_select_objects(0, nullptr, nullptr, "Objects", 0), 3);
  }
  EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{a, b, c}));
  EXPECT_EQ(shown(), (std::vector<std::string>{said(MSG_SEL_ADDED, "3"), said(MSG_SEL_FINAL, "3")}));
  for (ENT_HEADER* e : {a, b, c}) EXPECT_TRUE(e->flags2 & ENT2_SELECTED);
}

TEST_F(SelectCommandTest, TheHighlightStaysOnlyWithStayBlink) {
  ENT_HEADER* a = macro_test::scene_line(0);
  ENT_HEADER* b = macro_test::scene_line(5);
  struct Case {
    const char* line;
    bool highlighted;
  };
  for (const Case& c : {Case{"all done", false}, Case{"StayBlink all done", true}}) {
    Feed feed{c.line};
    EXPECT_EQ(cmd_select(), 3) << c.line;
    EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{a, b})) << c.line;
    for (ENT_HEADER* e : {a, b}) {
      EXPECT_TRUE(e->flags2 & ENT2_SELECTED) << c.line;
      EXPECT_EQ((e->flags2 & ENT2_MARKER) != 0, c.highlighted) << c.line;
    }
  }
}

}  // namespace
