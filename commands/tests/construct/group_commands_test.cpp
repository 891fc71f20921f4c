// group, add, extract and explode typed at the command prompt: the member
// lists, the scene list, the groups' extents and one undo step each.
#include "commands/construct/group_commands.h"

#include <vector>

#include "commands/tests/edit/edit_env.h"
#include "geom/model/o_extents.h"
#include "scene/undo/undo.h"

namespace {

// Builds lines and groups, types group, add, extract and explode, and checks where the objects end
// up: in the scene's list or in a group's member list with owner pointing at that group. Both
// lists run through links[0], so an object can stand in only one of them at a time. Objects that
// are not typed by the base fixture's helpers get a name through a macro variable, by which the
// command line can pick them. A command that changes something must leave one undo record with its
// own code, and stepping back must restore the earlier lists.
class GroupCommandsTest : public edit_test::EditTest {
 protected:
  static ENT_HEADER* bare_line(D_POINT a, D_POINT b) {
    // The line is not linked into any list here; the caller has to put it into a group or the
    // scene.
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return e;
  }
  // The object (not in the scene) in the macro variable of that name.
  static ENT_HEADER* remember(ENT_HEADER* e, const char* name) {
    // The target variable must be set first, because obj_store_output writes the object to
    // whichever target is current.
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  // A Group of the objects, owned by owner or in the scene.
  static ENT_HEADER* group_of(std::initializer_list<ENT_HEADER*> members, ENT_HEADER* owner = nullptr) {
    ENT_HEADER* group = obj_alloc(OT_GROUP);
    // With an identity placement the members' coordinates are also the scene's, so the expected
    // boxes can be read straight from the lines.
    mat4_identity(&ent_data_as<GROUP_DATA>(group)->placement);
    for (ENT_HEADER* m : members) {
      m->owner = group;
      lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, m);
    }
    D_POINT lo, hi;
    // Measured only after the members are linked, since appending to the list does not touch the
    // stored box.
    EXPECT_EQ(obj_extents(group, &lo, &hi), 1);
    ent_data_as<GROUP_DATA>(group)->box[0] = lo;
    ent_data_as<GROUP_DATA>(group)->box[1] = hi;
    // A group goes either into its owner's members or into the scene, never both, because the two
    // lists share the same link slot.
    if (owner) {
      group->owner = owner;
      lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(owner)->members, group);
    } else {
      obj_add_to_scene(group);
    }
    return group;
  }
  static int members_of(ENT_HEADER* group) { return ent_data_as<GROUP_DATA>(group)->members.count; }
};

TEST_F(GroupCommandsTest, GroupTakesTheSelectionOutOfTheSceneInOneStep) {
  line("a", {0, 0, 0}, {1, 0, 0});
  line("b", {0, 1, 0}, {1, 1, 0});
  line("c", {0, 2, 0}, {1, 2, 0});
  shown();
  type({"group a b c done"});
  ASSERT_EQ(scene_count(), 1);
  ENT_HEADER* g = scene_state.scene_objects.first;
  ASSERT_EQ(g->type, OT_GROUP);
  EXPECT_EQ(members_of(g), 3);
  for (ENT_HEADER* m = ent_data_as<GROUP_DATA>(g)->members.first; m; m = m->links[0].next) {
    EXPECT_EQ(m->owner, g);
    EXPECT_FALSE(lst_contains_in_slot(0, &scene_state.scene_objects, m));
  }
  // The box's upper corner joins the three lines: x ends at 1 and the highest line lies at y = 2.
  EXPECT_TRUE(at(ent_data_as<GROUP_DATA>(g)->box[1], 1, 2));
  EXPECT_TRUE(has(shown(), 13142));
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 43);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 3);
  EXPECT_EQ(scene_of(OT_GROUP).size(), 0u);
  ASSERT_EQ(undo_steps_forward(1), 1);
  EXPECT_EQ(scene_count(), 1);
}

// Extracting: the members chosen, what is left of the group and its extents.
TEST_F(GroupCommandsTest, ExtractLeavesTheRestOrRemovesTheGroup) {
  struct Case {
    const char* answer;
    int scene_after;  // top-level objects after the command
    int left;         // members left in the group, -1 the group is gone
    double top;       // the group's box top in y when it is left
    int message;
  };
  // The group holds lines at y = 0, 1 and 2. Taking out m2 leaves two members with their top at 1,
  // and the scene then has the group and m2. Taking out all three removes the group and leaves
  // three lines. Choosing none changes nothing and leaves no undo record.
  const Case cases[] = {
      {"extract g m2 done", 2, 2, 1, 13144},
      {"extract g m0 m1 m2 done", 3, -1, 0, 13141},
      {"extract g done", 1, 3, 2, 13113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ENT_HEADER* m0 = remember(bare_line({0, 0, 0}, {1, 0, 0}), "m0");
    ENT_HEADER* m1 = remember(bare_line({0, 1, 0}, {1, 1, 0}), "m1");
    ENT_HEADER* m2 = remember(bare_line({0, 2, 0}, {1, 2, 0}), "m2");
    ENT_HEADER* g = remember(group_of({m0, m1, m2}), "g");
    shown();
    type({c.answer});
    EXPECT_EQ(scene_count(), c.scene_after);
    EXPECT_TRUE(has(shown(), c.message));
    if (c.left >= 0) {
      ASSERT_TRUE(lst_contains_in_slot(0, &scene_state.scene_objects, g));
      EXPECT_EQ(members_of(g), c.left);
      EXPECT_NEAR(ent_data_as<GROUP_DATA>(g)->box[1].y, c.top, 1e-9);
    } else {
      EXPECT_FALSE(lst_contains_in_slot(0, &scene_state.scene_objects, g));
    }
    if (c.message != 13113) {
      ASSERT_EQ(undo_count(), 1);
      EXPECT_EQ(undo_history_record(0)->code, 29);
      ASSERT_EQ(undo_steps_back(1), 1);
      ASSERT_EQ(scene_count(), 1);
      // The restored group is taken from the scene and not through g, since the second row had
      // removed g from it.
      EXPECT_EQ(members_of(scene_state.scene_objects.first), 3);
      EXPECT_EQ(m2->owner, scene_state.scene_objects.first);
    } else {
      EXPECT_EQ(undo_count(), 0);
    }
    // The history goes first, so its records do not outlast the objects destroyed next, and the
    // following row counts its undo steps from 0.
    undo_clear_history();
    while (ENT_HEADER* e = scene_state.scene_objects.first) obj_destroy(e, &scene_state.scene_objects);
  }
}

TEST_F(GroupCommandsTest, AddPartlyFillsTheNestedGroupOfThePickedMember) {
  ENT_HEADER* inner_member = remember(bare_line({0, 0, 0}, {1, 0, 0}), "deep");
  ENT_HEADER* outer = group_of({bare_line({0, 5, 0}, {1, 5, 0})});
  ENT_HEADER* inner = group_of({inner_member}, outer);
  line("x", {3, 0, 0}, {3, 4, 0});
  shown();
  // The picked line deep lies in inner, which lies in outer; with partly the group directly around
  // the line receives x, so outer keeps its two members.
  type({"add partly deep x done"});
  EXPECT_EQ(members_of(inner), 2);
  EXPECT_EQ(members_of(outer), 2);
  EXPECT_EQ(scene_count(), 1);
  // The new member reaches y = 4, so the box of inner must have been measured again.
  EXPECT_NEAR(ent_data_as<GROUP_DATA>(inner)->box[1].y, 4, 1e-9);
  EXPECT_TRUE(has(shown(), 13143));
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 30);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(members_of(inner), 1);
  EXPECT_EQ(scene_count(), 2);
}

TEST_F(GroupCommandsTest, AddRefusesTheTargetAndWhatHoldsIt) {
  ENT_HEADER* inner_member = remember(bare_line({0, 0, 0}, {1, 0, 0}), "deep");
  ENT_HEADER* outer = remember(group_of({bare_line({0, 5, 0}, {1, 5, 0})}), "outer");
  ENT_HEADER* inner = group_of({inner_member}, outer);
  shown();
  // outer holds inner, the target, so adding it would make a group contain itself.
  type({"add partly deep outer done"});
  EXPECT_EQ(members_of(inner), 1);
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(GroupCommandsTest, ExplodeLeavesAnInnerGroupWholeAndUndoBringsTheOuterBack) {
  // Built by hand because group_of without an owner would put it into the scene, while here it
  // must be linked only as a member of the outer group.
  ENT_HEADER* inner = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<GROUP_DATA>(inner)->placement);
  ENT_HEADER* m = bare_line({0, 0, 0}, {1, 0, 0});
  m->owner = inner;
  lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(inner)->members, m);
  remember(group_of({inner, bare_line({0, 3, 0}, {1, 3, 0})}), "g");
  shown();
  type({"explode g done"});
  // Only the outer level is opened: the inner group, still with its one line, and the loose line
  // become scene objects.
  ASSERT_EQ(scene_count(), 2);
  EXPECT_EQ(scene_of(OT_GROUP).size(), 1u);
  EXPECT_EQ(members_of(scene_of(OT_GROUP)[0]), 1);
  EXPECT_EQ(scene_of(OT_LINE).size(), 1u);
  EXPECT_TRUE(has(shown(), 13141));
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 23);
  ASSERT_EQ(undo_steps_back(1), 1);
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(members_of(scene_state.scene_objects.first), 2);
}

TEST_F(GroupCommandsTest, ExplodeTakesAPolylineApartIntoItsSides) {
  named(square_polyline(0, 0, 2), "p");
  type({"explode p done"});
  // The closed square gives one line for each of its four sides, and a single step back replaces
  // them by the polyline.
  EXPECT_EQ(scene_of(OT_LINE).size(), 4u);
  EXPECT_EQ(scene_of(OT_POLYLINE).size(), 0u);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(scene_of(OT_POLYLINE).size(), 1u);
}

}  // namespace
