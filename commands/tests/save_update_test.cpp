// The save question before a scene is dropped and the save with a backup it
// uses, over a writer that goes through a replace stream and can be made to
// fail part way.
#include "commands/save_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands/save_command.h"
#include "commands/service.h"
#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "frame/window/frame_commands.h"
#include "geom/model/o_slots.h"
#include "macro/cmdloop.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/libraries/boundary.h"
#include "testing/temp_folder.h"
#include "scene/file/scene_info.h"
#include "ui/files/filedlg.h"
#include "ui/tests/zwarn_record.h"

namespace {

// Tests queue button and file choices as the user's answers, call cmd_save_update and check its
// result (3 lets the command go on, 0 stops it), the folder's files and the scene_changed mark.
// The save behind the question ends in write_new, which the fixture puts in the writer slot. It
// writes its three bytes one call at a time, so an armed fault can strike at the first or the
// last; it then abandons the stream and returns 0. Its count of 4 is a fixed number for the
// report, not the bytes written.
int write_new(const char* path, int, std::int32_t* count, void*, void*, void*) {
  BFS s{};
  if (!bfs_open_replace(&s, path)) return 0;
  for (const char c : std::string("new"))
    if (!bfs_write(&s, 1, &c)) {
      bfs_abandon(&s);
      return 0;
    }
  *count = 4;
  return bfs_close(&s);
}

class SaveUpdateTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before the rest builds on it.
    if (HasFatalFailure()) return;
    app_records_alloc();
    commands_set_handlers();
    save_export_slots_install();
    save_update_install();
    // Has to come after save_export_slots_install, which puts the real writer in the same slot.
    slot_set_save_scene(&write_new);
    w_ = work_.str();
    macro_test::scene_line(0);
    // The question needs both an object and the changed mark, so each test starts with the two in
    // place.
    app_state.scene_changed = 1;
  }
  // The seams, the slot and the fault outlive the fixture object. They are put back here, which
  // also runs after a failed ASSERT, so that the next test does not inherit them.
  void TearDown() override {
    plat::fault_clear();
    slot_set_save_scene(nullptr);
    save_seams.scene_save_routine = nullptr;
    filedlg_seams.scene_info_dialog_open = nullptr;
    app_records_free();
    MacroSceneTest::TearDown();
  }
  std::vector<std::string> files() const { return ordel_test::folder_names(w_); }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  ordel_test::TempFolder work_{"save_update"};
  ordel_test::ZwarnRecord boxes_;
  std::string w_;
};

TEST_F(SaveUpdateTest, NothingIsAskedUnlessChangesCouldBeLost) {
  struct Case {
    int changed;
    bool objects;
    bool save_routine;
  };
  for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{1, true, false}}) {
    ui().reset_record();
    app_state.scene_changed = c.changed;
    if (!c.objects) obj_destroy_list(&scene_state.scene_objects);
    if (!c.save_routine) cmd_set_handler(19, nullptr);
    EXPECT_EQ(cmd_save_update(), 3);
    EXPECT_EQ(boxes_.count(), 0u);
  }
  // A save that only says it is not there has nothing to save with either.
  macro_test::scene_line(0);
  app_state.scene_changed = 1;
  // With an object back in the scene and the mark set, only the handler can still hold back the
  // question.
  cmd_set_handler(19, &cmd_nosuchfeature);
  EXPECT_EQ(cmd_save_update(), 3);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(SaveUpdateTest, NoDropsTheChangesAndASecondQuestionIsNotAsked) {
  ui().push_button_choices({1});
  EXPECT_EQ(cmd_save_update(), 3);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_TRUE(boxes_.showed(0, txt_load(15680), txt_load(15546))) << boxes_.line(0);
  // The cleared mark is what keeps the second call from asking again.
  EXPECT_EQ(app_state.scene_changed, 0);
  EXPECT_EQ(cmd_save_update(), 3);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_TRUE(files().empty());

  // Cancel, Esc and a cancelled dialog stop the command text; the mark stays.
  app_state.scene_changed = 1;
  // One button for each of the three calls. Only the last, 0, goes on to the file dialog, so a
  // single empty file choice is enough.
  ui().push_button_choices({2, plat::BOX_NOT_SHOWN, 0});
  ui().push_file_choices({""});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cmd_save_update(), 0) << i;
  EXPECT_EQ(app_state.scene_changed, 1);
  EXPECT_TRUE(files().empty());
}

TEST_F(SaveUpdateTest, ANeverSavedSceneOffersItsUnnamedNameAndGetsTheSceneExtension) {
  ui().push_button_choices({0});
  // No file of that name exists, so no overwrite question follows and one button choice is enough.
  ui().push_file_choice(w_ + "plan", 1);
  EXPECT_EQ(cmd_save_update(), 3);
  ASSERT_EQ(ui().file_choices().size(), 1u);
  EXPECT_EQ(ui().file_choices()[0].initial, txt_load(5059));
  EXPECT_TRUE(ui().file_choices()[0].save);
  EXPECT_EQ(files(), (std::vector<std::string>{"plan.j7"}));
  EXPECT_EQ(std::string(scene_info_path(scene_file_state.scene_info_current)), w_ + "plan.j7");
  EXPECT_EQ(app_state.scene_changed, 0);

  EXPECT_EQ(std::string(app_record->scene_file), w_ + "plan.j7");  // save auto's name

  // A new scene that holds its folder alone offers the unnamed name in it,
  // and a bare name chosen lies in that folder.
  scene_info_set_path(scene_file_state.scene_info_current, w_.c_str());
  app_state.scene_changed = 1;
  ui().push_button_choices({0});
  ui().push_file_choice("other", 1);
  EXPECT_EQ(cmd_save_update(), 3);
  ASSERT_EQ(ui().file_choices().size(), 2u);
  EXPECT_EQ(ui().file_choices()[1].initial, w_ + txt_load(5059));
  EXPECT_EQ(std::string(scene_info_path(scene_file_state.scene_info_current)), w_ + "other.j7");
  EXPECT_EQ(files(), (std::vector<std::string>{"other.j7", "plan.j7"}));
}

// Two buttons are queued for each save: the first agrees to save, the second answers the overwrite
// question, where 1 refuses and 0 agrees.
TEST_F(SaveUpdateTest, SavingOverAFileKeepsThePreviousOneAsTheBackup) {
  std::ofstream(w_ + "plan.j7") << "old";
  std::ofstream(w_ + "plan.~j7") << "older";
  // Not agreeing to replace it writes nothing.
  ui().push_button_choices({0, 1});
  ui().push_file_choice(w_ + "plan.j7", 1);
  EXPECT_EQ(cmd_save_update(), 0);
  EXPECT_EQ(ordel_test::file_bytes(w_ + "plan.j7"), "old");

  ui().push_button_choices({0, 0});
  ui().push_file_choice(w_ + "plan.j7", 1);
  EXPECT_EQ(cmd_save_update(), 3);
  ASSERT_GT(boxes_.count(), 0u);
  // The overwrite question is the last box shown; boxes from the refused attempt are still in the
  // record, hence the index from the end.
  EXPECT_TRUE(boxes_.showed(boxes_.count() - 1, txt_load(15680), std::string(txt_load(15501)) + "\r\n\r\n" + w_ + "plan.j7"))
      << boxes_.line(boxes_.count() - 1);
  EXPECT_EQ(ordel_test::file_bytes(w_ + "plan.j7"), "new");
  // One generation is kept: "old" moves to the backup name and the earlier "older" is gone.
  EXPECT_EQ(ordel_test::file_bytes(w_ + "plan.~j7"), "old");
  EXPECT_EQ(std::string(save_state.scene_last_backup), w_ + "plan.~j7");
  EXPECT_EQ(files(), (std::vector<std::string>{"plan.j7", "plan.~j7"}));
}

TEST_F(SaveUpdateTest, ASaveFailingPartWayLeavesTheOldFileWholeAndStops) {
  std::ofstream(w_ + "plan.j7") << "old";
  std::ofstream(w_ + "plan.~j7") << "older";
  // With skip 0 the write of 'n' fails; with skip 2 'n' and 'e' go through and 'w' fails.
  for (int skip : {0, 2}) {
    plat::fault_arm("scene.write", E_FAIL, skip);
    ui().push_button_choices({0, 0});
    ui().push_file_choice(w_ + "plan.j7", 1);
    EXPECT_EQ(cmd_save_update(), 0) << skip;
    plat::fault_clear();
    EXPECT_EQ(ordel_test::file_bytes(w_ + "plan.j7"), "old");
    // The backup has to survive as well: a failed save may not use up the older generation, nor
    // leave a partial file in the folder.
    EXPECT_EQ(ordel_test::file_bytes(w_ + "plan.~j7"), "older");
    EXPECT_EQ(files(), (std::vector<std::string>{"plan.j7", "plan.~j7"}));
    EXPECT_EQ(app_state.scene_changed, 1);
    EXPECT_EQ(save_state.scene_last_backup[0], '\0');
  }
}

TEST_F(SaveUpdateTest, TheReportIsCutAt359Characters) {
  // A path of 259 characters.
  std::string folder = w_;
  // Each round adds 41 characters, so from a start below 200 the folder ends at 200 to 240. That
  // leaves room for 16 to 56 letters before ".j7", whatever the length of the temporary folder's
  // own path.
  while (folder.size() < 200) {
    folder += std::string(40, 'f') + "/";
    std::filesystem::create_directory(folder);
  }
  const std::string path = folder + std::string(259 - folder.size() - 3, 'p') + ".j7";
  ASSERT_EQ(path.size(), 259u);
  // txt_load hands out one shared buffer, so each text is copied before the next is loaded.
  const std::string saved = txt_load(12571), objects = txt_load(12574);
  const std::string line = save_report_line(path.c_str(), 123456);
  EXPECT_EQ(line, saved + " " + path + " " + objects + " 123456");
  // With a path of 400 characters the cut falls inside the path, and the object count is lost
  // altogether.
  EXPECT_EQ(save_report_line(std::string(400, 'p').c_str(), 1), (saved + " " + std::string(400, 'p')).substr(0, 359));
  // The message line shows as much of it as a message holds.
  shown();
  ASSERT_EQ(scene_save_reported(path.c_str(), 0), 1);
  const auto lines = shown();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 can match only at the start, so this checks that the shown line is a
  // prefix of the full report.
  EXPECT_EQ(line.rfind(lines[0], 0), 0u);
}

TEST_F(SaveUpdateTest, TheSceneInformationButtonLivesOnlyWhileTheQuestionsDialogIsOpen) {
  // Static, because a lambda stored in a plain function pointer cannot capture a local; page in
  // the next test is static for the same reason.
  static int opened = 0;
  filedlg_seams.scene_info_dialog_open = [] { ++opened; };
  ui().push_button_choices({0});
  ui().push_file_choices({""});
  EXPECT_EQ(cmd_save_update(), 0);
  char path[PATH_BUFFER_SIZE] = "export.dxf";
  // A dialog opened outside the save question, while the seam is still set, must not get the
  // button.
  EXPECT_EQ(file_dialog_filtered("DXF|*.dxf|", 1, path, "export", 1), 0);
  ASSERT_EQ(ui().file_choices().size(), 2u);
  EXPECT_TRUE(ui().file_choices()[0].info_button);
  EXPECT_FALSE(ui().file_choices()[1].info_button);
  // Without the scene information dialog the button is never enabled.
  filedlg_seams.scene_info_dialog_open = nullptr;
  ui().push_button_choices({0});
  ui().push_file_choices({""});
  cmd_save_update();
  EXPECT_FALSE(ui().file_choices().back().info_button);
}

TEST_F(SaveUpdateTest, CrdparOpensTheCoordinatePage) {
  static int page = -1;
  app_seams.options_dialog_run = [](int p) {
    page = p;
    return 0;
  };
  EXPECT_EQ(cmd_crdpar(), 3);
  EXPECT_EQ(page, 13);
  app_seams.options_dialog_run = nullptr;
  // Without the seam no page is opened, yet the command still ends with 3.
  EXPECT_EQ(cmd_crdpar(), 3);
}

}  // namespace
