/*
 * Checks the furniture module's global state against the core it plugs into: what start-up sets
 * and lists, what shutdown frees, which hook slots get filled, and how the merging of scenes and a
 * second running instance are handled. The tests share process-wide data such as
 * furn_module_state, app_hooks and the command register, so the fixture shuts the module down and
 * clears its slots after each test. Registration tests follow a fixed order: panel store, open
 * registration, register, close, then build the index. The merge tests add objects after a
 * remembered last object and pass that object to AfterSceneAppend.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/module_info.h"
#include "furniture/frame/scrambled.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/state/module_life.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/furn_fixture.h"
#include "geom/model/scene_state.h"
#include "scene/info/scene_stamp.h"
#include "scene/params/colours.h"
#include "scene/params/param_blocks.h"

namespace {

class ModuleStateTest : public furn_test::FurnTest {
 protected:
  // The module is shut down before its slots are cleared and before the base fixture goes. A hook
  // or a room type left behind would carry over into the next test in the same process.
  void TearDown() override {
    ModuleShutdown();
    for (HookFn& slot : app_hooks) slot = nullptr;
    app_seams.group_members_hook = nullptr;
    furn_module_state.furn_room_type = 0;
    furn_module_state.furn_unique_counter = 0;
    FurnTest::TearDown();
  }
};

TEST_F(ModuleStateTest, InitSettingsColoursAndStoredValues) {
  // Zeroed first, so that the 7 and 4 checked below can only come from ModuleStateInit.
  prog_version_numbers[0] = prog_version_numbers[1] = 0;
  ASSERT_EQ(ModuleStateInit(), 1);
  ASSERT_NE(furn_module_state.furn_state, nullptr);
  EXPECT_EQ(furn_module_state.furn_state->tolerance, 10.0);
  EXPECT_EQ(furn_module_state.furn_state->link, 0);
  EXPECT_EQ(furn_module_state.furn_room_extents[1].x, 5000);
  EXPECT_EQ(furn_module_state.furn_room_extents[1].z, 4000);
  EXPECT_EQ(furn_module_state.furn_room_extents[0].y, -500);
  EXPECT_EQ(prog_version_numbers[0], 7);
  EXPECT_EQ(prog_version_numbers[1], 4);

  const OPT_REG_ITEM* settings = nullptr;
  ASSERT_EQ(ModuleSettingsList(0, &settings), 1);
  const std::vector<std::pair<std::string, int>> expected = {
      {"M.Order.nDraftToSmbd", 0}, {"M.Order.bCreatePic", 2}, {"M.Order.nPicMode", 2},
      {"M.Order.PostProcessing", 0}, {"M.Init.bOldRDT", 0}, {"M.Work.bMoreColors4DB", 1},
      {"M.Work.MarkUpdated", 0}, {"M.Work.EdgingColor", 0}, {"Smart.Add.BySet", 1},
      {"Smart.Add.PostProc", 0}, {"Smart.LL.Cutting", 0}, {"M.Work.nCaptionStyle", 0}};
  std::size_t n = 0;
  // The list ends at a row of size 0. The bound on n is an ASSERT because the next lines index
  // expected with it, and a longer list would read past its end.
  for (; settings[n].size; ++n) {
    ASSERT_LT(n, expected.size());
    EXPECT_EQ(settings[n].name, expected[n].first);
    EXPECT_EQ(settings[n].size, 4u);
    // The variable is untyped in the row. Reading it as 32 bits relies on the size of 4 checked
    // just before.
    EXPECT_EQ(*static_cast<std::int32_t*>(settings[n].variable), expected[n].second) << expected[n].first;
  }
  EXPECT_EQ(n, 12u);

  const COLOUR_SETTING* colours = nullptr;
  ASSERT_EQ(ModuleColourSettings(0, &colours), 1);
  int count = 0;
  // This list ends at a null name, not at a zero size as the settings do.
  for (; colours[count].name; ++count) {
  }
  EXPECT_EQ(count, 6);
  EXPECT_STREQ(colours[5].name, "App.Core.rgb1");
  EXPECT_EQ(colours[5].fallback, 16760832);
  EXPECT_EQ(colours[1].type, 0);
  // The first argument selects what is asked for. Request 1 hands back rows of another type
  // through the same out pointer, hence the cast before they are read.
  const COLOUR_SETTING* rows_out = nullptr;
  ASSERT_EQ(ModuleColourSettings(1, &rows_out), 1);
  const auto* rows = reinterpret_cast<const FURN_COLOUR_ROW*>(rows_out);
  EXPECT_STREQ(rows[1].key, "schemeDistance");
  EXPECT_EQ(*static_cast<std::int32_t*>(rows[1].variable), 57601);
  EXPECT_EQ(rows[0].variable, colours[4].variable) << "the marker row shares its variable";
  const COLOUR_SETTING* count_out = nullptr;
  ASSERT_EQ(ModuleColourSettings(2, &count_out), 1);
  // Request 2 puts the number of rows in the pointer itself, so count_out is a number here and
  // must not be dereferenced.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(count_out), 6);

  // Old blocks are dropped first, and the hook is set before the build, because the two blocks
  // looked up below have to be there once param_blocks_build returns.
  param_blocks_free();
  param_blocks_install();
  hook_set(HOOK_ADD_STORED_VALUES, &AddModuleStoredValues);
  ASSERT_TRUE(param_blocks_build());
  const PARAM_BLOCK* tolerance = param_block_find(6002);
  const PARAM_BLOCK* counter = param_block_find(6003);
  ASSERT_NE(tolerance, nullptr);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(tolerance->size, 8);
  // The blocks must point at the live variables and not at copies, so addresses are compared
  // rather than values.
  EXPECT_EQ(tolerance->data, &furn_module_state.furn_state->tolerance);
  EXPECT_EQ(counter->size, 4);
  EXPECT_EQ(counter->data, &furn_module_state.furn_unique_counter);
  param_blocks_free();

  furn_module_state.furn_unique_counter = 41;
  EXPECT_EQ(AfterNewScene(), 1);
  EXPECT_EQ(furn_module_state.furn_unique_counter, 0);
}

TEST_F(ModuleStateTest, ShutdownFreesEachThingOnce) {
  ASSERT_TRUE(panel_store_init());
  ui_registration_open = 1;
  ASSERT_EQ(ModuleStateInit(), 1);
  furn_register_scrambled();
  // Gives the shutdown an allocated text to release, from the allocator whose statistics are read
  // next.
  furn_module_state.furn_answer.text = static_cast<char*>(VMalloc(8));
  // Only the change in bad_releases counts, so bad releases from earlier tests in the process do
  // not matter here.
  const MEM_STATS before = mem_stats();
  ModuleShutdown();
  EXPECT_EQ(mem_stats().bad_releases, before.bad_releases);
  EXPECT_EQ(furn_module_state.furn_state, nullptr);
  EXPECT_EQ(furn_module_state.furn_answer.text, nullptr);
  EXPECT_EQ(furn_scrambled_name(0), nullptr);
  const MEM_STATS again = mem_stats();
  // With every pointer already null, a second shutdown has to be harmless. TearDown relies on this
  // too, as it shuts down once more.
  ModuleShutdown();
  EXPECT_EQ(mem_stats().bad_releases, again.bad_releases) << "nothing freed twice";
  cmdreg_free();
  ui_registration_open = 0;
  panel_store_free();
}

TEST_F(ModuleStateTest, TheSlotTable) {
  static int later_calls;
  later_calls = 0;  // set here, so that a repeated run starts alike
  // Set before furn_fill_hooks, which puts it in the add-panels slot although the table's own row
  // has no routine for it.
  furn_later_slots.add_panels = [] { ++later_calls; };
  // A slot occupied beforehand. The loop over app_hooks judges it like the others, by set_here
  // alone.
  app_hooks[HOOK_ABOUT_BOX] = [] {};
  furn_fill_hooks();
  int count = 0;
  const FURN_SLOT_ROW* rows = furn_slot_rows(&count);
  EXPECT_EQ(count, 37);
  // The 17 slots with a routine in the table itself. A listed row outside this set must have a
  // null routine.
  const std::set<int> set_here = {0, 1, 2, 5, 9, 12, 13, 18, 20, 26, 27, 28, 29, 30, 33, 34, 48};
  std::set<int> listed;
  for (int i = 0; i < count; ++i) {
    listed.insert(rows[i].slot);
    EXPECT_NE(std::string(rows[i].owner), "");
    EXPECT_EQ(rows[i].routine != nullptr, set_here.count(rows[i].slot) == 1) << rows[i].slot;
  }
  for (int slot = 0; slot < HOOK_COUNT; ++slot) {
    const bool expected = set_here.count(slot) == 1 || slot == HOOK_ADD_PANELS;
    EXPECT_EQ(app_hooks[slot] != nullptr, expected) << slot;
  }
  // As many distinct slots as rows, so no slot is listed twice.
  EXPECT_EQ(listed.size(), 37u);
  EXPECT_EQ(listed.count(3), 0u);
  for (int slot : {4, 14, 17, 19, 22, 23, 24, 25, 31, 32, 36, 37, 38, 39, 40, 42, 52}) EXPECT_EQ(listed.count(slot), 0u);
  EXPECT_NE(app_seams.group_members_hook, nullptr);
  // Called through the slot, to show that it holds the very routine given above and not just
  // something non-null.
  hook_get<HookVoidFn>(HOOK_ADD_PANELS)();
  EXPECT_EQ(later_calls, 1);
  // furn_later_slots is global, so without this reset the next furn_fill_hooks would install this
  // test's routine again.
  furn_later_slots = FURN_LATER_SLOTS{};
}

TEST_F(ModuleStateTest, ScrambledNamesDecodeAndRegister) {
  ASSERT_TRUE(panel_store_init());
  ui_registration_open = 1;
  vocab_register_core();
  // The holder is set only around the registration, so that the module's commands are marked as
  // the application's, as the check on 7079 shows.
  cmdreg_set_holder(HOLDER_APPLICATION);
  furn_register_scrambled();
  cmdreg_set_holder(HOLDER_UNKNOWN);
  ui_registration_open = 0;
  ASSERT_TRUE(cmdreg_build_command_index());
  const char* expected[FURN_SCRAMBLED_COUNT] = {
      "furnsvc", "setpreset", "MatTblField", "ElSlotGet", "ElSlotSet", "ElSlotFind", "ElSlotDel", "ElSlotAdd",
      "LongKindOf", "LongMatOf", "LongLenOf", "LongIdOf", "LongCount", "ElFaceGet", "ElFaceSet", "ElCodesSet",
      "ElCodesGet", "FurnVersion", "FurnOption", "FurnSetOption", "RunReport", "FurnLabel"};
  // The position in this list matters as well as the name, since furn_scrambled_name is asked by
  // index.
  for (int i = 0; i < FURN_SCRAMBLED_COUNT; ++i) EXPECT_STREQ(furn_scrambled_name(i), expected[i]);
  std::int16_t position = 0;
  EXPECT_EQ(cmd_scan_word("setpreset", &position, nullptr), 7080);
  EXPECT_EQ(cmd_find(7079)->holder, HOLDER_APPLICATION);
  cmdreg_free();
  panel_store_free();
}

// Merging scenes: Room objects stand for the Room type here.
class AppendTest : public ModuleStateTest {
 protected:
  // One room is in the scene before any merge. The type set here is put back to 0 by the base
  // TearDown.
  void SetUp() override {
    ModuleStateTest::SetUp();
    furn_module_state.furn_room_type = OT_PANEL;
    room_ = scene(composite(OT_PANEL));
  }
  // Appends at the end of the list, so whatever is added after a test has noted the last object
  // counts as brought by the merge.
  static ENT_HEADER* scene(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static int rooms() {
    int n = 0;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) n += e->type == OT_PANEL;
    return n;
  }
  ENT_HEADER* room_ = nullptr;
};

// First a cabinet and a second room arrive: the room is removed, the cabinet stays and the answer
// is 1. Then a room arrives alone: its removal leaves nothing of the merge, and the answer is 0.
// The box count goes from 1 to 3, so the second merge shows two boxes, the last with another text.
TEST_F(AppendTest, ASecondRoomIsRemovedAndARoomAloneFailsTheAppend) {
  ENT_HEADER* before = scene_state.scene_objects.last;
  ENT_HEADER* cabinet = scene(composite(OT_GROUP));
  scene(composite(OT_PANEL));
  EXPECT_EQ(AfterSceneAppend(before), 1);
  EXPECT_EQ(rooms(), 1);
  EXPECT_EQ(scene_state.scene_objects.first, room_);
  EXPECT_EQ(scene_state.scene_objects.last, cabinet);
  // What the merge brought is listed as the previous selection, without the
  // selected mark, so that a pick can still take it.
  EXPECT_EQ(scene_state.scene_selection.count, 1);
  EXPECT_EQ(scene_state.scene_selection.first, cabinet);
  EXPECT_EQ(cabinet->flags2 & ENT2_SELECTED, 0);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(boxes_.last_text().find(txt_res_field(29105, 4)), std::string::npos);

  before = scene_state.scene_objects.last;
  scene(composite(OT_PANEL));
  EXPECT_EQ(AfterSceneAppend(before), 0);
  EXPECT_EQ(rooms(), 1);
  ASSERT_EQ(boxes_.count(), 3u);
  EXPECT_NE(boxes_.last_text().find(txt_res_field(29105, 5)), std::string::npos);
}

TEST_F(AppendTest, ARefusedRemovalStopsAtOnce) {
  // Makes every object count as lying on a flagged layer, which is what refuses the removal. Both
  // new rooms then stay beside room_, giving three, and the one box shows that the second room was
  // not tried.
  model_seams.ent_on_flagged_layer = [](ENT_HEADER*, int) { return 1; };
  ENT_HEADER* before = scene_state.scene_objects.last;
  scene(composite(OT_PANEL));
  scene(composite(OT_PANEL));
  EXPECT_EQ(AfterSceneAppend(before), 0);
  EXPECT_EQ(rooms(), 3);
  EXPECT_EQ(boxes_.count(), 1u) << "asked once";
  model_seams.ent_on_flagged_layer = nullptr;
}

}  // namespace

namespace {

// A second process finds the lock of the first; with the setting off both go on.
TEST_F(ModuleStateTest, ASecondInstanceIsTurnedAwayWhenTheSettingIsOn) {
  // In this style the child runs the test again from its start up to EXPECT_EXIT, so the lines in
  // between are run by both processes and must suit both.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  hook_set(HOOK_PRODUCT_INFO, &ProductInfo);
  // One folder for the parent and the child it runs again: named by the parent's id.
  const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
  // The child's parent id is the parent's own id, so both arrive at the same folder and thus at
  // the same lock.
  const std::string runtime = "/tmp/furn_runtime_" + std::to_string(child ? getppid() : getpid());
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const int other = furn_instance_lock_taken();  // the parent takes it; the re-run child finds it taken
  // With the setting off the answer is 1 even in the child, where the lock is already held.
  opt_set_int("M.App.SingleInstance", 0);
  EXPECT_EQ(CheckRunningInstance(), 1);
  opt_set_int("M.App.SingleInstance", 1);
  // Only the parent may go on here. The child would be turned away, which is checked inside
  // EXPECT_EXIT instead.
  if (!other) {
    EXPECT_EQ(CheckRunningInstance(), 1) << "the first instance goes on";
  }
  // The exit code tells the outcomes apart: 4 when the second instance went on, 3 when it was
  // turned away with the expected text, 5 when it was turned away with some other text.
  EXPECT_EXIT(
      {
        const int r = CheckRunningInstance();
        std::exit(r != 0 ? 4 : boxes_.last_text().find("Ordel") != std::string::npos ? 3 : 5);
      },
      ::testing::ExitedWithCode(3), "");
  opt_set_int("M.App.SingleInstance", 0);
  // The lock goes with its folder: a repeated run takes it afresh.
  furn_instance_lock_release();
  // With an error code given, remove_all reports a failure there instead of throwing.
  std::error_code ignored;
  if (!child) std::filesystem::remove_all(runtime, ignored);
}

}  // namespace
