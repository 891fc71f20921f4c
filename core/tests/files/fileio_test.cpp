#include "core/files/fileio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/files/dirobj.h"
#include "core/files/filetest.h"
#include "core/files/scene_header.h"
#include "core/msg/ui_text.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "testing/device_node.h"
#include "testing/temp_folder.h"

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  // Loaded once for all the tests here, since several compare shown messages with texts looked up
  // by their id.
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  std::string path(const char* name) const { return dir_.str() + name; }
  ordel_test::TempFolder dir_{"fileio"};
};

TEST_F(FileIoTest, HandleLevelEdges) {
  // Closing an invalid handle counts as success, so cleanup code may close without checking first.
  EXPECT_EQ(file_close_raw(FILE_INVALID), 1);
  const std::string p = path("h.bin");
  const int fd = file_open_raw(p.c_str(), FILE_MODE_CREATE | FILE_MODE_RW, 0, 0);
  ASSERT_NE(fd, FILE_INVALID);
  EXPECT_EQ(file_write_raw(fd, "0123456789", 10), 10);
  // Origin 2 goes to the end and the 100 is not added: the result is the file's size, 10. Origin 0
  // counts from the start, and origin 1 from the current place, so 3 + 2 gives 5.
  EXPECT_EQ(file_seek_raw(fd, 100, 2), 10);
  EXPECT_EQ(file_seek_raw(fd, 3, 0), 3);
  EXPECT_EQ(file_seek_raw(fd, 2, 1), 5);
  char buf[8];
  // Only 5 bytes remain after position 5, so a request for 8 returns 5.
  EXPECT_EQ(file_read_raw(fd, buf, 8), 5);
  EXPECT_EQ(file_size(fd), 10u);
  EXPECT_EQ(file_close_raw(fd), 1);
  EXPECT_EQ(file_open_raw(path("none").c_str(), 0, 0, 3), FILE_INVALID);
  EXPECT_EQ(file_last_error(), 2u);
}

// Opened for reading, a FIFO would wait for a writer and a device might
// never end: like a folder, neither is opened, and nothing waits.
TEST_F(FileIoTest, OnlyARegularFileIsOpenedForReading) {
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  std::vector<std::string> names = {path("pipe"), dir_.str()};
  // The helper may return an empty name when no device can be had, and the device case is then
  // left out without failing the test.
  if (const std::string device = ordel_test::memory_device(dir_.str(), "zero", 5); !device.empty())
    names.push_back(device);
  for (const std::string& name : names) {
    // Cleared so that the 5 below must come from this very open and not from the one before.
    file_set_last_error(0);
    EXPECT_EQ(file_open_raw(name.c_str(), 0, 0, FILE_SHARE_READ), FILE_INVALID) << name;
    EXPECT_EQ(file_last_error(), 5u) << name;
  }
  const test_capture::Capture capture;
  BFS s{};
  EXPECT_EQ(bfs_open(&s, path("pipe").c_str(), 1), 0);
  // Through a stream the same refusal is reported as 205 with the path, which keeps it apart from
  // 202 for a name that is not found.
  EXPECT_EQ(test_capture::reports(), (std::vector<test_capture::Report>{{205, path("pipe")}}));
}

// Opened to be written, a name must hold a regular file or nothing: a FIFO
// (whose open would wait for a reader), a device or a folder is refused, and
// a link to nothing makes no file where it points. A live link is followed.
TEST_F(FileIoTest, OnlyARegularFileOrNothingIsOpenedForWriting) {
  namespace fs = std::filesystem;
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("nowhere", path("dangling").c_str()), 0);
  ASSERT_TRUE(plat::write_file_atomic(path("target"), "old"));
  ASSERT_EQ(symlink("target", path("link").c_str()), 0);
  std::vector<std::string> refused = {path("pipe"), path("dangling"), dir_.str()};
  if (const std::string device = ordel_test::memory_device(dir_.str(), "null", 3); !device.empty())
    refused.push_back(device);
  // The rule has to hold with and without the create flag, as creating is what could make a new
  // file behind the dangling link.
  for (const std::uint32_t mode : {FILE_MODE_CREATE | FILE_MODE_RW, std::uint32_t{FILE_MODE_RW}})
    for (const std::string& name : refused) {
      file_set_last_error(0);
      EXPECT_EQ(file_open_raw(name.c_str(), mode, 0, 0), FILE_INVALID) << name << " mode " << mode;
      EXPECT_NE(file_last_error(), 0u) << name;
    }
  EXPECT_FALSE(fs::exists(path("nowhere")));
  const int fd = file_open_raw(path("link").c_str(), FILE_MODE_CREATE | FILE_MODE_RW, 0, 0);
  ASSERT_NE(fd, FILE_INVALID);
  EXPECT_EQ(file_write_raw(fd, "new", 3), 3);
  file_close_raw(fd);
  EXPECT_EQ(plat::read_file(path("target")), "new");
  // The write went through to the target, and the link was not replaced by a regular file.
  EXPECT_TRUE(fs::is_symlink(path("link")));
}

// Each pair: the first open's access and sharing, the second's, and whether the second opens.
TEST_F(FileIoTest, ShareModesHoldBetweenOpens) {
  const std::string p = path("s.bin");
  ASSERT_TRUE(plat::write_file_atomic(p, "x"));
  const struct {
    std::uint32_t mode1, share1, mode2, share2;
    bool second_opens;
  } cases[] = {
      {0, FILE_SHARE_READ, 0, FILE_SHARE_READ, true},    // two readers
      {0, FILE_SHARE_READ, FILE_MODE_RW, 3, false},      // a reader lets nobody write
      {FILE_MODE_RW, 3, 0, FILE_SHARE_READ, false},      // the second lets nobody write, the first writes
      {FILE_MODE_RW, 3, FILE_MODE_RW, 3, true},          // both share everything
      {FILE_MODE_RW, 0, 0, 3, false},                    // exclusive
      {0, 3, FILE_MODE_RW, 0, false},                    // exclusive after a reader
  };
  for (const auto& c : cases) {
    // Both opens are made anew for each row, so no hold is carried over. An open succeeds when
    // each side's sharing allows the other side's access; the order does not matter.
    const int a = file_open_raw(p.c_str(), c.mode1, 0, c.share1);
    ASSERT_NE(a, FILE_INVALID);
    const int b = file_open_raw(p.c_str(), c.mode2, 0, c.share2);
    EXPECT_EQ(b != FILE_INVALID, c.second_opens) << c.mode1 << c.share1 << c.mode2 << c.share2;
    if (b == FILE_INVALID) {
      // The code for a sharing clash, different from the 5 for a name that may not be opened at
      // all.
      EXPECT_EQ(file_last_error(), 32u);
    }
    file_close_raw(b);
    file_close_raw(a);
  }
  // A clashing create does not empty the file of the one who holds it.
  const int holder = file_open_raw(p.c_str(), FILE_MODE_RW, 0, 0);
  // The clash must be found before the file is cut to zero length; otherwise a refused create
  // would already have destroyed the content.
  EXPECT_EQ(file_open_raw(p.c_str(), FILE_MODE_CREATE | FILE_MODE_RW, 0, 3), FILE_INVALID);
  file_close_raw(holder);
  EXPECT_EQ(*plat::read_file(p), "x");
}

TEST_F(FileIoTest, NameLevelResults) {
  const std::string a = path("a.txt"), b = path("b.txt");
  EXPECT_EQ(file_write_whole(a.c_str(), "hello", 5), 5);
  EXPECT_EQ(file_size_of_name(a.c_str()), 5);
  EXPECT_EQ(file_size_of_name(b.c_str()), -1);
  // Starts with values that are plainly not the result, so the failed read must reset both the
  // pointer and the size.
  void* block = reinterpret_cast<void*>(1);
  std::int32_t size = 9;
  EXPECT_EQ(file_read_whole(b.c_str(), &block, &size), -1);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(file_read_whole(a.c_str(), &block, &size), 5);
  EXPECT_EQ(std::string(static_cast<char*>(block), 5), "hello");
  // The block now belongs to the caller and is released with VFree.
  VFree(block);
  // file_move and file_delete return 0 for success and 1 for failure, the reverse of
  // file_close_raw or file_exists.
  EXPECT_EQ(file_move(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(file_write_whole(a.c_str(), "", 0), 0);
  // An empty file gives 0 and no block, so a null pointer by itself is not an error; -1 is what
  // marks a failed read.
  EXPECT_EQ(file_read_whole(a.c_str(), &block, &size), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(file_move(a.c_str(), b.c_str()), 1);  // never over an existing file
  EXPECT_EQ(*plat::read_file(b), "hello");
  EXPECT_EQ(file_delete(a.c_str()), 0);
  EXPECT_EQ(file_delete(a.c_str()), 1);
  EXPECT_EQ(file_find_folder(dir_.str().c_str()), 1);
  EXPECT_EQ(file_find_folder(b.c_str()), 0);
  // Windows separators are accepted.
  std::string windows = b;
  for (char& c : windows)
    if (c == '/') c = '\\';
  EXPECT_EQ(file_size_of_name(("C:" + windows).c_str()), 5);
  const FILE_NAME_RECORD record{b.c_str()};
  EXPECT_EQ(file_exists_of(&record, 0), 1);
}

TEST_F(FileIoTest, InfoTextGroupsDigitsAndGivesTheLocalDate) {
  const std::string p = path("info.bin");
  ASSERT_TRUE(plat::write_file_atomic(p, std::string(1234567, 'z')));
  const timeval times[2] = {{1700000000, 0}, {1700000000, 0}};  // 14.11.2023 22:13:20 UTC
  ASSERT_EQ(utimes(p.c_str(), times), 0);
  const char* tz = std::getenv("TZ");
  // Copied before setenv, which may make the pointer from getenv invalid. Later tz serves merely
  // to tell whether the variable was set.
  const std::string saved = tz ? tz : "";
  // The date is shown in local time, so the zone is fixed to get one known text. tzset makes the C
  // library take up the change, both here and when the zone is put back.
  setenv("TZ", "UTC", 1);
  tzset();
  char size[64], date[64];
  EXPECT_EQ(file_info_text(p.c_str(), size, date), 1);
  EXPECT_STREQ(size, "1 234 567 байт");
  EXPECT_STREQ(date, "14.11.2023 22:13:20");
  EXPECT_EQ(file_info_text(path("none").c_str(), size, date), 0);
  EXPECT_STREQ(size, "");
  if (tz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(FileIoTest, TableReadingWithoutAListReaderSays13012) {
  test_capture::Capture capture;
  const std::string p = path("table.txt");
  ASSERT_TRUE(plat::write_file_atomic(p, "a\r\n"));
  EXPECT_EQ(file_read_table(p.c_str(), nullptr, 0, 0), 0);
  ASSERT_EQ(test_capture::lines().size(), 1u);
  // Compared by text id, so the test does not depend on the wording.
  EXPECT_EQ(test_capture::lines()[0], txt_load_or_unknown(13012)->text);
}

TEST_F(FileIoTest, DeleteTreeMaskTakesMatchingFilesAtAnyDepth) {
  ASSERT_TRUE(plat::make_folders(dir_.str() + "t/sub"));
  for (const char* f : {"t/a.tmp", "t/b.txt", "t/sub/c.TMP", "t/sub/d.txt"}) ASSERT_TRUE(plat::write_file_atomic(path(f), ""));
  // The mask ignores case and applies in sub-folders too, which is why c.TMP goes as well.
  EXPECT_EQ(file_delete_tree_mask((dir_.str() + "t").c_str(), "*.tmp"), 1);
  EXPECT_FALSE(plat::file_exists(path("t/a.tmp")));
  EXPECT_FALSE(plat::file_exists(path("t/sub/c.TMP")));
  EXPECT_TRUE(plat::file_exists(path("t/b.txt")));
  EXPECT_TRUE(plat::file_exists(path("t/sub/d.txt")));
}

TEST_F(FileIoTest, PlainFileTests) {
  const std::string f = path("f.txt");
  ASSERT_TRUE(plat::write_file_atomic(f, "x"));
  EXPECT_EQ(file_exists(f.c_str(), 0), 1);
  EXPECT_EQ(file_exists(dir_.str().c_str(), 0), 0);
  // A bar and an item name after a real file's path make the answer 0.
  EXPECT_EQ(file_exists((f + "|item").c_str(), 0), 0);
  // Here 0 means access and -1 means none; 4 asks for reading, 2 for writing and 6 for both.
  EXPECT_EQ(file_access_check(f.c_str(), 6), 0);
  ASSERT_EQ(chmod(f.c_str(), 0444), 0);
  // Read-only by its permission bits, for root too.
  EXPECT_EQ(file_access_check(f.c_str(), 6), -1);
  EXPECT_EQ(file_access_check(f.c_str(), 4), 0);
  // On a read-only file just the combined request 6 is turned down; 2 by itself still gives 0.
  EXPECT_EQ(file_access_check(f.c_str(), 2), 0);
  EXPECT_EQ(file_access_check(path("none").c_str(), 0), -1);

  const std::string n = path("new.txt");
  EXPECT_EQ(file_can_create(n.c_str(), 0), 1);
  EXPECT_FALSE(plat::file_exists(n));
  EXPECT_EQ(file_can_create(f.c_str(), 0), 0);
  // With 1 an existing file is no obstacle, but the check deletes it, as the next line shows. Call
  // it this way only when the old content may go.
  EXPECT_EQ(file_can_create(f.c_str(), 1), 1);
  EXPECT_FALSE(plat::file_exists(f));
  EXPECT_EQ(file_can_create(path("no/such/folder.txt").c_str(), 0), 0);
}

// A stand-in for the scene files' checks: the version is the stream's first byte.
int signature_stand_in(BFS* s, void*, std::uint8_t* version, std::uint8_t*) {
  if (!bfs_read_exact(s, 1, version)) return 0;
  // Leaves a text id for scene_read_header to show in place of its general message.
  if (*version >= 177) app_state.scene_error_code = 5060;
  return *version >= 171 && *version <= 176;
}
int access_stand_in(void*, int) { return 1; }

std::string point_bytes(double x, double y, double z) {
  std::string out;
  for (double v : {x, y, z}) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Writes each double as 8 bytes, lowest first, on any machine. One point is 24 bytes, so a
    // pair of extents is 48.
    for (int i = 0; i < 8; ++i) out += static_cast<char>(bits >> (8 * i));
  }
  return out;
}

TEST_F(FileIoTest, SceneHeaderGivesTheStoredExtents) {
  test_capture::Capture capture;
  app_seams.scene_check_signature = &signature_stand_in;
  app_seams.scene_check_access = &access_stand_in;
  const std::string extents = point_bytes(1, 2, 3) + point_bytes(4, 5, 6);
  // The minimum x of 5 lies above the maximum of -5, which marks an empty scene; the reader then
  // gives -100 and 100 instead.
  const std::string empty_extents = point_bytes(5, 0, 0) + point_bytes(-5, 0, 0);
  // Version 0xAB (171) has the extents right after the version byte. Version 0xAC (172) puts two
  // bytes before them, and when these hold 1 another 324 bytes follow. The failing rows stop too
  // early, one after 300 of the 324 bytes and one after 30 of the 48.
  const struct {
    std::string bytes;
    bool ok;
    double min_x, max_z;
  } cases[] = {
      {"\xAB" + extents, true, 1, 6},
      {"\xAC" + std::string(2, '\0') + extents, true, 1, 6},
      {std::string("\xAC\x01\x00", 3) + std::string(324, 'b') + extents, true, 1, 6},
      {std::string("\xAC\x01\x00", 3) + std::string(300, 'b'), false, 0, 0},
      {"\xAB" + empty_extents, true, -100, 100},
      {"\xAB" + extents.substr(0, 30), false, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string p = path("scene.j7");
    ASSERT_TRUE(plat::write_file_atomic(p, c.bytes));
    BFS s{};
    ASSERT_EQ(bfs_open(&s, p.c_str(), 1), 1);
    // Keeps the stream from filing its own end-of-file report for the rows that are cut short.
    s.quiet_eof = 1;
    SCENE_EXTENT_POINT min{}, max{};
    std::uint8_t version = 0;
    EXPECT_EQ(scene_read_header(&s, &min, &max, nullptr, &version), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(min.x, c.min_x);
      EXPECT_EQ(max.z, c.max_z);
    }
    bfs_close(&s);
  }
  // One message for each of the two short rows; the good rows show none.
  EXPECT_EQ(test_capture::lines(), (std::vector<std::string>(2, txt_load_or_unknown(12576)->text)));

  // A version the checks refuse with their own text id.
  test_capture::lines().clear();
  const std::string p = path("new.j7");
  ASSERT_TRUE(plat::write_file_atomic(p, "\xB1" + extents));
  BFS s{};
  ASSERT_EQ(bfs_open(&s, p.c_str(), 1), 1);
  SCENE_EXTENT_POINT min{}, max{};
  EXPECT_EQ(scene_read_header(&s, &min, &max, nullptr, nullptr), 0);
  bfs_close(&s);
  EXPECT_EQ(test_capture::lines(), (std::vector<std::string>{txt_load_or_unknown(5060)->text}));
  // The seams are global, so they are emptied for whatever runs next.
  app_seams.scene_check_signature = nullptr;
  app_seams.scene_check_access = nullptr;
}

int material_stand_in(int material, char* key_value, int* kind) {
  if (material != 7) return 0;
  *kind = std::strcmp(key_value, "Thick") == 0 ? 1 : 4;
  // The same buffer brings the key in and takes the answer out, so the kind has to be chosen
  // before the key is overwritten. Kind 1 marks a number written as text, and kind 4 plain text.
  std::strcpy(key_value, *kind == 1 ? "18.5" : "Oak");
  return 1;
}

TEST_F(FileIoTest, MatinfoAsksTheMaterialHookOrGivesTheDefault) {
  // The arguments are the material number, the key, and the value to return when no answer is
  // found.
  MAT_VALUE args[3] = {{MAT_VALUE_NUMBER, 7, ""}, {MAT_VALUE_TEXT, 0, "Thick"}, {MAT_VALUE_NUMBER, -1, ""}};
  MAT_VALUE result{};
  matinfo(args, &result);
  EXPECT_EQ(result.type, MAT_VALUE_NUMBER);
  EXPECT_EQ(result.number, -1);  // no hook
  app_seams.material_info_hook = &material_stand_in;
  matinfo(args, &result);
  // The hook answered with the text "18.5" and kind 1, which matinfo turned into a number.
  EXPECT_EQ(result.number, 18.5);
  std::strcpy(args[1].text, "Name");
  matinfo(args, &result);
  EXPECT_EQ(result.type, MAT_VALUE_TEXT);
  EXPECT_STREQ(result.text, "Oak");
  args[0].number = 8;
  matinfo(args, &result);
  EXPECT_EQ(result.number, -1);
  // The material must be given as a number; the text "7" is not converted and leads to the
  // default.
  args[0] = {MAT_VALUE_TEXT, 0, "7"};
  matinfo(args, &result);
  EXPECT_EQ(result.number, -1);
  app_seams.material_info_hook = nullptr;
}

}  // namespace
