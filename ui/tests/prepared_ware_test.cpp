// The prepared ware picker through RunPreparedWarePicker on the headless
// host, over a folder and a ZIP library made in the test: wares listed by
// their file names, selection and double click giving the same path, a ware
// without a title, the paths of folders with and without a final separator
// and of libraries named in capitals, and a missing list.
#include "ui/dialogs/prepared_ware.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "core/binding/libbind.h"
#include "core/filelib/ziplib.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/file/scene_info.h"
#include "scene/tests/file/file_bytes.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// A press names just the control; in these tests 1 accepts the selected ware and 2 leaves the
// dialog with result 0.
Step pw_press(int id) {
  Step s;
  s.kind = Step::Press, s.id = id;
  return s;
}
// Acts on the picture strip, control 777. n counts from zero in the order of the wares' names, so
// with a.j7 and b.j7 listed 1 means b.j7. With DoubleClick the same step selects and accepts, and
// no press of 1 has to follow.
Step pw_picture(int n, Step::Kind kind = Step::Select) {
  Step s;
  s.kind = kind, s.id = 777, s.value = n;
  return s;
}

// Gets a ware's bytes from the program's own header writer, so the reader under test meets the
// real format. The info can be freed before the return because the bytes are already held in a
// string of their own.
std::string ware_header(const char* title) {
  SCENE_INFO* info = scene_info_new();
  scene_info_set_title(info, title);
  const std::string bytes = file_bytes::written([&](BFS* s) { return scene_write_header(s, info); });
  vfree_if_set(info);
  return bytes;
}

// Kept outside the fixture because the seam lambdas capture nothing and can reach it only by name.
PREPARED_WARE_LIST g_ware_list;
// -2 is neither a folder's index nor the -1 that stands for no current folder, so a call from the
// picker can be told from no call.
int g_ware_current = -2;

class PreparedWareTest : public frame_test::StoreTest {
 protected:
  // The entry seams are copied before two of them are replaced, so that TearDown can put back what
  // the next test expects to find.
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    scene_file_seams_install();
    saved_ = dlg_entry_seams;
    prepared_ware_install();
    // The comma expression copies the list first and then gives 1, the answer for a list that is
    // there; the last picker test answers 0 instead.
    dlg_entry_seams.prepared_ware_list = [](PREPARED_WARE_LIST* out) { return *out = g_ware_list, 1; };
    dlg_entry_seams.prepared_ware_set_current = [](int index) { g_ware_current = index; };
    // b.j7 is made before a.j7, so the order of creation is not the name order the tests count in.
    // The other two files each fail one condition: broken.j7 has the extension without a header,
    // note.txt a good header without the extension.
    pw_write(dir_.str() + "b.j7", ware_header("Шкаф"));
    pw_write(dir_.str() + "a.j7", ware_header(""));
    pw_write(dir_.str() + "broken.j7", "not a scene");
    pw_write(dir_.str() + "note.txt", ware_header("Не изделие"));
  }
  void TearDown() override {
    dlg_entry_seams = saved_;
    scene_file_seams_remove();
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  // The stream is a temporary and closes at the end of the statement, so the whole file is on disk
  // before the picker reads it.
  static void pw_write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Runs the picker once and returns what it left in the buffer. The steps are queued beforehand,
  // since the call returns only when the dialog is over. The buffer starts as "old", so an
  // expected "" shows that a cancelled pick empties it.
  std::string pw_pick(const std::vector<std::string>& paths, int current, std::vector<Step> steps, int expected) {
    g_ware_list.names.assign(paths.size(), "Папка");
    g_ware_list.paths = paths;
    g_ware_list.current = current;
    char out[256] = "old";
    plat::headless_ui().push_dialog_steps(std::move(steps));
    EXPECT_EQ(RunPreparedWarePicker(out), expected);
    // A step left in the queue would mean that the dialog closed earlier than the test thinks.
    EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
    return out;
  }
  DLG_ENTRY_SEAMS saved_{};
  ordel_test::TempFolder dir_{"prepared_ware"};
};

TEST_F(PreparedWareTest, AFolderWithOrWithoutItsSeparatorGivesOnePath) {
  // The folder's text ends in a separator, so cutting one character gives the bare form of the
  // same folder.
  const std::string folder = dir_.str(), bare = folder.substr(0, folder.size() - 1);
  // The wares in name order: a.j7, b.j7 (broken.j7 is no scene, note.txt no ware).
  EXPECT_EQ(pw_pick({bare}, 0, {pw_picture(1), pw_press(1)}, 1), folder + "b.j7");
  EXPECT_EQ(pw_pick({folder}, 0, {pw_picture(1), pw_press(1)}, 1), folder + "b.j7");
  EXPECT_EQ(pw_pick({folder}, 0, {pw_picture(0, Step::DoubleClick)}, 1), folder + "a.j7");
  EXPECT_EQ(pw_pick({folder}, 0, {pw_picture(2), pw_press(1), pw_press(2)}, 0), "");  // no third ware: OK stays off
  EXPECT_EQ(pw_pick({folder}, 0, {pw_press(2)}, 0), "");
}

TEST_F(PreparedWareTest, ChangingTheFolderMakesItTheListsCurrentOne) {
  ordel_test::TempFolder other("prepared_ware_other");
  pw_write(other.str() + "z.j7", ware_header("Стол"));
  Step choose;
  // Control 231 chooses the folder; 1 is the second path of the list, counted from zero.
  choose.kind = Step::Select, choose.id = 231, choose.value = 1;
  g_ware_current = -2;
  EXPECT_EQ(pw_pick({dir_.str(), other.str()}, 0, {choose, pw_picture(0), pw_press(1)}, 1), other.str() + "z.j7");
  EXPECT_EQ(g_ware_current, 1);
  // No current folder: nothing listed.
  EXPECT_EQ(pw_pick({dir_.str()}, -1, {pw_picture(0), pw_press(1), pw_press(2)}, 0), "");
}

TEST_F(PreparedWareTest, AWareWithoutATitleShowsAQuestionMark) {
  J7_TITLE ware;
  // Asserted, because the fields below mean nothing when the read failed.
  ASSERT_TRUE(prepared_ware_read_file(dir_.str() + "a.j7", &ware));
  EXPECT_EQ(ware.title, "?");
  EXPECT_EQ(ware.file_name, "a.j7");
  ASSERT_TRUE(prepared_ware_read_file(dir_.str() + "b.j7", &ware));
  EXPECT_EQ(ware.title, "Шкаф");
  // The file holds a header and nothing more, so its size is the length of the header's bytes.
  EXPECT_EQ(ware.size, static_cast<std::int64_t>(ware_header("Шкаф").size()));
  EXPECT_FALSE(prepared_ware_read_file(dir_.str() + "broken.j7", &ware));
  EXPECT_FALSE(prepared_ware_read_file(dir_.str() + "missing.j7", &ware));
}

TEST_F(PreparedWareTest, ALibraryInCapitalsIsReadAndItsInnerFolderKept) {
  // The library may already be loaded when this test starts; it is bound only when it is not.
  if (!pack_library_loaded()) {
    ASSERT_EQ(zip_bind_library(), 1);
  }
  const std::string zip = dir_.str() + "WARES.ZIP";
  {
    CZipFileLibVrt lib;
    ASSERT_TRUE(lib.Create(zip.c_str(), "", "*.*", '|'));
    ASSERT_TRUE(lib.AddFolder("Кухни", 1));
    // The entry has to be added before its bytes are written and closed before the library is. The
    // block then ends the writer's life before the picker opens the same file.
    ASSERT_TRUE(lib.AddFile("Кухни|c.j7", 1));
    const std::string bytes = ware_header("Угловая");
    ASSERT_EQ(lib.Write(bytes.data(), static_cast<std::int32_t>(bytes.size())), 1);
    ASSERT_TRUE(lib.CloseItem());
    ASSERT_TRUE(lib.Close());
  }
  EXPECT_EQ(pw_pick({zip + "|Кухни"}, 0, {pw_picture(0), pw_press(1)}, 1), zip + "|Кухни|c.j7");
  EXPECT_EQ(pw_pick({zip + "|Кухни|"}, 0, {pw_picture(0, Step::DoubleClick)}, 1), zip + "|Кухни|c.j7");
  // A library that cannot be opened leaves the strip empty.
  EXPECT_EQ(pw_pick({dir_.str() + "none.zip"}, 0, {pw_picture(0), pw_press(1), pw_press(2)}, 0), "");
}

// Both ways of having no list, no seam at all and a seam that answers 0, return before the buffer
// is touched. That differs from a cancelled pick, which leaves it empty.
TEST_F(PreparedWareTest, WithoutAListNothingIsShown) {
  dlg_entry_seams.prepared_ware_list = nullptr;
  char out[256] = "kept";
  EXPECT_EQ(RunPreparedWarePicker(out), 0);
  EXPECT_STREQ(out, "kept");
  dlg_entry_seams.prepared_ware_list = [](PREPARED_WARE_LIST*) { return 0; };
  EXPECT_EQ(RunPreparedWareDialog(out, 0), 0);
  EXPECT_STREQ(out, "kept");
}

// The split works on the text of the path: "/w/l.zip|in" in any of the tried letter cases is a
// library with an inner folder, "/w/a" a plain folder that gains its separator. Joining adds a
// missing '|' but does not double one, so "/w/l.zip|in|" gives "/w/l.zip|in|x.j7".
TEST(PreparedWarePaths, SplitAndJoined) {
  const struct {
    const char* path;
    bool library;
    const char* first;  // the folder, or the library file
    const char* result;
  } cases[] = {
      {"/w/a", false, "/w/a/", "/w/a/x.j7"},
      {"/w/a/", false, "/w/a/", "/w/a/x.j7"},
      {"/w/L.ZIP", true, "/w/L.ZIP", "/w/L.ZIP|x.j7"},
      {"/w/l.zip|in|", true, "/w/l.zip", "/w/l.zip|in|x.j7"},
      {"/w/Lib.Zip|in", true, "/w/Lib.Zip", "/w/Lib.Zip|in|x.j7"},
  };
  for (const auto& c : cases) {
    const WARE_PATH at = prepared_ware_split(c.path);
    EXPECT_EQ(at.is_library, c.library) << c.path;
    EXPECT_EQ(c.library ? at.library_file : at.folder, c.first) << c.path;
    EXPECT_EQ(prepared_ware_result(at, "x.j7"), c.result) << c.path;
  }
}

TEST(PreparedWareDate, DayMonthYearTwoBlanksTime) {
  const char* tz = std::getenv("TZ");
  // Copied at once, since setenv may invalidate the pointer getenv gave. Below, tz itself is
  // tested only for null, which keeps an unset variable apart from an empty one.
  const std::string kept = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  // The C library takes up the changed variable here; without this the date could still be made in
  // the machine's own zone.
  tzset();
  EXPECT_EQ(prepared_ware_date(1700000000), "14.11.2023  22:13:20");
  if (tz) setenv("TZ", kept.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
