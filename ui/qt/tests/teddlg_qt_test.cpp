// The text editor dialog on Qt widgets: its menu bar above the edit, played by
// the script's menu commands, and its picture.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/tests/frame_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "scene/tests/file/file_bytes.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "ui/dialogs/teddlg.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step step(Step::Kind kind, int id = 0, std::string text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text);
  return s;
}

class TedDlgQtTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    vocab_register_core();
    ASSERT_TRUE(cmdreg_build_keyword_index());
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    ASSERT_TRUE(txtlist_init(&list_, 0));
    for (const char* line : {"first line", "\xe2\xf2\xee\xf0\xe0\xff"}) txtlist_add(&list_, line);  // "вторая"
  }
  void TearDown() override {
    txtlist_free(&list_);
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    cmdreg_free();
    StoreTest::TearDown();
  }
  TXT_LIST list_{};
  ordel_test::TempFolder folder_{"teddlg_qt"};
};

TEST_F(TedDlgQtTest, MenuCommandsEditTheTextAndThePictureShowsTheMenuBar) {
  const std::string path = folder_.str() + "teddlg.png";
  plat::HeadlessUi& script = plat::headless_ui();
  // Select all, copy, paste at the end twice over the selection: the text
  // stays one copy; then a typed line, the picture, and save.
  script.push_dialog_steps({step(Step::Command, 1404), step(Step::Command, 1408), step(Step::Command, 1405),
                            step(Step::Command, 1406), step(Step::SetText, 1000, "one\r\ntwo"),
                            step(Step::Command, 1403), step(Step::Grab, 0, path), step(Step::Command, 1411)});
  EXPECT_EQ(teddlg_run("Text", TEDDLG_FILL, nullptr, &list_), 1);
  char line[TXTLIST_LINE_MAX + 1];
  ASSERT_EQ(txtlist_count(&list_), 2);  // the typing undone: the pasted copy of the first text
  txtlist_get_entry(&list_, 1, line, nullptr);
  EXPECT_STREQ(line, "first line");
  EXPECT_EQ(list_.flag, 1);
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + "teddlg.png"),
                ordel_test::file_bytes(path)),
            "");
}

TEST_F(TedDlgQtTest, ReadOnlyShowsNoMenu) {
  plat::headless_ui().push_dialog_steps({step(Step::Command, 1400), step(Step::Esc)});
  EXPECT_EQ(teddlg_run("Text", TEDDLG_FILL | TEDDLG_READ_ONLY, nullptr, &list_), 1);
  EXPECT_EQ(txtlist_count(&list_), 2);
  EXPECT_EQ(list_.flag, 0);
}

}  // namespace
