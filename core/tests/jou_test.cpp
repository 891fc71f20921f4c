/*
 * Checks the journal file that jou_append() writes, using a temporary state folder and headless
 * message boxes. The second argument chooses between adding to the file and starting it anew, and
 * the third joins the text to the last line. Settings live in the global jou_settings, which the
 * fixture resets before and after each test. The later tests cover unusual folder names and a
 * journal that cannot be opened.
 */
#include "core/msg/jou.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/app/app_record.h"
#include "core/tests/test_env.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_env::use_state_folder(dir_);
    plat::make_folders(test_env::user_folder(dir_));
    jou_settings_default();
  }
  // A test may change the global settings, for example switch the journal off; the next one must
  // not inherit that.
  void TearDown() override { jou_settings_default(); }
  std::string file() const { return test_env::user_folder(dir_) + "j7w.jou"; }
  std::string contents() const { return plat::read_file(file()).value_or("<none>"); }

  test_env::TempFolder dir_{"jou"};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(JournalTest, AppendCreatesThenAppendsAndAFreshStartEmpties) {
  EXPECT_EQ(jou_append("first", 1, 0), 1);
  EXPECT_EQ(jou_append("second", 1, 0), 1);
  EXPECT_EQ(contents(), "first\r\nsecond\r\n");
  EXPECT_EQ(jou_append("anew", 0, 0), 1);
  EXPECT_EQ(contents(), "anew\r\n");
}

TEST_F(JournalTest, ContinuationJoinsTheLastLine) {
  jou_append("a", 1, 0);
  EXPECT_EQ(jou_append("b", 1, 1), 1);
  // The line end after "a" gives way to a blank, and the new text brings its own line end.
  EXPECT_EQ(contents(), "a b\r\n");
  // The settings' flag continues without a blank and is used up.
  jou_settings.continue_flag = 1;
  jou_append("c", 1, 0);
  jou_append("d", 1, 0);
  EXPECT_EQ(contents(), "a bc\r\nd\r\n");
  EXPECT_EQ(jou_settings.continue_flag, 0);
}

TEST_F(JournalTest, ContinuationNeverEatsTextWithoutALineEnd) {
  ASSERT_TRUE(plat::write_file_atomic(file(), "x"));
  jou_append("y", 1, 1);
  // There is no line end to take away here, so the "x" must stay.
  EXPECT_EQ(contents(), "x y\r\n");
}

TEST_F(JournalTest, OffWritesNothing) {
  jou_settings.on = 0;
  EXPECT_EQ(jou_append("text", 1, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(file()));
}

// The journal reaches the folder the system names, also when the program's
// Windows-1251 field cannot hold that name: a character the code page lacks,
// or a path longer than 259 characters.
TEST_F(JournalTest, AnyUserFolderGetsItsJournal) {
  // 250 letters still fit the 255 bytes that common Linux file systems allow for one name, yet
  // with "Vorn/Ordel/" the path passes 259.
  for (const std::string& sub : {std::string("zust\xC3\xA4nde"), std::string(250, 'L')}) {  // UTF-8 "zustände"
    SCOPED_TRACE(sub);
    test_env::TempFolder state("jou_any");
    const std::string folder = state.str() + sub + "/";
    // Set before the records are allocated, so that they are built with this folder in effect;
    // they are freed again at the end of each pass.
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    app_records_alloc();
    EXPECT_EQ(jou_append("line", 0, 0), 1);
    EXPECT_EQ(jou_append("more", 1, 0), 1);
    app_records_free();
    EXPECT_EQ(plat::read_file(folder + "Vorn/Ordel/j7w.jou").value_or("<none>"), "line\r\nmore\r\n");
    EXPECT_EQ(plat::headless_ui().boxes().size(), 0u);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(state.path()))
      files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);  // nothing written elsewhere
  }
}

TEST_F(JournalTest, AJournalThatCannotBeOpenedWarnsOnceAndReturnsZero) {
  test_env::load_language();
  // Opening a folder for writing fails whatever rights the user has.
  std::filesystem::create_directories(file());  // a folder where the file should be
  int journalled = 0;
  // The sink writes to the journal while the warning about that journal is being shown. This must
  // neither raise a second box nor count as a written line.
  plat::headless_ui().set_journal_sink([&](const std::string& line) { journalled += jou_append(line.c_str(), 1, 0); });
  EXPECT_EQ(jou_append("text", 1, 0), 0);
  // Removed before the local counter it captures goes out of scope.
  plat::headless_ui().set_journal_sink(nullptr);
  ASSERT_EQ(plat::headless_ui().boxes().size(), 1u);
  EXPECT_NE(plat::headless_ui().boxes()[0].text.find("j7w.jou"), std::string::npos);
  EXPECT_EQ(plat::headless_ui().boxes()[0].type & plat::MB_ICONMASK, plat::MB_ICONWARNING);
  EXPECT_EQ(journalled, 0);
  EXPECT_EQ(jou_append("again", 0, 0), 0);  // creating fails too
}

}  // namespace
