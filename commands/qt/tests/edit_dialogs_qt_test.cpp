// The editing commands' dialogs on Qt widgets, offscreen: answered by the same
// script steps as headless, with the same results, and grabbed while they are
// up to match the expected pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "commands/construct/setucs_command.h"
#include "commands/modelling/chamfer_command.h"
#include "core/app/seams.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "geom/kernel/mat4.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "render/views/ucs_named.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace {

class EditDialogsQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    // Number fields read through the macro evaluator; plain numbers suffice here.
    saved_eval_ = app_seams.mac_eval_number_arg;
    app_seams.mac_eval_number_arg = [](const char* text, double* value, int) {
      char* end = nullptr;
      *value = std::strtod(text, &end);
      return end != text && *end == 0 ? 1 : 0;
    };
    ucs_release_all();
    chamfer_settings = CHAMFER_SETTINGS{};
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    ucs_release_all();
    chamfer_settings = CHAMFER_SETTINGS{};
    app_seams.mac_eval_number_arg = saved_eval_;
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  std::string shot(const char* name) const { return folder_.str() + "/" + name; }
  static std::string mismatch(const std::string& written, const char* expected) {
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(COMMANDS_QT_TEST_DATA) + expected),
        ordel_test::file_bytes(written));
  }

  decltype(app_seams.mac_eval_number_arg) saved_eval_ = nullptr;
  const ordel_test::TempFolder folder_{"edit_dialogs_qt"};
};

// The chamfer options with the run's values; a refused angle keeps the
// dialog up and stores nothing, a valid one stores every field.
TEST_F(EditDialogsQt, TheChamferOptionsShowAndStoreAsHeadless) {
  chamfer_settings.first = 3;
  chamfer_settings.second = 4;
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\ngrab " + shot("chamfer.png") +
                                      "\nset 101 5\nset 104 90\npress 1\nset 104 30\npress 1\n")
                  .empty());
  EXPECT_EQ(chamfer_options_dialog(), 3);
  EXPECT_NEAR(chamfer_settings.first, 5, 1e-9);
  EXPECT_NEAR(chamfer_settings.second, 4, 1e-9);
  EXPECT_NEAR(chamfer_settings.angle / M_PI * 180, 30, 1e-9);
  EXPECT_EQ(mismatch(shot("chamfer.png"), "chamfer.png"), "");
}

// The name dialog over two named systems, newest first; a name deleted there
// and then cancelled is kept.
TEST_F(EditDialogsQt, TheUcsNameDialogShowsTheNamesAndKeepsThemOnCancel) {
  MAT4 m;
  mat4_identity(&m);
  ASSERT_TRUE(ucs_named_add("Стол", &m));
  ASSERT_TRUE(ucs_named_add("Угол", &m));
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\ngrab " + shot("ucs_names.png") + "\nselect 601 0\npress 201\npress 2\n")
                  .empty());
  std::string name;
  EXPECT_EQ(ucs_name_dialog(0, &name), 2);
  EXPECT_EQ(ucs_named_count(), 2);
  EXPECT_EQ(mismatch(shot("ucs_names.png"), "ucs_names.png"), "");
}

// Mode 1 takes the typed name.
TEST_F(EditDialogsQt, TheUcsNameDialogAnswersTheTypedName) {
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script(plat::cp1251_to_utf8("dialog\nset 101 Новая\ngrab ") + shot("ucs_typed.png") +
                                      "\npress 1\n")
                  .empty());
  std::string name;
  EXPECT_EQ(ucs_name_dialog(1, &name), 3);
  EXPECT_EQ(name, "Новая");
  EXPECT_EQ(mismatch(shot("ucs_typed.png"), "ucs_typed.png"), "");
}

}  // namespace
