/*
 * Runs the folder chooser against answer scripts on the headless UI, with a temporary folder as
 * the real disk beneath it. A script is loaded before the chooser starts; its "folder" lines
 * answer the chooser and its "box" lines the message boxes, in the order they come up. The tests
 * then compare the result (1 chosen, -1 cancelled), the returned path, the recorded boxes and what
 * exists on disk. The name and path rules are checked directly, without a dialog. The last tests
 * reach the chooser through process-wide function pointers, which they set back to null.
 */
#include "ui/files/pathdlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app/seams.h"
#include "core/msg/lang_text.h"
#include "ui/dialogs/sel_by_name.h"
#include "frame/tests/frame_test_env.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PathDialogTest : public frame_test::StoreTest {
 protected:
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  // The chooser run over an answer script; its result and the path it gave.
  int run(const std::string& script, std::string& chosen) {
    // The loader returns the numbers of the lines it could not take, so empty means the whole
    // script was accepted. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    EXPECT_TRUE(ui().load_answer_script(script).empty()) << script;
    CPathDialog dialog("Папка", "Выберите папку", folder_.path().c_str(), nullptr);
    const int result = dialog.Run();
    // Read after a cancel as well, so `chosen` is overwritten whatever the result.
    chosen = dialog.GetChosenPath();
    return result;
  }
  std::string root() const { return folder_.path().string(); }
  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder folder_{"pathdlg"};
};

// Dots and spaces are fine inside a name but not at its start, and a trailing dot or tab is
// refused too. Letters outside ASCII pass.
TEST_F(PathDialogTest, FolderNames) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"Материалы", true}, {"a b", true}, {"v1.2", true}, {"", false}, {".", false}, {"..", false},
      {"name.", false},    {" a", false}, {"a\t", false}, {".hidden", false}, {"a:b", false},
      {"a*b", false},      {"a?b", false}, {"a|b", false}, {"a\"b", false}, {"a<b", false},
      {"a>b", false},      {"a\\b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CPathDialog::ValidateFolderName(c.name), c.valid) << c.name;
}

// With true as second argument the path is only judged: 0 accepts, 1 refuses. It must be absolute,
// without empty or dot components or a trailing slash, except for "/" itself. The slash plus 258
// characters makes 259 and passes; one more, 260, is too long.
TEST_F(PathDialogTest, PathsInCheckMode) {
  const struct {
    std::string path;
    int result;
  } cases[] = {
      {"/", 0},          {"/a", 0},           {"/a/b c/d", 0},   {"", 1},
      {"a/b", 1},        {"/a/", 1},          {"/a//b", 1},      {"/a/./b", 1},
      {"/a/..", 1},      {"/a/b.", 1},        {"C:\\a", 1},      {"/" + std::string(258, 'x'), 0},
      {"/" + std::string(259, 'x'), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CPathDialog::CheckOrCreatePath(c.path.c_str(), true), c.result) << c.path;
  EXPECT_EQ(CPathDialog::CheckOrCreatePath(nullptr, true), 1);
  // Accepting "/a" above must not have created it.
  EXPECT_FALSE(fs::exists("/a"));
}

TEST_F(PathDialogTest, AMissingFolderIsAskedOnceAndMadeWhole) {
  const std::string deep = root() + "/x/y";
  std::string chosen;
  EXPECT_EQ(run("folder " + deep + "\nbox yes\n", chosen), 1);
  EXPECT_EQ(chosen, deep);
  EXPECT_TRUE(fs::is_directory(deep));
  // Both x and x/y were missing, yet one question covered them.
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.shown()[0].type, plat::MB_YESNO | plat::MB_ICONQUESTION);
  EXPECT_NE(boxes_.last_text().find(deep), std::string::npos);
  // An existing folder is taken without a question.
  EXPECT_EQ(run("folder " + root() + "/x\n", chosen), 1);
  EXPECT_EQ(chosen, root() + "/x");
  EXPECT_EQ(boxes_.count(), 1u);
}

TEST_F(PathDialogTest, RefusalsKeepTheChooserOpen) {
  const struct {
    const char* script_tail;
    int warning;  // text shown, 0 none
  } cases[] = {
      {"/n/m\nbox no\n", 0},    // not created: the question refused
      {"/n/\n", 9004},         // a trailing separator
      {"/n/bad.\n", 9004},
  };
  for (const auto& c : cases) {
    // Drops the boxes of the previous case, so the count below belongs to this case alone.
    ui().reset_record();
    std::string chosen;
    // The first folder answer is refused and the chooser asks again; the second answer, the
    // existing root, ends the run with 1.
    EXPECT_EQ(run("folder " + root() + c.script_tail + "folder " + root() + "\n", chosen), 1) << c.script_tail;
    EXPECT_EQ(chosen, root()) << c.script_tail;  // the second answer ends it
    EXPECT_FALSE(fs::exists(root() + "/n")) << c.script_tail;
    if (c.warning) {
      ASSERT_EQ(boxes_.count(), 1u) << c.script_tail;
      EXPECT_EQ(boxes_.shown()[0].type, plat::MB_ICONWARNING);
    }
  }
}

TEST_F(PathDialogTest, AFolderThatCannotBeMadeIsReported) {
  // A regular file stands where a parent folder would be needed, so creating "sub" beneath it must
  // fail.
  std::ofstream(root() + "/file") << "x";
  std::string chosen = "kept";
  EXPECT_EQ(run("folder " + root() + "/file/sub\nbox yes\n", chosen), -1);  // the script ends: cancelled
  // First the question whether to create the folder, then the warning that it failed.
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.shown()[1].type, plat::MB_ICONWARNING);
  EXPECT_NE(boxes_.shown()[1].text.find(root() + "/file/sub"), std::string::npos);
}

TEST_F(PathDialogTest, CancelThroughTheSeam) {
  app_seams.folder_dialog_run = &path_dialog_run;
  // Used both ways: it holds the offered folder on entry and the chosen one after a result of 1. A
  // cancel leaves it as it was.
  char path[PATH_BUFFER_SIZE] = "/offered";
  ASSERT_TRUE(ui().load_answer_script("folder cancel\n").empty());
  EXPECT_EQ(app_seams.folder_dialog_run(nullptr, "Папка", path), -1);
  EXPECT_STREQ(path, "/offered");
  ASSERT_TRUE(ui().load_answer_script("folder " + root() + "\n").empty());
  EXPECT_EQ(app_seams.folder_dialog_run(nullptr, "Папка", path), 1);
  EXPECT_EQ(std::string(path), root());
  app_seams.folder_dialog_run = nullptr;
  EXPECT_EQ(ui().load_answer_script("folder\n"), std::vector<int>{1});
}

// browse_run's chooser: a cancel keeps text and folder; a choice ends in '/'
// and is remembered as the next start.
TEST_F(PathDialogTest, BrowseGivesTheFolderWithItsSlashAndRemembersIt) {
  browse_seams.browse_dialog = &path_dialog_browse;
  // The remembered start folder is a global buffer, so the test fills it here and empties it at
  // the end.
  std::snprintf(browse_folder, sizeof browse_folder, "%s", "/offered/");
  char text[256] = "kept";
  ASSERT_TRUE(ui().load_answer_script("folder cancel\n").empty());
  EXPECT_EQ(browse_run(text), -1);
  EXPECT_STREQ(text, "kept");
  EXPECT_STREQ(browse_folder, "/offered/");
  ASSERT_TRUE(ui().load_answer_script("folder " + root() + "\n").empty());
  EXPECT_EQ(browse_run(text), 1);
  // root() has no trailing slash; the one expected here is added by the browse path.
  EXPECT_EQ(std::string(text), root() + "/");
  EXPECT_EQ(std::string(browse_folder), root() + "/");
  browse_seams.browse_dialog = nullptr;
  browse_folder[0] = '\0';
}

}  // namespace
