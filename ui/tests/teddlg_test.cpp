// The text editor dialog played headless: read-only, leaving with and without
// changes, the menu's commands, loading Windows and DOS files, and the
// remembered rectangle.
#include "ui/dialogs/teddlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/tests/frame_test_env.h"
#include "platform/files/paths.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step step(Step::Kind kind, int id = 0, std::string text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text);
  return s;
}

class TedDlgTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    vocab_register_core();
    ASSERT_TRUE(cmdreg_build_keyword_index());
    tmpl_language_finder_install();
    ASSERT_TRUE(txtlist_init(&list_, 0));
    for (const char* line : {"first", "второй"}) txtlist_add(&list_, line);
    list_.flag = 0;
    ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
  }
  void TearDown() override {
    ui().set_journal_sink(nullptr);
    txtlist_free(&list_);
    plat::tmpl_set_finder(nullptr);
    cmdreg_free();
    for (const char* key : {"TedDlg.Left", "TedDlg.Top", "TedDlg.Right", "TedDlg.Bottom"}) opt_set_int(key, 0);
    StoreTest::TearDown();
  }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    char line[TXTLIST_LINE_MAX + 1];
    for (std::int32_t n = 1; n <= txtlist_count(&list_); ++n) {
      txtlist_get_entry(&list_, n, line, nullptr);
      out.emplace_back(line);
    }
    return out;
  }
  int Refused() const {
    int n = 0;
    for (const std::string& line : journal_) n += line.find("step refused") != std::string::npos;
    return n;
  }
  // A file of the given bytes in the test's folder.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.str() + name;
    EXPECT_TRUE(plat::write_file_atomic(path, bytes));
    return path;
  }

  TXT_LIST list_{};
  std::vector<std::string> journal_;
  ordel_test::TempFolder dir_{"teddlg"};
};

TEST_F(TedDlgTest, ReadOnlyHasNoMenuChangesNothingAndAnswersOne) {
  ui().push_dialog_steps({step(Step::Command, 1400), step(Step::SetText, 1000, "x"), step(Step::Esc)});
  EXPECT_EQ(teddlg_run("Текст", TEDDLG_FILL | TEDDLG_READ_ONLY, nullptr, &list_), 1);
  EXPECT_EQ(Refused(), 2);  // no menu to choose from, no typing
  EXPECT_EQ(Lines(), (std::vector<std::string>{"first", "второй"}));
  EXPECT_EQ(list_.flag, 0);
}

TEST_F(TedDlgTest, LeavingWithAndWithoutChanges) {
  // Esc with nothing changed: no question, 0.
  ui().push_dialog_steps({step(Step::Esc)});
  EXPECT_EQ(teddlg_run("t", TEDDLG_FILL, nullptr, &list_), 0);
  EXPECT_TRUE(ui().button_boxes().empty());
  // Saved through the menu: the typed lines, trailing empty lines dropped, the list marked changed.
  ui().push_dialog_steps({step(Step::SetText, 1000, "a\r\n\r\nb\r\n\r\n"), step(Step::Command, 1411)});
  EXPECT_EQ(teddlg_run("t", TEDDLG_FILL, nullptr, &list_), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(list_.flag, 1);
  // Esc after a change asks: "no" leaves the list as it was.
  list_.flag = 0;
  ui().push_dialog_steps({step(Step::SetText, 1000, "c"), step(Step::Esc)});
  ui().push_button_choices({1});
  EXPECT_EQ(teddlg_run("t", TEDDLG_FILL, nullptr, &list_), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(list_.flag, 0);
  // Cut all, then undo brings the text back before saving (the list's
  // lines go into the edit with an empty one as one blank).
  ui().push_dialog_steps({step(Step::Command, 1408), step(Step::Command, 1404), step(Step::Command, 1403),
                          step(Step::Command, 1411)});
  EXPECT_EQ(teddlg_run("t", TEDDLG_FILL, nullptr, &list_), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", " ", "b"}));
}

TEST_F(TedDlgTest, TheEditMenuGreysWhatNeedsASelection) {
  ui().set_clipboard_text("");
  // Nothing selected: cut, copy, delete and (an empty clipboard) paste are refused.
  ui().push_dialog_steps({step(Step::Command, 1404), step(Step::Command, 1405), step(Step::Command, 1407),
                          step(Step::Command, 1406), step(Step::Command, 1408), step(Step::Command, 1405),
                          step(Step::Command, 1410)});
  EXPECT_EQ(teddlg_run("t", TEDDLG_FILL, nullptr, &list_), 0);
  EXPECT_EQ(Refused(), 4);
  EXPECT_EQ(ui().clipboard_text(), "first\r\nвторой");
}

TEST_F(TedDlgTest, ADosFileReadsRightOnlyAsDos) {
  // "Привет" in code page 866.
  const std::string path = File("dos.txt", "\x8f\xe0\xa8\xa2\xa5\xe2\r\n");
  for (const int command : {1402, 1401}) {
    ui().push_file_choices({path});
    ui().push_dialog_steps({step(Step::Command, command), step(Step::Command, 1411)});
    EXPECT_EQ(teddlg_run("t", 0, nullptr, &list_), 1);
    const bool right = Lines() == std::vector<std::string>{"\xcf\xf0\xe8\xe2\xe5\xf2"};  // Windows-1251
    EXPECT_EQ(right, command == 1402) << command;
  }
}

TEST_F(TedDlgTest, AnEmptyRememberedRectangleIsIgnored) {
  ui().push_dialog_steps({step(Step::Esc)});
  opt_set_int("TedDlg.Left", 10), opt_set_int("TedDlg.Top", 300);
  opt_set_int("TedDlg.Right", 400), opt_set_int("TedDlg.Bottom", 300);  // top >= bottom
  EXPECT_EQ(teddlg_run("t", TEDDLG_FILL, nullptr, &list_), 0);
  // Sized from its lines and centred, and that place remembered.
  const plat::DisplayCaps caps = plat::ui().display_caps();
  const int left = opt_get_int("TedDlg.Left", 0), right = opt_get_int("TedDlg.Right", 0);
  EXPECT_EQ(right - left, 204);
  EXPECT_EQ(left, caps.width / 2 - 102);
  EXPECT_LT(opt_get_int("TedDlg.Top", 0), opt_get_int("TedDlg.Bottom", 0));
  // A valid one is taken as it is.
  opt_set_int("TedDlg.Left", 20), opt_set_int("TedDlg.Top", 30);
  opt_set_int("TedDlg.Right", 520), opt_set_int("TedDlg.Bottom", 330);
  ui().push_dialog_steps({step(Step::Esc)});
  teddlg_run("t", TEDDLG_FILL, nullptr, &list_);
  EXPECT_EQ(opt_get_int("TedDlg.Right", 0), 520);
  EXPECT_EQ(opt_get_int("TedDlg.Top", 0), 30);
}

}  // namespace
