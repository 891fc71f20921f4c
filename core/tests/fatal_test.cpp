// The fatal path ends the process, so each case runs in a death test and the
// parent reads what the child left behind: the journal copy, the picture, and the
// boxes, which a test screen writes to files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "testing/build_paths.h"
#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace {

namespace fs = std::filesystem;

// File names are joined to it with no separator between, so it must end with one. A case with its
// own folder sets it before the child starts.
std::string g_dir;  // the test's folder, for the plain-function seams below

// Writes the old content back with the new text at its end, a missing file counting as empty.
// Repeated calls thus add up and the parent can count them: two releases of the views leave "rr".
void append_to(const std::string& name, const std::string& text) {
  const std::string path = g_dir + name;
  plat::write_file_atomic(path, plat::read_file(path).value_or("") + text);
}

class FileCapture final : public plat::WindowCapture {
 public:
  bool save_jpeg(const std::string& utf8_path, int quality) override {
    return plat::write_file_atomic(utf8_path, "jpeg " + std::to_string(quality));
  }
};

// A screen whose boxes go to files box1.txt, box2.txt ...: caption, type, text.
class FileUi final : public plat::UiBackend {
 public:
  int answer = plat::IDOK;
  bool can_capture = true;

  bool headless() const override { return true; }
  int message_box(plat::WindowHandle, const char* text, const char* caption, unsigned type) override {
    // The counter is raised first, so the first box is box1.txt. The text goes last because it may
    // hold line breaks of its own, which box() keeps.
    plat::write_file_atomic(g_dir + "box" + std::to_string(++boxes_) + ".txt",
                            std::string(caption) + "\n" + std::to_string(type) + "\n" + text);
    return answer;
  }
  void beep(unsigned) override {}
  plat::CursorHandle wait_cursor() override { return nullptr; }
  plat::CursorHandle set_cursor(plat::CursorHandle) override { return nullptr; }
  bool pump_events(int) override { return true; }
  std::uint32_t tick_count() override { return 0; }
  std::unique_ptr<plat::WindowCapture> capture_program_windows() override {
    if (!can_capture) return nullptr;
    return std::make_unique<FileCapture>();
  }
  long choose_color(plat::WindowHandle, long, std::uint32_t*) override { return -1; }
  bool choose_open_file(plat::WindowHandle, const char*, const char*, std::string&) override { return false; }
  plat::WindowHandle main_window() override { return nullptr; }
  std::uint32_t system_color(int) override { return 0; }
  void draw_lines(plat::WindowHandle, const plat::UiLine*, int) override {}

 private:
  // Grows in the child's copy of the object and not in the parent's, so each case of a loop starts
  // again at box1.txt.
  int boxes_ = 0;
};

// The stamp of the journal copy "<stamp>~j7w.jou" in a user folder; "" when none.
std::string copy_stamp(const std::string& user) {
  // The parent cannot know the stamp beforehand, so it takes it from the file name: group 1 is the
  // part before "~j7w.jou". The picture and the saved scene are then looked for under the same
  // stamp.
  static const std::regex kName(R"((FatalError\d\d_\d\d_\d{4}_\d\d_\d\d)~j7w\.jou)");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(user, ec)) {
    const std::string name = entry.path().filename().string();
    std::smatch m;
    if (std::regex_match(name, m, kName)) return m[1];
  }
  return "";
}

struct Box {
  std::string caption;
  unsigned type = 0;
  std::string text;
};

class FatalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_env::use_state_folder(dir_);
    g_dir = dir_.str();
  }

  // In the child: a known, quiet state of everything the fatal path reads.
  void arm() {
    plat::ui_set_backend(&ui_);
    jou_settings_default();
    // Drops the language and the records that the child may have inherited from the parent. A case
    // that wants either must load or allocate it after arm(), or it gets the plain report or an
    // empty title line.
    txt_lang_free();
    if (app_record) app_records_free();
    app_state.scene_changed = 0;
    app_seams.scene_writer = nullptr;
    app_seams.recent_files_push = nullptr;
    app_seams.views_release_streams = nullptr;
    hook_set<HookFatalErrorFn>(HOOK_FATAL_ERROR, nullptr);
  }

  std::string user() const { return test_env::user_folder(dir_); }
  std::string read(const std::string& path) const { return plat::read_file(path).value_or("<none>"); }

  Box box(int n) const {
    Box b;
    const std::string all = read(g_dir + "box" + std::to_string(n) + ".txt");
    // For "cap\n16\nhi" a is 3 and t is 6, so the type is the two characters from 4. Without a
    // line break a + 1 wraps to 0 and the second search fails as well; the check below then
    // returns an empty Box, which is also what a box that was never shown gives.
    const std::size_t a = all.find('\n'), t = all.find('\n', a + 1);
    if (a == std::string::npos || t == std::string::npos) return b;
    b.caption = all.substr(0, a);
    b.type = static_cast<unsigned>(std::stoul(all.substr(a + 1, t - a - 1)));
    b.text = all.substr(t + 1);
    return b;
  }

  static std::string text(int id) {
    char buf[1001];
    txt_lang_string(id, buf, sizeof buf);
    return buf;
  }

  test_env::TempFolder dir_{"fatal"};
  FileUi ui_;
};

TEST_F(FatalTest, WithoutTheLanguageTheReportIsPlainAndThePictureFollowsTheCode) {
  struct Case {
    int code;
    bool can_capture;
    bool picture;
  } cases[] = {
      {7, true, true},
      {3, true, false},   // out of memory: no picture
      {101, false, false},  // nothing to capture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new folder for each case: copy_stamp takes the first match it meets, and an earlier case's
    // journal copy must not be among them.
    test_env::TempFolder dir("fatal_plain");
    test_env::use_state_folder(dir);
    g_dir = dir.str();
    const std::string user = test_env::user_folder(dir);
    EXPECT_EXIT(
        {
          arm();
          ui_.can_capture = c.can_capture;
          jou_append("before", 1, 0);
          sys_fatal_error(c.code, reinterpret_cast<const void*>(0x1234));
        },
        ::testing::ExitedWithCode(1), "");

    const std::string stamp = copy_stamp(user);
    ASSERT_FALSE(stamp.empty()) << "no journal copy in " << user;
    const std::string copy = user + stamp + "~j7w.jou";
    const std::string picture = user + stamp + "~j7w.jpg";
    const std::string code = std::to_string(c.code);
    // No record is allocated here, so the title line after the address is empty, which gives the
    // second "\r\n" at the end.
    EXPECT_EQ(read(copy), "before\r\nFatal internal error " + code + "\r\nAddress: 0x1234\r\n\r\n");
    EXPECT_FALSE(plat::file_exists(user + "j7w.jou"));  // moved, not copied
    EXPECT_EQ(read(picture), c.picture ? "jpeg 100" : "<none>");

    const Box b = box(1);
    EXPECT_EQ(b.caption, app_window_title());
    EXPECT_EQ(b.type, plat::MB_OK | plat::MB_ICONERROR);
    // The five line breaks after the address are two before the title, two after it and one after
    // the heading of the copies; title and heading are both empty here. The journal copy's path
    // and the picture's path follow, each on its own line.
    EXPECT_EQ(b.text, "Fatal internal error " + code + "\n\nAddress: 0x1234\n\n\n\n\n" + copy + "\n" +
                          (c.picture ? picture : ""));
    EXPECT_FALSE(plat::file_exists(g_dir + "box2.txt"));
  }
}

void write_scene(const char* path) {
  plat::write_file_atomic(plat::cp1251_to_utf8(path), "scene");
}
// Leaves the scene and a note of the path it was given, so the parent can check that saving used
// the name promised in the box.
int scene_writer_ok(const char* path, int, std::int32_t*, void*, void*, void*) {
  write_scene(path);
  append_to("saved.txt", path);
  return 1;
}
void recent_push(const char* path, int list) { append_to("recent.txt", std::string(path) + "|" + std::to_string(list)); }
void views_release() { append_to("views.txt", "r"); }
void fatal_hook(const char* stamp) { append_to("hook.txt", stamp); }

TEST_F(FatalTest, TheLanguageReportOffersToSaveAChangedScene) {
  ASSERT_TRUE(test_env::load_language());
  enum Where { kNone, kUserFolder, kCurrentFolder };
  // The suffix shows how the name is built: the folder part is dropped at either kind of slash, a
  // name without an extension gets .j7 ("C:\\proj\\plan" gives "~plan.j7"), and another extension
  // stays. A scene without a name gets the stamp plus .j7 in the current folder. kNone means that
  // no offer is made.
  struct Case {
    const char* scene;
    int changed;
    bool writer;
    int answer;
    Where where;
    const char* suffix;  // after the stamp
    bool saved;
  } cases[] = {
      {"kitchen.j7", 1, true, plat::IDYES, kUserFolder, "~kitchen.j7", true},
      {"C:\\proj\\plan", 1, true, plat::IDYES, kUserFolder, "~plan.j7", true},
      {"/home/u/room.old", 1, true, plat::IDYES, kUserFolder, "~room.old", true},
      {"", 1, true, plat::IDYES, kCurrentFolder, ".j7", true},
      {"kitchen.j7", 1, true, plat::IDNO, kUserFolder, "~kitchen.j7", false},
      {"kitchen.j7", 0, true, plat::IDOK, kNone, "", false},  // nothing changed
      {"kitchen.j7", 1, false, plat::IDOK, kNone, "", false},  // nobody can write it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " answer " + std::to_string(c.answer));
    test_env::TempFolder dir("fatal_lang");
    test_env::use_state_folder(dir);
    g_dir = dir.str();
    // The language and the records come after arm(), which frees them. The change of folder stays
    // in the child and lets the unnamed scene land in the test's folder; if it fails, _exit(3) is
    // not the expected 1 and the case fails.
    EXPECT_EXIT(
        {
          arm();
          ui_.answer = c.answer;
          ui_.can_capture = false;
          test_env::load_language();
          app_records_alloc();
          std::strcpy(app_record->title_line, "Ordel 6.0 test");
          std::strcpy(app_record->scene_file, c.scene);
          if (chdir(g_dir.c_str()) != 0) _exit(3);
          app_state.scene_changed = c.changed;
          if (c.writer) app_seams.scene_writer = scene_writer_ok;
          app_seams.recent_files_push = recent_push;
          app_seams.views_release_streams = views_release;
          hook_set<HookFatalErrorFn>(HOOK_FATAL_ERROR, fatal_hook);
          sys_fatal_error(9, reinterpret_cast<const void*>(0xbeef));
        },
        ::testing::ExitedWithCode(1), "");

    const std::string user = test_env::user_folder(dir);
    const std::string stamp = copy_stamp(user);
    ASSERT_FALSE(stamp.empty());
    const std::string copy = user + stamp + "~j7w.jou";
    EXPECT_EQ(read(g_dir + "hook.txt"), stamp);

    std::string scene_path;
    if (c.where == kUserFolder) scene_path = user + stamp + c.suffix;
    // The system gives the current folder's path with links resolved, so the expected path has to
    // be resolved as well.
    if (c.where == kCurrentFolder) scene_path = fs::canonical(dir.str()).string() + "/" + stamp + c.suffix;

    const std::string caption = text(5324) + "9";
    std::string body = text(5353) + text(5354);
    if (c.where != kNone) body += text(5355) + scene_path + text(5356);
    const Box b = box(1);
    EXPECT_EQ(b.caption, caption);
    // Yes and No appear just when there is a scene to save; otherwise the box merely informs.
    EXPECT_EQ(b.type, plat::MB_ICONERROR | plat::MB_TASKMODAL | (c.where != kNone ? plat::MB_YESNO : plat::MB_OK));
    EXPECT_EQ(b.text, body + "\n\nAddress: 0xbeef\n\nOrdel 6.0 test\n\n" + text(4176) + "\n" + copy + "\n");
    // The journal takes the same body and the title, but not the list of copies. Nothing was
    // logged before, so the report is the whole file.
    EXPECT_EQ(read(copy), caption + "\r\n" + body + "\r\nAddress: 0xbeef\r\nOrdel 6.0 test\r\n");

    EXPECT_EQ(read(g_dir + "saved.txt"), c.saved ? scene_path : "<none>");
    EXPECT_EQ(read(g_dir + "recent.txt"), c.saved ? scene_path + "|0" : "<none>");
    EXPECT_EQ(c.saved, plat::file_exists(scene_path));
    // One "r" is expected even where no scene is offered, so the first release does not depend on
    // the offer.
    EXPECT_EQ(read(g_dir + "views.txt"), c.saved ? "rr" : "r");  // released again before saving
  }
}

// Each text the language report needs, taken away in turn, gives the plain
// report: never a box with a hole where a text should be.
TEST_F(FatalTest, AMissingLanguageTextGivesThePlainReport) {
  // The empty string leaves nothing out and serves as the control: it shows that the library
  // otherwise gives the language report, so the plain one in the other rounds is due to the
  // missing id.
  for (const char* without : {"", "5324", "5353", "5354", "4176", "5355", "5356"}) {
    SCOPED_TRACE(std::string("without ") + without);
    test_env::TempFolder dir("fatal_missing");
    test_env::use_state_folder(dir);
    g_dir = dir.str();
    setenv("ORDEL_TEST_LANG_WITHOUT", without, 1);
    EXPECT_EXIT(
        {
          arm();
          ui_.can_capture = false;
          if (!txt_lang_load(ordel_test::build_path(ORDEL_FATAL_TEST_LANG).c_str())) _exit(3);
          app_records_alloc();
          std::strcpy(app_record->title_line, "Ordel 6.0 test");
          std::strcpy(app_record->scene_file, "kitchen.j7");
          app_state.scene_changed = 1;
          app_seams.scene_writer = scene_writer_ok;
          sys_fatal_error(9, reinterpret_cast<const void*>(0xbeef));
        },
        ::testing::ExitedWithCode(1), "");
    unsetenv("ORDEL_TEST_LANG_WITHOUT");

    const std::string user = test_env::user_folder(dir);
    const std::string stamp = copy_stamp(user);
    ASSERT_FALSE(stamp.empty());
    const std::string copy = user + stamp + "~j7w.jou";
    const Box b = box(1);
    if (!*without) {  // the library is whole: the language report
      EXPECT_EQ(b.caption, "Stopped 9");
      // The box answers with its default IDOK here, and the scene is expected to be saved just as
      // with IDYES.
      EXPECT_EQ(read(g_dir + "saved.txt"), user + stamp + "~kitchen.j7");
      continue;
    }
    EXPECT_EQ(b.caption, app_window_title());
    EXPECT_EQ(b.type, plat::MB_OK | plat::MB_ICONERROR);
    // The heading of the copies is empty even when a text other than 4176 is missing: the texts
    // that could be found are not mixed into the plain report.
    EXPECT_EQ(b.text, "Fatal internal error 9\n\nAddress: 0xbeef\n\nOrdel 6.0 test\n\n\n" + copy + "\n");
    EXPECT_EQ(read(copy), "Fatal internal error 9\r\nAddress: 0xbeef\r\nOrdel 6.0 test\r\n");
    EXPECT_EQ(read(g_dir + "saved.txt"), "<none>");
  }
}

// A user folder whose name the program's Windows-1251 texts cannot hold still
// gets the journal's copy and the picture. A changed scene is not offered: the
// scene writer takes a Windows-1251 path, which would name another file.
TEST_F(FatalTest, AnyUserFolderGetsTheCopies) {
  ASSERT_TRUE(test_env::load_language());
  // The first name has a letter that Windows-1251 lacks. The second is plain ASCII, but its 250
  // letters make the whole path very long while staying within the usual limit of 255 bytes for
  // one name.
  for (const std::string& sub : {std::string("zust\xC3\xA4nde"), std::string(250, 'L')}) {  // UTF-8 "zustände"
    for (const bool language : {false, true}) {
      SCOPED_TRACE(sub + (language ? ", language report" : ", plain report"));
      test_env::TempFolder dir("fatal_any");
      g_dir = dir.str();
      const std::string user = dir.str() + sub + "/Vorn/Ordel/";
      setenv("XDG_STATE_HOME", (dir.str() + sub + "/").c_str(), 1);
      EXPECT_EXIT(
          {
            arm();
            if (language) test_env::load_language();
            app_records_alloc();
            std::strcpy(app_record->scene_file, "kitchen.j7");
            app_state.scene_changed = 1;
            app_seams.scene_writer = scene_writer_ok;
            jou_append("before", 1, 0);
            sys_fatal_error(7, reinterpret_cast<const void*>(0x1234));
          },
          ::testing::ExitedWithCode(1), "");

      const std::string stamp = copy_stamp(user);
      ASSERT_FALSE(stamp.empty()) << "no journal copy in " << user;
      EXPECT_EQ(read(user + stamp + "~j7w.jou").rfind("before\r\n", 0), 0u);
      EXPECT_EQ(read(user + stamp + "~j7w.jpg"), "jpeg 100");
      EXPECT_FALSE(plat::file_exists(user + "j7w.jou"));
      const Box b = box(1);
      // The mask drops the icon and modality bits, in which the two reports differ, and leaves the
      // buttons: a lone OK means that saving was not offered.
      EXPECT_EQ(b.type & plat::MB_TYPEMASK, plat::MB_OK);
      // The file name alone is looked for, as the box may not be able to show the folder's name as
      // it is.
      EXPECT_NE(b.text.find(stamp + "~j7w.jou"), std::string::npos) << b.text;
      EXPECT_EQ(read(g_dir + "saved.txt"), "<none>");
    }
  }
}

// Enters the fatal path again from inside it, with another code and no address, so the test can
// tell which pass each text comes from.
void fatal_again(const char*) { sys_fatal_error(8, nullptr); }

TEST_F(FatalTest, ASecondEntryTakesThePlainReportAndStillMovesTheJournal) {
  ASSERT_TRUE(test_env::load_language());
  EXPECT_EXIT(
      {
        arm();
        test_env::load_language();
        hook_set<HookFatalErrorFn>(HOOK_FATAL_ERROR, fatal_again);
        sys_fatal_error(6, reinterpret_cast<const void*>(0x66));
      },
      ::testing::ExitedWithCode(1), "");

  const std::string stamp = copy_stamp(user());
  ASSERT_FALSE(stamp.empty());
  const std::string name = stamp + "~j7w.jou";
  // The first box carries code 6, so the first pass had already shown its box when the hook came
  // back in with 8.
  EXPECT_EQ(box(1).caption, text(5324) + "6");
  const Box second = box(2);
  EXPECT_EQ(second.caption, app_window_title());
  // The first pass's address and paths stand; the picture is dropped.
  EXPECT_EQ(second.text, "Fatal internal error 8\n\nAddress: 0x66\n\n\n\n" + text(4176) + "\n" + user() + name + "\n");
  EXPECT_FALSE(plat::file_exists(user() + stamp + "~j7w.jpg"));
  // One journal holds both reports: the first opens it, and the second stands further on, after a
  // line end.
  const std::string journal = read(user() + name);
  EXPECT_NE(journal.find("\r\nFatal internal error 8\r\nAddress: 0x66\r\n\r\n"), std::string::npos) << journal;
  EXPECT_EQ(journal.rfind(text(5324) + "6\r\n", 0), 0u) << journal;
}

}  // namespace
