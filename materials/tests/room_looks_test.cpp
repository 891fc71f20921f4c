// The room's looks reach the material organiser: the looks button of the
// standard-room dialog with the organiser ticked, and the face-looks slot of
// the room commands on a wall of a built room (its looks kept by a stand-in
// kernel), and the furniture database menu's mapping over the module's
// mapping settings, each through the organiser's entries on a database made
// in the test.
#include "materials/room_looks.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app/app_state.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/msg/tmpl_lookup.h"
#include "core/params/mapset.h"
#include "core/tests/db_fixture.h"
#include "frame/commands/cmdreg.h"
#include "furniture/panels/obase_menu.h"
#include "furniture/state/mapping_sets.h"
#include "furniture/tests/module_vocabulary.h"
#include "macro/cmdloop.h"
#include "furniture/elements/seams.h"
#include "furniture/room/commands/room_command_seams.h"
#include "furniture/room/dialogs/room_dialogs.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/room/room_seams.h"
#include "furniture/room/wall_record.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/tests/macro_test_env.h"
#include "materials/organiser/organiser_entry.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

int g_runs = 0, g_index = -1, g_answer = 1;

class RoomLooksTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    app_state.app_db_connection = db_.get();
    matorg_seams = {};
    room_looks_uninstall();
    g_runs = 0, g_index = -1, g_answer = 1;
  }
  void TearDown() override {
    room_looks_uninstall();
    matorg_seams = {};
    app_state.app_db_connection = nullptr;
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, nullptr);
    furn_module_state.furn_room_type = 0;
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + text).empty()) << text;
  }
  ordel_test::HeadlessBoxes boxes_;
  test_db::Database db_;
};

// The mappers stand-in gives every element of each set a material by its
// position; OK or Cancel as the test says.
int mappers(CAnyStrLibVrt*, MAPSET* sets, int count, std::string*, std::string*) {
  ++g_runs;
  for (int s = 0; s < count; ++s)
    for (int e = 0; e < sets[s].variant_count; ++e) sets[s].entries[e].material = 100 * (s + 1) + e;
  return g_answer;
}

TEST_F(RoomLooksTest, TheStandardRoomsLooksButtonEditsItsThreeSetsInTheOrganiser) {
  matorg_seams.mappers_dialog = &mappers;
  ROOM_PARAMS room;
  RoomParamsInit(&room, 0);
  // Unconnected, the button leaves the looks as they were.
  script("check 437 1\npress 201\npress 1\n");
  ASSERT_EQ(StandardRoomDialog(&room), 3);
  EXPECT_EQ(g_runs, 0);
  room_looks_install();
  for (int answer : {2, 1}) {
    g_answer = answer;
    script("check 437 1\npress 201\npress 1\n");
    ASSERT_EQ(StandardRoomDialog(&room), 3);
    const MAPSET* sets[3] = {&room.wall_looks, &room.floor_looks, &room.ceiling_looks};
    for (int s = 0; s < 3; ++s) {
      ASSERT_GT(sets[s]->variant_count, 0) << s;
      EXPECT_EQ(sets[s]->entries[0].material, answer == 1 ? 100 * (s + 1) : 0) << s << " answer " << answer;
    }
  }
  EXPECT_EQ(g_runs, 2);
}

TEST_F(RoomLooksTest, TheDatabaseMenusMappingEditsTheModulesFiveSetsInTheOrganiser) {
  cmdreg_free();
  furn_test::register_module_keywords();
  ASSERT_TRUE(cmdreg_build_command_index());
  obase_menu_install();
  static int counted = 0;
  matorg_seams.mappers_dialog = [](CAnyStrLibVrt* library, MAPSET* sets, int count, std::string* path,
                                   std::string* previous) {
    counted = count;
    return mappers(library, sets, count, path, previous);
  };
  room_looks_install();
  const MAPSET* sets = furn_mapping_sets();
  for (int answer : {2, 1}) {
    g_answer = answer;
    macro_test::Feed feed({"obase mapping"});
    mac_cmd_loop();
    EXPECT_EQ(counted, FURN_MAPPING_SET_COUNT);
    for (int s = 0; s < FURN_MAPPING_SET_COUNT; ++s) {
      ASSERT_GT(sets[s].variant_count, 1) << s;
      EXPECT_EQ(sets[s].entries[1].material, answer == 1 ? 100 * (s + 1) + 1 : 0) << s << " answer " << answer;
    }
  }
  EXPECT_EQ(sets[0].mapper_code, 1004);
  EXPECT_EQ(sets[4].mapper_code, 1009);
  EXPECT_EQ(g_runs, 2);
  // A mode of no sets opens nothing; a larger one than the module has takes all five.
  EXPECT_EQ(furn_elem_seams.param_sets.material_mappers(29222, 0), 0);
  EXPECT_EQ(g_runs, 2);
  EXPECT_EQ(furn_elem_seams.param_sets.material_mappers(29222, 9), 1);
  EXPECT_EQ(counted, FURN_MAPPING_SET_COUNT);
  EXPECT_EQ(g_runs, 3);
  // With the slot empty again the organiser is not opened.
  room_looks_uninstall();
  macro_test::Feed feed({"obase mapping"});
  mac_cmd_loop();
  EXPECT_EQ(g_runs, 3);
}

// The kernel's side of an object's looks: one stored mapping record.
MAPSET_WORK g_stored{};
void fake_kernel() {
  object_services.work_alloc = []() -> void* { return new MAPSET_WORK{}; };
  object_services.work_release = [](void* w) { delete static_cast<MAPSET_WORK*>(w); };
  object_services.work_mapping = [](void* w) { return static_cast<MAPSET_WORK*>(w); };
  object_services.attr_read_work = [](void*, void* w) {
    *static_cast<MAPSET_WORK*>(w) = g_stored;
    return 1;
  };
  object_services.attr_write_work = [](void*, void* w) {
    g_stored = *static_cast<MAPSET_WORK*>(w);
    return 1;
  };
}

TEST_F(RoomLooksTest, AFaceOfAPartTakesTheOrganisersMaterialAtItsCode) {
  matorg_seams.textures_dialog = [](CAnyStrLibVrt*, MAPSET* set, int index, std::string*, std::string*) {
    ++g_runs;
    g_index = index;
    set->entries[index].set = 1;
    set->entries[index].material = 55;
    return g_answer;
  };
  const OBJECT_SERVICES saved = object_services;
  fake_kernel();
  mapset_work_reset(&g_stored, ROOM_LOOKS_WALL);
  ENT_HEADER* room = nullptr;
  ASSERT_EQ(BuildStandardRoom(&RoomDefaultParams(), &room), 3);
  ENT_HEADER* wall = nullptr;
  ASSERT_EQ(FindRoomWall(1, room, &wall), 1);
  mapset_work_reset(&g_stored, ROOM_LOOKS_WALL);
  ASSERT_GT(g_stored.variant_count, 4);
  EXPECT_EQ(room_command_seams.run_material_textures, nullptr);
  room_looks_install();
  ASSERT_NE(room_command_seams.run_material_textures, nullptr);
  // Cancelled: nothing changes; a face past the part's looks opens nothing.
  g_answer = 2;
  EXPECT_EQ(room_command_seams.run_material_textures(wall, 4, 13938), 0);
  EXPECT_EQ(room_command_seams.run_material_textures(wall, g_stored.variant_count, 13938), 0);
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(g_stored.variants[4].material, 0);
  g_answer = 1;
  EXPECT_NE(room_command_seams.run_material_textures(wall, 4, 13938), 0);
  EXPECT_EQ(g_index, 4);
  EXPECT_EQ(g_stored.variants[4].material, 55);
  EXPECT_EQ(g_stored.variants[3].material, 0);
  // A kernel that cannot lend a work record: the organiser is not opened.
  object_services.work_alloc = []() -> void* { return nullptr; };
  EXPECT_EQ(room_command_seams.run_material_textures(wall, 4, 13938), 0);
  EXPECT_EQ(g_runs, 2);
  object_services = saved;
  obj_destroy(room, nullptr);
}

// The kernel's own work records, as the program installs them: the walls
// and the floor carry their looks, a face's look chosen in the organiser
// stays on the wall, and a rebuild of the room keeps it.
TEST_F(RoomLooksTest, TheLooksStayOnTheWallsAndFloorThroughTheKernel) {
  ASSERT_NE(object_services.attr_write_work, nullptr);
  matorg_seams.textures_dialog = [](CAnyStrLibVrt*, MAPSET* set, int index, std::string*, std::string*) {
    ++g_runs;
    set->entries[index].set = 1;
    set->entries[index].material = 55;
    return 1;
  };
  // The walls take the standard room's looks, as the module's defaults give them.
  ParamSet kept;
  ParamSetCopy(&kept, &furn_wall_template());
  ROOM_PARAMS defaults;
  RoomParamsInit(&defaults, 0);
  ParamSetFromRoomParams(&furn_wall_template(), &defaults);
  ENT_HEADER* room = nullptr;
  const int built = BuildStandardRoom(&RoomDefaultParams(), &room);
  ParamSetCopy(&furn_wall_template(), &kept);
  ParamSetFreeOpenings(&kept);
  RoomParamsFree(&defaults);
  ASSERT_EQ(built, 3);
  ASSERT_EQ(ToggleFloor(room), 1);
  ENT_HEADER* wall = nullptr;
  ASSERT_EQ(FindRoomWall(1, room, &wall), 1);
  EXPECT_EQ(ext_get_style(wall), ROOM_LOOKS_WALL);
  ENT_HEADER* floor = FindRoomPart(room, RK_FLOOR);
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(ext_get_style(floor), ROOM_LOOKS_FLOOR);
  room_looks_install();
  EXPECT_NE(room_command_seams.run_material_textures(wall, 4, 13938), 0);
  EXPECT_EQ(g_runs, 1);
  MAPSET set;
  mapset_init(&set, MAPSET_EMPTY_CODE);
  const auto material_of = [&](ENT_HEADER* object, int variant) {
    if (!mapset_read_object(&set, object) || variant >= set.variant_count) return -1;
    return static_cast<int>(set.entries[variant].material);
  };
  EXPECT_EQ(material_of(wall, 4), 55);
  EXPECT_EQ(set.mapper_code, ROOM_LOOKS_WALL);
  EXPECT_EQ(material_of(wall, 3), 0);
  ASSERT_EQ(RebuildRoom(room), 1);
  ASSERT_EQ(FindRoomWall(1, room, &wall), 1);
  EXPECT_EQ(material_of(wall, 4), 55);
  ASSERT_NE(ent_data_as<GROUP_DATA>(wall)->members.first, nullptr);
  EXPECT_EQ(material_of(ent_data_as<GROUP_DATA>(wall)->members.first, 4), 55);
  mapset_free(&set);
  obj_destroy(room, nullptr);
}

}  // namespace
