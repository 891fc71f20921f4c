// The material organiser's menu command: it starts at the remembered branch
// and remembers the one it ended at, unless the organiser gives up.
#include "ui/dialogs/matbranch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"

namespace {

std::string g_started_at;
int g_result = 0;

class MatBranchTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    opt_clear();
    msg_state.msg_mute = 0;
  }
  void TearDown() override {
    frame_seams.matlib.run_organizer = nullptr;
    opt_clear();
    msg_reset();
    StoreTest::TearDown();
  }
};

TEST_F(MatBranchTest, StartsAtTheRememberedBranchAndKeepsTheNewOne) {
  // Static, so that the lambda can reach it without a capture, and therefore cleared by hand.
  static std::vector<std::string> lines;
  lines.clear();
  msg_seams.msg_window_add_line = [](const char* text, int) { lines.emplace_back(text); };
  EXPECT_EQ(cmd_mat_organizer_branch(), 0);  // no organiser: said so
  msg_seams.msg_window_add_line = nullptr;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(txt_load(5367)) + ": matorganizer");

  frame_seams.matlib.run_organizer = [](const char* branch, char* out, int size) {
    g_started_at = branch;
    // A branch is written even when the result is 0, so the first run proves that a given-up
    // organiser's branch is ignored.
    std::snprintf(out, std::size_t(size), "%s", "Дерево/Камень");
    return g_result;
  };
  g_result = 0;
  EXPECT_EQ(cmd_mat_organizer_branch(), 0);
  EXPECT_EQ(g_started_at, "");
  std::string kept;
  // The default "-" tells a missing setting from one stored as an empty text.
  EXPECT_EQ(*opt_get_string(&kept, MATORG_BRANCH_SETTING, "-"), "-");  // given up: nothing stored
  g_result = 3;
  EXPECT_EQ(cmd_mat_organizer_branch(), 3);
  EXPECT_EQ(*opt_get_string(&kept, MATORG_BRANCH_SETTING, "-"), "Дерево/Камень");
  // This run must start from the branch stored by the one before it.
  EXPECT_EQ(cmd_mat_organizer_branch(), 3);
  EXPECT_EQ(g_started_at, "Дерево/Камень");
}

}  // namespace
