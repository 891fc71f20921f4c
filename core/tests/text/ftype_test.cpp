/*
 * Checks how numbered file kinds become extensions, descriptions and file dialog filters, and how
 * paths are taken apart. The fixture loads the language library once for its suite, because
 * descriptions come from there; expected texts are read from the same library, so its wording is
 * not repeated here. The drive and folder test works on plain text and needs no library.
 */
#include "core/text/ftype.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"

namespace {

class FileKindTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  // Text 6260 describes an entry that joins several kinds, and also kind 4 on its own.
  static std::string generic() { return txt_load(6260); }
};

TEST_F(FileKindTest, ExtensionsAndKindsOfNames) {
  // Numbers 55 and -1 both give a lone dot, which the form without a dot turns into an empty text.
  EXPECT_STREQ(ftype_ext(42), ".dxf");
  EXPECT_STREQ(ftype_ext(55), ".");
  EXPECT_STREQ(ftype_ext(-1), ".");
  EXPECT_STREQ(ftype_ext_nodot(55), "");
  EXPECT_STREQ(ftype_ext_nodot(1), "j7");
  // Letter case does not matter and the whole extension is compared: "x.j7l" is 15, not 1. A name
  // with no known extension gives 0.
  const std::pair<const char*, int> names[] = {{"PLAN.DXF", 42}, {"x.j7l", 15}, {"x.j7", 1}, {"noext", 0},
                                               {"photo.jpeg", 0}, {"a.Cfg", 2}, {"ЧЕРТЁЖ.PNG", 36}};
  for (auto [name, kind] : names) EXPECT_EQ(ftype_of_name(name), kind) << name;
  std::string list;
  // This list of kinds ends with -1, while those of the filter builders end with 0.
  EXPECT_EQ(ftype_ext_list(list, ';', 27, 31, -1), "*.bmp;*.jpg");
  EXPECT_EQ(ftype_desc(list, 42), std::string(txt_res_field(5279, 0)) + " (.dxf)");
  EXPECT_EQ(ftype_desc(list, 4), generic() + " (.dti)");
}

TEST_F(FileKindTest, FiltersCombineTheirKindsFirst) {
  const std::string dxf = txt_res_field(5279, 0), plt = txt_res_field(5281, 0);
  // Each entry is a description and a mask, both closed by a bar, and one more bar ends the
  // filter. Without a title the joined entry in front gets the generic text.
  EXPECT_EQ(std::string(ftype_filter_build(nullptr, 0, 42, 40, 0)),
            generic() + " (*.dxf;*.plt)|*.dxf;*.plt|" + dxf + " (*.dxf)|*.dxf|" + plt + " (*.plt)|*.plt||");
  const std::string all = txt_res_field(6259, 0);
  // A title of the caller's stands without the mask in brackets, and the 1 adds the entry for all
  // files.
  EXPECT_EQ(std::string(ftype_filter_build("Чертежи", 1, 42, 0)),
            "Чертежи|*.dxf|" + dxf + " (*.dxf)|*.dxf|" + all + " (*.*)|*.*||");
  EXPECT_EQ(std::string(ftype_filter_build1(0, 42, 0)), dxf + " (*.dxf)|*.dxf||");
  EXPECT_EQ(std::string(ftype_filter_one(42)), dxf + " (*.dxf)|*.dxf|");
  EXPECT_STREQ(ftype_filter_one(99), "");
  char out[32];
  ftype_filter_string(out, sizeof out, 0, 42, 0);
  // The 32 bytes take 31 and the terminator, so the cut may fall inside an entry.
  EXPECT_EQ(std::string(out), (dxf + " (*.dxf)|*.dxf||").substr(0, 31));
  std::string mask;
  EXPECT_EQ(ftype_filter_for_mask(mask, "*.a;*.b"), generic() + " (*.a;*.b)|*.a;*.b|");
  // A mask of one known kind gets that kind's own description, the entry for all files and the
  // closing bar; the double mask above gets neither of the last two.
  EXPECT_EQ(ftype_filter_for_mask(mask, "*.dxf"), dxf + " (*.dxf)|*.dxf|" + all + " (*.*)|*.*||");
  std::vector<std::string> names;
  const int kinds[] = {1, 3};
  EXPECT_EQ(ftype_names(kinds, 2, names), 2);
  EXPECT_EQ(names[1], std::string(txt_res_field(4309, 2)) + " (*.mac)");
}

TEST_F(FileKindTest, ListsAreCutAt55KindsAndAtTheBuffer) {
  // 55 times .dxf and then .plt: the 56th kind is not taken, and entries past
  // the buffer's 1,000 characters are left out.
  const char* filter = ftype_filter_build(nullptr, 0, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42,
                                          42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42,
                                          42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42,
                                          42, 40, 0);
  const std::string f = filter;
  EXPECT_LE(f.size(), 999u);
  EXPECT_EQ(f.find("*.plt"), std::string::npos);
  EXPECT_EQ(f.back(), '|');
}

TEST_F(FileKindTest, TheSharedBuffersAreReleasedAndMadeAgain) {
  // Both results are copied first, since the pointers returned must not be used once the buffers
  // are released.
  const std::string before = ftype_filter_build1(0, 42, 0);
  const std::string one = ftype_filter_one(42);
  filekind_buffers_free();
  filekind_buffers_free();  // twice is harmless
  EXPECT_EQ(std::string(ftype_filter_build1(0, 42, 0)), before);
  EXPECT_EQ(std::string(ftype_filter_one(42)), one);
  filekind_buffers_free();
}

TEST_F(FileKindTest, PathParts) {
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  char full[260], file[260], out[260];
  // The drive is dropped, backslashes turn into slashes and "data\.." cancels out.
  EXPECT_EQ(path_full("C:\\data\\..\\work\\plan.j7", full), 1);
  EXPECT_STREQ(full, "/work/plan.j7");
  EXPECT_EQ(path_split_full("a/b.txt", full, file), 1);
  EXPECT_EQ(std::string(full), std::string(cwd) + "/a/");
  EXPECT_STREQ(file, "b.txt");
  EXPECT_EQ(path_folder_of("/x/y/z.mac", out), 1);
  EXPECT_STREQ(out, "/x/y/");
  EXPECT_EQ(path_file_of("\\x\\y\\z.mac", out), 1);
  EXPECT_STREQ(out, "z.mac");
  // A dot in a folder's name does not start an extension.
  EXPECT_EQ(path_get_ext("/x.y/name", out), 0);
  EXPECT_EQ(path_get_ext("/x/name.Tar.gz", out), 1);
  EXPECT_STREQ(out, ".gz");
  // Nothing stands before the dot of ".hidden", so there is no name to return.
  EXPECT_EQ(path_get_name("/x/.hidden", out), 0);
  EXPECT_EQ(path_get_name("/x/plan.j7", out), 1);
  EXPECT_STREQ(out, "plan");
  // Refused with 0: a network path, an empty path and one of 301 characters for a buffer of 260.
  EXPECT_EQ(path_full("\\\\server\\share\\x", full), 0);
  EXPECT_EQ(path_full("", full), 0);
  EXPECT_EQ(path_full(("/" + std::string(300, 'a')).c_str(), full), 0);
}

// Unlike path_split_full, nothing is resolved here: drive, slashes and backslashes stay as
// written, and a bare file name gives an empty folder.
TEST(PathFolder, DriveAndFolderAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\plans\\kitchen.j7", "C:\\plans\\"}, {"kitchen.j7", ""}, {"", ""},
      {"/home/a/b.txt", "/home/a/"}, {"C:kitchen.j7", "C:"}, {"dir/", "dir/"}, {"a\\b/c", "a\\b/"}};
  char out[260];
  for (auto [path, folder] : cases) EXPECT_STREQ(path_split_join(out, path), folder) << path;
  EXPECT_STREQ(path_split_join(out, nullptr), "");
  // a folder longer than the buffer is cut, never written past it
  const std::string deep = std::string(300, 'd') + "/x";
  EXPECT_EQ(std::strlen(path_split_join(out, deep.c_str())), 259u);
}

}  // namespace
