#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
 protected:
  std::string dir() const { return tmp_.str(); }
  ordel_test::TempFolder tmp_{"paths_test"};
  const fs::path dir_ = tmp_.path();
};

TEST(Paths, SplittingAcceptsBothSeparators) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
    const char* stem;
  } cases[] = {
      {"C:\\Work\\Plan.j7", "C:\\Work\\", "Plan.j7", ".j7", "C:\\Work\\Plan"},
      {"/home/u/.local/bin/Ordel", "/home/u/.local/bin/", "Ordel", "", "/home/u/.local/bin/Ordel"},
      {"a/b\\c.tar.gz", "a/b\\", "c.tar.gz", ".gz", "a/b\\c.tar"},
      {"plain", "", "plain", "", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(plat::path_folder(c.path), c.folder);
    EXPECT_EQ(plat::path_file_name(c.path), c.name);
    EXPECT_EQ(plat::path_extension(c.path), c.ext);
    EXPECT_EQ(plat::path_without_extension(c.path), c.stem);
  }
  EXPECT_EQ(plat::path_to_native("D:\\Work\\x.bmp"), "/Work/x.bmp");
  EXPECT_EQ(plat::path_join("a\\", "\\b"), "a\\b");
  EXPECT_EQ(plat::path_join("a", "b"), "a/b");
  EXPECT_EQ(plat::path_with_trailing_separator("x"), "x/");
}

TEST(Paths, ProgramFolderOverride) {
  const std::string real = plat::program_folder();
  EXPECT_EQ(real.back(), '/');
  plat::set_program_folder("/opt/suite");
  EXPECT_EQ(plat::program_folder(), "/opt/suite/");
  plat::set_program_folder("");
  EXPECT_EQ(plat::program_folder(), real);
  EXPECT_FALSE(plat::program_file().empty());
}

TEST_F(PathsTest, UserFoldersFollowXdgAndAreCreated) {
  setenv("XDG_STATE_HOME", dir().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir() + "cfg").c_str(), 1);
  EXPECT_EQ(plat::user_state_folder("Ordel"), dir() + "Vorn/Ordel/");
  EXPECT_TRUE(plat::folder_exists(dir() + "Vorn/Ordel"));
  EXPECT_EQ(plat::user_config_folder(), dir() + "cfg/Vorn/");
  unsetenv("XDG_STATE_HOME");
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(PathsTest, FindFileFallsBackToCaseInsensitiveName) {
  std::ofstream(dir() + "Upgrade.MDB") << "x";
  EXPECT_EQ(plat::find_file_nocase(dir(), "Upgrade.MDB"), dir() + "Upgrade.MDB");
  EXPECT_EQ(plat::find_file_nocase(dir(), "upgrade.mdb"), dir() + "Upgrade.MDB");
  EXPECT_FALSE(plat::find_file_nocase(dir(), "other.mdb"));
}

TEST_F(PathsTest, AtomicWriteReplacesOrKeepsTheOldFile) {
  const std::string file = dir() + "settings.acf";
  ASSERT_TRUE(plat::write_file_atomic(file, "first"));
  chmod(file.c_str(), 0600);
  ASSERT_TRUE(plat::write_file_atomic(file, std::string("sec\0ond", 7)));
  EXPECT_EQ(plat::read_file(file), std::string("sec\0ond", 7));
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder that cannot be written: the old file stays, no temporary is left.
  if (geteuid() != 0) {
    chmod(dir().c_str(), 0500);
    EXPECT_FALSE(plat::write_file_atomic(file, "lost"));
    chmod(dir().c_str(), 0700);
    EXPECT_EQ(plat::read_file(file), std::string("sec\0ond", 7));
  }
  EXPECT_FALSE(plat::write_file_atomic(dir() + "missing/x", "y"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  EXPECT_FALSE(plat::read_file(dir() + "missing/x"));
}

TEST_F(PathsTest, MakeFoldersCreatesTheWholeChain) {
  EXPECT_TRUE(plat::make_folders(dir() + "a\\b/c"));
  EXPECT_TRUE(plat::folder_exists(dir() + "a/b/c"));
  EXPECT_TRUE(plat::make_folders(dir() + "a/b/c/"));
}

}  // namespace
