// The module's menu commands, state providers and toolbars over the real
// core's start-up, in a program folder of the test's own.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/msg/txt.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/panel_registry.h"
#include "frame/seams.h"
#include "frame/startup.h"
#include "frame/window/frame_commands.h"
#include "frame/window/main_loop.h"
#include "frame/tests/core_start_fixture.h"
#include "furniture/catalogue/binding.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/module_commands.h"
#include "furniture/frame/neighbours.h"
#include "furniture/reports/run_fr.h"
#include "furniture/room/defaults_db.h"
#include "furniture/state/module_life.h"

namespace {

// Held at file scope because the lambda that SetUp puts into the scene seam captures nothing, so
// it can be stored as a plain function. Tests change the count directly, and the command states
// follow at the next query.
std::int32_t g_objects = 0;
int refuse_frame() { return 0; }

class ModuleCommandsTest : public CoreStartFixture {
 protected:
  ModuleCommandsTest() : CoreStartFixture("furn_menus") {}
  void SetUp() override {
    CoreStartFixture::SetUp();
    // The module's commands, panels, report runner and hooks go in before app_core_init, so the
    // start-up runs with them present.
    module_commands_install();
    module_panels_install();
    report_runner_install();
    furn_fill_hooks();
    ASSERT_EQ(app_core_init(nullptr, "", 0), 1);
    // The scene's own count is replaced once the core is up, and g_objects is zeroed so that a
    // count left by the previous test cannot enable commands here.
    frame_seams.scene.object_count = [] { return g_objects; };
    g_objects = 0;
  }
  void TearDown() override {
    // The main loop refused before its frame releases what the start-up made.
    hook_set(HOOK_BEFORE_FRAME, &refuse_frame);
    EXPECT_EQ(app_run(), 0);
    ModuleShutdown();
    catalogue_uninstall();
    room_defaults_uninstall();
    module_commands_uninstall();
    report_runner_uninstall();
    // Tests put lambdas into these two globals, which outlive the fixture. Without the reset, the
    // next test would begin with the fixing tables or the order slot already present.
    furn_neighbours = FURN_NEIGHBOURS{};
    OBdbFunc.pOrder = nullptr;
    CoreStartFixture::TearDown();
  }
  // The state word of a command; -1 when its provider does not answer.
  static int state_of(std::int32_t id) {
    const MENUCMD_ITEM* item = menucmd_lookup(0xFFFFFFFFu, id);
    // The state word is 16 bits without sign, so -1 cannot be mistaken for a state. A test that
    // expects 0 therefore also proves that the provider answered.
    if (!item || !item->state_hook) return -1;
    std::uint16_t state = 0;
    return item->state_hook(MENU_QUERY_STATE, id, &state, 0, 0) ? state : -1;
  }
  // Compares the whole state word, so a command with no answer (-1) does not count as greyed.
  static bool greyed(std::int32_t id) { return state_of(id) == FURN_STATE_GREYED; }
};

TEST_F(ModuleCommandsTest, WithoutARoomOnlyThreeRoomCommandsAreEnabled) {
  std::set<std::int32_t> enabled;
  int count = 0;
  const FURN_COMMAND_ROW* rows = furn_module_command_rows(&count);
  // A room command whose provider stays silent also lands in the set and fails the comparison
  // below, since only an exact greyed state keeps it out.
  for (int i = 0; i < count; ++i)
    if (rows[i].provider == FP_ROOM && !greyed(rows[i].id)) enabled.insert(rows[i].id);
  EXPECT_EQ(enabled, (std::set<std::int32_t>{28001, 28002, 28036}));
}

TEST_F(ModuleCommandsTest, ObjectCommandsWaitForObjectsAndSomeForTwo) {
  const std::set<std::int32_t> two = {28083, 28086, 28146};
  for (std::int32_t objects : {0, 1, 2}) {
    g_objects = objects;
    // Both row tables are walked at each count. With one object the FP_OBJECTS rows must be
    // enabled while the FP_TWO_OBJECTS rows are still greyed.
    for (const auto& list : {furn_module_command_rows, furn_project_command_rows}) {
      int count = 0;
      const FURN_COMMAND_ROW* rows = list(&count);
      for (int i = 0; i < count; ++i) {
        const FURN_COMMAND_ROW& r = rows[i];
        if (r.provider == FP_OBJECTS) {
          EXPECT_EQ(greyed(r.id), objects == 0) << r.id << " with " << objects;
        }
        if (r.provider == FP_TWO_OBJECTS) {
          // A new row with this provider has to be added to the set above, or it fails here.
          EXPECT_TRUE(two.count(r.id)) << r.id;
          EXPECT_EQ(greyed(r.id), objects < 2) << r.id << " with " << objects;
        }
      }
    }
  }
  // The commands' texts are what the command loop runs.
  char text[257];
  const MENUCMD_ITEM* arc = menucmd_lookup(0xFFFFFFFFu, 28146);
  ASSERT_NE(arc, nullptr);
  menucmd_item_text(0, arc, text, sizeof text);
  EXPECT_STREQ(text, ";macro GetProtoMac(\"Vevor.ptl\")+\"AngArcSeg.mac\" 0;");
}

TEST_F(ModuleCommandsTest, OrderCommandsWaitForTheOrderSlotButTheCalculations) {
  const std::int32_t order[] = {28103, 28104, 28105, 28112, 28113, 28114, 28115, 28116, 28117};
  for (std::int32_t id : order) EXPECT_TRUE(greyed(id)) << id;
  // These two answer 0 while the slot is still null, so they do not depend on it.
  for (std::int32_t id : {28106, 28107}) EXPECT_EQ(state_of(id), 0) << id;
  OBdbFunc.pOrder = [](DB_PARAM_BLOCK*) { return 1; };
  for (std::int32_t id : order) EXPECT_EQ(state_of(id), 0) << id;
}

TEST_F(ModuleCommandsTest, FixingsNeedTheirTablesAndObjects) {
  // Each condition is taken away in turn: objects without tables grey 28134, both together enable
  // it, and tables without objects grey it again. 26287 stays enabled with no objects.
  g_objects = 3;
  EXPECT_TRUE(greyed(28134));
  furn_neighbours.fixing_tables_loaded = [] { return 1; };
  EXPECT_EQ(state_of(28134), 0);
  g_objects = 0;
  EXPECT_TRUE(greyed(28134));
  EXPECT_EQ(state_of(26287), 0);
}

TEST_F(ModuleCommandsTest, ToolbarsCarryTheirCaptions) {
  char caption[256];
  for (const char* name : {"TBDoorSys", "TBDoorSys64"}) {
    const std::int32_t panel = panel_find_by_text(name);
    ASSERT_NE(panel, 0) << name;
    panel_caption(panel, panel_rec<PANEL>(panel), caption, sizeof caption);
    EXPECT_STREQ(caption, txt_load(29132)) << name;
  }
  for (const char* name : {"TBOrder", "TBDestruct"}) EXPECT_NE(panel_find_by_text(name), 0) << name;
}

TEST_F(ModuleCommandsTest, TheWindowMenuClearsTheReportListWhileItHoldsRunners) {
  // 1206's state comes from the window menu's own provider, through the frame's report seams.
  auto disabled = [] {
    // A silent provider gives -1, which matches neither expected value, so it cannot pass for an
    // enabled or a disabled item.
    const int state = state_of(1206);
    return state < 0 ? -1 : (state & MENU_STATE_DISABLED) ? 1 : 0;
  };
  EXPECT_EQ(disabled(), 1);
  ReportRunList().push_back(std::make_unique<CRunFR>());
  ReportRunList().push_back(std::make_unique<CRunFR>());
  EXPECT_EQ(disabled(), 0);
  // The list owns its runners through unique_ptr, so the command that empties it also destroys
  // both of them.
  EXPECT_EQ(frame_on_command(1206, nullptr), 0);
  EXPECT_TRUE(ReportRunList().empty());
  EXPECT_EQ(disabled(), 1);
}

}  // namespace
