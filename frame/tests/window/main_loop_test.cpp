/*
 * Runs app_main_loop on the headless frame host with the real command loop replaced by small
 * callbacks, and checks how many passes are made and what is left afterwards. The fixture prepares
 * the databases, the frame and its Scene window, since the loop expects to find them. Each test
 * then steers the run through frame_seams, through a hook or through children that refuse to
 * close. The callbacks capture nothing, so they share the file-level counters or function statics
 * with the test bodies.
 */
#include "frame/window/main_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/binding/dbbind.h"
#include "core/msg/msg.h"
#include "frame/databases.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "platform/text/codepage.h"

namespace {

int g_passes = 0;
int g_offers = 0;
plat::WindowHandle g_refusing = nullptr;

// The frame and its Scene window made, the databases reachable: the main loop
// can run its phases.
class MainLoopTest : public frame_test::StoreTest {
 protected:
  // The order matters to whoever extends it: the store and the records come first, and the frame
  // is made only after the window classes are registered. TearDown closes the databases before it
  // unloads their library and leaves the base fixture to the end.
  void SetUp() override {
    StoreTest::SetUp();
    app_records_alloc();
    ASSERT_TRUE(dbb_load_ado_library());
    ASSERT_TRUE(ui_register_classes());
    // The databases are looked for from this folder. ADatabaseThatDoesNotOpenSkipsTheCommandLoop
    // points it at a folder that does not exist to make the start fail.
    app_drafting_folder_set(plat::utf8_to_cp1251(plat::program_folder()).c_str());
    frame_state_reset();
    ASSERT_TRUE(host().create_frame("J7W32", "Ordel"));
    frame_state.scene_window = host().create_scene_child();
    ASSERT_NE(frame_state.scene_window, nullptr);
    g_passes = g_offers = 0;
    g_refusing = nullptr;
  }
  void TearDown() override {
    // The seams and hooks are global, so a callback left in place would run in the next test as
    // well.
    frame_seams.command_loop.run = nullptr;
    frame_seams.command_loop.offer_finish_macro = nullptr;
    frame_seams.command_loop.input_ended = nullptr;
    frame_seams.commands.scene_close_confirm = nullptr;
    app_hooks[HOOK_BEFORE_WORK] = nullptr;
    app_close_databases();
    dbb_unload_ado_library();
    host().reset();
    app_records_free();
    msg_reset();
    StoreTest::TearDown();
  }
  static HeadlessFrameHost& host() { return headless_frame_host(); }
};

TEST_F(MainLoopTest, TheFirstConfirmedCloseEnds) {
  frame_seams.command_loop.run = [] { ++g_passes; };
  app_main_loop();
  EXPECT_EQ(g_passes, 1);
  EXPECT_EQ(frame_state.startup_phase, 0);
  EXPECT_FALSE(host().frame_exists());
  EXPECT_EQ(msg_state.msg_collect, 1);  // queued again once closing is confirmed
}

TEST_F(MainLoopTest, AChildThatRefusesKeepsTheCommandLoopRunning) {
  // This child refuses to close and the second one agrees. The closes after passes 1 and 2 fail;
  // pass 3 clears the refusal before the close is tried again, so the loop ends at three passes.
  g_refusing = host().add_child("TextEditorMDI", true);
  host().add_child("MenuEditorMDI", false);
  frame_seams.command_loop.run = [] {
    ++g_passes;
    // The flag is 1 while a pass runs and is back at 0 once app_main_loop has returned.
    EXPECT_EQ(frame_state.command_loop_flag, 1);
    if (g_passes == 3) headless_frame_host().child(g_refusing)->refuses = false;
  };
  app_main_loop();
  EXPECT_EQ(g_passes, 3);
  EXPECT_EQ(frame_state.command_loop_flag, 0);
}

TEST_F(MainLoopTest, TheSceneKeptByItsSaveQuestionKeepsTheCommandLoopRunning) {
  // Static, because the callback below captures nothing; the assignment that follows restarts the
  // count when the test is repeated in one process.
  static int asked = 0;
  asked = 0;
  frame_seams.command_loop.run = [] { ++g_passes; };
  // Kept twice, then let go.
  frame_seams.commands.scene_close_confirm = [] { return ++asked == 3 ? 1 : 0; };
  app_main_loop();
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(g_passes, 3);
  EXPECT_FALSE(host().frame_exists());

  // A scripted run whose input is used up has nobody to come back to: it ends.
  ASSERT_TRUE(host().create_frame("J7W32", "Ordel"));
  // The first run destroyed the frame, so the second needs a new frame and Scene.
  frame_state.scene_window = host().create_scene_child();
  asked = g_passes = 0;
  frame_seams.commands.scene_close_confirm = [] {
    ++asked;
    return 0;
  };
  // With the input ended, one refusal is enough: the answer is still 0, yet the frame goes after a
  // single pass.
  frame_seams.command_loop.input_ended = [] { return 1; };
  app_main_loop();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g_passes, 1);
  EXPECT_FALSE(host().frame_exists());
}

TEST_F(MainLoopTest, TheFinishingMacroIsOfferedOnce) {
  frame_seams.command_loop.run = [] { ++g_passes; };
  // The first offer is taken up and leads back to another pass; the second returns 0 and lets the
  // program end. That makes two offers and two passes.
  frame_seams.command_loop.offer_finish_macro = [] { return ++g_offers == 1 ? 1 : 0; };
  app_main_loop();
  EXPECT_EQ(g_offers, 2);
  EXPECT_EQ(g_passes, 2);  // the macro ran in a pass of its own
}

TEST_F(MainLoopTest, AVetoOfWorkSkipsTheCommandLoop) {
  frame_seams.command_loop.run = [] { ++g_passes; };
  hook_set(HOOK_BEFORE_WORK, +[] { return 0; });
  app_main_loop();
  EXPECT_EQ(g_passes, 0);
  EXPECT_FALSE(host().frame_exists());
  int count = 0;
  const _PENDING_MSG* collected = msg_collected_items(&count);
  ASSERT_GE(count, 1);
  EXPECT_EQ(collected[count - 1].id, 5958);
}

TEST_F(MainLoopTest, TheStartUpMessagesDialogFollowsItsOption) {
  static int shown = 0, collected_then = 0;
  frame_seams.dialogs.startup_messages = [] {
    ++shown;
    msg_collected_items(&collected_then);
    return 1;
  };
  // With 1 the dialog is shown once and sees the collected message; with 0 it is skipped, but the
  // collection must be emptied all the same.
  for (const std::int32_t option : {1, 0}) {
    shown = collected_then = 0;
    start_show_pending = option;
    msg_pending_add(4161, "collected at start", 0);
    // The first round uses the frame from SetUp, which the main loop tears down, so the second
    // round makes its own.
    if (!host().frame_exists()) {
      ASSERT_TRUE(host().create_frame("J7W32", "Ordel"));
      frame_state.scene_window = host().create_scene_child();
    }
    app_main_loop();
    EXPECT_EQ(shown, option) << option;
    if (option) {
      EXPECT_GE(collected_then, 1);  // shown before the collection is emptied
    }
    int left = -1;
    msg_collected_items(&left);
    EXPECT_EQ(left, 0) << option;
  }
  // TearDown does not touch these two, so the test puts them back itself.
  start_show_pending = 1;
  frame_seams.dialogs.startup_messages = nullptr;
}

TEST_F(MainLoopTest, ADatabaseThatDoesNotOpenSkipsTheCommandLoop) {
  frame_seams.command_loop.run = [] { ++g_passes; };
  app_drafting_folder_set("/no/such/folder/");
  app_main_loop();
  EXPECT_EQ(g_passes, 0);
  EXPECT_FALSE(host().frame_exists());
}

TEST_F(MainLoopTest, AQuitBeforeTheSceneLaysOutEndsAtOnce) {
  frame_seams.command_loop.run = [] { ++g_passes; };
  // With start_flag at 0 and a quit already posted the loop returns before any work. Compare the
  // failed database above, where the frame is destroyed.
  frame_state.start_flag = 0;
  host().post_quit();
  app_main_loop();
  EXPECT_EQ(g_passes, 0);
  EXPECT_TRUE(host().frame_exists());  // nothing was started, nothing is torn down
}

// No window manager activates a headless frame: shown, it is the active
// application's, so that the Scene's mouse steps draw the hover.
TEST_F(MainLoopTest, TheShownHeadlessFrameIsActive) {
  ASSERT_EQ(frame_state.app_active, 0);
  host().show_frame_maximized();
  EXPECT_EQ(frame_state.app_active, 1);
  frame_state.app_active = 0;
}

}  // namespace
