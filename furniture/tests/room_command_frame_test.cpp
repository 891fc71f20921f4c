// The room commands' frame answered at the prompts: the element keyword,
// the handler on a copy, the copy swapped in within one undo step.
#include "furniture/room/commands/room_commands.h"

#include <gtest/gtest.h>

#include "core/app/hooks.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/commands/cmdreg.h"
#include "frame/registration/ui_register.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/room/commands/room_command_seams.h"
#include "furniture/room/commands/room_openings.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "macro/request.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/undo/undo.h"
#include "testing/headless_boxes.h"

namespace {

using macro_test::Feed;

class RoomCommandFrameTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // The module's keywords answer the element prompt.
    ui_registration_open = 1;
    furn_register_tables();
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_keyword_index());
  }
  void TearDown() override {
    ClearCurrentRoom();
    MacroSceneTest::TearDown();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, nullptr);
    furn_module_state.furn_room_type = 0;
  }
  // The standard room of the default parameters, in the scene.
  static ENT_HEADER* scene_room() {
    ENT_HEADER* room = nullptr;
    EXPECT_EQ(BuildStandardRoom(&RoomDefaultParams(), &room), 3);
    if (room) obj_add_to_scene(room);
    return room;
  }
  static ENT_HEADER* the_room() {
    ENT_HEADER* room = nullptr;
    FindRoomObject(&room);
    return room;
  }
  // The shown flag of the room's floor or ceiling; -1 without one.
  static int slab_shown(ENT_HEADER* room, int kind) {
    const ENT_LIST* m = omod_member_list(room);
    for (ENT_HEADER* e = m ? m->first : nullptr; e; e = e->links[0].next) {
      ROOM_SLAB slab{};
      if (RoomPartKind(e) == kind && RoomSlabRead(e, &slab)) return slab.shown;
    }
    return -1;
  }
};

TEST_F(RoomCommandFrameTest, FloorToggledInOneStepEachAndUndoneBack) {
  ENT_HEADER* first = scene_room();
  ASSERT_NE(first, nullptr);
  const int shown = slab_shown(first, RK_FLOOR);
  ASSERT_NE(shown, -1);
  {
    Feed feed{"floor"};
    EXPECT_EQ(ObToggleCommand(), 3);
  }
  ENT_HEADER* second = the_room();
  EXPECT_NE(second, first);
  EXPECT_EQ(slab_shown(second, RK_FLOOR), 1 - shown);
  {
    Feed feed{"floor"};
    EXPECT_EQ(ObToggleCommand(), 3);
  }
  EXPECT_EQ(slab_shown(the_room(), RK_FLOOR), shown);
  EXPECT_EQ(undo_count(), 2);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(the_room(), second);
  EXPECT_EQ(slab_shown(the_room(), RK_FLOOR), 1 - shown);
  // A cancelled element prompt calls no handler and makes no step.
  Feed feed{"<esc>"};
  EXPECT_EQ(ObToggleCommand(), 0);
  EXPECT_EQ(the_room(), second);
}

TEST_F(RoomCommandFrameTest, TheRoomGoesOnlyWhenConfirmed) {
  {
    Feed feed{};
    EXPECT_EQ(ObEditCommand(), 0);  // no room: not even the element prompt
    EXPECT_TRUE(macro_test::g_prompts.empty());
  }
  ENT_HEADER* room = scene_room();
  {
    Feed feed{"Room", "<esc>"};
    EXPECT_EQ(ObDeleteCommand(), 0);
  }
  EXPECT_EQ(the_room(), room);
  EXPECT_EQ(undo_count(), 0);
  {
    Feed feed{"Room", ""};
    EXPECT_EQ(ObDeleteCommand(), 3);
  }
  EXPECT_EQ(the_room(), nullptr);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(the_room(), room);
}

TEST_F(RoomCommandFrameTest, ANewStandardRoomIsOneStepAndNotYetBuiltElementsSaySo) {
  {
    Feed feed{"stRoom", ""};
    EXPECT_EQ(ObCreateCommand(), 3);
  }
  ENT_HEADER* room = the_room();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(RoomEdgeCount(room), 4);
  EXPECT_EQ(undo_count(), 1);
  // A door's prompt ended at once by ';': the room stays, no step.
  {
    Feed feed{"door", ";"};
    ObCreateCommand();
    EXPECT_EQ(the_room(), room);
    EXPECT_EQ(undo_count(), 1);
    cmd_line.line[0] = '\0';  // the ';' is the command loop's to take
    cmd_line.pc = 0;
  }
  // The looks without the organiser: no step.
  {
    Feed feed{"Room"};
    EXPECT_EQ(ObRenderingCommand(), 0);
  }
  {
    Feed feed{"lug"};
    EXPECT_EQ(ObMoveCommand(), 0);
    EXPECT_EQ(the_room(), room);
    EXPECT_EQ(undo_count(), 1);
  }
  // With the opening mover there, its copy comes in as one step of its own.
  static int moved_kind = 0;
  const auto saved = room_command_seams;
  room_command_seams.move_wall_opening = [](ENT_HEADER* current, ENT_HEADER** out, int kind) {
    moved_kind = kind;
    *out = RoomCopy(current);
    return 3;
  };
  {
    Feed feed{"window"};
    EXPECT_EQ(ObMoveCommand(), 3);
  }
  room_command_seams = saved;
  EXPECT_EQ(moved_kind, RK_WINDOW);
  EXPECT_NE(the_room(), room);
  EXPECT_EQ(undo_count(), 2);
}

TEST_F(RoomCommandFrameTest, DeletingEveryWallLeavesAnEmptyPlan) {
  ENT_HEADER* room = scene_room();
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(room, &copy, 0, nullptr));
  EXPECT_EQ(DeleteRoomWalls(copy, {1, 2, 3, 4}), 3);
  EXPECT_EQ(RoomEdgeCount(copy), 0);
  EXPECT_EQ(RoomPointCount(copy), 0);
  // An empty plan has no rectangle to lay floor and ceiling on.
  EXPECT_EQ(slab_shown(copy, RK_FLOOR), -1);
  EXPECT_EQ(slab_shown(copy, RK_CEILING), -1);
  EXPECT_EQ(DeleteRoomWalls(copy, {1}), 0);  // no such wall any more
  // A wall's Hidden flipped in the copy.
  obj_destroy(copy, nullptr);
  ASSERT_TRUE(obj_copy_tree(room, &copy, 0, nullptr));
  ParamSet record;
  ParamSetFromWall(FindWallByNumber(copy, 2), &record, 0);
  const int hidden = record.Hidden;
  EXPECT_EQ(ToggleRoomWall(copy, 2), 3);
  ParamSetFromWall(FindWallByNumber(copy, 2), &record, 0);
  EXPECT_EQ(record.Hidden, 1 - hidden);
  obj_destroy(copy, nullptr);
}

TEST_F(RoomCommandFrameTest, AWallEditedThroughItsDialogAndTheDefaultsThroughTheirs) {
  tmpl_language_finder_install();
  ordel_test::HeadlessBoxes boxes;
  furn_defaults = new FURN_DEFAULTS;
  RoomParamsInit(&furn_defaults->room, 0);
  ENT_HEADER* room = scene_room();
  ENT_HEADER* copy = nullptr;
  ASSERT_TRUE(obj_copy_tree(room, &copy, 0, nullptr));
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 102 120\npress 1\n").empty());
  EXPECT_EQ(EditRoomWall(copy, 1), 3);
  ParamSet record;
  ParamSetFromWall(FindWallByNumber(copy, 1), &record, 0);
  EXPECT_EQ(record.Thickness, 120);
  // Cancelled: the dialog's result, the wall as it was.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 102 90\npress 2\n").empty());
  EXPECT_EQ(EditRoomWall(copy, 1), 0);
  ParamSetFromWall(FindWallByNumber(copy, 1), &record, 0);
  EXPECT_EQ(record.Thickness, 120);
  obj_destroy(copy, nullptr);

  // The defaults: no step, the wall template follows.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nset 101 250\npress 1\n").empty());
  EXPECT_EQ(ObDefaultCommand(), 3);
  EXPECT_EQ(furn_defaults->room.Thickness, 250);
  EXPECT_EQ(furn_wall_template().Thickness, 250);
  EXPECT_EQ(undo_count(), 0);
  ParamSetInit(&furn_wall_template());
  FreeFurnitureDefaults();
  plat::tmpl_set_finder(nullptr);
}

// The picking prompt's reader: whether any opening body shows while it asks.
ENT_HEADER* g_picked_room = nullptr;
int g_pick_bodies_shown = -1;
int shown_bodies(ENT_LIST* list) {
  int n = 0;
  for (ENT_HEADER* e = list ? list->first : nullptr; e; e = e->links[0].next) {
    const int kind = RoomPartKind(e);
    if (kind == RK_WINDOW_BODY || kind == RK_DOOR_BODY || kind == RK_BAY_BODY || kind == RK_LUG_BODY)
      n += (e->flags & ENT_HIDDEN) ? 0 : 1;
    else
      n += shown_bodies(omod_member_list(e));
  }
  return n;
}
int body_watching_line(const char* prompt, const std::int32_t* a, const std::int32_t* b, const char* c, ReqLineFn f,
                  int n) {
  g_pick_bodies_shown = shown_bodies(RoomMembers(g_picked_room));
  return macro_test::fed_line(prompt, a, b, c, f, n);
}

TEST_F(RoomCommandFrameTest, OpeningBodiesShowOnlyWhileAnOpeningIsPicked) {
  ENT_HEADER* room = scene_room();
  WALL_OPENING window{};
  WallOpeningInit(&window, RK_WINDOW);
  ASSERT_EQ(PlaceOpeningAt(room, &window, {1000, -100, 0}), 3);
  WallOpeningFree(&window);
  ASSERT_EQ(shown_bodies(RoomMembers(room)), 0);
  g_picked_room = room;
  for (auto handler : {&RemoveOpening, &EditOpening}) {
    g_pick_bodies_shown = -1;
    Feed feed{"<esc>"};
    macro_seams.read_line = &body_watching_line;
    ENT_HEADER* out = nullptr;
    handler(RK_WINDOW, room, &out);
    EXPECT_EQ(out, nullptr);
    EXPECT_GT(g_pick_bodies_shown, 0);
    EXPECT_EQ(shown_bodies(RoomMembers(room)), 0);
  }
}

}  // namespace
