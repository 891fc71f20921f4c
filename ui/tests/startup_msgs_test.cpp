// The start-up messages dialog through RunWillDialog on the headless host:
// pending and collected messages in its text, the note added once, the save
// to a new file, and no dialog without messages.
#include "ui/dialogs/startup_msgs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step press_step(int id) {
  Step s;
  s.kind = Step::Press, s.id = id;
  return s;
}

class StartupMessagesTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    saved_ = dlg_entry_seams;
    startup_messages_install();
    msg_reset();
  }
  void TearDown() override {
    msg_reset();
    dlg_entry_seams = saved_;
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  DLG_ENTRY_SEAMS saved_{};
  ordel_test::TempFolder dir_{"will_save"};
};

TEST_F(StartupMessagesTest, NoMessagesNoDialog) {
  plat::headless_ui().push_dialog_steps({press_step(1)});
  EXPECT_EQ(RunWillDialog("Запуск"), 1);
  EXPECT_EQ(plat::headless_ui().take_dialog_steps().size(), 1u);  // the steps were not taken
}

TEST_F(StartupMessagesTest, TheMessagesAndTheNoteAreSavedToANewFile) {
  msg_state.msg_mute = 0;
  msg_state.msg_suspend = 1;
  msg_pending_control(7, "pending one", 2);
  msg_state.msg_suspend = 0;
  msg_pending_add(4161, "collected one", 0);
  std::int32_t pending = 0;
  msg_pending_control(MSG_PENDING_COUNT, &pending, 0);
  const std::string text = startup_messages_text();
  ASSERT_EQ(pending, 1);
  EXPECT_EQ(text.rfind("2: ", 0), 0u);  // the pending message first, its mode before it
  EXPECT_LT(text.find("pending one\r\n"), text.find("       ..."));
  EXPECT_NE(text.find("collected one\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("       ...\r\n4161: "), std::string::npos) << text;

  plat::headless_ui().push_file_choices({dir_.str() + "will.txt"});
  plat::headless_ui().push_dialog_steps({press_step(80), press_step(80), press_step(201), press_step(1)});
  EXPECT_EQ(RunWillDialog("Запуск"), 1);
  std::ifstream in(dir_.str() + "will.txt", std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  const std::string note = std::string(txt_load(13979)) + "\r\n";
  EXPECT_NE(saved.str().find("collected one"), std::string::npos);
  ASSERT_GE(saved.str().size(), note.size());
  EXPECT_EQ(saved.str().substr(saved.str().size() - note.size()), note);
  EXPECT_EQ(saved.str().find(note), saved.str().rfind(note));  // the second press did nothing
}

}  // namespace
