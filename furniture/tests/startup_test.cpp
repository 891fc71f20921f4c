// The module's slots over the real core's start-up, in a program folder of the
// test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/language.h"
#include "frame/seams.h"
#include "frame/startup.h"
#include "frame/window/frame_host.h"
#include "frame/window/main_loop.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/module_main.h"
#include "furniture/state/module_state.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<int> called;
HookFn module_routine[HOOK_COUNT];

// Notes the slot, then runs the module's routine for it.
template <int Slot>
void noted() {
  called.push_back(Slot);
  if (module_routine[Slot]) module_routine[Slot]();
}
int noted_init() {
  called.push_back(HOOK_INIT_MODULE);
  return reinterpret_cast<HookInitFn>(module_routine[HOOK_INIT_MODULE])();
}

int fails() { return 0; }

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    const std::string bin = ORDEL_PROGRAM_DIR_FOR_TESTS;
    fs::create_directories(program_);
    for (const char* lib : {"libDabrix.so", "libSqueza.so", "libMarklo.so", "CoreMain.mdb"})
      fs::create_symlink(bin + lib, program_ + lib);
    plat::set_program_folder(program_);
    fs::create_symlink(bin + "OrdelRu.so", std::string(app_program_path()) + "Ru.so");
    setenv("XDG_STATE_HOME", (dir_.str() + "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_.str() + "config").c_str(), 1);
    plat::registry().set_file("");
    ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
    called.clear();
    furn_fill_hooks();
  }
  void TearDown() override {
    ModuleShutdown();
    for (int slot = 0; slot < HOOK_COUNT; ++slot) app_hooks[slot] = nullptr;
    frame_seams.menucmd = MENUCMD_SEAMS{};
    headless_frame_host().reset();
    msg_reset();
    plat::set_program_folder("");
    ASSERT_EQ(chdir(cwd_), 0);
  }

  ordel_test::TempFolder dir_{"furn_startup"};
  const std::string program_ = dir_.str() + "bin/";
  ordel_test::HeadlessBoxes boxes_;
  char cwd_[4096];
};

TEST_F(StartupTest, TheCoreCallsTheStartUpSlotsInTheirOrder) {
  for (int slot = 0; slot < HOOK_COUNT; ++slot) module_routine[slot] = app_hooks[slot];
  hook_set(HOOK_INIT_MODULE, &noted_init);
  hook_set(HOOK_ADD_MENU_COMMANDS, &noted<HOOK_ADD_MENU_COMMANDS>);
  hook_set(HOOK_ADD_PANELS, &noted<HOOK_ADD_PANELS>);
  hook_set(HOOK_ADD_ATTRIBUTES, &noted<HOOK_ADD_ATTRIBUTES>);
  hook_set(HOOK_REGISTER_TABLES, &noted<HOOK_REGISTER_TABLES>);
  hook_set(HOOK_INTERFACE_READY, &noted<HOOK_INTERFACE_READY>);
  ASSERT_EQ(app_core_init(nullptr, "", 0), 1);
  EXPECT_EQ(called, (std::vector<int>{0, 6, 7, 13, 5, 46}));
  hook_set(HOOK_BEFORE_FRAME, &fails);
  EXPECT_EQ(app_run(), 0);
}

// Without the database library start-up stops, and the program ends before
// the module gives the core any routine.
TEST_F(StartupTest, AFailingStartUpGivesNoRoutine) {
  fs::remove(program_ + "libDabrix.so");
  EXPECT_EQ(ModuleMain(nullptr, nullptr, "", 0), 2);
  for (std::int32_t number : {19, 2002}) {
    const CMD_RECORD* command = cmd_find(number);
    EXPECT_TRUE(!command || !command->handler) << number;
  }
}

}  // namespace
