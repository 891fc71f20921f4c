// The selection-by-name dialog on the headless host, answered by answer
// scripts: chosen rows marked on OK, nothing marked on Cancel; the browse
// command's folder chooser starts from the remembered folder.
#include "ui/dialogs/sel_by_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/tmpl_lookup.h"
#include "macro/objnames.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

// The fixture owns a three-row name array that the dialog tests pass to sel_by_name_run and then
// read back through the rows' selected flags. SetUp rebuilds the array from zeroed items for each
// test, so no mark carries over from one test to the next.
class SelByNameTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the setup would carry on over a broken scene.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    ASSERT_TRUE(barr_init(&items_, sizeof(OBJNAME_ITEM)));
    for (const char* name : {"B", "a", "p[1,1]"}) {
      OBJNAME_ITEM item{};
      std::snprintf(item.name, sizeof item.name, "%s", name);
      ASSERT_TRUE(barr_append(&items_, &item));
    }
  }
  void TearDown() override {
    barr_free(&items_);
    // The seams and the remembered folder are globals; left set, they would reach later tests.
    browse_seams = {};
    browse_folder[0] = '\0';
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  std::vector<int> selected() {
    std::vector<int> out;
    for (std::int32_t i = 0; i < items_.count; ++i) out.push_back(static_cast<OBJNAME_ITEM*>(barr_at(&items_, i))->selected);
    return out;
  }
  BARR items_{};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(SelByNameTest, OkMarksTheChosenRowsAndCancelNone) {
  // The script names no button: when its steps run out, the dialog ends as if by Enter, hence the
  // 3 below.
  script("dialog\nselect 601 0 2\n");
  EXPECT_EQ(sel_by_name_run(&items_, "Показать"), 3);
  // Rows keep the array's order: rows 0 and 2 are "B" and "p[1,1]", although "a" would sort first.
  EXPECT_EQ(selected(), (std::vector<int>{1, 0, 1}));
  // Choosing again clears what is no longer chosen.
  script("dialog\nselect 601 1\nenter\n");
  EXPECT_EQ(sel_by_name_run(&items_, "Показать"), 3);
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 0}));

  // Row 1 is still marked from the run above, so the flags are zeroed; any 1 found afterwards was
  // written by a cancelled dialog.
  for (std::int32_t i = 0; i < items_.count; ++i) static_cast<OBJNAME_ITEM*>(barr_at(&items_, i))->selected = 0;
  for (const char* end : {"esc", "close"}) {
    script(std::string("dialog\nselect 601 0 1 2\n") + end + "\n");
    EXPECT_EQ(sel_by_name_run(&items_, "Скрыть"), 0) << end;
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 0})) << end;
  }
  EXPECT_EQ(sel_by_name_run(nullptr, "Скрыть"), 0);
}

TEST_F(SelByNameTest, TheCountFieldIsShownOnly) {
  // Typing into the count is refused: it is disabled.
  script("dialog\nset 101 7\nselect 601 1\n");
  EXPECT_EQ(sel_by_name_run(&items_, "Показать"), 3);
  // The refused step does not end the script, so the select after it still marks row 1.
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 0}));
}

TEST_F(SelByNameTest, BrowseStartsFromTheRememberedFolder) {
  EXPECT_EQ(browse_run(nullptr), 0);  // no chooser: nothing chosen
  // Static storage lets the lambda write here without a capture.
  static std::string seen;
  browse_seams.browse_dialog = [](char* folder, char* text) {
    seen = folder;
    std::snprintf(text, 256, "%s", "chosen");
    return 1;
  };
  char text[256] = "";
  std::snprintf(browse_folder, sizeof browse_folder, "%s", "/kept/");
  EXPECT_EQ(browse_run(text), 1);
  EXPECT_EQ(seen, "/kept/");
  EXPECT_STREQ(text, "chosen");
  // With nothing remembered, the chooser starts from the application record's start folder, or
  // from an empty path when there is no record.
  browse_folder[0] = '\0';
  EXPECT_EQ(browse_run(text), 1);
  EXPECT_EQ(seen, app_record ? std::string(app_record->start_folder) : std::string());
}

}  // namespace
