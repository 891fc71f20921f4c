/*
 * Checks the help calls at two levels. The HelpTest cases put a recording function into
 * frame_seams.help.html_call, so the file, command and data of each help_show_* call can be
 * compared without a viewer. The HelpPagesTest cases work on a real folder of pages instead: they
 * ask help_page_path which page a call leads to, then follow html_help through the headless
 * journal and the show_page slot. The slots are global, so each TearDown empties the one its tests
 * fill.
 */
#include "frame/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/seams.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

// `keyword` is filled only for command 0 with non-zero data, where the data is a pointer to text;
// `data` keeps the raw value, so topic numbers can be compared.
struct Call {
  std::string file;
  int command;
  std::string keyword;
  std::intptr_t data;
};
std::vector<Call> g_calls;
// The number of coming calls that viewer refuses. With 1, the first call returns 0 and the next
// returns 1; the count then runs below zero, which still means success.
int g_fail_first = 0;

int viewer(void*, const char* path, int command, std::intptr_t data) {
  // Only command 0 carries text. Reading the data of another command as a pointer, such as topic
  // 42, would access an invalid address.
  g_calls.push_back({path, command, command == 0 && data ? reinterpret_cast<const char*>(data) : "", data});
  return g_fail_first-- > 0 ? 0 : 1;
}

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_fail_first = 0;
    // The recorder opens nothing, so these paths need not exist; they only have to give the names
    // tested below.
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
  // Three calls in all: topic 42, the refused topic 7, and the retry on the same file with command
  // 0 and no data.
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[2].file, help_file(1));
  EXPECT_EQ(g_calls[2].command, 0);
  EXPECT_EQ(g_calls[2].data, 0);
}

TEST_F(HelpTest, KeywordsAreCutAndContextChoosesTheFile) {
  help_show_keyword(std::string(100, 'k').c_str());
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].keyword, std::string(64, 'k'));
  // With argument 1 the current topic picks the file, and the limit lies between 12999 and 13000.
  // With argument 0 even topic 5, far below the limit, gives the first file.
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

// The binding itself: a help file is a folder of pages; a page by name, the
// start page, a context topic through the folder's map; every call journalled.
class HelpPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pages are looked for in a folder named after the help file, with .help in place of .chm.
    // The .chm itself is never written.
    const std::string dir = folder_.str() + "OrdelRu.help/";
    std::filesystem::create_directories(dir + "sub");
    for (const char* page : {"index.htm", "Naznach.htm", "12105.htm", "sub/a.htm"}) std::ofstream(dir + page) << "<p>x</p>";
    // The map mixes a comment line and both kinds of line ending. Topics 7 and 8 are deliberately
    // bad entries; outside.htm does exist beside the folder, so refusing it cannot be put down to
    // a missing file.
    std::ofstream(dir + "context.txt") << "# topics\r\n12105 12105.htm\r\n7 missing.htm\r\n8 ../outside.htm\n";
    std::ofstream(folder_.str() + "outside.htm") << "<p>x</p>";
    file_ = folder_.str() + "OrdelRu.chm";
    // The sink holds `this`, so TearDown must remove it before the fixture and its journal go.
    plat::headless_ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
  }
  void TearDown() override {
    plat::headless_ui().set_journal_sink(nullptr);
    frame_seams.help.show_page = nullptr;
  }
  std::intptr_t text(const char* page) { return reinterpret_cast<std::intptr_t>(page); }

  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder folder_{"help_pages"};
  std::string file_;
  std::vector<std::string> journal_;
};

TEST_F(HelpPagesTest, PagesTopicsAndTheirRefusals) {
  const std::string dir = folder_.str() + "OrdelRu.help/";
  const struct {
    int command;
    std::intptr_t data;
    std::string page;  // empty: none
  } cases[] = {
      {HELP_DISPLAY_TOPIC, 0, "index.htm"},
      {HELP_DISPLAY_TOPIC, text("Naznach.htm"), "Naznach.htm"},
      {HELP_DISPLAY_TOPIC, text("Naznach.htm#keys"), "Naznach.htm#keys"},
      {HELP_DISPLAY_TOPIC, text("sub/a.htm"), "sub/a.htm"},
      {HELP_DISPLAY_TOPIC, text("none.htm"), ""},
      {HELP_DISPLAY_TOPIC, text("../outside.htm"), ""},
      {HELP_DISPLAY_TOPIC, text("sub/../../outside.htm"), ""},
      {HELP_CONTEXT, 12105, "12105.htm"},
      {HELP_CONTEXT, 12106, ""},
      {HELP_CONTEXT, 7, ""},  // mapped to a page that is not there
      {HELP_CONTEXT, 8, ""},  // mapped out of the folder
      {3, 0, ""},
  };
  // The "#keys" case shows that the part after '#' stays in the result although the file on disk
  // has no such suffix.
  for (const auto& c : cases)
    EXPECT_EQ(help_page_path(file_.c_str(), c.command, c.data), c.page.empty() ? "" : dir + c.page) << c.page;
  // A file whose folder is missing has no pages.
  EXPECT_EQ(help_page_path((folder_.str() + "Other.chm").c_str(), HELP_DISPLAY_TOPIC, 0), "");
}

TEST_F(HelpPagesTest, CallsAreJournalledAndShownThroughTheWindowSlot) {
  EXPECT_EQ(html_help(nullptr, file_.c_str(), HELP_CONTEXT, 12105), 1);  // headless: journalled only
  EXPECT_EQ(html_help(nullptr, file_.c_str(), HELP_CONTEXT, 12106), 0);
  std::vector<std::string> shown;
  // The slot takes a plain function, so the lambda can't capture `shown` and reaches it through
  // this static pointer. It is set back to null at the end because the vector dies with the test.
  static std::vector<std::string>* g_shown = nullptr;
  g_shown = &shown;
  frame_seams.help.show_page = [](const char* page) {
    g_shown->push_back(page);
    return 1;
  };
  help_set_paths((folder_.str() + "Ordel").c_str(), "Ru");
  help_show_keyword("Naznach.htm");
  help_show_topic2(99);  // no such topic: the start page
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], folder_.str() + "OrdelRu.help/Naznach.htm");
  EXPECT_EQ(shown[1], folder_.str() + "OrdelRu.help/index.htm");
  // Five lines for two shown pages: the first two calls came before the slot was filled, and topic
  // 99 is journalled once as not found and once more as the start page.
  const std::vector<std::string> expected = {
      "help OrdelRu.chm: topic 12105 -> 12105.htm", "help OrdelRu.chm: topic 12106 -> (none)",
      "help OrdelRu.chm: page Naznach.htm -> Naznach.htm", "help OrdelRu.chm: topic 99 -> (none)",
      "help OrdelRu.chm: start -> index.htm"};
  EXPECT_EQ(journal_, expected);
  g_shown = nullptr;
}

}  // namespace
