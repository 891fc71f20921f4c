// The scene information dialogs on the headless host, answered by answer
// scripts: the description written back on OK only, the protection's
// password rules and its confirmation, the password question of the scene
// reader, and the editing time's three forms.
#include "ui/dialogs/scene_info_dlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/appsvc.h"
#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "testing/headless_boxes.h"

namespace {

// Gives each test a new scene record and puts back the process-wide state the dialogs touch: their
// own state, the password seam, the stored saving switch and the remembered passwords.
class SceneInfoDialogs : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the rest has to be skipped
    // here by hand.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    record_ = scene_info_new();
    ASSERT_NE(record_, nullptr);
    saved_state_ = scene_info_dlg_state;
    saved_password_ask_ = scene_file_seams.password_ask;
    // The stored switch is read before it is zeroed, so the tests start from a known value and
    // TearDown can write the earlier one back.
    saved_remembered_ = reg_read_int("Scene.InfoOnSave", 0);
    reg_write_int("Scene.InfoOnSave", 0);
    scene_info_dlg_state = SCENE_INFO_DLG_STATE{};
  }
  void TearDown() override {
    vfree_if_set(record_);
    scene_info_dlg_state = saved_state_;
    scene_file_seams.password_ask = saved_password_ask_;
    reg_write_int("Scene.InfoOnSave", saved_remembered_);
    scene_password_forget_all();
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  // The loader returns an empty text when it accepts the script. A block is one dialog, and blocks
  // are used up in the order in which dialogs open.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  // Reads by the stored length and not up to a terminator, with the length held to 0..12 so that a
  // bad one cannot make the string run past twelve characters.
  std::string password() const {
    const int n = record_->password_length;
    return std::string(record_->password, static_cast<std::size_t>(n < 0 ? 0 : n > 12 ? 12 : n));
  }
  std::uint32_t flags() const { return record_->flags; }
  // The flags are added with OR after the password is set, so the has-password bit that comes with
  // it stays.
  void protect(const char* with, std::uint32_t more_flags) {
    scene_info_set_password(record_, with);
    record_->flags = record_->flags | more_flags;
  }
  SCENE_INFO* record_ = nullptr;
  SCENE_INFO_DLG_STATE saved_state_;
  int (*saved_password_ask_)(const char*, char*, int, int) = nullptr;
  long saved_remembered_ = 0;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(SceneInfoDialogs, PasswordsOfFourToTwelveAreTakenAfterTheyAreTypedAgain) {
  char too_short[300];
  std::snprintf(too_short, sizeof too_short, txt_load(4971), 4, 12);
  const struct {
    const char* typed;
    bool taken;
  } cases[] = {{"abc", false}, {"abcd", true}, {"abcdefghijkl", true}, {"abcdefghijklm", false}};
  for (const auto& c : cases) {
    // Each case starts without a password; otherwise the twelve characters accepted in the third
    // case would still be there when the thirteen of the fourth are refused.
    scene_info_set_password(record_, nullptr);
    const std::size_t boxes_before = boxes_.count();
    // The dialog, then (when the length is right) the confirmation.
    script(std::string("dialog\nset 101 ") + c.typed + "\ndialog\nset 101 " + c.typed + "\n");
    EXPECT_EQ(scene_protection_dialog(plat::ui().main_window(), record_), c.taken ? 1 : 0) << c.typed;
    EXPECT_EQ(password(), c.taken ? c.typed : "") << c.typed;
    EXPECT_EQ((flags() & SCENE_INFO_HAS_PASSWORD) != 0, c.taken) << c.typed;
    if (!c.taken) {
      // Both refused lengths give the same text, so the last text alone could be left from an
      // earlier case; the count proves that a new box appeared.
      ASSERT_GT(boxes_.count(), boxes_before) << c.typed;
      EXPECT_EQ(boxes_.last_text(), too_short) << c.typed;
    }
    // A refused length never opens the confirmation, which leaves that block of the script unused;
    // it must not answer the next case's dialog.
    plat::headless_ui().clear_scripts();
  }
}

TEST_F(SceneInfoDialogs, TheConfirmationMustMatchAndAnEmptyFieldKeepsThePassword) {
  // A wrong confirmation is told and keeps both dialogs open: nothing changes.
  protect("oldpass", 0);
  script("dialog\nset 101 newpass\ndialog\nset 101 newpasz\n");
  EXPECT_EQ(scene_protection_dialog(plat::ui().main_window(), record_), 0);
  EXPECT_EQ(password(), "oldpass");
  EXPECT_EQ(boxes_.last_text(), txt_load(4972));
  plat::headless_ui().clear_scripts();

  // An empty field keeps the password once it is typed again.
  script("dialog\ndialog\nset 101 oldpass\n");
  // The protection dialog's block has no steps and still counts as OK, as the result 1 shows. Only
  // the confirmation gets text, and it is compared with the password already in the record.
  EXPECT_EQ(scene_protection_dialog(plat::ui().main_window(), record_), 1);
  EXPECT_EQ(password(), "oldpass");
  EXPECT_NE(flags() & SCENE_INFO_HAS_PASSWORD, 0u);
}

TEST_F(SceneInfoDialogs, ClearingThePasswordWithTheSecondSwitchStillSetConfirmsWithoutOne) {
  protect("secret", SCENE_INFO_PROTECT_SWITCH);
  // The confirmation's field is disabled: what is typed there is refused and OK accepts.
  script("dialog\ncheck 102 1\ndialog\nset 101 wrong\n");
  EXPECT_EQ(scene_protection_dialog(plat::ui().main_window(), record_), 1);
  EXPECT_EQ(flags() & SCENE_INFO_HAS_PASSWORD, 0u);
  // The two flags are independent: unchecking control 102 drops the password and its flag, while
  // the protection switch set by protect() stays.
  EXPECT_EQ(flags() & SCENE_INFO_PROTECT_SWITCH, SCENE_INFO_PROTECT_SWITCH);
  EXPECT_EQ(record_->password_length, 0);
  EXPECT_EQ(password(), "");
}

TEST_F(SceneInfoDialogs, TheDescriptionAndTheSavingSwitchAreWrittenBackOnOkOnly) {
  scene_info_set_title(record_, "Old");
  // Script lines are UTF-8; the program's texts (and this file's literals) code page 1251.
  script(plat::cp1251_to_utf8("dialog\nset 1004 Кухня\ncheck 1023 1\nesc\n"));
  // Leaving with Esc returns 0, and neither the title nor the switch changes although both were
  // edited; the same edits with Enter return 3 below.
  EXPECT_EQ(scene_info_dialog_on(plat::ui().main_window(), record_), 0);
  EXPECT_STREQ(scene_info_title(record_), "Old");
  EXPECT_EQ(scene_info_dlg_state.show_on_saving, 0);
  plat::headless_ui().clear_scripts();

  script(plat::cp1251_to_utf8("dialog\nset 1004 Кухня\ncheck 1023 1\nenter\n"));
  EXPECT_EQ(scene_info_dialog_on(plat::ui().main_window(), record_), 3);
  EXPECT_STREQ(scene_info_title(record_), "Кухня");
  EXPECT_EQ(scene_info_dlg_state.show_on_saving, 1);
  // The switch goes to two places on OK, the dialog state and the stored setting.
  EXPECT_EQ(reg_read_int("Scene.InfoOnSave", 0), 1);
  // Protection set from the information dialog reaches the record with OK.
  plat::headless_ui().clear_scripts();
  // Control 202 opens the protection dialog while the first block is still running, so the second
  // and third blocks answer the nested dialogs before the first block goes on to its Enter.
  script("dialog\npress 202\nenter\ndialog\nset 101 abcd\ndialog\nset 101 abcd\n");
  EXPECT_EQ(scene_info_dialog_on(plat::ui().main_window(), record_), 3);
  EXPECT_EQ(password(), "abcd");
  EXPECT_EQ(scene_info_dialog_on(plat::ui().main_window(), nullptr), 0);
}

TEST_F(SceneInfoDialogs, ThePreviewIsMadeInTheChosenKindAndCleared) {
  ASSERT_EQ(record_->preview_kind, 0);
  script("dialog\nselect 1015 0\npress 1018\n");
  EXPECT_EQ(scene_info_dialog_on(plat::ui().main_window(), record_), 3);
  EXPECT_EQ(record_->preview_kind, 1);  // monochrome
  plat::headless_ui().clear_scripts();
  script("dialog\npress 1020\nesc\n");
  // The dialog works on a copy of the record. Clearing the preview and then leaving with Esc
  // discards that copy, so the kind stays 1 until the same press is followed by OK.
  EXPECT_EQ(scene_info_dialog_on(plat::ui().main_window(), record_), 0);
  EXPECT_EQ(record_->preview_kind, 1);  // cleared in the copy only
  plat::headless_ui().clear_scripts();
  script("dialog\npress 1020\n");
  EXPECT_EQ(scene_info_dialog_on(plat::ui().main_window(), record_), 3);
  EXPECT_EQ(record_->preview_kind, 0);
}

// The typed text comes back even when it is too short: "abc" is in the buffer with the answer 0. A
// caller has to go by the answer and not by the text; after Esc the buffer is empty.
TEST_F(SceneInfoDialogs, TheReadersPasswordQuestionGoesThroughTheDialog) {
  char out[81];
  const struct {
    const char* script;
    int answer;
    const char* typed;
  } cases[] = {{"dialog\nset 101 abcd\n", plat::IDOK, "abcd"},
               {"dialog\nset 101 abc\n", 0, "abc"},
               {"dialog\nset 101 abcd\nesc\n", 0, ""}};
  for (const auto& c : cases) {
    script(c.script);
    EXPECT_EQ(scene_password_dialog("Пароль", out, 4, 12), c.answer) << c.script;
    EXPECT_STREQ(out, c.typed) << c.script;
    plat::headless_ui().clear_scripts();
  }
  // The scene reader asks through it once installed.
  scene_info_dialogs_install();
  protect("opensesame", 0);
  std::uint8_t image[SCENE_INFO_IMAGE];
  // The reader's check works on the record's image and not on the record, so the password must be
  // set before the image is made.
  scene_info_image(record_, image);
  script("dialog\nset 101 opensesame\n");
  EXPECT_EQ(scene_password_check(image, 1), 1);
}

// The 30 seconds added to each case must be dropped, not rounded up. 1500 minutes are 25 hours,
// shown as 1 day, 01 hour and 00 minutes: units after the first have two digits, and leading units
// that are zero are left out.
TEST(SceneEditingTime, MinutesHoursAndDays) {
  const struct {
    std::int64_t minutes;
    const char* shown;
  } cases[] = {{59, "59 мин."}, {61, "1 час. 01 мин."}, {1500, "1 дн. 01 час. 00 мин."}, {0, "0 мин."}};
  for (const auto& c : cases)
    EXPECT_EQ(scene_editing_time_text(c.minutes * 60 + 30), c.shown) << c.minutes;
}

}  // namespace
