// new through the command loop: every reset between the two hooks, a hook
// that refuses, and a failed reset that still leaves an empty scene.
#include "commands/construct/new_command.h"

#include <string>
#include <vector>

#include "commands/tests/edit/edit_env.h"
#include "core/app/hooks.h"
#include "scene/undo/undo.h"

namespace {

// The hooks and resets are plain function pointers, so the lambdas put there can capture nothing.
// They write their order into this log and read their answers from the two globals below, which
// each case sets before typing the command.
std::vector<std::string> g_nw_calls;
int g_nw_before_answer = 1;
int g_nw_reset_answer = 1;

class NewCommandTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    g_nw_calls.clear();
    g_nw_before_answer = 1;
    g_nw_reset_answer = 1;
    hook_set(HOOK_BEFORE_NEW_SCENE, +[]() -> int {
      g_nw_calls.push_back("before");
      return g_nw_before_answer;
    });
    hook_set(HOOK_AFTER_NEW_SCENE, +[]() -> int {
      g_nw_calls.push_back("after");
      return 1;
    });
    // Every slot gets the same stub, so the log shows how many resets ran and when, but not which.
    for (int i = 0; i < SCENE_NEW_RESET_COUNT; ++i)
      scene_new_resets[i].reset = +[]() -> int {
        g_nw_calls.push_back("reset");
        return g_nw_reset_answer;
      };
  }
  // The hooks and the reset table are global and would keep pointing at these stubs in later
  // tests.
  void TearDown() override {
    hook_set(HOOK_BEFORE_NEW_SCENE, static_cast<int (*)()>(nullptr));
    hook_set(HOOK_AFTER_NEW_SCENE, static_cast<int (*)()>(nullptr));
    for (SCENE_NEW_RESET& r : scene_new_resets) r.reset = nullptr;
    EditTest::TearDown();
  }
};

TEST_F(NewCommandTest, EveryResetRunsBetweenTheHooks) {
  struct Case {
    const char* name;
    int objects;
    int before, reset;
    std::vector<std::string> calls;
    int objects_after;
    int message;
  };
  // One "reset" stands for each table slot. The failing case expects this full list too: a reset
  // answering 0 stops neither the remaining resets nor the after hook.
  const std::vector<std::string> all = {"before", "reset", "reset", "reset", "after"};
  const Case cases[] = {
      {"an empty scene", 0, 1, 1, all, 0, 0},
      {"a scene of two lines", 2, 1, 1, all, 0, 0},
      {"the module refuses", 2, 0, 1, {"before"}, 2, 34403},
      {"a reset fails", 2, 1, 0, all, 0, 34404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_nw_calls.clear();
    g_nw_before_answer = c.before;
    g_nw_reset_answer = c.reset;
    for (int i = 0; i < c.objects; ++i) line(i ? "b" : "a", {0, double(i), 0}, {1, double(i), 0});
    shown();
    type({"new"});
    EXPECT_EQ(g_nw_calls, c.calls);
    EXPECT_EQ(scene_count(), c.objects_after);
    if (c.message) {
      EXPECT_TRUE(has(shown(), c.message));
    }
    // Only the refused case keeps its objects, and it must leave no undo step.
    if (c.objects_after) {
      EXPECT_EQ(undo_count(), 0);
    }
    while (ENT_HEADER* e = scene_state.scene_objects.first) obj_destroy(e, &scene_state.scene_objects);
  }
}

}  // namespace
