// The start-up sequence as the program runs it, in a program folder of the
// test's own: the language library, the suite's libraries and nothing else.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/params/mapper.h"
#include "core/settings/setblocks.h"
#include "core/text/textutil.h"
#include "frame/app_buffers.h"
#include "frame/commands/cmdreg.h"
#include "frame/interface.h"
#include "frame/language.h"
#include "frame/panels/panel_store.h"
#include "frame/seams.h"
#include "frame/startup.h"
#include "frame/startup_steps.h"
#include "frame/user_folder.h"
#include "frame/tests/core_start_fixture.h"
#include "frame/window/frame_host.h"
#include "frame/window/main_loop.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "scene/params/config_file.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/attr/sys_attrs.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

int fails() { return 0; }

// What a death test's child wrote (UTF-8) holds a text (Windows-1251) exactly `times` times.
::testing::Matcher<const std::string&> shows(const std::string& text, int times = -1) {
  return ::testing::Truly([text, times](const std::string& err) {
    const std::string shown = plat::utf8_to_cp1251(err);
    int n = 0;
    for (std::size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1)) ++n;
    return times < 0 ? n > 0 : n == times;
  });
}

class StartupSequenceTest : public CoreStartFixture {
 protected:
  StartupSequenceTest() : CoreStartFixture("startup_sequence") {}
  void TearDown() override {
    frame_seams.scene.operations_build = nullptr;
    CoreStartFixture::TearDown();
  }

  std::string journal() { return plat::read_file(jou_native_path()).value_or(""); }
};

// The whole run: start-up steps in the journal, the main loop, an orderly end.
TEST_F(StartupSequenceTest, StartsRunsAndEnds) {
  ASSERT_EQ(app_core_init(nullptr, "", 0), 1);
  EXPECT_EQ(app_record->pick_size, 13);  // the screen's height over 80
  EXPECT_STREQ(ui_record->logo_picture_path, "");
  EXPECT_EQ(cmdreg_command_count(), 285);
  EXPECT_NE(mapper_find(1), nullptr);  // the core's texture mappers
  EXPECT_EQ(logo_state_value().progress, 6);
  EXPECT_EQ(logo_state_value().progress_range, 7);
  EXPECT_EQ(std::string(app_status_text()), txt_load(4132));
  const std::string started = journal();
  for (int id : {4128, 4133, 4129, 4130, 4131, 4132}) EXPECT_NE(started.find(txt_load(id)), std::string::npos) << id;
  // The registration made the system attributes; the object kinds came with the method table.
  const ATTR_DEF* density = blk_lookup(blk_find_by_name("$Density"));
  ASSERT_NE(density, nullptr);
  double fallback = 0;
  EXPECT_TRUE(attr_def_default_value(density, &fallback, sizeof fallback));
  EXPECT_EQ(fallback, 1000);
  EXPECT_EQ(density->precision, 3);
  EXPECT_EQ(blk_at(sys_attrs_state.sys_attr_defs[SYS_ATTR_TSMOOTH])->width, 4);
  EXPECT_EQ(sys_attrs_state.obj_kinds.count, 4);
  EXPECT_EQ(app_run(), 0);
  EXPECT_EQ(attr_table.defs.count, 0);
  EXPECT_EQ(sys_attrs_state.obj_kinds.entries, nullptr);
  EXPECT_EQ(app_record, nullptr);
  EXPECT_EQ(panel_store, nullptr);
  EXPECT_EQ(mapper_count(), 0);
  EXPECT_FALSE(txt_lang_loaded());
  EXPECT_EQ(boxes_.count(), 0u);
}

// The module's initialiser refuses: start-up ends, showing once what was collected.
TEST_F(StartupSequenceTest, AnInitHookAnsweringZeroEndsStartUp) {
  hook_set(HOOK_INIT_MODULE, +[] {
    msg_show(TXT_ID_BARE, "Модуль не готов", 0);
    return 0;
  });
  EXPECT_EQ(app_core_init(nullptr, "", 0), 0);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), "Модуль не готов");
  EXPECT_EQ(app_record, nullptr);  // everything made is released
  EXPECT_FALSE(txt_lang_loaded());
  EXPECT_EXIT(
      {
        plat::headless_ui().set_echo_to_stderr(true);
        std::exit(app_core_init(nullptr, "", 0) ? 0 : 2);
      },
      ::testing::ExitedWithCode(2), shows("Модуль не готов", 1));
}

TEST_F(StartupSequenceTest, AStepAnsweringZeroIsFatal403) {
  frame_seams.scene.operations_build = &fails;
  EXPECT_EXIT(
      {
        plat::headless_ui().set_echo_to_stderr(true);
        app_core_init(nullptr, "", 0);
      },
      ::testing::ExitedWithCode(1), shows("Внутренняя ошибка программы 403"));
}

TEST_F(StartupSequenceTest, TheInterfaceHookAnsweringZeroIsFatal402) {
  hook_set(HOOK_CHECK_START, &fails);
  EXPECT_EXIT(
      {
        plat::headless_ui().set_echo_to_stderr(true);
        app_core_init(nullptr, "", 0);
      },
      ::testing::ExitedWithCode(1), shows("Внутренняя ошибка программы 402"));
}

TEST_F(StartupSequenceTest, AVetoedFrameEndsTheRunAtOnce) {
  ASSERT_EQ(app_core_init(nullptr, "", 0), 1);
  hook_set(HOOK_BEFORE_FRAME, &fails);
  static int loops = 0;
  loops = 0;
  frame_seams.command_loop.run = [] { ++loops; };
  EXPECT_EQ(app_run(), 0);
  frame_seams.command_loop.run = nullptr;
  EXPECT_EQ(loops, 0);
  EXPECT_FALSE(headless_frame_host().frame_exists());
  EXPECT_NE(journal().find(txt_load(4106)), std::string::npos);  // the end line all the same
}

// Opening the user folder loads its configuration, then the four view slots
// take the configuration's default (the slots' own stored bytes give way).
TEST_F(StartupSequenceTest, TheUserFoldersConfigurationSetsTheViewSlots) {
  ASSERT_EQ(app_core_init(nullptr, "", 0), 1);
  // Block 11 lies unaligned in its packed store.
  void* fallback = settings_block_variable(11);
  const auto set_fallback = [fallback](std::int32_t v) { std::memcpy(fallback, &v, sizeof v); };
  auto* slots = static_cast<std::uint8_t*>(settings_block_variable(1045));
  set_fallback(3);
  std::memset(slots, 0, 4);
  const std::string config = std::string(app_record->user_folder) + USER_TEMPLATE_NAME + ".cfg";
  ASSERT_EQ(config_file_save(config.c_str()), 1);
  set_fallback(0);
  std::memset(slots, 9, 4);
  static std::uint8_t seen[4];
  std::memset(seen, 0xEE, sizeof seen);
  frame_seams.command_loop.run = [] { std::memcpy(seen, settings_block_variable(1045), sizeof seen); };
  EXPECT_EQ(app_run(), 0);
  frame_seams.command_loop.run = nullptr;
  for (std::uint8_t slot : seen) EXPECT_EQ(slot, 3);
  set_fallback(0);
  std::memset(slots, 0, 4);
}

TEST_F(StartupSequenceTest, ADriveRootGetsNoSecondSeparator) {
  ASSERT_EQ(chdir("/"), 0);
  app_records_alloc();
  EXPECT_STREQ(app_record->start_folder, "/");
  EXPECT_STREQ(app_record->scene_folder, "/");
  app_records_free();
}

TEST_F(StartupSequenceTest, ComUninitRevokesTheRegistrationAndMayRepeat) {
  EXPECT_EQ(app_com_init(), 0);
  EXPECT_TRUE(app_com_registered());
  app_com_uninit();
  EXPECT_FALSE(app_com_registered());
  app_com_uninit();  // nothing left to revoke
  EXPECT_FALSE(app_com_registered());
  EXPECT_EQ(app_com_init(), 0);
  EXPECT_TRUE(app_com_registered());
  app_com_uninit();
}

}  // namespace
