// The stored-views list headless: choosing, renaming in place, deleting and
// importing, and `view restore` with an empty answer opening it.
#include "commands/views/stored_view_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "commands/views/view_nav.h"
#include "core/msg/lang_text.h"
#include "core/scenefile/views.h"
#include "platform/ui/ui_headless.h"
#include "render/views/stored_view_ops.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"

namespace {

using modelling_test::ModellingTest;

std::vector<std::string> g_svd_journal;

class StoredViewDialogTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    view_hist_init(1);
    views_table_free();
    views_table_init();
    plat::headless_ui().set_journal_sink([](const std::string& line) { g_svd_journal.push_back(line); });
    g_svd_journal.clear();
  }
  void TearDown() override {
    plat::headless_ui().set_journal_sink(nullptr);
    plat::headless_ui().clear_file_choices();
    views_table_free();
    ModellingTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  static void store(std::initializer_list<const char*> names) {
    for (const char* n : names) ASSERT_EQ(stored_view_add_current(n), 1);
  }
  static std::string name(int index) {
    const STORED_VIEW* v = views_find(nullptr, index);
    return v ? v->name : "<none>";
  }
  static bool journal_has(const std::string& part) {
    for (const std::string& line : g_svd_journal)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(StoredViewDialogTest, TheChosenEntryIsAnswered) {
  store({"a", "b", "c"});
  const struct {
    const char* steps;
    int preselected, chosen;
  } cases[] = {
      {"dialog\nenter\n", 2, 2},                    // the preselected entry
      {"dialog\nenter\n", 9, 1},                    // out of range: the first
      {"dialog\nselect 600 2\npress 1\n", 0, 3},    // a row chosen, then OK
      {"dialog\ndblclick 600 1\n", 3, 2},           // a double click takes the row at once
      {"dialog\nselect 600 2\nesc\n", 1, 0},        // Cancel answers nothing
  };
  for (const auto& c : cases) {
    script(c.steps);
    EXPECT_EQ(stored_view_dialog(c.preselected), c.chosen) << c.steps;
  }
  EXPECT_FALSE(journal_has("step refused"));
}

TEST_F(StoredViewDialogTest, LabelsEditedInPlaceRenameTheEntries) {
  store({"a", "b"});
  script("dialog\nrowedit 600 1 front left\nenter\n");
  EXPECT_EQ(stored_view_dialog(1), 2);  // the edit's click chose the row
  EXPECT_EQ(name(2), "front left");
  // Cancelled and empty edits keep the name; a long one is cut to 79.
  script("dialog\nrowedit 600 0 esc\nrowedit 600 0 \"\"\nesc\n");
  stored_view_dialog(1);
  EXPECT_EQ(name(1), "a");
  script("dialog\nrowedit 600 0 " + std::string(100, 'x') + "\nesc\n");
  stored_view_dialog(1);
  EXPECT_EQ(name(1), std::string(79, 'x'));
}

TEST_F(StoredViewDialogTest, DeletingMovesTheChoiceAndTheLastDisablesOk) {
  store({"a", "b", "c"});
  // The chosen last entry deleted: the new last one is chosen.
  script("dialog\npress 202\nenter\n");
  EXPECT_EQ(stored_view_dialog(3), 2);
  ASSERT_EQ(views_count(), 2);
  EXPECT_EQ(name(2), "b");
  // Deleting what is left: OK and Delete give way, Cancel answers 0.
  script("dialog\npress 202\npress 202\npress 1\npress 202\nesc\n");
  EXPECT_EQ(stored_view_dialog(1), 0);
  EXPECT_EQ(views_count(), 0);
  EXPECT_TRUE(journal_has("step refused (control 1)"));
  EXPECT_TRUE(journal_has("step refused (control 202)"));
}

TEST_F(StoredViewDialogTest, AFailedImportIsToldAndChangesNothing) {
  store({"a"});
  plat::headless_ui().push_file_choices({"/nonexistent/folder/x.j7"});
  script("dialog\npress 201\nesc\n");
  EXPECT_EQ(stored_view_dialog(1), 0);
  EXPECT_EQ(views_count(), 1);
  EXPECT_TRUE(journal_has(txt_load(13421)));
  EXPECT_EQ(stored_views_import_file(nullptr), 0);
}

TEST_F(StoredViewDialogTest, AnEmptyRestoreAnswerRestoresTheChosenView) {
  type({"view", "Save", "\"north\""});
  const double before = views_state.view_array[0].proj.window.wx1 - views_state.view_array[0].proj.window.wx0;
  type({"zoom 4"});
  script("dialog\nselect 600 0\nenter\n");
  const auto installed = view_nav_hooks.restore_view_dialog;
  view_nav_hooks.restore_view_dialog = &stored_view_dialog_restore;
  type({"view", "restore", ""});
  view_nav_hooks.restore_view_dialog = installed;
  const VP2_MAP& w = views_state.view_array[0].proj.window;
  EXPECT_NEAR(w.wx1 - w.wx0, before, 1e-9);
}

}  // namespace
