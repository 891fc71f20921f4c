/*
 * Checks how the draft record's lists are read from and written to a file, and how shape fonts are
 * found and loaded into the record. File images are built byte by byte, so a test can damage one
 * exact spot or compare a written file with the bytes it expects. The fixtures point the record at
 * a temporary folder and catch the message lines, which lets a test check both the error code and
 * what the user is told. Items are read back by list and position after a read has filled the
 * lists. The last test stands apart and checks the starting state of a contour record.
 */
#include "scene/drafting/draft_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/shape_font.h"
#include "testing/temp_folder.h"

namespace {
namespace draft_file_cases {

// A draft information file written byte by byte: name, version, then per
// list its number, blocks (u16 length, bytes) and 0, then the end byte.
struct DtiFile {
  // Written with neither a length nor an end byte, so a replacement has to keep the 13 characters,
  // as "other_name!!!" does.
  std::string name = "j7_draft_info";
  int version = 1;
  std::string body;
  // The two closing zeros read as a block of length 0, which ends the list. With end false the
  // list stays open and more blocks can be added by hand.
  DtiFile& list(int number, const std::vector<std::string>& blocks, bool end = true) {
    body.push_back(static_cast<char>(number));
    for (const std::string& b : blocks) block(b);
    if (end) body.append(2, '\0');
    return *this;
  }
  // A length of 0 or more replaces the real size in the file, so a block can claim bytes it does
  // not have: block("abc", 5) promises two that never follow.
  DtiFile& block(const std::string& b, int length = -1) {
    // The length goes out low byte first: 10001 is 0x2711 and is written as 0x11, 0x27.
    const int n = length >= 0 ? length : static_cast<int>(b.size());
    body.push_back(static_cast<char>(n & 0xFF));
    body.push_back(static_cast<char>(n >> 8));
    body += b;
    return *this;
  }
  std::string bytes(bool end = true) const {
    return name + static_cast<char>(version) + body + (end ? std::string(1, '\0') : std::string());
  }
};

// Builds a definition: a name field of 9 bytes padded with zeros, then the data. A name of up to 8
// characters leaves the zero that ends it.
std::string def(const char* name, const std::string& rest) {
  std::string d(9, '\0');
  std::memcpy(d.data(), name, std::strlen(name));
  return d + rest;
}

// The call is expected to return 1 even where the list has no such position; the result is then an
// empty string.
std::string item(int list, int position) {
  std::uint8_t buffer[DRAFT_WORK_SIZE];
  std::int32_t n = 0;
  EXPECT_EQ(draft_get_item(list, position, buffer, &n), 1);
  return std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
}

std::string name_of(const std::string& definition) { return definition.substr(0, definition.find('\0')); }

// Sets up a record whose file path lies in a temporary folder. No file exists there until a test
// calls put, so a read before that takes the path for a missing file.
class DraftFile : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    // The message texts come from this library, so it is loaded before anything can report an
    // error.
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    ASSERT_NE(draft_info_create(), nullptr);
    path_ = dir_.str() + "Ordel.dti";
    std::snprintf(drafting_state.draft_info->file_path, DRAFT_PATH_SIZE, "%s", path_.c_str());
    lines_.clear();
    msg_reset();
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    // The hook is a plain function without user data, so the lambda can capture nothing and the
    // lines go to a static member. That member outlives a single test, which is why it is cleared
    // above.
    msg_seams.msg_window_add_line = [](const char* line, int) { lines_.emplace_back(line); };
  }
  void TearDown() override {
    // Taken out so that later tests in the same program do not add lines here.
    msg_seams.msg_window_add_line = nullptr;
    msg_reset();
    draft_info_free();
  }
  // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
  // before the next read.
  void put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  int read(int* error) { return draft_info_read(error); }

  ordel_test::TempFolder dir_{"draft_file"};
  std::string path_;
  static inline std::vector<std::string> lines_;
};

TEST_F(DraftFile, WithoutAFileEachListHasItsDefaultOnly) {
  int error = -1;
  ASSERT_EQ(read(&error), 1);
  EXPECT_EQ(error, 0);
  // Lists 2 to 5 have the defaults, so list - 2 is the index into both arrays.
  const char* names[] = {"Default", "%%d", "Default", "Default"};
  const std::size_t sizes[] = {28, 36, 18, 51};
  for (int list = DRAFT_LIST_ARROWS; list < DRAFT_LIST_COUNT; ++list) {
    EXPECT_EQ(drafting_state.draft_info->lists[list].count, 1) << list;
    const std::string d = item(list, 0);
    EXPECT_EQ(name_of(d), names[list - 2]);
    EXPECT_EQ(d.size(), sizes[list - 2]);
  }
  // Arrow kind 1 is position 1: no arrowhead definition there.
  EXPECT_TRUE(item(DRAFT_LIST_ARROWS, 1).empty());
  // A missing file is a normal start, not an error, and nothing is said about it.
  EXPECT_TRUE(lines_.empty());
}

TEST_F(DraftFile, WrittenListsReadBackInOrderUnderTheFilesOwnName) {
  const std::string arrow = def("Dot", std::string("\x64\0\x64\xf1\x0f\x50\0\x01\x05\0\0\x7f\0", 13));
  // 9 bytes of name and 9991 of data make 10000, the largest block shown to be accepted; the
  // damaged cases below include one of 10001.
  const std::string big = def("Big", std::string(10000 - 9, '\x01'));
  DtiFile f;
  f.name = "other_name!!!";
  f.list(2, {arrow, big}).list(4, {def("Dash", "\x02")});
  put(f.bytes());
  int error = -1;
  ASSERT_EQ(read(&error), 1) << error;
  EXPECT_STREQ(drafting_state.draft_info->name, "other_name!!!");
  EXPECT_EQ(item(DRAFT_LIST_ARROWS, 0), arrow);
  EXPECT_EQ(item(DRAFT_LIST_ARROWS, 1), big);
  EXPECT_EQ(name_of(item(DRAFT_LIST_SYMBOLS, 0)), "%%d");  // empty in the file: the default
  EXPECT_EQ(name_of(item(DRAFT_LIST_LINETYPES, 0)), "Dash");
  EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_LINETYPES].count, 1);

  // Removed so that the bytes compared below can come only from the write.
  std::filesystem::remove(path_);
  ASSERT_EQ(draft_info_write(&error), 1) << error;
  DtiFile expected;
  expected.name = "other_name!!!";
  // The lists absent or empty in the file come back with their defaults written out, so lists 3
  // and 5 now hold one block each.
  expected.list(2, {arrow, big}).list(3, {item(DRAFT_LIST_SYMBOLS, 0)}).list(4, {def("Dash", "\x02")});
  expected.list(5, {item(DRAFT_LIST_HATCHES, 0)});
  EXPECT_EQ(ordel_test::file_bytes(path_), expected.bytes());
}

TEST_F(DraftFile, ADamagedFileLeavesTheDefaultsAndIsNotWrittenOver) {
  const std::string arrow = def("Dot", "\x64");
  // The first five cases put a good arrow list before the damage. The read has then already met a
  // valid definition when it fails, and the checks below show that "Dot" does not stay behind.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"list number 1", DtiFile().list(2, {arrow}).list(1, {}).bytes()},
      {"list number 6", DtiFile().list(2, {arrow}).list(6, {}).bytes()},
      {"a block of 10,001 bytes", DtiFile().list(2, {arrow}).list(3, {std::string(10001, 'x')}).bytes()},
      {"a block cut short", DtiFile().list(2, {arrow}, false).block("abc", 5).bytes(false)},
      {"no end byte", DtiFile().list(2, {arrow}).bytes(false)},
      {"version 2",
       [] {
         DtiFile f;
         f.version = 2;
         return f.bytes();
       }()},
      {"a name cut short", std::string("j7_draft")},
  };
  for (const auto& c : cases) {
    // A new record for each case keeps the failed read before it from counting. It also loses the
    // file path, which is set again.
    draft_info_free();
    ASSERT_NE(draft_info_create(), nullptr);
    std::snprintf(drafting_state.draft_info->file_path, DRAFT_PATH_SIZE, "%s", path_.c_str());
    put(c.bytes);
    int error = 0;
    EXPECT_EQ(read(&error), 0) << c.what;
    EXPECT_EQ(error, DRAFT_ERR_IO) << c.what;
    EXPECT_STREQ(drafting_state.draft_info->name, "j7_draft_info") << c.what;
    const char* names[] = {"Default", "%%d", "Default", "Default"};
    for (int list = DRAFT_LIST_ARROWS; list < DRAFT_LIST_COUNT; ++list) {
      EXPECT_EQ(drafting_state.draft_info->lists[list].count, 1) << c.what << list;
      EXPECT_EQ(name_of(item(list, 0)), names[list - 2]) << c.what << list;
    }
    // After a failed read the write is refused, so contents that could not be understood are not
    // replaced by defaults.
    EXPECT_EQ(draft_info_write(&error), 0) << c.what;
    EXPECT_EQ(error, DRAFT_ERR_IO) << c.what;
    EXPECT_EQ(ordel_test::file_bytes(path_), c.bytes) << c.what;
  }
  // Read whole again, the file may be written.
  put(DtiFile().list(2, {arrow}).bytes());
  int error = 0;
  ASSERT_EQ(read(&error), 1) << error;
  EXPECT_EQ(draft_info_write(&error), 1) << error;
}

TEST_F(DraftFile, AFailedWriteKeepsTheOldFileAndSaysSo) {
  int error = 0;
  // This read finds no file and succeeds. It has to come before the put: a failed read of "old
  // contents" would block the write before the armed fault was reached.
  ASSERT_EQ(read(&error), 1);
  put("old contents");
  plat::fault_arm("file.write", E_FAIL);
  EXPECT_EQ(draft_info_write(&error), 0);
  // Cleared before the second write, whose failure must come from the missing folder and not from
  // the fault.
  plat::fault_clear();
  EXPECT_EQ(error, DRAFT_ERR_IO);
  EXPECT_EQ(ordel_test::file_bytes(path_), "old contents");
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find(path_), std::string::npos) << lines_[0];
  // A folder that is not there: the file cannot be made.
  std::snprintf(drafting_state.draft_info->file_path, DRAFT_PATH_SIZE, "%s", (dir_.str() + "no/Ordel.dti").c_str());
  EXPECT_EQ(draft_info_write(&error), 0);
  EXPECT_EQ(error, DRAFT_ERR_OPEN);
}

// The shipped font under other names, in other folders.
class DraftFonts : public DraftFile {
 protected:
  void copy_font(const std::string& to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(plat::program_folder() + "ordel.shx", to,
                               std::filesystem::copy_options::overwrite_existing);
  }
};

TEST_F(DraftFonts, FontsAreFoundByNameInTheirFoldersAndLoadedOnce) {
  copy_font(dir_.str() + "a/Draft.SHX");
  copy_font(dir_.str() + "b/Draft.shx");
  copy_font(dir_.str() + "fonts/Other.shx");
  int error = 0;
  const std::int32_t first = draft_load_file((dir_.str() + "a/Draft.SHX").c_str(), &error);
  ASSERT_GT(first, 0) << error;
  // Loaded under the same file name from another folder: the same block.
  EXPECT_EQ(draft_load_file((dir_.str() + "b/draft.shx").c_str(), &error), first);
  EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_FONTS].count, 1);
  // A bare name: the font path's folder, then the font folder, any letter case.
  std::snprintf(drafting_state.draft_info->font_path, DRAFT_PATH_SIZE, "%s", (dir_.str() + "a/Draft.SHX").c_str());
  // The font path's folder is a/, which has no such font, so the bare name is found in the second
  // place, fonts/, as Other.shx.
  std::snprintf(drafting_state.draft_info->font_folder, DRAFT_PATH_SIZE, "%s", (dir_.str() + "fonts/").c_str());
  const std::int32_t other = draft_load_file("OTHER.SHX", &error);
  ASSERT_GT(other, 0) << error;
  EXPECT_NE(other, first);
  EXPECT_TRUE(lines_.empty());
  // Not there at all, and given with a folder that does not hold it.
  EXPECT_EQ(draft_load_file("none.shx", &error), 0);
  EXPECT_EQ(error, DRAFT_ERR_NOT_FOUND);
  EXPECT_EQ(draft_load_file((dir_.str() + "fonts/Missing.shx").c_str(), &error), 0);
  EXPECT_EQ(error, DRAFT_ERR_NOT_FOUND);
  // A file that is no font: the loader's code.
  std::ofstream(dir_.str() + "fonts/bad.shx") << "no font here, none at all";
  EXPECT_EQ(draft_load_file((dir_.str() + "fonts/bad.shx").c_str(), &error), 0);
  EXPECT_EQ(error, DRAFT_ERR_DATA);
  // One line for each of the three failed loads, in order; the successful ones before them said
  // nothing.
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_NE(lines_[0].find("none.shx"), std::string::npos);
  EXPECT_NE(lines_[2].find("bad.shx"), std::string::npos);
}

// A file name longer than the font's head keeps stays whole: scenes name the
// font by it, and loading it again from elsewhere finds the same block.
TEST_F(DraftFonts, ALongFileNameIsKeptWhole) {
  // 25 characters, while the test font in the fixture header has 15 bytes for the name ahead of
  // its first numbers.
  const std::string name = "gost_type_b_long_name.shx";
  copy_font(dir_.str() + "a/" + name);
  copy_font(dir_.str() + "b/" + name);
  int error = 0;
  const std::int32_t font = draft_load_file((dir_.str() + "a/" + name).c_str(), &error);
  ASSERT_GT(font, 0) << error;
  EXPECT_EQ(draft_font_file_name(font), name);
  EXPECT_EQ(draft_load_file((dir_.str() + "b/" + name).c_str(), &error), font);
  EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_FONTS].count, 1);
}

TEST_F(DraftFonts, TheSetUpLoadsTheFolderFontAndReadsTheFile) {
  copy_font(dir_.str() + "ordel.shx");
  ASSERT_EQ(draft_set_folders(dir_.str().c_str()), 1);
  EXPECT_GT(drafting_state.draft_info->dim_font, 0);
  EXPECT_EQ(drafting_state.draft_info->text_font, drafting_state.draft_info->dim_font);
  EXPECT_EQ(std::string(drafting_state.draft_info->file_path), dir_.str() + "Ordel.dti");
  EXPECT_EQ(std::string(drafting_state.draft_info->font_folder), dir_.str());
  // The folder has no Ordel.dti yet, so the one arrow is the default.
  EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_ARROWS].count, 1);
  EXPECT_TRUE(lines_.empty());
  // Without the font and with a damaged file: both said by name, the run goes on.
  draft_info_free();
  // With the old record the font would still be loaded, and its missing file might go unnoticed.
  ASSERT_NE(draft_info_create(), nullptr);
  std::filesystem::remove(dir_.str() + "ordel.shx");
  // List number 7 is outside 2 to 5, which makes the file a damaged one.
  put(DtiFile().list(7, {}).bytes());
  ASSERT_EQ(draft_set_folders(dir_.str().c_str()), 1);
  EXPECT_EQ(drafting_state.draft_info->dim_font, 0);
  // The font's line comes first, then the file's, and the set-up still returns 1.
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_NE(lines_[0].find(dir_.str() + "ordel.shx"), std::string::npos) << lines_[0];
  EXPECT_NE(lines_[1].find(dir_.str() + "Ordel.dti"), std::string::npos) << lines_[1];
}

TEST_F(DraftFonts, ASecondSetUpReadsTheListsAfresh) {
  copy_font(dir_.str() + "ordel.shx");
  put(DtiFile().list(2, {def("Dot", "\x64"), def("Bar", "\x65")}).bytes());
  // If the second round added to the lists instead of replacing them, there would be 4 arrows. The
  // font is found already loaded under its file name and keeps its single block.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(draft_set_folders(dir_.str().c_str()), 1);
    EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_ARROWS].count, 2) << round;
    EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_SYMBOLS].count, 1) << round;  // the default alone
    EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_FONTS].count, 1) << round;
  }
  EXPECT_EQ(name_of(item(DRAFT_LIST_ARROWS, 1)), "Bar");
}

TEST(DraftContourRecord, StartsEmptyWithItsArraysAndCountersAtOne) {
  DRAFT_CONTOUR_REC r;
  // Filled with 0xAB first, so a checked field that the init left alone could not pass as 0 or 1
  // by luck.
  std::memset(&r, 0xAB, sizeof r);
  draft_contour_record_init(&r);
  EXPECT_EQ(r.pieces.element_size, 112);
  EXPECT_EQ(r.points.element_size, 24);
  EXPECT_EQ(r.pieces.count, 0);
  EXPECT_EQ(r.list.first, 0);
  EXPECT_EQ(r.list.count, 0);
  EXPECT_EQ(r.counter_a, 1);
  EXPECT_EQ(r.counter_b, 1);
  // The record has no clean-up of its own here, so its two arrays are released one by one.
  barr_free(&r.pieces);
  barr_free(&r.points);
}

}  // namespace draft_file_cases
}  // namespace
