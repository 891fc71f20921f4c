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
#include "frame/tests/core_start_fixture.h"
#include "frame/window/frame_host.h"
#include "frame/window/main_loop.h"
#include "furniture/catalogue/binding.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/module_main.h"
#include "furniture/room/defaults_db.h"
#include "furniture/state/module_life.h"
#include "furniture/state/module_state.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Slot numbers in the order the core called them. The wrappers below append to it and SetUp
// empties it, so a slot called twice would show twice.
std::vector<int> called;
// What the module itself had put in each slot, kept so that a wrapper can stand in the slot and
// still pass the call on.
HookFn module_routine[HOOK_COUNT];

// Notes the slot, then runs the module's routine for it.
template <int Slot>
void noted() {
  called.push_back(Slot);
  // A slot the module left null is still noted, with nothing to pass on to.
  if (module_routine[Slot]) module_routine[Slot]();
}
// The start-up slot needs its own wrapper because its routine answers an int, which must go back
// to the core. The routine is kept as a plain HookFn and is cast back to its real type before the
// call. There is no null check, so the module must have filled this slot.
int noted_init() {
  called.push_back(HOOK_INIT_MODULE);
  return reinterpret_cast<HookInitFn>(module_routine[HOOK_INIT_MODULE])();
}

int fails() { return 0; }

class StartupTest : public CoreStartFixture {
 protected:
  StartupTest() : CoreStartFixture("furn_startup") {}
  void SetUp() override {
    CoreStartFixture::SetUp();
    called.clear();
    furn_fill_hooks();
  }
  void TearDown() override {
    ModuleShutdown();
    catalogue_uninstall();
    room_defaults_uninstall();
    CoreStartFixture::TearDown();
  }
};

TEST_F(StartupTest, TheCoreCallsTheStartUpSlotsInTheirOrder) {
  // The copy must come before the hook_set calls. Taken afterwards, it would hold the wrappers
  // themselves, and each would call itself without end.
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
  EXPECT_EQ(ModuleStart(nullptr, nullptr, "", 0), 0);
  // A command that is not registered passes as well as one registered without a handler.
  for (std::int32_t number : {19, 2002}) {
    const CMD_RECORD* command = cmd_find(number);
    EXPECT_TRUE(!command || !command->handler) << number;
  }
}

}  // namespace
