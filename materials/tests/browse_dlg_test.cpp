// The scene file browser headless through its entry: what the fields and the
// buttons show of a folder's scene files, choosing, cancelling and deleting.
#include "materials/organiser/browse_dlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/text/textutil.h"
#include "frame/language.h"
#include "materials/organiser/organiser_entry.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/file/scene_info.h"
#include "scene/tests/file/file_bytes.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "testing/tmpl_spy_host.h"

namespace {

// What the dialog showed after a message (texts in Windows-1251, as the literals here are).
struct BrowseShown {
  std::string title, size, path, date, position;
  // Minus one stays when the dialog has no picture strip, which tells that case apart from an
  // empty strip (0 pictures).
  int pictures = -1, selected = -1;
  bool open = false, other = false, remove = false;
};

// Runs the browser entry by script on a temporary folder that stands in for HOME. The spy host
// takes a snapshot of the controls after each relevant message, so a test can check last_ once the
// dialog has already closed.
class BrowseDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    scene_file_seams_install();
    matorg_seams = {};
    browse_dialog_install();
    const char* home = std::getenv("HOME");
    home_ = home ? home : "";
    const char* tz = std::getenv("TZ");
    // An unset TZ is kept apart from an empty one, so that TearDown can unset it again.
    tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("HOME", dir_.path().c_str(), 1);
    setenv("TZ", "UTC", 1);
    // The C library rereads TZ only here; without it the dates shown would follow the machine's
    // own zone.
    tzset();
    spy_.seen = [this](plat::TmplDialog& d, unsigned message, std::uintptr_t wparam) {
      // Cancel is skipped, so last_ keeps what was shown before the closing step.
      if (message == plat::WM_COMMAND && plat::lo_word(wparam) == plat::IDCANCEL) return;
      if (message != plat::WM_COMMAND && message != plat::WM_NOTIFY && message != plat::WM_INITDIALOG) return;
      // The hook runs before the controls are read, so whatever it changes in the dialog is in the
      // same snapshot.
      if (on_message) on_message(message, wparam);
      BrowseShown s;
      s.title = d.text(101), s.size = d.text(102), s.path = d.text(103);
      s.date = d.text(104), s.position = d.text(105);
      if (const plat::CTitledPicsWnd* strip = d.pictures(1234)) s.pictures = strip->count(), s.selected = strip->selected();
      s.open = d.enabled(201), s.other = d.enabled(202), s.remove = d.enabled(203);
      last_ = s;
    };
  }
  void TearDown() override {
    matorg_seams = {};
    setenv("HOME", home_.c_str(), 1);
    if (tz_) setenv("TZ", tz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
    // Undoes the one-entry language table that a test may have set up.
    lang_state_reset();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  // A scene file with a title, padded to `size` bytes, last changed at 2024-03-05 14:07 UTC.
  void scene(const std::string& name, const char* title, std::size_t size = 0) {
    SCENE_INFO* info = scene_info_new();
    scene_info_set_title(info, title);
    std::string bytes = file_bytes::written([&](BFS* s) { return scene_write_header(s, info); });
    vfree_if_set(info);
    // Zero bytes go after the header, so the header still reads as a scene. A size below the
    // header's length, such as the default 0, leaves the bytes as they are.
    if (bytes.size() < size) bytes.resize(size, '\0');
    const std::filesystem::path file = dir_.path() / name;
    // The temporary stream closes at the end of this statement. It has to be closed before the
    // time is set, as a later flush would change the time again.
    std::ofstream(file, std::ios::binary) << bytes;
    const std::chrono::sys_seconds changed = std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} +
                                             std::chrono::hours{14} + std::chrono::minutes{7};
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::from_sys(
                                               std::chrono::time_point_cast<std::chrono::system_clock::duration>(changed)));
  }
  // The entry on the folder with the steps after "dialog".
  int run(std::string& folder, std::string& path, const std::string& steps) {
    // The script loader answers with an empty text when it accepted the steps.
    EXPECT_TRUE(boxes_.ui().load_answer_script("dialog\n" + steps).empty());
    return RunBrowseDialog(&folder, &path);
  }
  std::string folder() const { return plat::utf8_to_cp1251(dir_.path().string()); }

  // Counts the message boxes over the whole test, not per run.
  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TmplSpyHost spy_;
  ordel_test::TempFolder dir_{"browse_dlg"};
  std::function<void(unsigned, std::uintptr_t)> on_message;
  std::string home_;
  std::optional<std::string> tz_;
  BrowseShown last_;
};

// Three entries must be left out: a file with another extension, a .j7 file whose content is no
// scene, and a folder named like a scene. The presses on 201, 202 and 203 must do nothing, so the
// 0 comes from the final cancel and no deletion question appears.
TEST_F(BrowseDlgTest, AFolderWithoutScenesShowsNothingToChoose) {
  std::ofstream(dir_.path() / "notes.txt") << "x";
  std::ofstream(dir_.path() / "broken.j7") << "not a scene";
  std::filesystem::create_directory(dir_.path() / "sub.j7");
  std::string f = folder(), p = "kept";
  EXPECT_EQ(run(f, p, "press 201\npress 202\npress 203\npress 2\n"), 0);
  EXPECT_EQ(last_.pictures, 0);
  EXPECT_FALSE(last_.open || last_.other || last_.remove);
  EXPECT_EQ(last_.position, "");
  // With no scene chosen the path field shows the folder itself.
  EXPECT_EQ(last_.path, dir_.path().string());
  EXPECT_EQ(f, folder());
  EXPECT_EQ(p, "kept");
  EXPECT_EQ(boxes_.count(), 0u);
}

// Scene files are found whatever the case of ".j7"; the chosen one's fields,
// the size grouped in threes in the Russian interface.
TEST_F(BrowseDlgTest, ShowsTheChosenSceneAndHandsItBack) {
  // The size's grouping depends on the current language, so the table is cut down to the one
  // builtin record with primary id 25 and index 0 is made current.
  lang_state.lang_count = 1;
  for (const LANG_RECORD& r : lang_builtin_table)
    if (r.primary_language_id == 25) lang_state.lang_table[0] = r;
  lang_state.lang_current = 0;
  scene("a.j7", "Кухня");
  scene("B.J7", "Спальня", 12345);
  // The starting folder does not exist, so the script has to reach the scenes through the tree's
  // node for the home folder.
  std::string f = "/nowhere", p = "kept";
  // Index 1 must be B.J7: the strip is expected to order names without regard to case, while plain
  // byte order would put B.J7 before a.j7.
  EXPECT_EQ(run(f, p, "node 701 " + plat::cp1251_to_utf8(txt_load(38900)) + "\nselect 1234 1\npress 2\n"), 0);
  EXPECT_EQ(last_.pictures, 2);
  EXPECT_EQ(last_.title, "Спальня");
  EXPECT_EQ(last_.size, "12 345");
  EXPECT_EQ(last_.date, "05.03.2024  14:07");
  EXPECT_EQ(last_.path, dir_.path().string() + "/B.J7");
  EXPECT_EQ(last_.position, "2 / 2");
  EXPECT_TRUE(last_.open && last_.other && last_.remove);
  // Cancelled: the caller's values stay.
  EXPECT_EQ(f, "/nowhere");
  EXPECT_EQ(p, "kept");

  // Button 202 ends with 3, button 201 and a double-click with 2. The second case selects nothing
  // and still gets a.j7, so the first scene is chosen on opening.
  const struct {
    const char* steps;
    int result;
    const char* file;
  } cases[] = {{"select 1234 1\npress 202\n", 3, "/B.J7"},
               {"press 201\n", 2, "/a.j7"},
               {"dblclick 1234 1\n", 2, "/B.J7"}};
  for (const auto& c : cases) {
    // The path is emptied so that a result left from the previous case cannot pass.
    f = folder(), p.clear();
    EXPECT_EQ(run(f, p, c.steps), c.result) << c.steps;
    EXPECT_EQ(f, folder());
    EXPECT_EQ(p, folder() + c.file);
  }
}

// Deleting the last of three shows the new last; a file that could not be
// deleted is reported and keeps its picture.
TEST_F(BrowseDlgTest, DeletesTheChosenFile) {
  scene("a.j7", "A");
  scene("b.j7", "B");
  scene("c.j7", "C");
  // The first press of 203 is answered No and must delete nothing; the second is answered Yes and
  // removes c.j7. The choice then moves from index 2 to 1, shown as "2 / 2".
  boxes_.ui().push_answers({plat::IDNO, plat::IDYES});
  std::string f = folder(), p;
  EXPECT_EQ(run(f, p, "select 1234 2\npress 203\npress 203\npress 2\n"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "c.j7"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "b.j7"));
  EXPECT_EQ(last_.pictures, 2);
  EXPECT_EQ(last_.selected, 1);
  EXPECT_EQ(last_.title, "B");
  EXPECT_EQ(last_.position, "2 / 2");
  ASSERT_EQ(boxes_.count(), 2u);
  // The last box is still the question, so no failure report followed the deletion.
  EXPECT_EQ(boxes_.last_text(), "Удалить файл " + dir_.path().string() + "/c.j7?");

  // Gone behind the dialog's back: the deletion fails and says so.
  on_message = [this](unsigned message, std::uintptr_t wparam) {
    // Removes a.j7 as soon as the strip reports the choice, before 203 is pressed. If the message
    // comes again, removing a missing file does no harm.
    if (message == plat::WM_COMMAND && plat::lo_word(wparam) == 1234) std::filesystem::remove(dir_.path() / "a.j7");
  };
  // Yes answers the question, OK closes the failure report.
  boxes_.ui().push_answers({plat::IDYES, plat::IDOK});
  EXPECT_EQ(run(f, p, "select 1234 0\npress 203\npress 2\n"), 0);
  // Both pictures stay although a.j7 is gone from the disk: the strip drops a picture only after a
  // deletion that succeeded.
  EXPECT_EQ(last_.pictures, 2);
  EXPECT_EQ(last_.title, "A");
  EXPECT_EQ(last_.position, "1 / 2");
  // Two boxes from the first run, then the question and the failure report.
  ASSERT_EQ(boxes_.count(), 4u);
  EXPECT_EQ(boxes_.last_text(), "Не удалось удалить файл " + dir_.path().string() + "/a.j7");
}

}  // namespace
