/*
 * Saves, loads and applies configuration files made of a header, a block list and a closing byte
 * count, and checks that a failure leaves both the variables and the files on disk as they were.
 * The fixture adds two temporary folders to the parameter blocks of BlocksFixture: one for the
 * files under test and one that TMPDIR points to, so that leftover copies can be counted. Most
 * tests start from saved_file, which writes "new" and 'n' and then sets the variables back to
 * "abc" and 'b'. A later load therefore shows by the variables whether it took effect.
 */
#include "scene/params/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/app/app_record.h"
#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "core/tests/capture.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "scene/info/scene_stamp.h"
#include "scene/tests/params/param_fixture.h"
#include "testing/temp_folder.h"

namespace {

using params_test::Bytes;
using params_test::le16;
using params_test::le32;

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The stream is a temporary that is closed at the end of the statement, so the bytes are on file
// before the caller opens it.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Counts files and folders directly inside the folder, without descending.
int entries(const std::filesystem::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

class ConfigFileTest : public params_test::BlocksFixture {
 protected:
  void SetUp() override {
    BlocksFixture::SetUp();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    // These two numbers go into the header of each saved file; the tests expect them there as 7
    // and 4.
    prog_version_numbers[0] = 7;
    prog_version_numbers[1] = 4;
    // The temporary copies go to a folder of the test's own.
    const char* was = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer that getenv gave. had_tmpdir_
    // tells an unset variable from an empty one, so that TearDown can restore either.
    tmpdir_was_ = was ? was : "";
    had_tmpdir_ = was != nullptr;
    setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_tmpdir_)
      setenv("TMPDIR", tmpdir_was_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    // A fault still armed by a test that stopped early would otherwise strike in the next one.
    plat::fault_clear();
    BlocksFixture::TearDown();
  }

  // A file saved with 3002 = "new" and 3004 = 'n'; the variables are set back.
  std::string saved_file(const std::string& name) {
    const std::string path = dir_.str() + name;
    std::memcpy(abc_, "new", 3);
    byte_ = 'n';
    EXPECT_EQ(config_file_save(path.c_str()), 1);
    std::memcpy(abc_, "abc", 3);
    byte_ = 'b';
    return path;
  }

  ordel_test::TempFolder dir_{"cfg"};
  ordel_test::TempFolder tmp_{"cfg_tmp"};
  std::string tmpdir_was_;
  bool had_tmpdir_ = false;
};

TEST_F(ConfigFileTest, SavedFileBytes) {
  const std::string path = saved_file("a.cfg");
  // saved_file has set the variables back, so they get the saved values again; the memory stream
  // then yields the same blocks as the file.
  std::memcpy(abc_, "new", 3);
  byte_ = 'n';
  BFS s{};
  ASSERT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
  ASSERT_EQ(param_blocks_write(&s, 1), 1);
  const std::string blocks = str(params_test::close_mem(&s));
  // The header takes 35 bytes: 15 for the configuration version, 12 for the body version and 4 for
  // each of the two program numbers.
  const std::string head = "CONFIGVERSION07WINDOWS V117" + str(le32(7)) + str(le32(4));
  const std::string body = head + blocks;
  // The closing count covers header and blocks but not its own four bytes.
  EXPECT_EQ(ordel_test::file_bytes(path), body + str(le32(static_cast<std::uint32_t>(body.size()))));
  // The test's blocks of flag 1 are in it, the group's others not.
  EXPECT_NE(blocks.find(str(le16(3002)) + str(le16(3)) + "new" + str(le16(3004)) + str(le16(1)) + "n"),
            std::string::npos);
  EXPECT_EQ(blocks.find(str(le16(3001)) + str(le16(5))), std::string::npos);
}

TEST_F(ConfigFileTest, LoadingReadsWhatWasSavedAndRefusesDamagedFiles) {
  const std::string good = ordel_test::file_bytes(saved_file("good.cfg"));
  const std::string block = str(le16(3002)) + str(le16(3)) + "new";
  const std::size_t at = good.find(block);
  ASSERT_NE(at, std::string::npos);
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    int result;
  };
  // The offsets follow the header: 13 is the two version digits, 15 the twelve bytes of the body
  // version and 27 the low byte of the first program number. The "O_MODEL V1" form is ten
  // characters and a 16-bit code, again twelve bytes, so the closing count still fits. The unknown
  // block keeps its length too, and the load passes over it.
  const Case cases[] = {
      {"as written", [](std::string b) { return b; }, 1},
      {"cut by one byte", [](std::string b) { return b.substr(0, b.size() - 1); }, 0},
      {"a byte more", [](std::string b) { return b + "x"; }, 0},
      {"another program's version number 1", [](std::string b) { return b.replace(27, 1, "\x08"); }, 0},
      {"configuration version 08", [](std::string b) { return b.replace(13, 2, "08"); }, 0},
      {"configuration version 00", [](std::string b) { return b.replace(13, 2, "00"); }, 0},
      {"body version 13627", [](std::string b) { return b.replace(15, 12, "WINDOWS V106"); }, 0},
      {"body version in the other form", [](std::string b) { return b.replace(15, 12, "O_MODEL V1" + str(le16(13638))); }, 1},
      {"not a configuration file", [](std::string b) { return b.replace(0, 6, "CONFIX"); }, 0},
      {"a known block of another length",
       [&](std::string b) { return b.replace(at, block.size(), str(le16(3002)) + str(le16(2)) + "ne"); }, 0},
      {"an unknown block", [&](std::string b) { return b.replace(at, 2, str(le16(3999))); }, 1},
  };
  for (const Case& c : cases) {
    test_capture::Capture capture;
    // Each case starts from "abc", so a "new" can't be left over from the case before.
    std::memcpy(abc_, "abc", 3);
    const std::string path = dir_.str() + "d.cfg";
    write_file(path, c.damage(good));
    EXPECT_EQ(config_file_load(path.c_str()), c.result) << c.what;
    if (c.result) {
      EXPECT_EQ(std::string(abc_, 3), std::string(c.what) == "an unknown block" ? "abc" : "new") << c.what;
    }
  }
}

TEST_F(ConfigFileTest, ApplyingADamagedFileKeepsTheConfigurationInForce) {
  const std::string good = ordel_test::file_bytes(saved_file("good.cfg"));
  // Refused after block 3002 was read: the closing count does not fit.
  char path[APP_PATH_SIZE];
  for (const std::string& damaged : {good + "x", good.substr(0, good.size() - 1)}) {
    test_capture::Capture capture;
    const std::string file = dir_.str() + "bad.cfg";
    write_file(file, damaged);
    // config_file_apply writes the path it tried back into this buffer, so it is filled anew for
    // each call.
    std::snprintf(path, sizeof path, "%s", file.c_str());
    EXPECT_EQ(config_file_apply("", path), CONFIG_LOAD_FAILED);
    EXPECT_EQ(std::string(abc_, 3), "abc");
    EXPECT_EQ(byte_, 'b');
    EXPECT_EQ(entries(tmp_.path()), 0);  // the copy is gone
    EXPECT_EQ(ordel_test::file_bytes(file), damaged);
  }
  std::snprintf(path, sizeof path, "%s", (dir_.str() + "good.cfg").c_str());
  EXPECT_EQ(config_file_apply("", path), CONFIG_APPLIED);
  EXPECT_EQ(std::string(abc_, 3), "new");
  EXPECT_EQ(entries(tmp_.path()), 0);
}

TEST_F(ConfigFileTest, AFailedRestoreIsReportedAndTheProgramGoesOn) {
  const std::string file = saved_file("good.cfg");
  test_capture::Capture capture;
  // Set only after the good file is saved. read_3004 still takes its byte but returns 0, so each
  // read of block 3004 fails, be it from the file or while restoring.
  fail_reads_ = true;
  char path[APP_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s", file.c_str());
  EXPECT_EQ(config_file_apply(nullptr, path), CONFIG_LOAD_FAILED);
  EXPECT_EQ(test_capture::lines(), std::vector<std::string>{std::string(txt_load(5326)) + ": " + file});
  EXPECT_EQ(entries(tmp_.path()), 0);
}

TEST_F(ConfigFileTest, ApplyFindsABareNameInTheFolderGiven) {
  ordel_test::TempFolder other("cfg_other");
  saved_file("here.cfg");
  std::filesystem::copy_file(dir_.str() + "here.cfg", other.str() + "there.cfg");
  const std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  struct Case {
    const char* name;
    std::string folder;
    int result;
    std::string tried;
  };
  // Taken after chdir and from the system, since the working directory may be reported with
  // symbolic links resolved and then differ from the text of dir_.
  const std::string here = std::filesystem::current_path().string() + "/";
  // The folder is used only for a name without a slash: "sub/there.cfg" is tried under the working
  // directory although a folder is given. With an empty folder a bare name is looked up in the
  // working directory too. The path tried comes back even when nothing is found there.
  const Case cases[] = {
      {"here.cfg", "", CONFIG_APPLIED, here + "here.cfg"},
      {"there.cfg", "", CONFIG_NOT_FOUND, here + "there.cfg"},
      {"there.cfg", other.path().string(), CONFIG_APPLIED, other.str() + "there.cfg"},
      {"sub/there.cfg", other.path().string(), CONFIG_NOT_FOUND, here + "sub/there.cfg"},
      {"none.cfg", other.str(), CONFIG_NOT_FOUND, other.str() + "none.cfg"},
  };
  for (const Case& c : cases) {
    char path[APP_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", c.name);
    EXPECT_EQ(config_file_apply(c.folder.c_str(), path), c.result) << c.name << " in " << c.folder;
    EXPECT_EQ(std::string(path), c.tried) << c.name;
  }
  // The working directory belongs to the whole process, so later tests would otherwise run in this
  // one's folder.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST_F(ConfigFileTest, AWriteFailingPartWayLeavesTheOldFileAndNothingElse) {
  const std::string path = saved_file("old.cfg");
  const std::string old = ordel_test::file_bytes(path);
  // The old file holds 'n' for block 3004 while byte_ is 'b' again, so a save that went through
  // would change the file's bytes.
  std::memcpy(abc_, "new", 3);
  // Each round lets the failure come at a later write. That no fault is pending afterwards shows
  // that the save really ran into it.
  for (int skip : {0, 1, 5, 60, 150}) {
    test_capture::Capture capture;
    plat::fault_arm("scene.write", E_FAIL, skip);
    EXPECT_EQ(config_file_save(path.c_str()), 0) << skip;
    EXPECT_FALSE(plat::fault_pending()) << skip;
    EXPECT_EQ(ordel_test::file_bytes(path), old) << skip;
    EXPECT_EQ(entries(dir_.path()), 1) << skip;
    EXPECT_EQ(test_capture::reports().size(), 1u) << skip;
  }
}

TEST_F(ConfigFileTest, HeaderAndOneBlockForOtherReaders) {
  const std::string path = saved_file("a.cfg");
  BFS s{};
  ASSERT_EQ(bfs_open(&s, path.c_str(), 1), 1);
  std::int32_t version = 0, v1 = 0, v2 = 0, code = 0;
  ASSERT_EQ(config_file_read_header(&s, &version, &v1, &v2, &code), 1);
  EXPECT_EQ(version, 7);
  EXPECT_EQ(v1, 7);
  EXPECT_EQ(v2, 4);
  EXPECT_EQ(code, 13638);
  // The block list starts right behind the header, and config_file_find_block searches from there.
  const std::uint32_t list = bfs_tell(&s);
  std::uint16_t length = 0;
  // A hit leaves the stream at the first data byte, so the three bytes can be read at once.
  ASSERT_EQ(config_file_find_block(&s, 3002, &length), 1);
  EXPECT_EQ(length, 3);
  char got[3];
  ASSERT_EQ(bfs_read_exact(&s, 3, got), 1);
  EXPECT_EQ(std::string(got, 3), "new");
  // The search and the read moved the stream on, so it goes back to the list for the second
  // search.
  ASSERT_EQ(bfs_seek(&s, list), 1);
  EXPECT_EQ(config_file_find_block(&s, 3001), 0);  // not a block of configuration files
  bfs_close(&s);

  // Older layouts are read; the readers of the blocks see their version.
  const std::string v3 = "CONFIGVERSION03O_MODEL V1" + str(le16(13628)) + str(le32(6)) + str(le32(2));
  ASSERT_EQ(params_test::open_read(&s, Bytes(v3.begin(), v3.end())), 1);
  ASSERT_EQ(config_file_read_header(&s, &version, &v1, &v2, &code), 1);
  EXPECT_EQ(version, 3);
  EXPECT_EQ(v1, 6);
  EXPECT_EQ(v2, 2);
  EXPECT_EQ(code, 13628);
  bfs_close(&s);
}

}  // namespace
