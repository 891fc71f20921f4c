/*
 * Feeds key presses into the headless input queue, asks for a break with user_break_check, and
 * compares the answer with what stays queued. The Ctrl and request marks outlive a single look, so
 * the fixture calls user_break_prompt around each test to clear them. Keys are read only once
 * user_break_arm has been called or a UserBreakWatch is alive.
 */
#include "core/app/break_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ui_headless.h"
#include "platform/ui/user_break.h"

namespace {

constexpr int kCtrl = 17, kC = 67, kA = 65;

class BreakCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { user_break_prompt(); }
  void TearDown() override {
    user_break_prompt();
    plat::headless_ui().reset_record();
  }
  static void press(int vk, bool ctrl = false) { plat::headless_ui().push_input({plat::InputKind::KeyDown, vk, ctrl}); }
};

struct KeyLooks {
  const char* what;
  std::vector<std::vector<int>> looks;  // the keys waiting at each look
  std::vector<int> answers;
};

TEST_F(BreakCheckTest, CtrlThenCBreaksAcrossLooksAndNothingElseDoes) {
  const KeyLooks cases[] = {
      {"Ctrl and C in one look", {{kCtrl, kC}}, {1}},
      {"Ctrl in one look, C in a later one", {{kCtrl}, {}, {kC}}, {0, 0, 1}},
      {"C alone", {{kC}, {kC}}, {0, 0}},
      {"other keys between are discarded", {{kCtrl, kA}, {kA, kC}}, {0, 1}},
      {"C before Ctrl", {{kC, kCtrl}}, {0}},
      {"the request stays until the prompt", {{kCtrl, kC}, {}, {}}, {1, 1, 1}},
  };
  for (const KeyLooks& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may end with its request still standing; without the prompt, "C alone" would
    // answer 1 at once.
    user_break_prompt();
    user_break_arm();
    for (std::size_t i = 0; i < c.looks.size(); ++i) {
      // For {Ctrl, A} then {A, C}, the first look answers 0 but remembers Ctrl, and the second
      // answers 1.
      for (int vk : c.looks[i]) press(vk);
      EXPECT_EQ(user_break_check(), c.answers[i]) << "look " << i;
      EXPECT_EQ(plat::headless_ui().inputs_queued(), 0u);  // every key press was taken
    }
  }
}

TEST_F(BreakCheckTest, NotArmedAnswersNoAndLeavesTheKeys) {
  press(kCtrl);
  press(kC);
  EXPECT_EQ(user_break_check(), 0);
  // The two presses left here are what the watch below reads, so its 1 needs no new key.
  EXPECT_EQ(plat::headless_ui().inputs_queued(), 2u);
  // Work that watches the break (a macro, a script) arms it too.
  {
    plat::UserBreakWatch watch;
    EXPECT_EQ(user_break_check(), 1);
  }
  user_break_prompt();
  EXPECT_EQ(user_break_check(), 0);
}

TEST_F(BreakCheckTest, ALatchedBreakIsRequestedAndThePromptClearsIt) {
  user_break_arm();
  press(kC, true);  // C with Ctrl held
  EXPECT_EQ(user_break_check(), 1);
  EXPECT_TRUE(plat::user_break_pending());
  user_break_prompt();
  EXPECT_FALSE(plat::user_break_pending());
  EXPECT_EQ(user_break_state().requested, 0);
  EXPECT_EQ(user_break_state().ctrl_seen, 0);
  // SIGINT at a terminal latches the same flag.
  user_break_arm();
  // No key is pushed, so the 1 comes from the latch alone.
  plat::user_break_latch();
  EXPECT_EQ(user_break_check(), 1);
  EXPECT_EQ(user_break_state().requested, 1);
}

}  // namespace
