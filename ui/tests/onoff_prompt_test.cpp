// The on/off/switch prompt and the block name prompt on the command line:
// the switch keyword turning the state over, and the name asked again after
// its message until it passes.
#include "ui/prompts/onoff_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geom/kernel/mat4.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/blocks/blockdefs.h"

namespace {

class OnOffPromptTest : public macro_test::MacroSceneTest {
 protected:
  // The rest of the command's line, then lines typed when it asks again.
  static void line(const std::string& text) {
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", text.c_str());
    cmd_line.pc = 0;
  }
};

TEST_F(OnOffPromptTest, TheAnswerSetsTheState) {
  EXPECT_EQ(prompt_choice_accepts(0, KW_ON), 1);
  EXPECT_EQ(prompt_choice_accepts(1, KW_OFF), 0);
  EXPECT_EQ(prompt_choice_accepts(1, KW_SWITCH), 0);
  EXPECT_EQ(prompt_choice_accepts(0, KW_SWITCH), 1);
  EXPECT_EQ(prompt_choice_accepts(1, 17002), 0);
  const struct {
    const char* typed;
    int before;
    int result;
    int after;
  } cases[] = {
      {"switch", 1, 3, 0}, {"switch", 0, 3, 1}, {"on", 0, 3, 1}, {"off", 1, 3, 0}, {"", 0, 3, 1},
  };
  for (const auto& c : cases) {
    macro_test::Feed feed{};
    line(c.typed);
    int state = c.before;
    EXPECT_EQ(prompt_on_off(&state), c.result) << c.typed;
    EXPECT_EQ(state, c.after) << c.typed;
  }
}

TEST_F(OnOffPromptTest, ABlockNameThatMustExistIsAskedUntilOneDoes) {
  ENT_LIST members{};
  lst_append_in_slot(0, &members, macro_test::line(0));
  MAT4 base;
  mat4_identity(&base);
  std::int32_t index = -1;
  ASSERT_TRUE(blockdef_create(&members, "Door", &base, 0, &index));
  shown();
  char name[256] = "";
  {
    // Typed names: asked again after each message.
    macro_test::Feed feed{"\"Window\"", "\"Door\""};
    line("\"Nothing\"");
    EXPECT_EQ(inp_block_name_prompt("Block", name, 1, 0), 3);
    EXPECT_STREQ(name, "Door");
    EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(12567, "Nothing")});
  }
  {
    // Nothing typed: the list of names in use gives Door at once.
    macro_test::Feed feed{};
    line("");
    name[0] = '\0';
    EXPECT_EQ(inp_block_name_prompt("Block", name, 1, 0), 3);
    EXPECT_STREQ(name, "Door");
  }
  {
    // A new name must not be in use; one from the list of names in use
    // cannot pass and stops the prompt instead of offering the list again.
    macro_test::Feed feed{};
    line("\"Door\"");
    EXPECT_EQ(inp_block_name_prompt("Block", name, 0, 0), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(12566, "Door"), macro_test::said(12566, "Door")}));
    line("\"Shelf\"");
    EXPECT_EQ(inp_block_name_prompt("Block", name, 0, 0), 3);
    EXPECT_STREQ(name, "Shelf");
  }
}

}  // namespace
