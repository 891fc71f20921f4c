#include "frame/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/seams.h"

namespace {

struct Call {
  std::string file;
  int command;
  std::string keyword;
  std::intptr_t data;
};
std::vector<Call> g_calls;
int g_fail_first = 0;

int viewer(void*, const char* path, int command, std::intptr_t data) {
  g_calls.push_back({path, command, command == 0 && data ? reinterpret_cast<const char*>(data) : "", data});
  return g_fail_first-- > 0 ? 0 : 1;
}

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_fail_first = 0;
    help_set_paths("/opt/ordel/Ordel", "Ru");
    frame_seams.help.html_call = &viewer;
  }
  void TearDown() override {
    frame_seams.help.html_call = nullptr;
    help_set_current_topic(0);
  }
};

TEST_F(HelpTest, TheTwoFilesAndTheirCalls) {
  EXPECT_STREQ(help_file(1), "/opt/ordel/OrdelRu.chm");
  EXPECT_STREQ(help_file(2), "/opt/ordel/OrdelJ72Ru.chm");
  help_show_topic(42);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].file, help_file(2));
  EXPECT_EQ(g_calls[0].command, 15);
  EXPECT_EQ(g_calls[0].data, 42);
  // A failed call falls back to the file's start page.
  g_fail_first = 1;
  help_show_topic2(7);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[2].file, help_file(1));
  EXPECT_EQ(g_calls[2].command, 0);
  EXPECT_EQ(g_calls[2].data, 0);
}

TEST_F(HelpTest, KeywordsAreCutAndContextChoosesTheFile) {
  help_show_keyword(std::string(100, 'k').c_str());
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].keyword, std::string(64, 'k'));
  help_set_current_topic(12999);
  help_show_context(1);
  EXPECT_EQ(g_calls.back().file, help_file(2));
  help_set_current_topic(13000);
  help_show_context(1);
  EXPECT_EQ(g_calls.back().file, help_file(1));
  help_set_current_topic(5);
  help_show_context(0);
  EXPECT_EQ(g_calls.back().file, help_file(1));
}

TEST_F(HelpTest, WithoutAViewerHelpDoesNothing) {
  frame_seams.help.html_call = nullptr;
  help_show_topic(1);
  help_show_keyword("x");
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
