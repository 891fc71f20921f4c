// redraw and regen typed at the prompt: a view by its number or all four,
// a number outside 1..4 refused and asked again.
#include <gtest/gtest.h>

#include <vector>

#include "commands/service.h"
#include "commands/views/views_setup.h"
#include "macro/tests/macro_scene_env.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

namespace {

// Views as the draw hook gets them, counted from 0, while the prompt counts from 1: typing 2
// records 1.
std::vector<int> g_drawn;
int g_rebuilds = 0;
int g_rebuild_answer = 1;

// Runs typed commands against four open views with the drawing hooks replaced by recorders, so a
// test sees which views were drawn, in what order, and how often the lists were rebuilt.
class RedrawCommands : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    commands_set_handlers();
    views_init();
    for (VIEW_REC& v : views_state.view_array) v.flags = VIEW_DRAWN | VIEW_OPEN;
    // Index 2 is the view drawn when the answer is empty; no test names it by number, so it cannot
    // be mistaken for a typed one.
    view_set_current(2);
    saved_ = view_gl_hooks;
    view_gl_hooks = {};
    view_gl_hooks.draw_frame = [](int view) { g_drawn.push_back(view); };
    // Counts the call, then answers with g_rebuild_answer, which a test sets to 0 to play a failed
    // rebuild.
    view_gl_hooks.rebuild_lists = [](void*) { return ++g_rebuilds, g_rebuild_answer; };
    g_drawn.clear();
    g_rebuilds = 0;
    g_rebuild_answer = 1;
  }
  void TearDown() override {
    view_gl_hooks = saved_;
    views_free();
    MacroSceneTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    macro_test::Feed feed(lines);
    mac_cmd_loop();
  }
  VIEW_GL_HOOKS saved_{};
};

TEST_F(RedrawCommands, RedrawDrawsTheViewNamedEveryViewOrTheCurrentOne) {
  type({"redraw 2", "redraw all", "redraw", ""});
  // The 1 is from "redraw 2", 0 to 3 from "all", and the last 2 from the empty answer, which takes
  // the current view.
  EXPECT_EQ(g_drawn, (std::vector<int>{1, 0, 1, 2, 3, 2}));
  EXPECT_EQ(g_rebuilds, 0) << "redraw draws from the lists as they are";
  EXPECT_TRUE(shown().empty());

  // 5 and 0 lie on either side of the range and each brings message 12512 once; 4 is then taken
  // and draws index 3.
  type({"redraw 5", "0", "4"});
  EXPECT_EQ(g_drawn.back(), 3);
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(12512), macro_test::said(12512)}));
}

TEST_F(RedrawCommands, RegenRebuildsTheListsAndSaysWhenThatFailed) {
  type({"regen 4"});
  EXPECT_EQ(g_rebuilds, 1);
  EXPECT_EQ(g_drawn, std::vector<int>{3});
  g_drawn.clear();
  // One rebuild serves all four views: the count goes from 1 to 2 while four drawings are
  // recorded.
  type({"regen all"});
  EXPECT_EQ(g_rebuilds, 2);
  EXPECT_EQ(g_drawn, (std::vector<int>{0, 1, 2, 3}));

  g_rebuild_answer = 0;
  EXPECT_EQ(cmd_run(CMD_REGEN), 0) << "nothing typed: the input ends";
  // Now a view is given, so the command gets past its question and the 0 goes with the failing
  // rebuild.
  macro_test::Feed feed{"1"};
  EXPECT_EQ(cmd_run(CMD_REGEN), 0);
  shown();
}

}  // namespace
