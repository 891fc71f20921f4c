/*
 * Runs CDirObj's file and folder operations on small trees built in a temporary folder, then looks
 * at the disk through std::filesystem and plat to see what really changed. Results are 1 for
 * success and 0 for failure, and after a failure the object's Error() text is checked as well.
 * Much of the weight lies on what must not happen: links followed out of a tree, half-made copies,
 * or a source lost in a failed move. The working folder belongs to the whole process, so the
 * fixture saves it before each test and puts it back afterwards.
 */
#include "core/files/dirobj.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tests/files/holder.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class DirObjTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(getcwd(saved_cwd_, sizeof saved_cwd_)); }
  // Goes back before the fixture's members are destroyed, so the process no longer stands inside
  // the temporary folder when that is cleaned up.
  void TearDown() override { ASSERT_EQ(chdir(saved_cwd_), 0); }

  std::string at(const std::string& rel) const { return root_.str() + rel; }
  // Names in the tests are Windows-1251, as the program holds them; the disk has UTF-8.
  void file(const std::string& rel, const std::string& content = "x") {
    // CDirObj gets the Windows-1251 form of a name while the disk gets UTF-8, so a Cyrillic name
    // tests the conversion too. ASCII names are the same in both.
    const std::string disk = plat::cp1251_to_utf8(at(rel));
    ASSERT_TRUE(plat::make_folders(plat::path_folder(disk)));
    ASSERT_TRUE(plat::write_file_atomic(disk, content));
  }
  // Looks at the entry itself without following a link, so a link to nothing still exists here.
  // The name is not converted, which suits ASCII names alone.
  bool exists(const std::string& rel) const { return fs::exists(fs::symlink_status(at(rel))); }

  ordel_test::TempFolder root_{"dirobj"};
  CDirObj dir_;
  char saved_cwd_[4096];
};

TEST_F(DirObjTest, PathsAreCheckedBeforeAnything) {
  // Refused are an empty path, network paths with either kind of slash, wildcards, and a colon
  // that does not belong to a drive letter. All give the same fixed error text.
  for (const char* bad : {"", "\\\\server\\share\\a.txt", "//server/a.txt", "/tmp/a*.txt", "/tmp/a?.txt", "/tmp/x:y/a.txt"}) {
    EXPECT_EQ(dir_.RemoveFile(bad), 0) << bad;
    EXPECT_EQ(dir_.Error(), "CDirObj internal error") << bad;
  }
  EXPECT_EQ(dir_.FileNameOf("C:\\a\\b\\name.txt"), "name.txt");
  // The drive letter is dropped and the separators turned, and the folder keeps its closing slash.
  EXPECT_EQ(dir_.FolderOf("C:\\a\\b\\name.txt"), "/a/b/");
}

TEST_F(DirObjTest, RelativePathsResolveLexicallyAndTheCurrentFolderStays) {
  file("top/a.txt");
  ASSERT_TRUE(plat::make_folders(at("top/sub")));
  ASSERT_EQ(chdir(at("top/sub").c_str()), 0);
  EXPECT_EQ(dir_.FileExist("..\\a.txt"), 1);
  // Worked out on the text from top/sub: up to top, into sub, up again, giving top/a.txt.
  EXPECT_EQ(dir_.FileExist("./../sub/../a.txt"), 1);
  // The folder top/b does not exist yet; CreateFile makes it on the way.
  EXPECT_EQ(dir_.CreateFile("../b/new.txt"), 1);
  EXPECT_TRUE(exists("top/b/new.txt"));
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // getcwd gives a path without links, so the expected path is made canonical in case the
  // temporary folder itself is reached through one.
  EXPECT_EQ(std::string(cwd) + "/", fs::canonical(at("top/sub")).string() + "/");
}

TEST_F(DirObjTest, CreateFolderMakesOnlyTheMissingLevels) {
  ASSERT_TRUE(plat::make_folders(at("a/b")));
  file("a/b/keep.txt");
  EXPECT_EQ(dir_.CreateFolder(at("a/b/c/d").c_str()), 1);
  EXPECT_TRUE(fs::is_directory(at("a/b/c/d")));
  EXPECT_TRUE(exists("a/b/keep.txt"));
  file("plain");
  // A plain file stands where a parent folder is needed. The error names the whole folder that was
  // asked for, with its closing slash.
  EXPECT_EQ(dir_.CreateFolder(at("plain/sub").c_str()), 0);
  EXPECT_NE(dir_.Error().find(at("plain/sub/")), std::string::npos);
}

TEST_F(DirObjTest, ListFilesSortsByteWiseAndMatchesWithoutCase) {
  for (const char* f : {"d/a.txt", "d/B.TXT", "d/c.dat", "d/Дом.TXT", "d/sub/x.txt"}) file(f);
  Names names;
  EXPECT_EQ(dir_.ListFiles("*.txt", at("d").c_str(), names, false), 1);
  // In byte order capitals come before small letters and Cyrillic after both: B is 0x42, a is 0x61
  // and Д is 0xC4 in Windows-1251. The file in d/sub is not listed.
  EXPECT_EQ(names, (Names{"B.TXT", "a.txt", "Дом.TXT"}));
  names.clear();
  EXPECT_EQ(dir_.ListFiles("*.*", at("d").c_str(), names, true), 1);
  EXPECT_EQ(names.size(), 4u);
  // With the last argument true the names come back with their full path.
  EXPECT_EQ(names[0], at("d/B.TXT"));
  names.clear();
  // Ignoring case has to work for Cyrillic letters as well, not just for ASCII.
  EXPECT_EQ(dir_.ListFiles("дом.*", at("d").c_str(), names, false), 1);
  EXPECT_EQ(names, (Names{"Дом.TXT"}));
  EXPECT_EQ(dir_.ListFiles("*.*", at("none").c_str(), names, false), 0);
  EXPECT_TRUE(dir_mask_match("?.t*", "a.txt"));
  // A question mark stands for exactly one character, so "ab" is too long for it.
  EXPECT_FALSE(dir_mask_match("?.t*", "ab.txt"));
}

TEST_F(DirObjTest, FoldersAndFilesAreFoundAtEveryDepth) {
  for (const char* f : {"t/1.txt", "t/a/2.txt", "t/a/b/3.txt", "t/c/4.dat"}) file(f);
  Names folders;
  EXPECT_EQ(dir_.ListFolders(at("t").c_str(), folders, true), 1);
  // Names are relative to the starting folder, and a folder comes before its own sub-folders.
  EXPECT_EQ(folders, (Names{"a", "a/b", "c"}));
  Names files;
  EXPECT_EQ(dir_.FindFiles("*.txt", at("t").c_str(), files, true, true), 1);
  EXPECT_EQ(files, (Names{"1.txt", "a/2.txt", "a/b/3.txt"}));
  files.clear();
  // With both flags off the search stays in the top folder and gives full paths; with both on, as
  // above, it goes down the tree and gives relative ones.
  EXPECT_EQ(dir_.FindFiles("*.txt", at("t").c_str(), files, false, false), 1);
  EXPECT_EQ(files, (Names{at("t/1.txt")}));
}

TEST_F(DirObjTest, RemoveFolderTakesTheWholeTreeButNoLinkedFolder) {
  file("outside/precious.txt");
  for (const char* f : {"tree/1.txt", "tree/a/2.txt", "tree/a/b/3.txt"}) file(f);
  fs::create_directory_symlink(at("outside"), at("tree/a/link"));
  fs::create_symlink(at("outside/precious.txt"), at("tree/filelink"));
  EXPECT_EQ(dir_.RemoveFolder(at("tree").c_str(), 0), 0);  // mode 0 stops at the sub-folders
  EXPECT_TRUE(exists("tree/a/b/3.txt"));
  // The links inside the tree go with it, but what they point to stays. Following tree/a/link
  // would have deleted precious.txt.
  EXPECT_EQ(dir_.RemoveFolder(at("tree").c_str(), 1), 1);
  EXPECT_FALSE(exists("tree"));
  EXPECT_TRUE(exists("outside/precious.txt"));
}

TEST_F(DirObjTest, CopyFolderModesAndLinksStayLinks) {
  for (const char* f : {"src/1.txt", "src/a/2.txt", "src/a/b/3.txt"}) file(f);
  // There is no 1.txt in src/a, so this link leads nowhere. It can be copied only as a link, with
  // its text unchanged.
  fs::create_symlink("1.txt", at("src/a/link"));
  EXPECT_EQ(dir_.CopyFolder(at("src").c_str(), at("all").c_str(), 0), 1);
  EXPECT_TRUE(exists("all/a/b/3.txt"));
  EXPECT_TRUE(fs::is_symlink(at("all/a/link")));
  EXPECT_EQ(fs::read_symlink(at("all/a/link")), "1.txt");
  // Mode 0 copied the whole tree. Mode 1 takes the files of the top folder alone, and mode 2 makes
  // the folders without any files.
  EXPECT_EQ(dir_.CopyFolder(at("src").c_str(), at("top").c_str(), 1), 1);
  EXPECT_TRUE(exists("top/1.txt"));
  EXPECT_FALSE(exists("top/a"));
  EXPECT_EQ(dir_.CopyFolder(at("src").c_str(), at("shape").c_str(), 2), 1);
  EXPECT_TRUE(fs::is_directory(at("shape/a/b")));
  EXPECT_FALSE(exists("shape/1.txt"));
  // Into its own subtree: refused, nothing made.
  EXPECT_EQ(dir_.CopyFolder(at("src").c_str(), at("src/a/inner").c_str(), 0), 0);
  EXPECT_FALSE(exists("src/a/inner"));
  // Moving a folder into itself is refused in the same way, and the source must still be complete.
  EXPECT_EQ(dir_.MoveFolder(at("src").c_str(), at("src/deeper").c_str()), 0);
  EXPECT_TRUE(exists("src/1.txt"));
}

TEST_F(DirObjTest, MoveAndRenameFolders) {
  file("m/1.txt");
  EXPECT_EQ(dir_.MoveFolder(at("m").c_str(), at("M").c_str()), 0);  // the same path in other letter case
  EXPECT_TRUE(exists("m/1.txt"));
  EXPECT_EQ(dir_.MoveFolder(at("m").c_str(), at("moved").c_str()), 1);
  EXPECT_FALSE(exists("m"));
  EXPECT_TRUE(exists("moved/1.txt"));
  // The new name must be a bare name; one with a separator would turn the rename into a move.
  EXPECT_EQ(dir_.RenameFolder(at("moved").c_str(), "a\\b"), 0);
  EXPECT_EQ(dir_.RenameFolder(at("moved").c_str(), "renamed"), 1);
  EXPECT_TRUE(exists("renamed/1.txt"));
  EXPECT_EQ(dir_.RenameFolder(at("gone").c_str(), "x"), 0);
  EXPECT_NE(dir_.Error().find(" -> "), std::string::npos);
}

// A file no one can open for reading, the root user included: a bound socket.
void unreadable_entry(const std::string& path) {
  // Binding creates the entry on disk, and closing the descriptor does not remove it, so the entry
  // stays for the test. Opening a socket by its path fails whatever the user's rights are.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path is a short fixed array. The strict comparison leaves room for the NUL, which is
  // already there because addr starts as zeros.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
}

TEST_F(DirObjTest, AMoveWhoseCopyFailsLeavesTheSourceWholeAndNoPartialTarget) {
  for (const char* f : {"src/1.txt", "src/a/2.txt", "src/z/3.txt"}) file(f);
  unreadable_entry(at("src/z/sock"));
  // The source may be deleted only after everything has been copied. The copy stops at the socket,
  // so every source entry must remain and the new dst must be gone again.
  EXPECT_EQ(dir_.MoveFolder(at("src").c_str(), at("dst").c_str()), 0);
  EXPECT_NE(dir_.Error().find("src/z/sock -> "), std::string::npos) << dir_.Error();  // the copy's failure
  for (const char* f : {"src/1.txt", "src/a/2.txt", "src/z/3.txt", "src/z/sock"}) EXPECT_TRUE(exists(f)) << f;
  EXPECT_FALSE(exists("dst"));
  // A target that was there before keeps what it had.
  file("old/keep.txt");
  EXPECT_EQ(dir_.MoveFolder(at("src").c_str(), at("old").c_str()), 0);
  EXPECT_TRUE(exists("old/keep.txt"));
  EXPECT_TRUE(exists("src/z/3.txt"));
  // Once the fault is gone the move goes through.
  ASSERT_TRUE(fs::remove(at("src/z/sock")));
  EXPECT_EQ(dir_.MoveFolder(at("src").c_str(), at("dst").c_str()), 1);
  EXPECT_FALSE(exists("src"));
  EXPECT_TRUE(exists("dst/z/3.txt"));
}

TEST_F(DirObjTest, FileOperations) {
  file("f/a.txt", "content");
  // An empty last argument keeps the source's file name, and the missing folders g and h are made.
  EXPECT_EQ(dir_.CopyFile(at("f/a.txt").c_str(), at("g/h").c_str(), ""), 1);
  EXPECT_EQ(*plat::read_file(at("g/h/a.txt")), "content");
  // Opening the target for writing first would empty the source, so the content is checked again
  // after the refusal.
  EXPECT_EQ(dir_.CopyFile(at("f/a.txt").c_str(), at("f").c_str(), "a.txt"), 0);  // onto itself
  EXPECT_EQ(*plat::read_file(at("f/a.txt")), "content");
  EXPECT_EQ(dir_.CopyFile(at("f/none.txt").c_str(), at("g").c_str(), ""), 0);
  EXPECT_EQ(dir_.RenameFile(at("g/h/a.txt").c_str(), "b.txt"), 1);
  EXPECT_TRUE(exists("g/h/b.txt"));
  // MoveFile takes a full target path and makes its folder, while RenameFile above takes just a
  // new name within the same folder.
  EXPECT_EQ(dir_.MoveFile(at("g/h/b.txt").c_str(), at("k/c.txt").c_str()), 1);
  EXPECT_EQ(*plat::read_file(at("k/c.txt")), "content");
  EXPECT_EQ(dir_.RemoveFile(at("k/c.txt").c_str()), 1);
  EXPECT_EQ(dir_.RemoveFile(at("k/c.txt").c_str()), 0);
  EXPECT_FALSE(dir_.Error().empty());
  EXPECT_EQ(dir_.FolderExist(at("k").c_str()), 1);
  EXPECT_EQ(dir_.FolderExist(at("f/a.txt").c_str()), 0);
  file("e/1.tmp");
  file("e/2.txt");
  EXPECT_EQ(dir_.EmptyFolder(at("e").c_str(), "*.tmp"), 1);
  EXPECT_FALSE(exists("e/1.tmp"));
  EXPECT_TRUE(exists("e/2.txt"));
}

TEST_F(DirObjTest, AFileHeldExclusivelyElsewhereDoesNotExistForFileExist) {
  file("held.txt");
  EXPECT_EQ(dir_.FileExist(at("held.txt").c_str()), 1);
  test_files::ExclusiveHolder holder(at("held.txt"));
  ASSERT_TRUE(holder.holding());
  // The file is still on disk; FileExist answers 0 because another holder has it exclusively, and
  // 1 again after the release.
  EXPECT_EQ(dir_.FileExist(at("held.txt").c_str()), 0);
  holder.release();
  EXPECT_EQ(dir_.FileExist(at("held.txt").c_str()), 1);
}

TEST_F(DirObjTest, WithAnOwnerFailuresAreAlsoShownInABox) {
  // Catches the message boxes, so that the test can count them and read their texts.
  ordel_test::HeadlessBoxes boxes;
  int owner_tag = 0;
  // The owner is merely an address here. Being set is what makes a failure show a box in addition
  // to filling Error().
  dir_.owner = &owner_tag;
  EXPECT_EQ(dir_.RemoveFile("a*b"), 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "DirObj Error");
  EXPECT_EQ(boxes.last_text(), "CDirObj internal error");
}

}  // namespace
