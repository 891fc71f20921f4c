// The file and folder built-ins, called as a macro calls them, over a
// temporary folder that is the current folder.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "macro/file_builtins.h"
#include "macro/tests/macro_test_env.h"

namespace {

namespace fs = std::filesystem;
using macro_test::MacroTest;

// Calls the file and folder built-ins through mac_eval and compares their answers with what is
// then on disk. Each test works in its own temporary folder, which SetUp makes the current one, so
// the relative paths in the expressions and the paths given to the helpers name the same entries.
// A built-in's refusal comes back as 0, while a wrong type or number of arguments is an evaluation
// error. Failures of the file system also appear as message boxes, which the tests read from
// boxes_.
class FileBuiltinsTest : public MacroTest {
 protected:
  void SetUp() override {
    // The old folder is stored before anything else can fail, since TearDown runs after a failed
    // SetUp too and goes back to it.
    ASSERT_TRUE(getcwd(saved_cwd_, sizeof saved_cwd_));
    MacroTest::SetUp();
    // An ASSERT in the base SetUp returns only from that function, so its failure has to be asked
    // for here.
    if (HasFatalFailure()) return;
    mac_file_builtins_install();
    ASSERT_EQ(chdir(root_.str().c_str()), 0);
  }
  void TearDown() override {
    // The current folder belongs to the whole process; without the way back, later tests would
    // start inside this test's folder.
    ASSERT_EQ(chdir(saved_cwd_), 0);
    MacroTest::TearDown();
  }

  // The call's number, or "<error n>".
  std::string call(const std::string& expression) {
    mac_interp.pc = expression.c_str();
    int form = 0;
    if (!mac_eval(&form)) return "<error " + std::to_string(app_state.mac_error_code) + ">";
    double x = -1;
    if (!mac_get_number(mac_pop(), &x)) return "?";
    return std::to_string(static_cast<int>(x));
  }
  // Looks at the entry itself without following a link, so a link whose target is gone still
  // counts as existing.
  bool exists(const std::string& rel) const { return fs::exists(fs::symlink_status(root_.path() / rel)); }
  void file(const std::string& rel) {
    // Parent folders are made first because fopen does not create them.
    fs::create_directories((root_.path() / rel).parent_path());
    FILE* f = std::fopen((root_.path() / rel).c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("x", f);
    std::fclose(f);
  }

  ordel_test::TempFolder root_{"filebuiltins"};
  char saved_cwd_[4096] = ".";
};

TEST_F(FileBuiltinsTest, EachCallDoesItsWorkFromTheCurrentFolder) {
  const struct {
    const char* expression;
    const char* answer;
    const char* there;      // a path that exists afterwards
    const char* not_there;  // and one that does not
  } cases[] = {
      {"CreateFile(\"d/a.txt\")", "1", "d/a.txt", nullptr},
      {"CopyFile(\"d/a.txt\",\"e\")", "1", "e/a.txt", nullptr},  // two arguments keep the name
      {"CopyFile(\"d\\\\a.txt\",\"e\",\"b.txt\")", "1", "e/b.txt", nullptr},
      {"CopyFile(\"d/none.txt\",\"e\")", "0", nullptr, "e/none.txt"},
      {"RenameFile(\"e/b.txt\",\"c.txt\")", "1", "e/c.txt", "e/b.txt"},
      {"MoveFile(\"e/c.txt\",\"f/g/c.txt\")", "1", "f/g/c.txt", "e/c.txt"},
      {"fileexist(\"d/a.txt\")", "1", nullptr, nullptr},
      {"fileexist(\"d\")", "0", nullptr, nullptr},
      {"FolderExist(\"d\")", "1", nullptr, nullptr},
      {"FolderExist(\"d/a.txt\")", "0", nullptr, nullptr},
      {"CreateFolder(\"h/i/j\")", "1", "h/i/j", nullptr},
      {"RenameFolder(\"h/i/j\",\"k\")", "1", "h/i/k", "h/i/j"},
      {"CopyFolder(\"f\",\"cp\")", "1", "cp/g/c.txt", nullptr},
      {"CopyFolder(\"f\",\"cp1\",1)", "1", "cp1", "cp1/g"},
      {"CopyFolder(\"f\",\"cp3\",3)", "0", nullptr, "cp3"},  // no such mode
      {"MoveFolder(\"cp\",\"mv\")", "1", "mv/g/c.txt", "cp"},
      {"MoveFolder(\"mv\",\"mv\")", "0", "mv", nullptr},
      {"RemoveFile(\"d/a.txt\")", "1", "d", "d/a.txt"},
      {"RemoveFile(\"d/a.txt\")", "0", nullptr, nullptr},
      {"RemoveFolder(\"d\")", "1", nullptr, "d"},  // empty
      {"RemoveFolder(\"mv\",2)", "0", "mv", nullptr},  // no such mode
      {"RemoveFile(\"\")", "0", nullptr, nullptr},
      {"RemoveFile(1)", "<error 8>", nullptr, nullptr},
      {"CopyFolder(\"f\",\"cp4\",\"1\")", "<error 8>", nullptr, "cp4"},
      {"CopyFile(\"d/a.txt\")", "<error 16>", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.expression), c.answer) << c.expression;
    // A null path means that the row makes no claim about the disk.
    if (c.there) {
      EXPECT_TRUE(exists(c.there)) << c.expression;
    }
    if (c.not_there) {
      EXPECT_FALSE(exists(c.not_there)) << c.expression;
    }
  }
}

TEST_F(FileBuiltinsTest, FailuresShowTheFolderObjectsBoxWithTheSystemsText) {
  EXPECT_EQ(call("RemoveFile(\"gone.txt\")"), "0");
  // Must stop the test on failure, as the next line reads the first box.
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, "DirObj Error");
  EXPECT_NE(boxes_.last_text().find("gone.txt"), std::string::npos) << boxes_.last_text();
  EXPECT_NE(boxes_.last_text(), "gone.txt");  // the system's words come first
  // A plain "no" is not a failure.
  EXPECT_EQ(call("fileexist(\"gone.txt\")"), "0");
  EXPECT_EQ(call("FolderExist(\"gone\")"), "0");
  EXPECT_EQ(boxes_.count(), 1u);
}

TEST_F(FileBuiltinsTest, RemoveFolderModeZeroLeavesAFolderThatHoldsAnything) {
  // The second folder holds no file directly, just a subfolder with a hidden one, and must still
  // count as not empty.
  for (const char* held : {"only_files/a.txt", "only_folders/sub/.hidden", "both/a.txt"}) file(held);
  file("both/sub/b.txt");
  for (const char* folder : {"only_files", "only_folders", "both"}) {
    const std::string name = std::string("\"") + folder + "\"";
    // Leaving the mode out has to act as mode 0. Both refusals come before mode 1, which removes
    // the folder with its contents.
    EXPECT_EQ(call("RemoveFolder(" + name + ")"), "0") << folder;
    EXPECT_EQ(call("RemoveFolder(" + name + ",0)"), "0") << folder;
    EXPECT_NE(boxes_.last_text().find(folder), std::string::npos) << boxes_.last_text();
    EXPECT_TRUE(exists(folder)) << folder;
    EXPECT_EQ(call("RemoveFolder(" + name + ",1)"), "1") << folder;
    EXPECT_FALSE(exists(folder)) << folder;
  }
}

TEST_F(FileBuiltinsTest, EmptyFolderTakesTheMatchingFilesOnly) {
  // The names cover a match, a match in other letter case, a different ending and a match one
  // level down.
  for (const char* f : {"e/1.tmp", "e/2.TMP", "e/3.txt", "e/sub/4.tmp"}) file(f);
  EXPECT_EQ(call("EmptyFolder(\"e\",\"*.tmp\")"), "1");
  EXPECT_FALSE(exists("e/1.tmp"));
  EXPECT_FALSE(exists("e/2.TMP"));
  EXPECT_TRUE(exists("e/3.txt"));
  EXPECT_TRUE(exists("e/sub/4.tmp"));  // files of the folder itself
  // Without a pattern the remaining files go too, whatever their names, but the subfolder and its
  // file stay.
  EXPECT_EQ(call("EmptyFolder(\"e\")"), "1");
  EXPECT_FALSE(exists("e/3.txt"));
  EXPECT_TRUE(exists("e/sub/4.tmp"));
}

}  // namespace
