#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/libraries/boundary.h"
#include "testing/temp_folder.h"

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

  // A write that fails mid-way (the disk full) leaves the old file and no temporary.
  plat::fault_arm("file.write", E_FAIL);
  EXPECT_FALSE(plat::write_file_atomic(file, std::string(100000, 'x')));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(plat::read_file(file), std::string("sec\0ond", 7));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Only regular files are read, whole and within the limit; a FIFO is never
// opened for reading (that would wait for a writer).
TEST_F(PathsTest, ReadFileTakesOnlyRegularFilesWithinTheLimit) {
  const std::string file = dir() + "ten.txt";
  ASSERT_TRUE(plat::write_file_atomic(file, "0123456789"));
  ASSERT_EQ(mkfifo((dir() + "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::uint64_t limit;
    plat::ReadFailure why;
    int err;
  } cases[] = {
      {file, 10, plat::ReadFailure::none, 0},
      {file, 9, plat::ReadFailure::too_large, EFBIG},
      {dir() + "fifo", UINT64_MAX, plat::ReadFailure::not_regular, EINVAL},
      {dir(), UINT64_MAX, plat::ReadFailure::not_regular, EISDIR},
      {"/dev/zero", UINT64_MAX, plat::ReadFailure::not_regular, EINVAL},
      {dir() + "none", UINT64_MAX, plat::ReadFailure::system, ENOENT},
  };
  for (const Case& c : cases) {
    plat::ReadFailure why = plat::ReadFailure::system;
    errno = 0;
    const std::optional<std::string> text = plat::read_file(c.path, c.limit, &why);
    EXPECT_EQ(why, c.why) << c.path;
    EXPECT_EQ(text.has_value(), c.why == plat::ReadFailure::none) << c.path;
    if (c.err) {
      EXPECT_EQ(errno, c.err) << c.path;
    }
  }
}

TEST_F(PathsTest, MakeFoldersCreatesTheWholeChain) {
  EXPECT_TRUE(plat::make_folders(dir() + "a\\b/c"));
  EXPECT_TRUE(plat::folder_exists(dir() + "a/b/c"));
  EXPECT_TRUE(plat::make_folders(dir() + "a/b/c/"));
}

}  // namespace
