// delete: typed selections deleted in one undo step, and the selection's
// groups: every member selected deletes the group itself, some members
// rebuild it without them.
#include "commands/construct/delete_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/settings/opt.h"
#include "scene/describe/obj_describe.h"

#include "commands/tests/edit/edit_env.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"

namespace {

class DeleteCommandTest : public edit_test::EditTest {
 protected:
  // A Group of n Lines in the scene; the members in *members.
  static ENT_HEADER* group_of(int n, std::vector<ENT_HEADER*>* members) {
    ENT_HEADER* group = obj_alloc(OT_GROUP);
    for (int k = 0; k < n; ++k) {
      ENT_HEADER* m = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(m) = LINE_DATA{{double(k), 0, 0}, {double(k), 1, 0}};
      m->owner = group;
      lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, m);
      members->push_back(m);
    }
    obj_add_to_scene(group);
    return group;
  }
  static int members_of(ENT_HEADER* group) { return ent_data_as<GROUP_DATA>(group)->members.count; }
};

TEST_F(DeleteCommandTest, TypedObjectsGoInOneStepThatUndoBringsBack) {
  line("a", {0, 0, 0}, {1, 0, 0});
  line("b", {0, 1, 0}, {1, 1, 0});
  line("c", {0, 2, 0}, {1, 2, 0});
  type({"delete a c done"});
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 11);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 3);
}

TEST_F(DeleteCommandTest, EveryMemberOfAGroupDeletesTheGroup) {
  std::vector<ENT_HEADER*> members;
  group_of(3, &members);
  undo_begin_step(11);
  for (ENT_HEADER* m : members) sel_list_put(m);
  EXPECT_EQ(delete_selection(), 1);
  undo_commit_step();
  EXPECT_EQ(scene_count(), 0);
  ASSERT_EQ(undo_steps_back(1), 1);
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(members_of(scene_state.scene_objects.first), 3);
}

TEST_F(DeleteCommandTest, SomeMembersRebuildTheGroupWithoutThem) {
  std::vector<ENT_HEADER*> members;
  group_of(3, &members);
  undo_begin_step(11);
  sel_list_put(members[1]);
  EXPECT_EQ(delete_selection(), 1);
  undo_commit_step();
  ASSERT_EQ(scene_count(), 1);
  ENT_HEADER* rebuilt = scene_state.scene_objects.first;
  ASSERT_EQ(rebuilt->type, OT_GROUP);
  ASSERT_EQ(members_of(rebuilt), 2);
  ENT_HEADER* first = ent_data_as<GROUP_DATA>(rebuilt)->members.first;
  EXPECT_TRUE(at(ent_data_as<LINE_DATA>(first)->start, 0, 0));
  EXPECT_TRUE(at(ent_data_as<LINE_DATA>(first->links[0].next)->start, 2, 0));
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  ASSERT_EQ(undo_steps_back(1), 1);
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(members_of(scene_state.scene_objects.first), 3);
}

// Delete on pick: each picked object leaves the scene at once, the prompt's
// undo (here of c) brings the last one back into the scene, and one undo
// step takes back the rest.
TEST_F(DeleteCommandTest, DeletingOnPickTakesEachObjectAtOnce) {
  ASSERT_TRUE(opt_set_int(DELETE_ON_PICK_KEY, 1));
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  line("b", {0, 1, 0}, {1, 1, 0});
  ENT_HEADER* c = line("c", {0, 2, 0}, {1, 2, 0});
  type({"delete a c undo done"});
  opt_set_int(DELETE_ON_PICK_KEY, 0);
  EXPECT_EQ(scene_count(), 2);
  EXPECT_FALSE(lst_contains_in_slot(0, &scene_state.scene_objects, a));
  EXPECT_TRUE(lst_contains_in_slot(0, &scene_state.scene_objects, c));
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 11);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 3);
}

// The hover note: the furniture module's label when it gives one, else the
// core's description; the layer ("по слою" without one) and the colour.
TEST_F(DeleteCommandTest, TheHoverNoteNamesLabelLayerAndColour) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  a->layer = 255;
  a->colour = 242;
  char described[256];
  obj_describe(described, sizeof described, a);
  EXPECT_EQ(delete_hover_lines(a), std::string(described) + "\r\nСлой: по слою\r\nЦвет: по слою");
  a->colour = 5;
  hook_set(HOOK_OBJECT_LABEL, +[](ENT_HEADER*, int, char* label) -> int {
    std::snprintf(label, 260, "%s", "Шкаф");
    return 1;
  });
  EXPECT_EQ(delete_hover_lines(a), "Шкаф\r\nСлой: по слою\r\nЦвет: 5");
  // 4: the module leaves it to the core.
  hook_set(HOOK_OBJECT_LABEL, +[](ENT_HEADER*, int, char*) -> int { return 4; });
  EXPECT_EQ(delete_hover_lines(a).substr(0, std::string(described).size()), described);
  hook_set(HOOK_OBJECT_LABEL, static_cast<int (*)(ENT_HEADER*, int, char*)>(nullptr));
  // Only flag 1 draws; anything else passes the candidate.
  EXPECT_EQ(delete_hover_text(0, 0, nullptr, 1), 1);
  EXPECT_EQ(delete_hover_text(0, 0, &a, 0), 1);
}

TEST_F(DeleteCommandTest, AnEmptySceneIsRefused) {
  shown();
  type({"delete"});
  EXPECT_TRUE(has(shown(), 13112));
}

}  // namespace
